#include "shell/qt/save_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/program.h"
#include "shell/qt/app_windows.h"
#include "shell/qt/qt_front_end.h"
#include "shell/window_decisions.h"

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

// The toolkit's save dialog with the program's check on the confirmed path: it runs first, so that
// the question before a replace is asked for the file that will be replaced, and a path that
// cannot be saved keeps the dialog open instead of failing after it closed. The toolkit's own
// default suffix and overwrite question stay off: the suffix would skip names with a dot ("v1.2")
// and turn a typed "data" into the folder "data.xls" before the check could see it, and the
// question would name the typed file.
class CheckedFileDialog : public QFileDialog {
public:
    CheckedFileDialog(QWidget* parent, const SaveDialogRequest& request)
        : QFileDialog(parent), request_(request) {}

    // The path the user confirmed, once the check let it through.
    const std::optional<std::filesystem::path>& confirmed() const { return confirmed_; }

    void accept() override {
        const QStringList files = selectedFiles();
        if (files.isEmpty()) return;
        // A typed folder is opened, as the dialog does on its own.
        if (QFileInfo(files.constFirst()).isDir()) {
            QFileDialog::accept();
            return;
        }
        // The file system's own name of the path, whatever characters it holds.
        const std::filesystem::path chosen(QFile::encodeName(files.constFirst()).toStdString());
        confirmed_ = confirmSaveChoice(
            request_, chosen,
            [this](std::string_view text) {
                QMessageBox::warning(this, windowTitle(), utf8ToQString(text));
            },
            [this](std::string_view question) {
                return QMessageBox::warning(this, windowTitle(), utf8ToQString(question),
                                            QMessageBox::Yes | QMessageBox::No,
                                            QMessageBox::No) == QMessageBox::Yes;
            });
        if (confirmed_) QFileDialog::accept();
    }

private:
    const SaveDialogRequest& request_;
    std::optional<std::filesystem::path> confirmed_;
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

std::optional<std::filesystem::path> QtFrontEnd::askSaveFilePath(const SaveDialogRequest& request) {
    keepSettingsOutOfHome();
    CheckedFileDialog dialog(mainWindow().window, request);
    dialog.setObjectName(QStringLiteral("通用对话框1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The description alone shows, as the platform's dialog shows it; the pattern filters.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(QStringLiteral("表格文件（*.xls）(*.xls)"));
    dialog.setDirectory(
        QFile::decodeName(QByteArray::fromStdString(request.initialFolder.string())));
    dialog.selectFile(QString());
    if (dialog.exec() != QDialog::Accepted || !dialog.confirmed()) return std::nullopt;
    const std::filesystem::path chosen = *dialog.confirmed();
    // Like the platform's dialog without "keep the current directory", a confirmed choice makes
    // the chosen folder the process's current directory.
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::absolute(chosen, ignored).parent_path(),
                                  ignored);
    return chosen;
}

}  // namespace tavolin
