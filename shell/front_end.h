#pragma once
// Between the neutral shell and a front-end (shell/qt/ on Linux, shell/win32/ on Windows). The
// neutral shell keeps the models of the controls and implements the handlers' face
// (shell/controls.h) on them; a front-end shows the models with its platform's controls, forwards
// the user's input to them, and implements FrontEnd. The program installs the front-end of its
// platform at start-up (app/), before anything of the shell is used. Nothing in here names a
// toolkit.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/control_roles.h"
#include "shell/dialogs.h"
#include "shell/grid_model.h"
#include "shell/list_model.h"
#include "shell/roster_window.h"

namespace tavolin {

class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    // ---- The platform

    // Brings up the platform's user interface. 0 when it is ready; otherwise the exit code, the
    // reason already written to standard error.
    virtual int startUp(int& argc, char** argv) = 0;
    // The message loop; its exit code.
    virtual int runEventLoop() = 0;
    // The pending window events, as percentEncode lets them run.
    virtual void pumpEvents() = 0;
    // Runs `work` on the user-interface thread as soon as its event loop (or a handler pumping
    // events) gets to it. Called from any thread; without the platform up the work is dropped.
    virtual void postToUiThread(std::function<void()> work) = 0;

    // ---- The windows

    // The main window with its controls on the models, hidden and centred. Its push buttons raise
    // their layout's events (raiseControlEvent), its close runs exitOnMainWindowDestroyed.
    virtual void createMainWindow() = 0;
    // The add-member dialog, modeless, parentless, hidden and centred; a request to close it runs
    // hideAddMemberDialog.
    virtual void createAddMemberDialog() = 0;
    virtual void showMainWindow() = 0;
    // Shows the dialog where it was last, raised and active.
    virtual void showAddMemberDialog() = 0;
    // Hides the dialog (the neutral shell empties the name box first).
    virtual void hideAddMemberDialog() = 0;
    // Every window gone (the roster window too, if it was made), the models' change listeners
    // cleared.
    virtual void destroyWindows() = 0;

    // The roster window, made on its first showing: parentless, modeless, hidden, centred, its
    // controls on rosterWindowModel(); a request to close it runs hideRosterWindow. Destroyed with
    // the other windows.
    virtual void createRosterWindow() = 0;
    // Shows it where it was last, raised and active.
    virtual void showRosterWindow() = 0;
    virtual void hideRosterWindow() = 0;

    // ---- What the shell keeps no model of

    // The member name box: what it shows, and showing a text.
    virtual std::u16string nameBoxText() = 0;
    virtual void setNameBoxText(std::u16string_view text) = 0;

    virtual void setClipboardText(std::u16string_view text) = 0;
    virtual std::u16string clipboardText() = 0;

    // The boxes themselves, without the test hooks (the neutral shell asks those first).
    virtual void showMessageBox(std::string_view textUtf8, std::string_view captionUtf8,
                                MessageIcon icon) = 0;
    virtual bool askYesNoBox(std::string_view textUtf8, std::string_view captionUtf8) = 0;

    // The dialogs behind askSaveFilePath and askOpenFilePath (shell/dialogs.h).
    virtual std::optional<std::filesystem::path> askSaveFilePath(
        const SaveDialogRequest& request) = 0;
    virtual std::optional<std::filesystem::path> askOpenFilePath(
        const OpenDialogRequest& request) = 0;
};

// The front-end the shell shows its windows with, from now on; one installed before goes. Each
// front-end has its factory in a header of its own (shell/qt/qt_front_end.h and
// shell/win32/win32_front_end.h).
void installFrontEnd(std::unique_ptr<FrontEnd> frontEnd);
// The installed front-end; nullptr before installFrontEnd.
FrontEnd* installedFrontEnd();

// ---- What the neutral shell gives a front-end
// --------------------------------------------------

// The models the front-end's controls show, from createWindows on. A front-end's control sets the
// model's change listener when it is made and clears it when it goes; the choice listeners of the
// lists belong to the neutral shell.
GridModel& scheduleGridModel();
ListModel& listModel(ListRole list);

// What the tooltip of a body cell says (lines separated by '\n'); empty: no tooltip. A front-end
// shows it while the pointer rests on the cell and when the cell becomes current by the keyboard.
std::u16string cellToolTip(int row, int column);

// A button clicked (or a list's choice, which the list models raise themselves): runs the bound
// handler, if any.
void raiseControlEvent(ControlEvent event);

// The shell's own handlers of the windows: "添加数据" shows the add-member dialog; closing the
// dialog empties the name box and hides it (it is never destroyed); the main window's close ends
// the program (exit code 0) at once, also inside a nested handler.
void showAddMemberDialog();
void hideAddMemberDialog();
void exitOnMainWindowDestroyed();

}  // namespace tavolin
