#pragma once
// What the program's windows decide alike on every platform, for the front-ends: what a request
// to close a window does, whether Escape closes it, and what a path confirmed in the save dialog
// means. A front-end asks here and only shows the outcome.

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "shell/dialogs.h"
#include "shell/layout.h"

namespace tavolin {

// The main window's close ends the program; the add-member dialog and the roster window are
// hidden and kept.
enum class CloseOutcome { EndsProgram, Hides };
CloseOutcome closeOutcome(layout::Window window);
// Runs what a request to close the window does (its close box, Alt+F4, Escape where it closes
// it). A front-end lets the window itself go only when closeOutcome says the program ends.
void closeRequested(layout::Window window);
// Escape closes the dialog and the roster window, as their close boxes do; the main window stays.
bool escapeCloses(layout::Window window);

// The program's check on a path the user confirmed in the save dialog, while the dialog is still
// open: a refusal is shown through `warn` and keeps the dialog open; before a file is replaced
// `askReplace` asks, and 否 keeps the dialog open. The path to close the dialog with (the
// check's final path), or nothing while it stays open.
std::optional<std::filesystem::path> confirmSaveChoice(
    const SaveDialogRequest& request, const std::filesystem::path& chosen,
    const std::function<void(std::string_view textUtf8)>& warn,
    const std::function<bool(std::string_view questionUtf8)>& askReplace);

}  // namespace tavolin
