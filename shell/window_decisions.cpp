/*
 * Holds the window rules every front-end shares. closeOutcome maps a window kind to ending the
 * program or hiding the window, and escapeCloses is derived from it so the two never disagree.
 * closeRequested runs the action for the kind. confirmSaveChoice runs the request's own check on a
 * chosen path, then warns, asks or returns the path to close the dialog with.
 */
#include "shell/window_decisions.h"

#include "shell/front_end.h"
#include "shell/roster_window.h"

namespace tavolin {

CloseOutcome closeOutcome(layout::Window window) {
    return window == layout::Window::Main ? CloseOutcome::EndsProgram : CloseOutcome::Hides;
}

void closeRequested(layout::Window window) {
    // Main ends the program; the dialog and the roster window are only hidden. A kind not listed
    // here does nothing.
    switch (window) {
        case layout::Window::Main:
            exitOnMainWindowDestroyed();
            break;
        case layout::Window::AddMemberDialog:
            hideAddMemberDialog();
            break;
        case layout::Window::Roster:
            hideRosterWindow();
            break;
    }
}

bool escapeCloses(layout::Window window) {
    return closeOutcome(window) == CloseOutcome::Hides;
}

std::optional<std::filesystem::path> confirmSaveChoice(
    const SaveDialogRequest& request, const std::filesystem::path& chosen,
    const std::function<void(std::string_view textUtf8)>& warn,
    const std::function<bool(std::string_view questionUtf8)>& askReplace) {
    SaveChoiceCheck check;
    // With no checkChoice, the check stays default: no refusal, no question, and an empty final
    // path replaced by `chosen`, so the chosen path comes back as it is.
    if (request.checkChoice) check = request.checkChoice(chosen);
    if (check.finalPath.empty()) check.finalPath = chosen;
    // A refusal takes precedence: the replace question is never asked.
    if (!check.refusalUtf8.empty()) {
        warn(check.refusalUtf8);
        return std::nullopt;
    }
    // askReplace is called only when the check asked a question; a false answer keeps the dialog
    // open.
    if (!check.replaceQuestionUtf8.empty() && !askReplace(check.replaceQuestionUtf8)) {
        return std::nullopt;
    }
    return check.finalPath;
}

}  // namespace tavolin
