/*
 * Tracks which member ids went into which body cell and writes their names into a TableCells grid.
 * add creates an InProgress member. applyTimetable moves it to Filled, Failed or Cancelled, and
 * for Filled appends its name to each free cell while recording that cell's base text, expected
 * text and member ids in cells_. remove, rebuild, clearForRefill and classViewShown rewrite those
 * records. The inspector queries compare a cell's live text with its expected text to tell a
 * hand-edited cell from one the roster wrote. lastClassView_ keeps the texts the last class view
 * wrote, for cellsLostByRebuild and holdsTextBeyondClassView.
 */
#include "roster/roster.h"

#include <algorithm>

#include "web/week.h"

namespace tavolin {

namespace {

// Body slots are 1-based: row r is day r-1 and column c is block c-1, the mapping applyTimetable
// uses when it reads timetable.cells.
bool isBodySlot(int row, int column) {
    return row >= 1 && row <= dayCount && column >= 1 && column <= periodBlockCount;
}

// Members is deduced as a const or non-const vector, so find and findMember share one search and
// each gets a pointer of matching constness. With ids 1, 2, 4 left after a removal, seeking 3
// lands on 4 and gives nullptr.
template <typename Members>
auto* findIn(Members& members, int id) {
    // Ids grow with every member added and members are only ever appended, so the roster is
    // sorted by id.
    const auto at =
        std::lower_bound(members.begin(), members.end(), id,
                         [](const RosterMember& member, int sought) { return member.id < sought; });
    return at != members.end() && at->id == id ? &*at : nullptr;
}

}  // namespace

const char* memberStateText(MemberState state) {
    switch (state) {
        case MemberState::InProgress:
            return "进行中";
        case MemberState::Filled:
            return "已填入";
        case MemberState::Failed:
            return "失败";
        case MemberState::Cancelled:
            return "已取消";
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

std::string timetableFailureMessage(const ClassTimetable& timetable) {
    if (timetable.reading == PageReading::Complete) return {};
    switch (timetable.failure) {
        case RequestFailure::Interrupted:
            return {};
        // The request succeeded but the page could not be read: a missing page is reported as a
        // blank page, any other reading as a page of unexpected shape.
        case RequestFailure::None:
            return timetable.reading == PageReading::NoPage ? "教务网站返回了空白网页"
                                                            : "无法读取课表：网页格式与预期不符";
        case RequestFailure::NotHttp:
            return "无法读取课表：网页格式与预期不符";
        default:
            return requestFailureMessage(timetable.failure);
    }
}

Roster::Roster() = default;

// Ids come from nextId_, which only grows, so an id is never reused after remove, and appending
// keeps members_ sorted as findIn needs.
int Roster::add(Text name, Text className, Text termCode, Text termName) {
    RosterMember member;
    member.id = nextId_++;
    member.name = std::move(name);
    member.className = std::move(className);
    member.termCode = std::move(termCode);
    member.termName = std::move(termName);
    members_.push_back(std::move(member));
    return members_.back().id;
}

const RosterMember* Roster::find(int id) const {
    return findIn(members_, id);
}

RosterMember* Roster::findMember(int id) {
    return findIn(members_, id);
}

// Replays the appends over the ids still in the cell, skipping any id no longer in the roster;
// remove uses it after erasing one id.
Text Roster::expectedText(const CellRecord& cell) const {
    Text text = cell.base;
    for (const int id : cell.members) {
        if (const RosterMember* member = find(id)) text = appendMemberName(text, member->name);
    }
    return text;
}

bool Roster::applyTimetable(int id, const ClassTimetable& timetable, TableCells& grid) {
    RosterMember* member = findMember(id);
    if (member == nullptr || member->state != MemberState::InProgress) return false;
    // An incomplete page touches no cell; only the state and the reason change.
    if (timetable.reading != PageReading::Complete) {
        if (timetable.failure == RequestFailure::Interrupted) {
            member->state = MemberState::Cancelled;
        } else {
            member->state = MemberState::Failed;
            member->failureReason = timetableFailureMessage(timetable);
        }
        return true;
    }
    // Starts empty so cells lists only this timetable's free slots, Monday first, block by block.
    member->cells.clear();
    for (int day = 0; day < dayCount; ++day) {
        for (int block = 0; block < periodBlockCount; ++block) {
            if (!isFreeSlot(timetable.cells[day][block])) continue;
            const int row = day + 1;
            const int column = block + 1;
            const Text current = grid.cellText(row, column);
            CellRecord& cell = record(row, column);
            if (cell.members.empty()) {
                // The first name in this cell: what it holds now is not roster text.
                cell.base = current;
                cell.expected = current;
            }
            grid.appendName(row, column, member->name);
            // A cell edited by hand keeps differing from its expected text from now on too.
            cell.expected = appendMemberName(cell.expected, member->name);
            // Ids are kept in append order, which expectedText replays; e.g. base "无", then A,
            // then B gives appendMemberName(appendMemberName("无", A), B).
            cell.members.push_back(id);
            member->cells.push_back({row, column});
        }
    }
    member->state = MemberState::Filled;
    member->failureReason.clear();
    return true;
}

// Only an InProgress member can fail here; a Filled member keeps its state.
bool Roster::markFailed(int id, std::string reason) {
    RosterMember* member = findMember(id);
    if (member == nullptr || member->state != MemberState::InProgress) return false;
    member->state = MemberState::Failed;
    member->failureReason = std::move(reason);
    return true;
}

bool Roster::markCancelled(int id) {
    RosterMember* member = findMember(id);
    if (member == nullptr || member->state != MemberState::InProgress) return false;
    member->state = MemberState::Cancelled;
    return true;
}

// A Filled member cannot be reset this way; clearForRefill does that for everyone.
bool Roster::markInProgress(int id) {
    RosterMember* member = findMember(id);
    if (member == nullptr ||
        (member->state != MemberState::Failed && member->state != MemberState::Cancelled)) {
        return false;
    }
    member->state = MemberState::InProgress;
    member->failureReason.clear();
    return true;
}

bool Roster::setRequired(int id, bool required) {
    RosterMember* member = findMember(id);
    if (member == nullptr) return false;
    member->required = required;
    return true;
}

RemovalResult Roster::remove(int id, TableCells& grid) {
    RemovalResult result;
    const RosterMember* member = find(id);
    if (member == nullptr) return result;
    for (const SlotPosition slot : member->cells) {
        CellRecord& cell = record(slot.row, slot.column);
        const auto at = std::find(cell.members.begin(), cell.members.end(), id);
        // Not there any more: a class view replaced the cell since.
        if (at == cell.members.end()) continue;
        // Compared before the id is erased, while expected still includes this member's name.
        const bool asExpected = grid.cellText(slot.row, slot.column) == cell.expected;
        cell.members.erase(at);
        cell.expected = expectedText(cell);
        if (asExpected) {
            // E.g. members [3, 5] with the grid at its expected text: removing 3 leaves [5], and
            // the cell becomes base plus the name of 5.
            grid.setCellText(slot.row, slot.column, cell.expected);
        } else {
            // The record still drops the id and its expected text is recomputed, so the cell keeps
            // differing from it and stays one edited by hand.
            result.cellsLeftAsTheyWere.push_back(slot);
        }
    }
    // Done last, since erasing invalidates member; the index comes from the pointer's offset into
    // members_.
    members_.erase(members_.begin() + (member - members_.data()));
    result.removed = true;
    return result;
}

// Records are reset, so every base is empty and the expected text is the names of Filled members
// only, in roster order rather than the order they went in; cells with no member are written
// empty.
void Roster::rebuild(TableCells& grid) {
    for (auto& row : cells_) {
        for (CellRecord& cell : row) cell = CellRecord();
    }
    for (const RosterMember& member : members_) {
        if (member.state != MemberState::Filled) continue;
        for (const SlotPosition slot : member.cells) {
            CellRecord& cell = record(slot.row, slot.column);
            cell.members.push_back(member.id);
            cell.expected = appendMemberName(cell.expected, member.name);
        }
    }
    for (int row = 1; row <= dayCount; ++row) {
        for (int column = 1; column <= periodBlockCount; ++column) {
            grid.setCellText(row, column, record(row, column).expected);
        }
    }
}

std::vector<int> Roster::clearForRefill(TableCells& grid) {
    std::vector<int> ids;
    for (RosterMember& member : members_) {
        member.state = MemberState::InProgress;
        member.failureReason.clear();
        member.cells.clear();
        ids.push_back(member.id);
    }
    // No member is Filled any more, so the rebuild empties every body cell and clears every
    // record.
    rebuild(grid);
    return ids;
}

// Base and expected both become the view's text with no members, so each cell counts as untouched
// and holding no names; members keep their cells lists, which remove later finds without their id.
void Roster::classViewShown(const TableCells& grid) {
    for (int row = 1; row <= dayCount; ++row) {
        for (int column = 1; column <= periodBlockCount; ++column) {
            const Text text = grid.cellText(row, column);
            CellRecord& cell = record(row, column);
            cell.base = text;
            cell.members.clear();
            cell.expected = text;
            lastClassView_.setCellText(row, column, text);
        }
    }
}

std::vector<SlotPosition> Roster::cellsLostByRebuild(const TableCells& grid) const {
    std::vector<SlotPosition> lost;
    for (int row = 1; row <= dayCount; ++row) {
        for (int column = 1; column <= periodBlockCount; ++column) {
            const Text text = grid.cellText(row, column);
            Text rebuilt;
            // freeMembersAt returns only ids present in members_, so find never yields null here.
            for (const int id : freeMembersAt(row, column))
                rebuilt = appendMemberName(rebuilt, find(id)->name);
            if (text == rebuilt) continue;
            // The class view's text, with the names filled in since appended to it: a class
            // view is shown again by choosing the class.
            const CellRecord& cell = record(row, column);
            const Text viewText = lastClassView_.cellText(row, column);
            // Kept when the cell still holds the view's text with names appended since: choosing
            // the class shows the view again and the fill-in can add the names back.
            if (text == cell.expected && cell.base == viewText) continue;
            lost.push_back({row, column});
        }
    }
    return lost;
}

bool Roster::holdsTextBeyondClassView(const TableCells& grid) const {
    for (int row = 1; row <= dayCount; ++row) {
        for (int column = 1; column <= periodBlockCount; ++column) {
            const Text text = grid.cellText(row, column);
            // Before any class view lastClassView_ is empty, so any non-empty cell counts.
            if (!text.empty() && text != lastClassView_.cellText(row, column)) return true;
        }
    }
    return false;
}

Text Roster::slotInspectorText(int row, int column, const TableCells& grid) const {
    if (!isBodySlot(row, column)) return {};
    const Text text = grid.cellText(row, column);
    const CellRecord& cell = record(row, column);
    // With no members any text is not the roster's; with members the text must match expected
    // exactly. E.g. members [2, 7] matching give "2 人空闲" and the two names on separate lines.
    if (cell.members.empty() ? !text.empty() : text != cell.expected) return text;
    Text shown = utf8ToText(std::to_string(cell.members.size()) + " 人空闲");
    for (const int id : cell.members) {
        shown += '\n';
        shown += find(id)->name;
    }
    return shown;
}

std::optional<std::vector<int>> Roster::membersNamedIn(int row, int column,
                                                       const TableCells& grid) const {
    if (!isBodySlot(row, column)) return std::nullopt;
    const Text text = grid.cellText(row, column);
    const CellRecord& cell = record(row, column);
    // Same test as slotInspectorText, so the two always agree on which cells hold roster text.
    if (cell.members.empty() ? !text.empty() : text != cell.expected) return std::nullopt;
    return cell.members;
}

int Roster::freeSlotCount(int id) const {
    const RosterMember* member = find(id);
    if (member == nullptr || member->state != MemberState::Filled) return 0;
    // Zero for an unknown id and for any state but Filled.
    return static_cast<int>(member->cells.size());
}

std::vector<int> Roster::freeMembersAt(int row, int column) const {
    std::vector<int> ids;
    if (!isBodySlot(row, column)) return ids;
    // Scans members' own cells lists, not cells_, so members still count after a class view or a
    // hand edit.
    for (const RosterMember& member : members_) {
        if (member.state != MemberState::Filled) continue;
        if (std::find(member.cells.begin(), member.cells.end(), SlotPosition{row, column}) !=
            member.cells.end()) {
            ids.push_back(member.id);
        }
    }
    return ids;
}

std::string slotName(SlotPosition slot) {
    if (!isBodySlot(slot.row, slot.column)) return {};
    // Row picks the day name and column the block name, both 1-based; a slot outside the body
    // gives an empty string.
    return std::string(dayNames[slot.row - 1]) + " " + std::string(blockNames[slot.column - 1]);
}

std::string cellsLeftMessage(const std::vector<SlotPosition>& cells) {
    if (cells.empty()) return {};
    std::string message = "以下单元格已被手动修改，未作改动：";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Slot names are joined with "、" after the fixed lead text.
        if (i > 0) message += "、";
        message += slotName(cells[i]);
    }
    return message;
}

}  // namespace tavolin
