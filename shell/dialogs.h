#pragma once
// What the program asks and tells the user in boxes and file dialogs: message boxes, a yes/no
// question, the save dialog and the open dialog. The handlers ask through these; a front-end shows
// the boxes and dialogs (shell/front_end.h); tests answer messages and questions through hooks
// (shell/test_hooks.h). Messages and captions are UTF-8 and paths std::filesystem::path, so that no
// file name is lost to GBK.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavolin {

// ---- Message boxes and questions
// -----------------------------------------------------------------

enum class MessageIcon { None, Information, Warning };
// A box with one OK button that holds every window of the program until it is answered.
void showMessage(std::string_view textUtf8, std::string_view captionUtf8, MessageIcon icon);
// A box with 是 and 否; true for 是.
bool askYesNo(std::string_view textUtf8, std::string_view captionUtf8);

// ---- Save-file dialog (通用对话框1)
// ----------------------------------------------------------------

// What the program says about a path the user confirmed in the save dialog, while the dialog is
// still open.
struct SaveChoiceCheck {
    // The path the file will be saved under (the typed one with its suffix, ...).
    std::filesystem::path finalPath;
    // Not empty: the path cannot be taken; the dialog shows this and stays open.
    std::string refusalUtf8;
    // Not empty: finalPath names an existing file; the dialog asks this (是/否) and stays open
    // on 否.
    std::string replaceQuestionUtf8;
};

struct SaveDialogRequest {
    // Where the dialog opens.
    std::filesystem::path initialFolder;
    // Called when the user confirms a path that is not a folder, before anything else happens to
    // it; empty: the path is taken as it is.
    std::function<SaveChoiceCheck(const std::filesystem::path& chosen)> checkChoice;
};

// A Save dialog for "表格文件（*.xls）". The path the user confirmed (checkChoice's finalPath),
// or nothing after a cancel. A confirmed path makes its folder the process's current directory, as
// the platform's dialog does.
std::optional<std::filesystem::path> askSaveFilePath(const SaveDialogRequest& request);

// ---- Open-file dialog (a list of members)
// ----------------------------------------------------------------

struct OpenDialogRequest {
    // Where the dialog opens.
    std::filesystem::path initialFolder;
};

// An Open dialog for "名单文件（*.csv;*.txt）" and all files: the file the user chose (it
// exists), or nothing after a cancel. The process's current directory stays as it is (the save
// dialog opens there).
std::optional<std::filesystem::path> askOpenFilePath(const OpenDialogRequest& request);

}  // namespace tavolin
