#pragma once
// What the roster says about each slot of the week, for the heat map, the best times and the
// slot's tooltip: plain functions on the roster, the same for every front-end.
//
// Only filled members are counted. A member who failed, was cancelled or is still in progress has
// no known hours, so it is neither free nor busy anywhere; a slot's share is of the counted
// members. The roster decides, not the cell's text: a cell edited by hand is counted as the roster
// knows it.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "roster/roster.h"
#include "roster/table_cells.h"
#include "web/text.h"

namespace tavolin {

inline constexpr int slotCount = dayCount * periodBlockCount;

struct SlotSummary {
    SlotPosition slot;
    std::vector<int> free;  // ids of the filled members free then, in roster order
    std::vector<int> busy;  // ids of the filled members with a lesson then, in roster order

    int counted() const { return static_cast<int>(free.size() + busy.size()); }
    // Of the counted members, the part free then; 0 when nobody is counted.
    double share() const;
    // See heatStep.
    int heatStep() const;
};

// 0 when nobody is free (the plain table); else 1 to heatStepCount, each step a fifth of the
// counted members: up to 20 % free is step 1, over 80 % step 5.
int heatStep(int free, int counted);

// The 35 body slots, Monday first, block by block: slot (row, column) is at
// (row - 1) * periodBlockCount + column - 1.
std::array<SlotSummary, slotCount> summariseSlots(const Roster& roster);

// A line of "最佳时段" (texts in UTF-8).
struct BestTime {
    SlotPosition slot;
    int freeCount = 0;
    int counted = 0;
    // Every "必到" member of known hours is free then.
    bool requiredFree = true;
    // "周二 第7、8节　12 / 15 人空闲"
    std::string line;
    // "不能参加：张三、李四" (the members with a lesson, in roster order), or "全员空闲".
    std::string absent;
    // "缺必到：张三" (the "必到" members with a lesson), or empty.
    std::string missingRequired;
};

// The 35 slots, best first: the slots where every "必到" member is free, then the others; within
// each, more free members first, then earlier in the week, then earlier in the day. Empty while
// no member is filled in, since nothing is known to rank.
std::vector<BestTime> bestTimes(const Roster& roster);

// How large the slot's tooltip may grow; the front-end measures both from the screen (half its
// height) and its font. A line budget under 4 counts as 4 (the two titles and a line of names
// each), a width under 8 characters as 8.
struct TipLimits {
    int maxLines = 0;
    int maxLineCharacters = 0;  // characters, each counted as wide as a Chinese one
};

// The slot's tooltip (program text). Where the cell holds the roster's names, "N 人空闲" and those
// names, then "有课：" and the filled members with a lesson then (in roster order; left out when
// there is none). The names go one per line while all of them fit into the limits' lines; else
// they run on, joined with "、", several to a line; and a list that still does not fit shows its
// first lines, the last ending in "等 N 人". A name is never cut. A cell edited by hand, or
// holding text but no names, shows its own text (broken into the limits if it does not fit). An
// empty cell starts with "0 人空闲". Empty outside the body.
Text slotTipText(const Roster& roster, int row, int column, const TableCells& grid,
                 TipLimits limits);

// The names run on, joined with "、", as many to a line as fit into `maxLineCharacters`; a line
// that goes on ends in "、". A name longer than a line gets a line of its own.
TextList runOnNames(const TextList& names, int maxLineCharacters);

// Characters of a program text (a GB18030 sequence counts as one).
int characterCount(const Text& text);

}  // namespace tavolin
