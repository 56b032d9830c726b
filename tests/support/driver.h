#pragma once
// The front-end driver of the window tests: what a test does to the running program, done as a
// user does it, through the real controls of the front-end the test program is linked with
// (tests/support/qt/: Qt widgets on the offscreen platform; tests/support/win32/: the Win32
// controls). The handler tests of site/ and export/ are written against this alone, so that the
// same sources run with either front-end.
//
// Texts a user types or reads are UTF-8 here; texts the program stores (items, cells) are Text.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/controls.h"
#include "shell/layout.h"

namespace tavolin::testing {

// ---- The windows
// ----------------------------------------------------------------------------------

// Creates both windows, binds every handler as the executables bind them, shows the main window
// and waits until it is on screen and active; messages go to messages() from then on.
// termCodes starts empty.
void startWindows();
// Unhooks what startWindows hooked and destroys the windows.
void stopWindows();

// The main window's and the dialog's push buttons, by what their press raises (按钮4 "加载学期":
// LoadTermsClicked, 按钮3 "保存": SaveClicked, 按钮2 "添加数据": AddMemberClicked, 按钮5
// "成员名单": RosterClicked, 按钮1 "填入": FillInClicked).
using Button = ControlEvent;
// A mouse click on the button; returns when the handler it runs has returned.
void click(Button button);

bool addMemberDialogShown();

// ---- What the windows look like
// ------------------------------------------------------------------

enum class Window { Main, AddMember, Roster };

// A rectangle in pixels: a control's in its window's client area, a window's on the screen.
struct Place {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Place&) const = default;
};
// A length or rectangle of the layout (at 96 DPI) as the windows show it at the display's DPI.
int atDisplayDpi(int at96);
Place atDisplayDpi(Place at96);

enum class ControlKind {
    Label,
    List,  // a drop-down list with an edit field
    Button,
    LineEdit,  // one line of text
    TextBox,   // several lines of text
    Table,
    ProgressBar,
    Grid,  // the schedule grid
    Other,
};
struct ControlSeen {
    ControlKind kind = ControlKind::Other;
    Place place;
    std::string text;  // what it says (a field: what it holds), UTF-8
    bool visible = false;
    bool enabled = false;
};
// The window's control by its name (按钮4, 编辑框1, 成员表, ...); none when the window has no
// control of that name (or is not made yet).
std::optional<ControlSeen> control(Window window, std::string_view name);

struct WindowSeen {
    std::string title;
    // The size its layout gives it: Qt's windows keep their outer size (the frame comes out of
    // it), the Win32 ones their client area (the frame comes around it, whatever its size).
    int laidOutWidth = 0;
    int laidOutHeight = 0;
    Place frame;     // the whole window on the screen
    Place workArea;  // the screen's area for windows
    bool fixedSize = false;
    bool maximizeBox = false;
    bool minimizeBox = false;
    bool closeBox = false;
    bool ownerless = false;  // no parent and no owner
    bool shown = false;
    bool active = false;  // it has the keyboard (the foreground window)
};
WindowSeen windowSeen(Window window);

// The ways a user closes a window.
enum class Closing {
    CloseBox,
    Escape,  // where the user is: the name box in the dialog, the focused control elsewhere
    AltF4,   // the window is asked to close, as the system does for Alt+F4
};
// Closes the window as the user does; fails the test when that destroyed the window instead of
// hiding it.
void closeWindow(Window window, Closing how);

// What the member name box shows, UTF-8.
std::string nameBoxText();
// Whether a list's field completes a typed text with the first item it begins (the inline
// completion of Qt's box; the Win32 box has none).
bool listFieldCompletesInline();

// ---- Lists
// -----------------------------------------------------------------------------------------

// Opens the list and clicks the item, as a user chooses it; fails the test when it did not become
// the chosen item.
void chooseItem(ListRole list, int index);
// The same click, whatever the program then makes of the choice (it may choose another item).
void pickItem(ListRole list, int index);
// An arrow key in the list's field: Down chooses the next item, Up the previous one.
enum class ArrowKey { Up, Down };
void pressArrowKey(ListRole list, ArrowKey key);
// Clicks into the list's field, selects what it holds and types `utf8` key by key (characters
// beyond ASCII as an input method commits them). The field keeps the focus.
void typeInto(ListRole list, std::string_view utf8);
// Ends typing in the list's field: Return, or a click elsewhere in its window (the grid in the
// main window, the name box in the dialog).
enum class FieldEnd { Return, ClickElsewhere };
void finishTyping(ListRole list, FieldEnd end);
// What the list's field shows, UTF-8.
std::string fieldText(ListRole list);

// A list as its handlers read it (the driver also checks that the control shows as many items).
std::vector<Text> items(ListRole list);
int chosen(ListRole list);

// ---- Name box and grid
// ---------------------------------------------------------------------------

// Empties the member name box and types `utf8` into it key by key; fails the test when the box
// does not then show it.
void typeName(std::string_view utf8);
// A cell as the handlers read it.
Text cell(int row, int column);
// Edits a body cell in place as a user does: a double click, the text typed over what it held
// (key by key), Return.
void editCell(int row, int column, std::string_view utf8);
// The same edit left under way: the double click and the typing, the editor still open.
void beginCellEdit(int row, int column, std::string_view utf8);
// Whether the grid's editor is open.
bool cellEditorOpen();
// Ends the edit under way: Return or Escape in the editor, or a click on another body cell.
enum class EditEnd { Return, Escape, ClickElsewhere };
void endCellEdit(EditEnd end);

// ---- The slot inspector
// ----------------------------------------------------------------------------------

// The tooltip that resting the pointer on the body cell shows, UTF-8, lines joined by '\n'; empty
// when none shows.
std::string hoverCell(int row, int column);
// The tooltip the body cell shows when the keyboard makes it current: the grid takes the focus by
// Tab, then the arrow keys go from the current cell to this one.
std::string moveToCellByKeys(int row, int column);

// ---- Messages and questions
// ------------------------------------------------------------------------

struct ShownMessage {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::None;
};
// Every message shown since startWindows (or since it was cleared), in order.
std::vector<ShownMessage>& messages();

struct AskedQuestion {
    std::string text;
    std::string caption;
};
// From now on every question (askYesNo) is answered with `yes` without a box, and recorded.
void answerQuestions(bool yes);
std::vector<AskedQuestion>& questions();

// ---- The save dialog
// ---------------------------------------------------------------------------------

// What the user does in the save dialog and in the boxes it raises, one step after the other.
struct SaveStep {
    enum Kind {
        Type,    // types `typed` into the name field key by key, then Return
        Ok,      // answers a box with OK
        Yes,     // answers a question with 是
        No,      // answers a question with 否
        Cancel,  // cancels the dialog
    };
    Kind kind;
    std::string typed = {};                   // Type: UTF-8
    std::function<void()> beforeReturn = {};  // Type: runs just before the Return
};

// A box met while the dialog was driven.
struct SaveBoxMet {
    std::string text;
    bool overDialog = false;  // the save dialog was still open under it
};

// What the save dialog showed when it opened, and the boxes it raised.
struct SaveDialogSeen {
    bool opened = false;
    std::string folder;     // the folder it opened in, UTF-8
    std::string typedName;  // what its name field held then
    std::string filterShown;
    std::vector<SaveBoxMet> boxes;
    // The dialog was still open when the script had nothing left for it (or a box it expected did
    // not come), and was cancelled.
    bool leftOpen = false;

    bool askedToReplace() const;
};

// Clicks "保存" and plays the steps on the real save dialog. A box that the script has no step for
// is answered 是 where it asks, else OK. Whatever is still open after 20 s is closed, so that a
// hang fails the test instead of holding it.
SaveDialogSeen saveViaDialog(std::vector<SaveStep> steps);

// ---- The roster window "成员名单"
// --------------------------------------------------------------------------

// Clicks "成员名单" in the main window; returns once the roster window is shown.
void openRosterWindow();
bool rosterWindowShown();
// The batch pane is the one shown (else the member pane).
bool batchPaneShown();
// Its close box: the window hides.
void closeRosterWindow();

// The roster window's buttons, by the command they give.
using RosterButton = RosterCommand;
// A mouse click on the button; fails the test when it is not on screen (its pane not shown). A
// disabled button takes the click and does nothing.
void click(RosterButton button);
bool isEnabled(RosterButton button);
// What the button says, UTF-8.
std::string captionOf(RosterButton button);

// A table's rows as they show, each cell UTF-8.
using TableRow = std::vector<std::string>;
// The member table: 姓名, 班级, 学期, 状态, 空闲时段.
std::vector<TableRow> memberTable();
// Clicks the rows, the first alone and the others with Ctrl held, as a user selects them; an
// empty list clears the selection.
void selectMembers(const std::vector<int>& rows);
// The line under the member table.
std::string rosterStatus();
// The column headings of the roster window's table of that name (成员表, 预览表), UTF-8.
std::vector<std::string> tableHeadings(std::string_view name);

// Pastes into the list box as a user does: the text on the clipboard, a click into the box, Ctrl+A
// and Ctrl+V.
void pasteIntoListBox(std::string_view utf8);
std::string listBoxText();
// The preview: 行, 姓名, 班级, 说明; marked lines wait for the user, dropped ones are struck out.
struct PreviewRow {
    TableRow cells;
    bool marked = false;
    bool dropped = false;
};
std::vector<PreviewRow> previewTable();
// The preview row shown chosen, -1 for none.
int chosenPreviewLine();
// A click on the preview row.
void choosePreviewLine(int index);
// Types into the correction fields (姓名, 班级) over what they hold, key by key.
void typeCorrection(std::string_view name, std::string_view className);
// What the correction fields show, and the classes the class field offers.
std::string correctionName();
std::string correctionClass();
std::vector<std::string> classSuggestions();
// The line under the preview.
std::string batchSummary();

struct ProgressSeen {
    bool shown = false;
    int value = 0;
    int maximum = 0;
    std::string text;
};
ProgressSeen progress();

// Clicks "打开文件…" and, in the open dialog, types the file's path and Return; false when no
// dialog came. A box the program shows about the file goes to messages() as every message does.
bool openListFileViaDialog(const std::filesystem::path& file);

// ---- Clipboard and waiting
// -----------------------------------------------------------------------

// The clipboard's text, UTF-8.
std::string clipboardText();
void putOnClipboard(std::string_view utf8);
// Every text the clipboard received since startWindows (or since it was cleared), in order.
std::vector<std::string>& clipboardHistory();

// Lets events run until `done` holds (true) or `milliseconds` have passed (false).
bool waitUntil(const std::function<bool()>& done, int milliseconds = 20000);

}  // namespace tavolin::testing
