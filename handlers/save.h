#pragma once
// "保存" (按钮3).

namespace tavolin {

// Asks for a file name in the save dialog, then saves the schedule grid as an Excel 97-2003
// workbook, with the roster's sheets "成员名单" and "空闲人数" after the table when the roster is
// not empty, and tells the user whether the file was written.
void saveWorkbook();

}  // namespace tavolin
