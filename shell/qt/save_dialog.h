#pragma once
// The Qt front-end's save dialog (通用对话框1), behind askSaveFilePath (shell/dialogs.h): the
// toolkit's own (non-native) file dialog for "表格文件（*.xls）", so that it behaves the same
// everywhere and tests can drive it. The program's check of a confirmed path (its suffix, a missing
// folder, a folder's name, a file to replace) runs before anything else; the question before a
// replace names the final path, and a refusal keeps the dialog open.

namespace tavolin {

// The file dialog writes its state (last folder, history, view) into the user's settings when it
// closes. The program keeps nothing between runs, so the user-scope settings go to a temporary
// folder of this run, removed at exit. Called before the first dialog is made; safe to repeat.
void keepSettingsOutOfHome();

}  // namespace tavolin
