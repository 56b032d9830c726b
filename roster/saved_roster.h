#pragma once
// The roster a saved workbook carries: its sheet "成员名单" read the way a person reads it, so
// that a table can be carried on from last time, also after the sheet was edited by hand or the
// workbook saved again by another spreadsheet program.
//
// The header row is the first row with a cell "姓名"; the columns 姓名, 班级, 学期 and 调整 are
// found by their header wherever they stand in that row (a sheet without 班级, 学期 or 调整 gives
// empty texts there). Below it, every row with something in one of those columns is a member, in
// the sheet's order; empty rows are skipped. A cell's text is trimmed of blanks at both ends, and
// a cell that is no text reads as a spreadsheet program shows it (12, 3.5, TRUE, #N/A).

#include <string>
#include <string_view>
#include <vector>

#include "roster/workbook_reader.h"
#include "web/text.h"

namespace tavolin {

struct SavedMember {
    int row = 0;  // the sheet's row, counted from 1 as a spreadsheet program numbers it
    Text name;
    Text className;
    Text termName;
    Text adjustments;  // the words of "调整", as written (see roster/hour_adjustments.h)
};

struct SavedRoster {
    // "无法读取该表格：" and the reason (UTF-8); empty when the roster was read. Nothing is read
    // from a workbook that is refused.
    std::string failure;
    std::vector<SavedMember> members;
};

SavedRoster readSavedRoster(std::string_view file);
// The same from a workbook read already.
SavedRoster savedRosterOf(const ReadWorkbook& workbook);

// A cell's value as a spreadsheet program shows it in the General format (program text).
Text shownCellText(const CellValue& value);

}  // namespace tavolin
