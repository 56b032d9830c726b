/*
 * Implements the "保存" handler by joining the save dialog, the save policy and the workbook writer.
 * checkSaveChoice lets the dialog apply decideSaveName while it is still open. Once a path is
 * confirmed, the grid and the roster are read, the content goes to writeWorkbook, and the outcome
 * is turned into exactly one message box.
 */
#include "export/save_workbook.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "export/save_policy.h"
#include "export/write_workbook.h"
#include "shell/controls.h"
#include "web/week.h"

namespace tavolin {

namespace {

constexpr const char* messageCaption = "信息：";

// Cells are joined with a TAB between them and none at the end: "a", "b", "c" gives "a\tb\tc".
Text rowLine(const std::array<Text, tableColumnCount>& cells) {
    Text line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += '\t';
        line += cells[i];
    }
    return line;
}

// The save dialog asks this about the path the user confirmed, while it is still open.
SaveChoiceCheck checkSaveChoice(const std::filesystem::path& chosen) {
    const SaveNameDecision decision = decideSaveName(chosen);
    SaveChoiceCheck check;
    check.finalPath = decision.fileName;
    // The refusal keeps the dialog open and the question asks about replacing; for Free both texts
    // stay empty, while finalPath holds the suffixed name in every case.
    switch (decision.check) {
        case SaveNameCheck::FolderMissing:
        case SaveNameCheck::IsFolder:
            check.refusalUtf8 = decision.message;
            break;
        case SaveNameCheck::Taken:
            check.replaceQuestionUtf8 = decision.message;
            break;
        case SaveNameCheck::Free:
            break;
    }
    return check;
}

std::string failureReason(const WorkbookOutcome& outcome) {
    switch (outcome.error) {
        case WorkbookError::NoWorkbook:
            return "无法创建工作簿";
        case WorkbookError::RosterSheets:
            return "无法写入成员名单";
        case WorkbookError::FileNotWritten:
            return outcome.fileReason;
        // These give an empty reason: saveWorkbook shows no failure text for None, and shows its
        // own text when no spreadsheet program exists.
        case WorkbookError::None:
        case WorkbookError::NoSpreadsheetProgram:
            break;
    }
    return {};
}

}  // namespace

void saveWorkbook() {
    // An empty function leaves content.roster unset, so no roster sheets are added.
    saveWorkbook(nullptr);
}

void saveWorkbook(const std::function<RosterSheetsInput()>& roster) {
    SaveDialogRequest request;
    std::error_code noFolder;
    // If the current directory cannot be read, the dialog starts with an empty folder instead of
    // throwing.
    request.initialFolder = std::filesystem::current_path(noFolder);
    request.checkChoice = &checkSaveChoice;
    const std::optional<std::filesystem::path> chosen = askSaveFilePath(request);
    // A cancel or an empty path ends here, before the grid is read or anything is written.
    if (!chosen || chosen->empty()) return;
    const std::filesystem::path& target = *chosen;

    // The grid and the roster are read once the file name is chosen. The clipboard receives each
    // row as a line of TAB-separated cells, as the table is copied row by row.
    WorkbookContent content;
    for (int row = 0; row < tableRowCount; ++row) {
        for (int column = 0; column < tableColumnCount; ++column)
            content.table[row][column] = getCellText(row, column);
        setClipboardText(rowLine(content.table[row]));
    }
    if (roster) content.roster = roster();

    const WorkbookOutcome outcome = writeWorkbook(content, target);
    // Each outcome shows a single message and returns.
    switch (outcome.error) {
        case WorkbookError::None:
            showMessage(saveDoneMessage(outcome.truncatedCells), "成功", MessageIcon::Information);
            return;
        case WorkbookError::NoSpreadsheetProgram:
            showMessage("你的计算机上没有 EXCEL 程序", messageCaption, MessageIcon::None);
            return;
        case WorkbookError::NoWorkbook:
        case WorkbookError::RosterSheets:
        case WorkbookError::FileNotWritten:
            // The failure text names the path the dialog returned, followed by the reason from
            // failureReason.
            showMessage(saveFailureMessage(target, failureReason(outcome)), messageCaption,
                        MessageIcon::Warning);
            return;
    }
}

}  // namespace tavolin
