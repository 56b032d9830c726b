// The Qt front-end's open dialog for a list of members, behind askOpenFilePath (shell/dialogs.h):
// the toolkit's own (non-native) file dialog, as the save dialog, so that it behaves the same
// everywhere and tests can drive it.

#include <QFile>
#include <QFileDialog>
#include <filesystem>

#include "shell/qt/app_windows.h"
#include "shell/qt/qt_front_end.h"
#include "shell/qt/roster_window.h"
#include "shell/qt/save_dialog.h"

namespace tavolin {

std::optional<std::filesystem::path> QtFrontEnd::askOpenFilePath(const OpenDialogRequest& request) {
    keepSettingsOutOfHome();
    QWidget* owner = rosterWindow().window != nullptr && rosterWindow().window->isVisible()
                         ? rosterWindow().window
                         : mainWindow().window;
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("打开名单"));
    dialog.setWindowTitle(QStringLiteral("打开成员名单"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters({QStringLiteral("名单文件（*.csv;*.txt）(*.csv *.txt)"),
                           QStringLiteral("所有文件（*.*）(*)")});
    dialog.setDirectory(
        QFile::decodeName(QByteArray::fromStdString(request.initialFolder.string())));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    // The file system's own name of the path, whatever characters it holds.
    return std::filesystem::path(QFile::encodeName(files.constFirst()).toStdString());
}

}  // namespace tavolin
