#pragma once
// The members filled in during this run and the exact cells their names went into.
//
// The roster never reads a name back out of a cell: it knows which members it put into every
// cell, so a name holding "-" stays whole, a name is never found inside a longer one, and two
// members of one name stay two.
//
// Every body cell has an expected text:
//
//   expected = appendMemberName(... appendMemberName(base, first name) ..., last name)
//
// over the members whose names went into the cell, in the order they went in (roster order, but
// for a member filled in out of turn: a retry, or a "填入" during a batch). The base is the
// text the cell held when the first of those names went in: empty in a fresh table, "无" or a
// lesson in a class view, or whatever the user had typed there. The fill-in only ever appends,
// exactly as the single-member fill-in does, so a cell that nobody touched by hand holds exactly
// its expected text; a cell that does not has been edited by hand, and the roster leaves it as it
// is. A name that reaches a cell while the user edits it goes in behind what the edit leaves
// (TableCells::appendName): an edit kept makes the cell one edited by hand, an edit dropped leaves
// it as the fill-in wrote it. A class view replaces every cell, so from then on each cell's base
// is what the view wrote and no member is in it any more; a rebuild writes the pure roster text
// (no base at all).
//
// Everything here runs on the user-interface thread.

#include <optional>
#include <string>
#include <vector>

#include "roster/table_cells.h"
#include "site/pages.h"
#include "web/text.h"

namespace tavolin {

enum class MemberState { InProgress, Filled, Failed, Cancelled };

// "进行中", "已填入", "失败", "已取消" (UTF-8).
const char* memberStateText(MemberState state);

// What to tell the user about a timetable that cannot be filled in (UTF-8): why the request
// failed, or that the page has another shape. Empty for a complete page and for a request that
// was interrupted because the program is ending.
std::string timetableFailureMessage(const ClassTimetable& timetable);

struct RosterMember {
    int id = 0;  // unique for the run, increasing in roster order
    Text name;
    Text className;
    Text termCode;
    Text termName;
    MemberState state = MemberState::InProgress;
    std::string failureReason;  // UTF-8; for Failed only
    // "必到": a time suits the group only when this member is free then.
    bool required = false;
    // Filled: the cells the name was added to (its free slots), Monday first, block by block.
    std::vector<SlotPosition> cells;
};

// The cells that removing a member left as they were, because they had been edited by hand.
struct RemovalResult {
    bool removed = false;
    std::vector<SlotPosition> cellsLeftAsTheyWere;
};

class Roster {
public:
    Roster();

    // A new member at the end of the roster, in state InProgress; answers its id.
    int add(Text name, Text className, Text termCode, Text termName);

    const std::vector<RosterMember>& members() const { return members_; }
    const RosterMember* find(int id) const;
    bool empty() const { return members_.empty(); }

    // The fetched timetable of an InProgress member: a complete page puts the name into every
    // free slot, exactly as the single-member fill-in does (each cell read and written in one
    // step); otherwise the member fails with timetableFailureMessage, or, for a request the
    // program's end interrupted, is cancelled. False, and nothing changes, for a member that is
    // not (or no longer) InProgress.
    bool applyTimetable(int id, const ClassTimetable& timetable, TableCells& grid);
    bool markFailed(int id, std::string reason);
    // InProgress members only.
    bool markCancelled(int id);
    // A failed or cancelled member goes back to InProgress, for a retry.
    bool markInProgress(int id);
    // Marks the member "必到" or not, in any state; false for an unknown id.
    bool setRequired(int id, bool required);

    // Takes the member's name out of exactly the cells it went into; a cell that no longer holds
    // its expected text keeps its text and is reported.
    RemovalResult remove(int id, TableCells& grid);

    // Every body cell gets the pure roster text: the names of the filled members free there, in
    // roster order. Hand edits and the texts of a class view are overwritten.
    void rebuild(TableCells& grid);

    // For "re-fill all": every member back to InProgress with no cell, and every body cell
    // empty; filling them in again in roster order gives the table anew. Answers the ids in
    // roster order.
    std::vector<int> clearForRefill(TableCells& grid);

    // A class's timetable has just been written into the grid: the members' names are no longer
    // in it (they stay in the roster; a rebuild brings them back).
    void classViewShown(const TableCells& grid);

    // The body cells whose text a rebuild would lose: anything but the members' names and what
    // the last class view wrote (a hand edit, or text the cell held before its first name went
    // in). In roster order of the cells: Monday first, block by block.
    std::vector<SlotPosition> cellsLostByRebuild(const TableCells& grid) const;

    // Whether a body cell holds text that the last class view did not write (before any class
    // view: any text at all): names filled in, or a hand edit. A class view would overwrite it.
    bool holdsTextBeyondClassView(const TableCells& grid) const;

    // The slot inspector's text (program text): "N 人空闲" and the names of the members in the
    // cell, one per line, when the cell holds its expected text; the cell's own text when it was
    // edited by hand or holds no name but other text; "0 人空闲" for an empty cell. Empty for a
    // cell outside the body.
    Text slotInspectorText(int row, int column, const TableCells& grid) const;
    // The members whose names a body cell shows, in the order they went in, as the slot
    // inspector reads them: none for an empty cell; nullopt for a cell whose text is not the
    // roster's (edited by hand, or text without names) and for a cell outside the body.
    std::optional<std::vector<int>> membersNamedIn(int row, int column,
                                                   const TableCells& grid) const;

    // Number of free slots of a filled member (0 for any other).
    int freeSlotCount(int id) const;
    // The filled members free at a slot, in roster order, whatever the grid shows now.
    std::vector<int> freeMembersAt(int row, int column) const;

private:
    struct CellRecord {
        Text base;
        std::vector<int> members;  // ids, in the order their names went in
        Text expected;
    };

    RosterMember* findMember(int id);
    CellRecord& record(int row, int column) { return cells_[row - 1][column - 1]; }
    const CellRecord& record(int row, int column) const { return cells_[row - 1][column - 1]; }
    Text expectedText(const CellRecord& cell) const;

    std::vector<RosterMember> members_;
    int nextId_ = 1;
    std::array<std::array<CellRecord, periodBlockCount>, dayCount> cells_;
    // What the last class view wrote into each body cell; empty before any (the table starts
    // empty).
    CellArray lastClassView_;
};

// A slot as the user reads it: "周一 第1、2节" ... "周日 晚上" (UTF-8).
std::string slotName(SlotPosition slot);

// What to tell the user after a removal left hand-edited cells as they were (UTF-8); empty when
// none was left.
std::string cellsLeftMessage(const std::vector<SlotPosition>& cells);

}  // namespace tavolin
