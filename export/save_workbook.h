#pragma once

#include <functional>

#include "export/roster_sheets.h"

namespace tavolin {

// Handler of the main window's "保存" button (按钮3): asks for a file name in the save dialog,
// copies the schedule grid into a new workbook row by row, formats the sheet, saves it as an
// Excel 97-2003 workbook and tells the user whether the file was written.
void saveWorkbook();
// The same, with the roster's sheets "成员名单" and "空闲人数" after the table when the roster is
// not empty; the roster is read once the file name is chosen, when the grid is.
void saveWorkbook(const std::function<RosterSheetsInput()>& roster);

}  // namespace tavolin
