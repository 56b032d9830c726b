#pragma once
// Between the neutral shell and a front-end (shell/qt/, shell/win32/). The neutral shell keeps the
// models of the controls and implements shell.h on them; a front-end shows the models with its
// platform's controls, forwards the user's input to them, and defines the functions below (and
// askSaveFilePath and postToUiThread of shell.h). Nothing in here names a toolkit.

#include <string>
#include <string_view>

#include "shell/grid_model.h"
#include "shell/list_model.h"
#include "shell/shell.h"

namespace tavolin {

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

namespace frontend {

// Start-up: brings up the platform's user interface. 0 when it is ready; otherwise the exit code,
// the reason already written to standard error.
int startUp(int& argc, char** argv);
// The message loop; its exit code.
int runEventLoop();
// The pending window events, as percentEncode lets them run.
void pumpEvents();

// The main window with its controls on the models, hidden and centred. Its "添加数据" runs
// showAddMemberDialog, its close exitOnMainWindowDestroyed, its other buttons raiseControlEvent.
void createMainWindow();
// The add-member dialog, modeless, parentless, hidden and centred; a request to close it runs
// hideAddMemberDialog.
void createAddMemberDialog();
void showMainWindow();
// Shows the dialog where it was last, raised and active.
void showAddMemberDialog();
// Hides the dialog (the neutral shell empties the name box first).
void hideAddMemberDialog();
// Every window gone (the roster window too, if it was made), the models' change listeners
// cleared.
void destroyWindows();

// The roster window, made on its first showing: parentless, modeless, hidden, centred, its
// controls on rosterWindowModel(); a request to close it runs hideRosterWindow. Destroyed with
// the other windows.
void createRosterWindow();
// Shows it where it was last, raised and active.
void showRosterWindow();
void hideRosterWindow();

// The member name box: what it shows, and showing a text.
std::u16string nameBoxText();
void setNameBoxText(std::u16string_view text);

void setClipboardText(std::u16string_view text);
std::u16string clipboardText();

// The boxes themselves, without the test hooks (the neutral shell asks those first).
void showMessageBox(std::string_view textUtf8, std::string_view captionUtf8, MessageIcon icon);
bool askYesNoBox(std::string_view textUtf8, std::string_view captionUtf8);

}  // namespace frontend
}  // namespace tavolin
