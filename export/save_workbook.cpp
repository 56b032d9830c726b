#include "export/save_workbook.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "export/excel_model.h"
#include "export/save_policy.h"
#include "export/sheet_layout.h"
#include "shell/controls.h"
#include "web/week.h"

namespace tavolin {

namespace {

constexpr const char* messageCaption = "信息：";

TextList gridRow(int row) {
    TextList cells;
    for (int column = 0; column < tableColumnCount; ++column) {
        cells.push_back(getCellText(row, column));
    }
    return cells;
}

Text rowLine(const TextList& cells) {
    Text line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += '\t';
        line += cells[i];
    }
    return line;
}

void showSaveFailure(const std::filesystem::path& target, const std::string& reason) {
    showMessage(saveFailureMessage(target, reason), messageCaption, MessageIcon::Warning);
}

// The save dialog asks this about the path the user confirmed, while it is still open.
SaveChoiceCheck checkSaveChoice(const std::filesystem::path& chosen) {
    const SaveNameDecision decision = decideSaveName(chosen);
    SaveChoiceCheck check;
    check.finalPath = decision.fileName;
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

}  // namespace

void saveWorkbook() {
    saveWorkbook(nullptr);
}

void saveWorkbook(const std::function<RosterSheetsInput()>& roster) {
    SaveDialogRequest request;
    std::error_code noFolder;
    request.initialFolder = std::filesystem::current_path(noFolder);
    request.checkChoice = &checkSaveChoice;
    const std::optional<std::filesystem::path> chosen = askSaveFilePath(request);
    if (!chosen || chosen->empty()) return;
    const std::filesystem::path& target = *chosen;

    std::unique_ptr<excel::Application> application = excel::createApplication();
    if (application == nullptr) {
        showMessage("你的计算机上没有 EXCEL 程序", messageCaption, MessageIcon::None);
        return;
    }

    application->setVisible(false);
    application->Workbooks().Add();
    excel::Workbook* workbook = application->ActiveWorkbook();
    if (workbook != nullptr) workbook->setAutoUpdateSaveChanges(true);
    excel::Worksheet* worksheet = workbook != nullptr ? workbook->Sheets().Item(1) : nullptr;
    if (worksheet == nullptr) {
        showSaveFailure(target, "无法创建工作簿");
        return;
    }

    // The clipboard receives each row line as before, but the sheet takes the row's cells as the
    // grid holds them: splitting the line again would move cells at a TAB or line break inside a
    // text, and a pasted text could turn into a number, a date or a formula.
    for (int n = 1; n <= tableRowCount; ++n) {
        const TextList cells = gridRow(n - 1);
        setClipboardText(rowLine(cells));
        worksheet->Range(rowStartAddress(n)).PasteSpecial(cells);
    }

    formatWorksheet(*worksheet);
    if (roster && !addRosterSheets(*workbook, roster())) {
        application->Quit();
        showSaveFailure(target, "无法写入成员名单");
        return;
    }

    const excel::SaveOutcome outcome = workbook->SaveAs(target, excel::xlExcel8);
    workbook->setSaved(true);
    application->Quit();
    application.reset();

    if (!outcome.ok) {
        showSaveFailure(target, outcome.reason);
        return;
    }
    showMessage(saveDoneMessage(outcome.truncatedCells), "成功", MessageIcon::Information);
}

}  // namespace tavolin
