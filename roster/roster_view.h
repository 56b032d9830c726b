#pragma once
// What the roster window says about the roster and about a list being checked, as texts (UTF-8):
// plain functions, so that every front-end shows the same words and tests read them without a
// window.

#include <array>
#include <string>

#include "roster/batch_checks.h"
#include "roster/roster.h"

namespace tavolin {

// A member's row: name, class, term, state ("失败：" and the reason for a failed one) and the
// number of free slots (empty unless filled in).
std::array<std::string, 5> memberRowTexts(const RosterMember& member);

// The line under the member table: "共 50 人：已填入 47 人，失败 2 人，进行中 1 人" (counts of
// zero left out), or how to begin while the roster is empty.
std::string rosterStatusText(const Roster& roster);

// A preview row: the line's number, the name, the class (the class list's name once matched,
// else as written) and what is to be said about the line.
std::array<std::string, 4> previewLineTexts(const BatchLine& line);

// Whether the line waits for the user's word: a problem to correct, or a repeated member not
// (yet) kept.
bool previewLineMarked(const BatchLine& line);

// The line under the preview: "共 50 行：48 人将填入；2 行需要修改；1 行重复，不填入；1 行已移除"
// (parts of zero left out), and "名单中没有成员" for a list without any.
std::string batchSummaryText(const BatchList& list);

// How many members the list fills in.
int membersToFill(const BatchList& list);

}  // namespace tavolin
