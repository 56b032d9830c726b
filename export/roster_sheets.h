#pragma once
// The roster kept in the saved workbook: after the free-period table, a sheet "成员名单" that lists
// the members and a sheet "空闲人数" that gives, slot by slot, how many members are free, as
// numbers a spreadsheet program can calculate with and colour. Plain data in, worksheets of the
// object model out; the front-ends fill RosterSheetsInput from their roster and grid.
//
// "成员名单": a header row 姓名 | 班级 | 学期 | 状态 | 空闲时段数 | 调整, then one row per member
// in roster order; every cell centred and framed by thin lines. Columns are only ever added at the
// end: a saved workbook is read back by its headers, and older workbooks lack the later ones.
// "空闲人数": the table's layout (A1:F8, the same widths, heights, centring, wrap and lines), the
// table's own header row and weekday column, and a number in every slot, 0 where nobody is free;
// a slot's cell is shaded as the table's heat map shades it.

#include <array>
#include <optional>
#include <vector>

#include "export/excel_model.h"
#include "web/text.h"
#include "web/week.h"

namespace tavolin {

struct RosterSheetMember {
    Text name;
    Text className;
    Text termName;
    Text state;  // as the roster window shows it: "已填入", "失败：" and the reason, ...
    // For a filled member; a member without one (failed, cancelled, still in progress) gets an
    // empty cell, since no count of its free slots is known.
    std::optional<int> freeSlotCount;
    // The member's own busy and free hours in the words of roster/hour_adjustments.h; empty
    // when every slot follows the timetable.
    Text adjustments;
};

// A slot's colours on "空闲人数"; an unshaded slot stays like the table's plain cells.
struct SlotShade {
    bool shaded = false;
    xls::Rgb background;
    xls::Rgb text;
};

struct RosterSheetsInput {
    std::vector<RosterSheetMember> members;  // in roster order
    // The table's header row ("项目", "第1、2节", ...) and its weekday column below it ("一" ...
    // "日"), as the grid holds them.
    std::array<Text, tableColumnCount> headerRow;
    std::array<Text, dayCount> dayColumn;
    // The number of members free at [day][block], Monday and the first block first.
    std::array<std::array<int, periodBlockCount>, dayCount> freeCounts{};
    // The same slots' colours.
    std::array<std::array<SlotShade, periodBlockCount>, dayCount> shades{};
};

// "成员名单" and "空闲人数" (program text).
Text memberListSheetName();
Text freeCountSheetName();

// Adds the two sheets right after the workbook's first one. An empty roster adds nothing, so the
// workbook stays the table alone. False, and nothing added, when the workbook has no first sheet
// or already has a sheet of either name.
bool addRosterSheets(excel::Workbook& workbook, const RosterSheetsInput& input);

}  // namespace tavolin
