#include "export/save_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "export/save_policy.h"
#include "shell/shell.h"

namespace tavolin {

namespace {

std::string& settingsFolder() {
    static std::string folder;
    return folder;
}

void removeSettingsFolder() {
    std::string& folder = settingsFolder();
    if (folder.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    folder.clear();
}

// The toolkit's save dialog with the workbook's rules on the confirmed name: the suffix is added
// first, so that the question before a replace is asked for the file that will be replaced, and
// a name that cannot be saved keeps the dialog open instead of failing after it closed. The
// toolkit's own default suffix stays unset: it would skip names with a dot ("v1.2") and turn a
// typed "data" into the folder "data.xls" before the rules could see it.
class WorkbookFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // The full path the workbook is saved under; empty until the user confirmed a name.
    QString finalName() const { return finalName_; }

    void accept() override {
        const QStringList files = selectedFiles();
        if (files.isEmpty()) return;
        // A typed folder is opened, as the dialog does on its own.
        if (QFileInfo(files.constFirst()).isDir()) {
            QFileDialog::accept();
            return;
        }
        const SaveNameDecision decision =
            decideSaveName(QFile::encodeName(files.constFirst()).toStdString());
        const QString message = QString::fromStdString(decision.message);
        switch (decision.check) {
            case SaveNameCheck::FolderMissing:
            case SaveNameCheck::IsFolder:
                QMessageBox::warning(this, windowTitle(), message);
                return;
            case SaveNameCheck::Taken:
                if (QMessageBox::warning(this, windowTitle(), message,
                                         QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::No) != QMessageBox::Yes) {
                    return;
                }
                break;
            case SaveNameCheck::Free:
                break;
        }
        finalName_ = QFile::decodeName(decision.fileName.native().c_str());
        // The question is asked above; the dialog's own would name the typed file.
        QFileDialog::accept();
    }

private:
    QString finalName_;
};

}  // namespace

void keepSettingsOutOfHome() {
    if (!settingsFolder().empty()) return;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tavolin-settings-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        // No temporary folder: settings may not be written at all rather than into the home.
        pattern = "/nonexistent/tavolin-settings";
    } else {
        settingsFolder() = pattern;
        // The program ends through the shell's clean-up routines (no static destructors run);
        // test programs and tools end normally.
        registerCleanUp(&removeSettingsFolder);
        std::atexit(&removeSettingsFolder);
    }
    const QString path = QString::fromLocal8Bit(pattern);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
}

bool SaveFileDialog::show() {
    keepSettingsOutOfHome();
    QWidget* owner = mainWindow().window;
    WorkbookFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("通用对话框1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The description alone shows, as the platform's dialog shows it; the pattern filters.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(QStringLiteral("表格文件（*.xls）(*.xls)"));
    dialog.setDirectory(initialFolder_);
    dialog.selectFile(fileName_);
    const bool confirmed = dialog.exec() == QDialog::Accepted && !dialog.finalName().isEmpty();
    fileName_ = confirmed ? dialog.finalName() : QString();
    if (confirmed) QDir::setCurrent(QFileInfo(fileName_).absolutePath());
    return confirmed;
}

SaveFileDialog& saveDialog() {
    static SaveFileDialog dialog;
    return dialog;
}

}  // namespace tavolin
