#pragma once
// The save of the free-period table as an Excel 97-2003 workbook: plain content in, an outcome
// out. No window: what the user chose and is told stays with the "保存" handler.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "export/roster_sheets.h"
#include "web/text.h"
#include "web/week.h"

namespace tavolin {

struct WorkbookContent {
    // The schedule grid's texts row by row, the header row first, as the grid holds them.
    std::array<std::array<Text, tableColumnCount>, tableRowCount> table;
    // The sheets "成员名单" and "空闲人数" after the table; none without a roster (an empty roster
    // adds none either).
    std::optional<RosterSheetsInput> roster;
};

enum class WorkbookError {
    None,
    NoSpreadsheetProgram,  // the workbook's application could not be made
    NoWorkbook,            // the application made no workbook with a first sheet
    RosterSheets,          // the roster's sheets could not be added
    FileNotWritten,        // the file could not be written; fileReason says why
};

struct WorkbookOutcome {
    WorkbookError error = WorkbookError::None;
    std::string fileReason;                   // UTF-8, the file system's reason for FileNotWritten
    std::vector<std::string> truncatedCells;  // "B2"... of cells cut at the length limit
};

// Copies the table into a new workbook row by row, formats the sheet, adds the roster's sheets
// and writes the workbook to `target` (replaced whole or left as it was).
WorkbookOutcome writeWorkbook(const WorkbookContent& content, const std::filesystem::path& target);

}  // namespace tavolin
