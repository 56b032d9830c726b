#include "export/write_workbook.h"

#include <memory>

#include "export/excel_model.h"
#include "export/sheet_layout.h"

namespace tavolin {

WorkbookOutcome writeWorkbook(const WorkbookContent& content, const std::filesystem::path& target) {
    WorkbookOutcome outcome;
    std::unique_ptr<excel::Application> application = excel::createApplication();
    if (application == nullptr) {
        outcome.error = WorkbookError::NoSpreadsheetProgram;
        return outcome;
    }

    application->setVisible(false);
    application->Workbooks().Add();
    excel::Workbook* workbook = application->ActiveWorkbook();
    if (workbook != nullptr) workbook->setAutoUpdateSaveChanges(true);
    excel::Worksheet* worksheet = workbook != nullptr ? workbook->Sheets().Item(1) : nullptr;
    if (worksheet == nullptr) {
        outcome.error = WorkbookError::NoWorkbook;
        return outcome;
    }

    // The sheet takes each row's cells as the grid holds them: a row pasted as one line and split
    // again would move cells at a TAB or line break inside a text, and a pasted text could turn
    // into a number, a date or a formula.
    for (int n = 1; n <= tableRowCount; ++n) {
        const auto& row = content.table[n - 1];
        worksheet->Range(rowStartAddress(n)).PasteSpecial(TextList(row.begin(), row.end()));
    }

    formatWorksheet(*worksheet);
    if (content.roster && !addRosterSheets(*workbook, *content.roster)) {
        application->Quit();
        outcome.error = WorkbookError::RosterSheets;
        return outcome;
    }

    const excel::SaveOutcome saved = workbook->SaveAs(target, excel::xlExcel8);
    workbook->setSaved(true);
    application->Quit();
    if (!saved.ok) {
        outcome.error = WorkbookError::FileNotWritten;
        outcome.fileReason = saved.reason;
        return outcome;
    }
    outcome.truncatedCells = saved.truncatedCells;
    return outcome;
}

}  // namespace tavolin
