#include "export/save_workbook.h"

#include <QDir>
#include <QFile>
#include <string>

#include "export/excel_model.h"
#include "export/save_dialog.h"
#include "export/save_policy.h"
#include "export/sheet_layout.h"
#include "shell/shell.h"

namespace tavolin {

namespace {

constexpr int gridRows = 8;
constexpr int gridColumns = 6;

TextList gridRow(int row) {
    TextList cells;
    for (int column = 0; column < gridColumns; ++column) cells.push_back(getCellText(row, column));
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
    showMessage(QString::fromStdString(saveFailureMessage(target, reason)), u"信息："_qs,
                MessageIcon::Warning);
}

}  // namespace

void saveWorkbook() {
    SaveFileDialog& dialog = saveDialog();
    dialog.setInitialFolder(QDir::currentPath());
    dialog.setFileName(QString());
    QString path;
    if (dialog.show()) path = dialog.fileName();
    if (path.isEmpty()) return;

    std::unique_ptr<excel::Application> application = excel::createApplication();
    if (application == nullptr) {
        showMessage(u"你的计算机上没有 EXCEL 程序"_qs, u"信息："_qs, MessageIcon::None);
        return;
    }

    application->setVisible(false);
    application->Workbooks().Add();
    excel::Workbook* workbook = application->ActiveWorkbook();
    if (workbook != nullptr) workbook->setAutoUpdateSaveChanges(true);
    excel::Worksheet* worksheet = workbook != nullptr ? workbook->Sheets().Item(1) : nullptr;
    // The dialog's path is the file system's own name of the file, whatever characters it holds.
    const std::filesystem::path target(QFile::encodeName(path).toStdString());
    if (worksheet == nullptr) {
        showSaveFailure(target, "无法创建工作簿");
        return;
    }

    // The clipboard receives each row line as before, but the sheet takes the row's cells as the
    // grid holds them: splitting the line again would move cells at a TAB or line break inside a
    // text, and a pasted text could turn into a number, a date or a formula.
    for (int n = 1; n <= gridRows; ++n) {
        const TextList cells = gridRow(n - 1);
        setClipboardText(rowLine(cells));
        worksheet->Range(rowStartAddress(n)).PasteSpecial(cells);
    }

    formatWorksheet(*worksheet);

    const excel::SaveOutcome outcome = workbook->SaveAs(target, excel::xlExcel8);
    workbook->setSaved(true);
    application->Quit();
    application.reset();

    if (!outcome.ok) {
        showSaveFailure(target, outcome.reason);
        return;
    }
    showMessage(QString::fromStdString(saveDoneMessage(outcome.truncatedCells)), u"成功"_qs,
                MessageIcon::Information);
}

}  // namespace tavolin
