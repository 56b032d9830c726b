#pragma once
// The checks a list of members goes through before anything is fetched: every class matched
// against the chosen term's class list, repeats marked against the list and the roster, and the
// lines that need the user's word.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "roster/member_list.h"
#include "roster/roster.h"
#include "web/text.h"

namespace tavolin {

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
