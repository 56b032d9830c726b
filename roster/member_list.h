#pragma once
// A list of members to fill in at once: what a spreadsheet program puts on the clipboard, or a
// .csv/.txt file, read into names and classes; the classes matched against the chosen term's
// class list; and the lines that need the user's word before anything is fetched.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "roster/roster.h"
#include "web/text.h"

namespace tavolin {

// --- Reading the list ---------------------------------------------------------------------------

enum class ListEncoding { Utf8, Utf16, Gb18030 };

struct DecodedList {
    Text text;  // program text (GB18030), every character of the file kept
    ListEncoding encoding = ListEncoding::Gb18030;
};

// A file's bytes as program text. A byte-order mark says UTF-8 or UTF-16; without one, a file
// in which many units hold a zero byte in the same half is UTF-16, and otherwise its zero bytes
// are dropped as strays, after which bytes that are well-formed UTF-8 throughout are UTF-8 and
// anything else is GBK/GB18030 (a Chinese text in GBK is practically never well-formed UTF-8,
// while ASCII reads the same either way).
DecodedList decodeListFile(std::string_view bytes);

// A list file as the user chose it: read whole and decoded, or why not.
enum class ListFileProblem { None, Unreadable, TooLarge };

struct ListFile {
    ListFileProblem problem = ListFileProblem::None;
    Text text;  // program text, as decodeListFile gives it
};

// A list of members is a few kilobytes; a file far beyond that was chosen by mistake.
inline constexpr std::uintmax_t largestListFile = 8 * 1024 * 1024;

// Reads the file whole and decodes it; a file larger than largestListFile is not read.
ListFile readListFile(const std::filesystem::path& path);

struct ListedMember {
    int lineNumber = 0;  // 1-based line of the text where the member's line begins
    Text name;
    Text typedClass;  // as written, blanks at both ends trimmed; empty: the line held only a name
};

struct ParsedList {
    std::vector<ListedMember> members;
    // The first line was the heading "姓名" + "班级" of a spreadsheet's column and was left out.
    bool headingSkipped = false;
};

// One member a line; lines of blanks only are skipped. The name and the class are separated by
// a TAB when the line holds one, else by the first comma ("," or "，"), else by the first run of
// blanks (ASCII or full-width spaces): the name is then the first word and the class the rest.
// Only a separator with more than blanks after it counts: a trailing TAB or comma is none.
// Columns after the second are ignored. A field in double quotes (as spreadsheet programs quote
// a cell holding a TAB, a line break or a quote) may hold the separator and line breaks, and ""
// stands for one quote; inside a name or class every run of TABs and line breaks becomes one
// space. Blanks at both ends of a field are trimmed.
ParsedList parseMemberList(const Text& text);

// --- Matching classes ---------------------------------------------------------------------------

enum class ClassMatchKind {
    Exact,      // the class list holds the text as written
    Loose,      // exactly one class is the same but for spaces and full-/half-width forms
    Missing,    // no class written
    Unknown,    // no class of the term is
    Ambiguous,  // several classes are the same but for spaces and width
};

struct ClassMatch {
    ClassMatchKind kind = ClassMatchKind::Missing;
    Text className;  // the class list's own name, for Exact and Loose
    // Ambiguous: the classes it could be. Unknown: classes that contain what was written (or
    // are contained in it), ignoring spaces and width, as suggestions; at most maxSuggestions.
    TextList candidates;
};

// The classes of one term, prepared for matching many lines.
class ClassIndex {
public:
    static constexpr std::size_t maxSuggestions = 8;

    explicit ClassIndex(const TextList& classNames);
    ClassMatch match(const Text& typedClass) const;

private:
    struct Entry {
        Text name;
        std::u16string loose;
    };
    std::vector<Entry> entries_;  // distinct names, in list order
    std::unordered_map<Text, std::size_t> exact_;
    std::unordered_map<std::u16string, std::vector<std::size_t>> loose_;
};

// A class name with the differences that matching ignores taken out: ASCII and full-width
// spaces and TABs removed, full-width ASCII forms (U+FF01-FF5E) made half-width.
std::u16string looseClassKey(const Text& className);

// --- The list the user checks before anything is fetched ----------------------------------------

struct BatchLine {
    ListedMember member;
    ClassMatch match;
    // The same member (name and matched class) as an earlier line of the list: that line's
    // number; 0 when none.
    int repeatOfLine = 0;
    // The same member of the same term is already in the roster, filled in or on its way.
    bool alreadyInRoster = false;
    // The user's choices: the line taken out of the list; a repeated member filled in again.
    bool dropped = false;
    bool keepRepeat = false;
};

enum class LineProblem { None, NoName, NoClass, UnknownClass, AmbiguousClass, Repeated };

struct BatchList {
    std::vector<BatchLine> lines;
    bool headingSkipped = false;
};

// Parses the list, matches every class and marks repeats against the list and the roster.
BatchList prepareBatch(const Text& listText, const ClassIndex& classes, const Roster& roster,
                       const Text& termCode);

// After the user changed a line's name or class: matches it again and marks every repeat anew.
void correctLine(BatchList& list, std::size_t index, Text name, Text typedClass,
                 const ClassIndex& classes, const Roster& roster, const Text& termCode);
// Marks every line's repeats anew (after a line was dropped or taken back).
void markRepeats(BatchList& list, const Roster& roster, const Text& termCode);

// A line's first problem, dropped lines having none.
LineProblem lineProblem(const BatchLine& line);
// What the roster window shows beside a line with a problem (UTF-8), e.g. "班级不唯一：…".
std::string lineProblemText(const BatchLine& line);

// Whether the line needs the user before the batch can start: no name, no class, or a class that
// is unknown or ambiguous, on a line that is not dropped.
bool blocksBatch(const BatchLine& line);
// Whether the line's member is fetched and filled in.
bool fillsMember(const BatchLine& line);
// Lines that block the batch, by index; the batch may start when there is none.
std::vector<std::size_t> blockingLines(const BatchList& list);

}  // namespace tavolin
