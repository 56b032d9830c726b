#pragma once
// A list of members to fill in at once: what a spreadsheet program puts on the clipboard, or a
// .csv/.txt file, read into names and classes as written. What the names and classes mean (which
// class of the term, which line needs the user's word) is roster/batch_checks.h.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

// A field as the list keeps it, also for a name or class the user corrects by hand: blanks at both
// ends trimmed, each run of TABs, line breaks and other control characters inside made one space;
// spaces inside stay as written.
Text cleanField(std::string_view field);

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

}  // namespace tavolin
