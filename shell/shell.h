#pragma once
// The application shell as the handlers and the executables see it, on every platform: the
// controls by role, the schedule grid, the member name box, message boxes, a yes/no question, the
// clipboard, the save-file dialog, the event pump, the way onto the user-interface thread, the
// shared state, start-up and shut-down. A front-end (shell/qt/ on Linux, shell/win32/ on Windows)
// shows all of it with its platform's controls; nothing here names a toolkit.
//
// Everything runs on the user-interface thread, except postToUiThread. Program texts (items,
// cells, the name box, the clipboard) are Text (GBK), converted at the front-end's edge through
// GB18030. Messages and captions are UTF-8 and paths std::filesystem::path, so that no file name
// is lost to GBK.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/roster_window_model.h"
#include "web/text.h"

namespace tavolin {

// ---- Controls and the handlers bound to them ---------------------------------------------------

// The three drop-down lists: the main window's term list (组合框1) and class list (组合框2), and
// the add-member dialog's class list (组合框1).
enum class ListRole { TermList, ClassList, DialogClassList };

// What the user does to a control. "添加数据" is bound by the shell itself (showAddMemberDialog).
// The dialog's class list raises its choice like the other lists; the program binds nothing to it.
enum class ControlEvent {
    LoadTermsClicked,   // 按钮4 "加载学期"
    TermChosen,         // an item chosen in the term list
    ClassChosen,        // an item chosen in the main window's class list
    DialogClassChosen,  // an item chosen in the dialog's class list
    FillInClicked,      // 按钮1 "填入"
    SaveClicked,        // 按钮3 "保存"
};

// Binds the handler run by the event, replacing the one bound before; an empty function unbinds.
// createWindows starts with none bound.
void bindHandler(ControlEvent event, std::function<void()> handler);

// ---- Shared state ------------------------------------------------------------------------------

// Element k (0-based here) is the code of the term list's item k.
extern TextList termCodes;
void releaseSharedState();

// ---- Schedule grid: 8 rows x 6 columns, row 0 and column 0 are headers
// ---------------------------

constexpr int scheduleGridRows = 8;
constexpr int scheduleGridColumns = 6;
// Outside 0..7 x 0..5 nothing happens.
void setCellText(int row, int column, const Text& text);
// The stored text; empty outside the grid.
Text getCellText(int row, int column);
// The cell's new text worked out from its text now (a name appended to it). A cell being edited
// takes the change once more when the edit ends, onto the text the edit leaves, as if the change
// had come just after the edit: neither what the user typed nor the change is lost.
void changeCellText(int row, int column, std::function<Text(const Text& text)> change);
// Ends an edit of a cell under way as a click elsewhere does, keeping what was typed. A handler
// that reads and replaces cells wholesale runs it first, so that it finds the typed text in the
// cell (an edit left open would otherwise write it over the handler's cells later, or lose it).
void finishCellEditing();

// The slot inspector: the tooltip of a body cell, as program text with one line per '\n'. The
// program gives the source; without one (or for an empty text) a cell shows no tooltip.
using CellTipSource = std::function<Text(int row, int column)>;
void setCellTipSource(CellTipSource source);

// ---- Lists -------------------------------------------------------------------------------------

// Afterwards no item is chosen.
void removeAllItems(ListRole list);
// At the end; the chosen item stays as it is.
void addItem(ListRole list, const Text& text);
// Every item replaced by these, in order, at once (a list of thousands shows as fast as one);
// afterwards no item is chosen.
void setItems(ListRole list, const TextList& texts);
// -1 when none is chosen.
int chosenIndex(ListRole list);
// Empty outside the list (-1 included).
Text itemText(ListRole list, int index);
int itemCount(ListRole list);
// Chooses an item (-1: none) as the program, not the user: no event.
void chooseItem(ListRole list, int index);

// ---- Member name box (编辑框1), clipboard
// --------------------------------------------------------

// A text the user has not changed comes back byte for byte.
Text memberNameText();
void setMemberNameText(const Text& text);
void setClipboardText(const Text& text);
// What the clipboard holds as text (what the user would paste), as program text.
Text clipboardText();

// ---- Message boxes and questions
// -----------------------------------------------------------------

enum class MessageIcon { None, Information, Warning };
// A box with one OK button that holds every window of the program until it is answered.
void showMessage(std::string_view textUtf8, std::string_view captionUtf8, MessageIcon icon);
// A box with 是 and 否; true for 是.
bool askYesNo(std::string_view textUtf8, std::string_view captionUtf8);
// Tests answer messages and questions through these hooks instead of a box that waits for a
// click; an empty hook brings the box back.
using MessageHook =
    std::function<void(std::string_view textUtf8, std::string_view captionUtf8, MessageIcon icon)>;
void setMessageHook(MessageHook hook);
using QuestionHook = std::function<bool(std::string_view textUtf8, std::string_view captionUtf8)>;
void setQuestionHook(QuestionHook hook);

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

// A Save dialog for "表格文件（*.xls）", defined by the front-end. The path the user confirmed
// (checkChoice's finalPath), or nothing after a cancel. A confirmed path makes its folder the
// process's current directory, as the platform's dialog does.
std::optional<std::filesystem::path> askSaveFilePath(const SaveDialogRequest& request);

// ---- Open-file dialog (a list of members)
// ----------------------------------------------------------------

struct OpenDialogRequest {
    // Where the dialog opens.
    std::filesystem::path initialFolder;
};

// An Open dialog for "名单文件（*.csv;*.txt）" and all files, defined by the front-end: the file
// the user chose (it exists), or nothing after a cancel. The process's current directory stays as
// it is (the save dialog opens there).
std::optional<std::filesystem::path> askOpenFilePath(const OpenDialogRequest& request);

// ---- The roster window "成员名单"
// ------------------------------------------------------------------

// What the roster window shows (shell/roster_window_model.h); the roster's handlers fill it.
RosterWindowModel& rosterWindowModel();
// Shows the roster window (made on its first showing, hidden and centred) where it was last,
// raised and active.
void showRosterWindow();
// Hides it; it keeps everything it shows. Its close request does this.
void hideRosterWindow();

// ---- Event pump and the user-interface thread
// ------------------------------------------------------

// pumpEvents (web/text.h) lets pending window events run; createWindows installs the front-end's.
// Runs `work` on the user-interface thread as soon as its event loop (or a handler pumping events)
// gets to it. Safe to call from any thread; without a running front-end the work is dropped.
void postToUiThread(std::function<void()> work);

// ---- The shell's handlers
// ------------------------------------------------------------------------

// Writes the grid headers and creates the add-member dialog hidden; run once, by createWindows.
void setUpMainWindow();
void showAddMemberDialog();
// Empties the name box and hides the dialog; the dialog is never destroyed.
void hideAddMemberDialog();
// The main window's close ends the program (exit code 0) at once, also inside a nested handler.
void exitOnMainWindowDestroyed();

// ---- Start-up and shut-down
// ----------------------------------------------------------------------

// Runs the registered clean-up routines in the order of registration, once, then ends the process.
[[noreturn]] void endProgram(int exitCode);
void registerCleanUp(void (*routine)());
// The folder that holds the running executable; empty when it cannot be found.
std::filesystem::path executableFolder();
// The folder made current at start-up, where the save dialog first opens: the executable's
// folder, or the user's home folder where the user may not write in the former (an installed
// program's /usr/bin).
std::filesystem::path startFolder();

// The windows without the message loop, for test programs and tools; the front-end's platform
// must be up (Qt: a QApplication). createWindows resets every control, builds both windows
// (running setUpMainWindow), binds the shell's own handler and installs the event pump;
// showMainWindow shows the main window centred. Closing the main window of windows made this way,
// outside runProgram, ends the process with exit code 3 and a message, so that a test cannot pass
// by ending early. destroyWindowsForTest also unbinds every handler.
void createWindows();
void showMainWindow();
void destroyWindowsForTest();

// Start-up: prepares the process, creates the windows (setUpMainWindow), lets the executable bind
// its handlers, shows the main window and runs the message loop. Returns only if the windows
// cannot be created (non-zero); closing the main window ends the process with 0.
int runProgram(int argc, char** argv, const std::function<void()>& bindHandlers);

}  // namespace tavolin
