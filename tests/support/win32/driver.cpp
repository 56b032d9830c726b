// The front-end driver for the Win32 front-end: the user's input as messages to the real
// controls, the save dialog and the boxes it raises found by their class ("#32770") and control
// ids, and played from a thread timer, which keeps firing inside their modal loops.

#include "driver.h"

#include <gtest/gtest.h>
// clang-format off
#include <windows.h>
#include <commdlg.h>
#include <commctrl.h>
// clang-format on

#include <array>
#include <deque>

#include "driver_common.h"
#include "shell/front_end.h"
#include "shell/roster_window_model.h"
#include "shell/test_hooks.h"
#include "shell/win32/app_windows.h"
#include "shell/win32/combo_box.h"
#include "shell/win32/schedule_grid.h"
#include "shell/win32/wide_text.h"
#include "win32_input.h"

namespace tavolin::testing {
namespace {

using win32::click;
using win32::runPending;

// The file name field of the save dialog (cmb13, a ComboBoxEx32 in Wine; edt1 elsewhere) and its
// file type list (cmb1).
constexpr int fileNameFieldId = 0x47C;
constexpr int fileNameEditId = 0x480;
constexpr int fileTypeListId = 0x470;

// The hidden window that is in the clipboard viewer chain, or null when nothing is being watched;
// unwatchClipboard checks it, so a second call does nothing.
HWND clipboardWatch = nullptr;

// A clipboard viewer: the system tells it of every change as the change is made (a sent
// message), so that each text is read before the next replaces it.
HWND nextViewer = nullptr;

// Each WM_DRAWCLIPBOARD appends the clipboard's current text to clipboardHistory and passes the
// message on; WM_CHANGECBCHAIN either repairs this window's link or forwards the notice, so the
// rest of the chain stays whole.
LRESULT CALLBACK clipboardWatchProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DRAWCLIPBOARD:
            clipboardHistory().push_back(clipboardText());
            if (nextViewer != nullptr) SendMessageW(nextViewer, message, wParam, lParam);
            return 0;
        case WM_CHANGECBCHAIN:
            // When the viewer leaving the chain is this window's successor, that viewer's own
            // successor (lParam) takes its place; otherwise the notice travels on down the chain.
            if (reinterpret_cast<HWND>(wParam) == nextViewer) {
                nextViewer = reinterpret_cast<HWND>(lParam);
            } else if (nextViewer != nullptr) {
                SendMessageW(nextViewer, message, wParam, lParam);
            }
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Registers a class and makes a zero-sized window with style 0, so it is never shown, then joins
// the clipboard viewer chain with it.
void watchClipboard() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &clipboardWatchProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TavolinTestClipboardWatch";
    RegisterClassExW(&windowClass);
    clipboardWatch = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, nullptr,
                                     nullptr, GetModuleHandleW(nullptr), nullptr);
    // Joining the chain reports the clipboard as it is; that is no change of the test's.
    nextViewer = SetClipboardViewer(clipboardWatch);
    // Runs whatever is pending so that any report from joining has landed before the history is
    // emptied.
    runPending();
    clipboardHistory().clear();
}

void unwatchClipboard() {
    if (clipboardWatch == nullptr) return;
    // Leaves the chain before the window is destroyed, so the chain is relinked to nextViewer
    // rather than left pointing at a dead window.
    ChangeClipboardChain(clipboardWatch, nextViewer);
    DestroyWindow(clipboardWatch);
    clipboardWatch = nullptr;
    nextViewer = nullptr;
}

HWND buttonOf(Button button) {
    return pushButton(buttonRole(button));
}

// Null when the list has no control; every caller asserts against that before using the field.
HWND fieldOf(ListRole list) {
    const tavolin::win32::ComboBox* box = listControl(list);
    return box != nullptr ? box->field() : nullptr;
}

// Tries the plain edit (edt1) first; otherwise it descends into the name field, looking for an
// inner ComboBox and then an Edit inside it. If no edit is found, the field itself is returned,
// and null only when neither control exists.
HWND saveDialogNameEdit(HWND dialog) {
    if (HWND edit = GetDlgItem(dialog, fileNameEditId)) return edit;
    HWND field = GetDlgItem(dialog, fileNameFieldId);
    if (field == nullptr) return nullptr;
    // The edit inside the name field's combo box.
    HWND combo = FindWindowExW(field, nullptr, L"ComboBox", nullptr);
    HWND edit = FindWindowExW(combo != nullptr ? combo : field, nullptr, L"Edit", nullptr);
    return edit != nullptr ? edit : field;
}

// A visible dialog counts as the save dialog when it holds either name control; the drivers treat
// every other visible dialog as a message box.
bool isSaveDialog(HWND dialog) {
    return GetDlgItem(dialog, fileNameFieldId) != nullptr ||
           GetDlgItem(dialog, fileNameEditId) != nullptr;
}

// Plays a script of steps on the next save dialog from a thread timer; see saveViaDialog.
class SaveDialogDriver {
public:
    // Registers itself in current_ because a thread timer callback carries no object. The 10 ms
    // timer has no window, so it is delivered by whichever message loop runs on this thread,
    // including the dialog's modal loop. Since current_ is a single pointer, only one driver can
    // be active at a time.
    explicit SaveDialogDriver(std::vector<SaveStep> steps) : steps_(steps.begin(), steps.end()) {
        current_ = this;
        started_ = GetTickCount64();
        timer_ = SetTimer(nullptr, 0, 10, &SaveDialogDriver::tick);
    }
    ~SaveDialogDriver() {
        // The timer is killed before current_ is cleared, so no tick can reach a destroyed driver.
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    SaveDialogDriver(const SaveDialogDriver&) = delete;
    SaveDialogDriver& operator=(const SaveDialogDriver&) = delete;

    const SaveDialogSeen& seen() const { return seen_; }

private:
    // Ticks are skipped while busy_ is set, so a tick that arrives while poll is typing or running
    // beforeReturn does not start a second poll on the same dialog.
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        if (current_ != nullptr && !current_->busy_) current_->poll();
    }

    // Yes, No and Ok are the steps meant for message boxes; every other kind acts on the save
    // dialog itself.
    static bool answersABox(SaveStep::Kind kind) {
        return kind == SaveStep::Yes || kind == SaveStep::No || kind == SaveStep::Ok;
    }

    // Returns the first visible dialog that passes isSaveDialog, or null.
    static HWND visibleSaveDialog() {
        for (HWND dialog : win32::visibleDialogs()) {
            if (isSaveDialog(dialog)) return dialog;
        }
        return nullptr;
    }

    // Each tick does at most one thing, in this order: the 20 s escape, then one message box, then
    // one step on the save dialog. The next tick sees the result of that action.
    void poll() {
        // Once 20 s have passed since construction, every tick presses Cancel on the save dialog
        // or No on any other dialog, then OK on each one, to get out of the modal loops. No more
        // steps are taken after that.
        if (GetTickCount64() - started_ > 20000) {
            for (HWND dialog : win32::visibleDialogs()) {
                win32::pressButton(dialog, isSaveDialog(dialog) ? IDCANCEL : IDNO);
                win32::pressButton(dialog, IDOK);
            }
            return;
        }
        for (HWND box : win32::visibleDialogs()) {
            // A box answered a moment ago may still be closing.
            if (isSaveDialog(box) || box == answered_) continue;
            // Records the box's text and whether the save dialog was still open behind it, which
            // tells a box raised by the dialog apart from one raised after the dialog closed.
            seen_.boxes.push_back({win32::messageBoxText(box), visibleSaveDialog() != nullptr});
            // The default answer is Yes when the box has that button and OK otherwise. A box step
            // at the front of the script overrides it and is consumed; for example, steps [No]
            // meeting a Yes/No box press IDNO and leave the script empty.
            int button = GetDlgItem(box, IDYES) != nullptr ? IDYES : IDOK;
            if (!steps_.empty() && answersABox(steps_.front().kind)) {
                const SaveStep::Kind kind = steps_.front().kind;
                steps_.pop_front();
                button = kind == SaveStep::Yes ? IDYES : kind == SaveStep::No ? IDNO : IDOK;
            }
            // Only the most recently answered box is remembered, so the next tick can skip it
            // while it is still closing.
            answered_ = box;
            win32::pressButton(box, button);
            return;
        }
        HWND dialog = visibleSaveDialog();
        // A press posted to the dialog has run by now: a timer fires only when no posted
        // message waits.
        if (dialog == nullptr) return;
        // The dialog's state is recorded once, on first sight and before any typing, so the
        // folder, name and filter are as the dialog opened.
        if (!seen_.opened) record(dialog);
        // When the script is empty, or its next step is meant for a box, nothing is left for the
        // dialog to do. It is cancelled, leftOpen records that the script did not close it, and
        // any remaining steps are discarded.
        if (steps_.empty() || answersABox(steps_.front().kind)) {
            seen_.leftOpen = true;
            steps_.clear();
            win32::pressButton(dialog, IDCANCEL);
            return;
        }
        const SaveStep step = steps_.front();
        steps_.pop_front();
        HWND nameEdit = saveDialogNameEdit(dialog);
        // A Cancel step, or a dialog whose name edit cannot be found, closes the dialog without
        // saving.
        if (step.kind == SaveStep::Cancel || nameEdit == nullptr) {
            win32::pressButton(dialog, IDCANCEL);
            return;
        }
        busy_ = true;
        // Into the focused field, key by key, as a user types.
        SetFocus(nameEdit);
        // The field is emptied first so the typed name replaces any name the dialog suggested;
        // each WM_CHAR then carries a repeat count of 1.
        SendMessageW(nameEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        for (const wchar_t unit : win32::wide(step.typed)) {
            SendMessageW(nameEdit, WM_CHAR, unit, 1);
        }
        // beforeReturn runs with busy_ still set, after the name is typed and before OK is
        // pressed.
        if (step.beforeReturn) step.beforeReturn();
        busy_ = false;
        // After OK, the next tick finds either no dialog, a box raised by the save, or the dialog
        // still open for the following step.
        win32::pressButton(dialog, IDOK);
    }

    // Reads the current folder with CDM_GETFOLDERPATH into a buffer of MAX_PATH * 4 characters.
    // The typed name and the shown filter are taken from their controls only when those controls
    // exist; otherwise they keep their defaults.
    void record(HWND dialog) {
        seen_.opened = true;
        wchar_t folder[MAX_PATH * 4] = {};
        SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH * 4, reinterpret_cast<LPARAM>(folder));
        seen_.folder = win32::utf8(folder);
        if (HWND nameEdit = saveDialogNameEdit(dialog)) {
            seen_.typedName = win32::windowTextUtf8(nameEdit);
        }
        if (HWND types = GetDlgItem(dialog, fileTypeListId)) {
            seen_.filterShown = win32::windowTextUtf8(types);
        }
    }

    // Static because the timer callback has no object: the constructor sets it, and the destructor
    // sets it back to null.
    static inline SaveDialogDriver* current_ = nullptr;
    // The script is consumed from the front, one step per action.
    std::deque<SaveStep> steps_;
    UINT_PTR timer_ = 0;
    // The tick count at construction, which is the base of the 20 s limit in poll.
    ULONGLONG started_ = 0;
    bool busy_ = false;
    HWND answered_ = nullptr;
    SaveDialogSeen seen_;
};

}  // namespace

// Clipboard watching starts once the windows exist. The function then waits until the main window
// is both visible and in the foreground, so the tests' input goes to it.
void startWindows() {
    makeAndShowWindows();
    watchClipboard();
    HWND window = mainWindow().window;
    ASSERT_TRUE(win32::waitFor(
        [window] { return IsWindowVisible(window) && GetForegroundWindow() == window; }));
}

void stopWindows() {
    // Teardown runs in the reverse order of startWindows.
    unwatchClipboard();
    takeDownWindows();
}

void click(Button button) {
    HWND target = buttonOf(button);
    ASSERT_NE(target, nullptr);
    click(target);
    // The add-member button opens a dialog, so the click counts as done only once that dialog is
    // visible.
    if (button == Button::AddMemberClicked) {
        ASSERT_TRUE(win32::waitFor([] { return addMemberDialogShown(); }));
    }
}

bool addMemberDialogShown() {
    HWND dialog = addMemberDialog().dialog;
    return dialog != nullptr && IsWindowVisible(dialog);
}

void chooseItem(ListRole list, int index) {
    pickItem(list, index);
    // After picking the item, asserts that the program now holds it as the chosen index.
    ASSERT_EQ(chosenIndex(list), index);
}

// Opens the list with a click on the field and CB_SHOWDROPDOWN, then scrolls the item to the top
// so its rectangle lies inside the shown list. It clicks the middle of that rectangle and waits
// for the list to close.
void pickItem(ListRole list, int index) {
    tavolin::win32::ComboBox* box = listControl(list);
    ASSERT_NE(box, nullptr);
    // The box's window comes forward first, as under the user's click: another window of the
    // program (the roster window) may be active, and its going inactive closes an open list.
    HWND window = GetAncestor(box->handle(), GA_ROOT);
    if (GetForegroundWindow() != window) {
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(window);
        win32::waitFor([window] { return GetForegroundWindow() == window; }, 2000);
    }
    click(box->field());
    SendMessageW(box->handle(), CB_SHOWDROPDOWN, TRUE, 0);
    HWND shownList = box->list();
    ASSERT_TRUE(win32::waitFor([shownList] { return IsWindowVisible(shownList) != FALSE; }));
    SendMessageW(shownList, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
    RECT item{};
    ASSERT_NE(SendMessageW(shownList, LB_GETITEMRECT, static_cast<WPARAM>(index),
                           reinterpret_cast<LPARAM>(&item)),
              LB_ERR);
    // An item rectangle of {0, 32, 120, 48}, for example, is clicked at (60, 40).
    click(shownList, {(item.left + item.right) / 2, (item.top + item.bottom) / 2});
    ASSERT_TRUE(win32::waitFor([shownList] { return !IsWindowVisible(shownList); }));
}

void pressArrowKey(ListRole list, ArrowKey key) {
    HWND field = fieldOf(list);
    ASSERT_NE(field, nullptr);
    // Focus is set first so the key reaches the field, as it would for a user.
    SetFocus(field);
    win32::pressKey(field, key == ArrowKey::Up ? VK_UP : VK_DOWN);
}

void typeInto(ListRole list, std::string_view utf8) {
    HWND field = fieldOf(list);
    ASSERT_NE(field, nullptr);
    // Clicks just inside the field and selects everything, so the typed text replaces whatever was
    // there.
    click(field, {4, 4});
    SendMessageW(field, EM_SETSEL, 0, -1);
    win32::typeText(field, utf8);
}

void finishTyping(ListRole list, FieldEnd end) {
    HWND field = fieldOf(list);
    ASSERT_NE(field, nullptr);
    // Return ends typing with Enter. Otherwise focus leaves the field through a click elsewhere:
    // on the member name box for the dialog's class list, and on the schedule grid for the main
    // window's lists.
    if (end == FieldEnd::Return) {
        win32::pressKey(field, VK_RETURN);
    } else if (list == ListRole::DialogClassList) {
        click(addMemberDialog().memberNameBox, {30, 12});
    } else {
        click(mainWindow().scheduleGrid->handle(), {100, 100});
    }
}

std::string fieldText(ListRole list) {
    const tavolin::win32::ComboBox* box = listControl(list);
    // The combo box's own window text, which is the field as shown; empty when there is no
    // control.
    return box != nullptr ? win32::windowTextUtf8(box->handle()) : std::string();
}

// The texts come from the program's list (itemCount and itemText). A non-fatal check then compares
// that count with the control's, using -1 when the control is missing.
std::vector<Text> items(ListRole list) {
    std::vector<Text> texts;
    for (int i = 0; i < itemCount(list); ++i) texts.push_back(itemText(list, i));
    // The control shows as many items as the program holds.
    const tavolin::win32::ComboBox* box = listControl(list);
    EXPECT_EQ(box != nullptr ? SendMessageW(box->handle(), CB_GETCOUNT, 0, 0) : -1,
              itemCount(list));
    return texts;
}

void typeName(std::string_view utf8) {
    HWND box = addMemberDialog().memberNameBox;
    ASSERT_NE(box, nullptr);
    click(box, {4, 4});
    SendMessageW(box, EM_SETSEL, 0, -1);
    SendMessageW(box, WM_CLEAR, 0, 0);
    win32::typeText(box, utf8);
    // After clearing and typing, asserts that the box holds exactly the text given.
    ASSERT_EQ(win32::windowTextUtf8(box), std::string(utf8));
}

SaveDialogSeen saveViaDialog(std::vector<SaveStep> steps) {
    // The driver and its timer must exist before the click, because the dialog they play on opens
    // during the click. seen() is read once the click returns, while the driver is still alive.
    SaveDialogDriver driver(std::move(steps));
    click(Button::SaveClicked);
    return driver.seen();
}

namespace {

// Brings the main window forward and active, as the user does before working in it (the roster
// window may lie over it).
void activateMainWindow() {
    // Raises the window to the top and asks for the foreground, then waits up to 2 s; the result
    // of the wait is not checked.
    HWND window = mainWindow().window;
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(window);
    win32::waitFor([window] { return GetForegroundWindow() == window; }, 2000);
}

// The text a tooltip shows now; "" when it is not shown.
std::string tipShown(HWND tip) {
    if (tip == nullptr || !IsWindowVisible(tip)) return {};
    return win32::windowTextUtf8(tip);
}

// For example, {left 40, top 20, width 80, height 18} gives (80, 29).
POINT middleOf(const GridRect& rect) {
    return {rect.left + rect.width / 2, rect.top + rect.height / 2};
}

}  // namespace

void editCell(int row, int column, std::string_view utf8) {
    beginCellEdit(row, column, utf8);
    endCellEdit(EditEnd::Return);
}

// The cell must be visible, which means a non-empty rectangle. A double-click on its middle opens
// the editor, whose content is selected and cleared before the text is typed. The model must still
// be editing afterwards, because typing alone does not end the edit.
void beginCellEdit(int row, int column, std::string_view utf8) {
    tavolin::win32::ScheduleGrid* grid = mainWindow().scheduleGrid;
    ASSERT_NE(grid, nullptr);
    const GridRect place = grid->model().visibleCellRect(row, column);
    ASSERT_FALSE(place.isEmpty());
    activateMainWindow();
    win32::doubleClick(grid->handle(), middleOf(place));
    ASSERT_TRUE(grid->model().editing());
    HWND editor = grid->editor();
    ASSERT_NE(editor, nullptr);
    SendMessageW(editor, EM_SETSEL, 0, -1);
    SendMessageW(editor, WM_CLEAR, 0, 0);
    win32::typeText(editor, utf8);
    ASSERT_TRUE(grid->model().editing());
}

// Both the model's editing state and a visible editor window are required.
bool cellEditorOpen() {
    const tavolin::win32::ScheduleGrid* grid = mainWindow().scheduleGrid;
    return grid != nullptr && grid->model().editing() && grid->editor() != nullptr &&
           IsWindowVisible(grid->editor());
}

// Each way of ending must leave the model no longer editing and the editor hidden, whether the
// edit was committed or discarded.
void endCellEdit(EditEnd end) {
    ASSERT_TRUE(cellEditorOpen()) << "no edit under way";
    tavolin::win32::ScheduleGrid* grid = mainWindow().scheduleGrid;
    HWND editor = grid->editor();
    switch (end) {
        case EditEnd::Return:
            win32::pressKey(editor, VK_RETURN);
            break;
        case EditEnd::Escape:
            win32::pressKey(editor, VK_ESCAPE);
            break;
        case EditEnd::ClickElsewhere: {
            // Clicks the same column in another row: row 2 when row 1 is being edited, row 1 in
            // every other case. An edit in row 3, for example, ends with a click on row 1.
            const GridCell edited = *grid->model().editingCell();
            const GridRect other =
                grid->model().visibleCellRect(edited.row == 1 ? 2 : 1, edited.column);
            click(grid->handle(), middleOf(other));
            break;
        }
    }
    ASSERT_FALSE(grid->model().editing());
    ASSERT_FALSE(IsWindowVisible(editor));
}

// Makes up to three attempts and stops as soon as the tooltip becomes visible. It returns the
// tip's text, or "" when no attempt showed it.
std::string hoverCell(int row, int column) {
    tavolin::win32::ScheduleGrid* grid = mainWindow().scheduleGrid;
    EXPECT_NE(grid, nullptr);
    if (grid == nullptr) return {};
    const GridRect place = grid->model().visibleCellRect(row, column);
    EXPECT_FALSE(place.isEmpty());
    HWND tip = grid->hoverTip();
    // The tooltip control follows the system's pointer and the window under it, which the
    // windows of a test running beside this one on the same desktop may cover for a moment: the
    // user then simply points again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        activateMainWindow();
        // The pointer comes from outside the grid and rests on the cell; the moves the system
        // reports on its way are over before it comes to rest.
        const POINT at = middleOf(place);
        POINT onScreen = at;
        ClientToScreen(grid->handle(), &onScreen);
        SetCursorPos(onScreen.x, onScreen.y);
        win32::waitFor(
            [onScreen] {
                POINT now{};
                return GetCursorPos(&now) && now.x == onScreen.x && now.y == onScreen.y;
            },
            2000);
        // A short rest and a run of pending messages let the moves reported on the way arrive
        // before the grid is told the pointer has arrived.
        Sleep(50);
        win32::runPending();
        // The leave is sent before the move, so the move reaches the grid as the pointer arriving
        // from outside.
        SendMessageW(grid->handle(), WM_MOUSELEAVE, 0, 0);
        SendMessageW(grid->handle(), WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
        if (win32::waitFor([tip] { return IsWindowVisible(tip) != FALSE; }, 2000)) break;
    }
    return tipShown(tip);
}

// After tabbing into the grid, one arrow key is pressed per loop: rows are fixed first, then
// columns. From (1,1) to (3,0), for example, the keys are Down, Down, Left. A key that leaves the
// current cell unchanged ends the loop with a failure instead of looping forever.
std::string moveToCellByKeys(int row, int column) {
    tavolin::win32::ScheduleGrid* grid = mainWindow().scheduleGrid;
    EXPECT_NE(grid, nullptr);
    if (grid == nullptr) return {};
    activateMainWindow();
    // Tab from the control before the grid in the window's order.
    HWND before = fieldOf(ListRole::ClassList);
    SetFocus(before);
    win32::pressKey(before, VK_TAB);
    EXPECT_EQ(GetFocus(), grid->handle());
    // The tooltip of a focus change shows once the change is over.
    win32::runPending();
    GridModel& model = grid->model();
    while (model.current().row != row || model.current().column != column) {
        const int rowStep = row - model.current().row;
        const int columnStep = column - model.current().column;
        const WPARAM key = rowStep < 0      ? VK_UP
                           : rowStep > 0    ? VK_DOWN
                           : columnStep < 0 ? VK_LEFT
                                            : VK_RIGHT;
        const GridCell before = model.current();
        win32::pressKey(grid->handle(), key);
        if (before == model.current()) {
            ADD_FAILURE() << "the arrow keys do not reach " << row << "," << column;
            return {};
        }
    }
    // The key tooltip's text at the target cell, or "" when the tip is hidden.
    return tipShown(grid->keyTip());
}

namespace {

HWND rosterButtonOf(RosterButton button) {
    // The buttons array is indexed by the enum's value.
    return rosterWindow().buttons[static_cast<std::size_t>(button)];
}

// What a list view's rows show, cell by cell, as the control reports them.
std::vector<TableRow> tableRows(HWND table) {
    std::vector<TableRow> rows;
    if (table == nullptr) return rows;
    const auto count = static_cast<int>(SendMessageW(table, LVM_GETITEMCOUNT, 0, 0));
    HWND header = reinterpret_cast<HWND>(SendMessageW(table, LVM_GETHEADER, 0, 0));
    const auto columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    std::vector<wchar_t> buffer(4096);
    for (int row = 0; row < count; ++row) {
        TableRow cells;
        for (int column = 0; column < columns; ++column) {
            LVITEMW item{};
            item.iSubItem = column;
            item.pszText = buffer.data();
            item.cchTextMax = static_cast<int>(buffer.size());
            const auto length = SendMessageW(table, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                             reinterpret_cast<LPARAM>(&item));
            cells.push_back(win32::utf8(std::wstring_view(buffer.data(), length)));
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

// A click on a row's first cell, with Ctrl held or not.
void clickRow(HWND table, int row, bool control) {
    SendMessageW(table, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    RECT cell{};
    // LVM_GETITEMRECT reads which part of the item to measure from rect.left.
    cell.left = LVIR_LABEL;
    ASSERT_NE(SendMessageW(table, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                           reinterpret_cast<LPARAM>(&cell)),
              0);
    const LPARAM where = MAKELPARAM(cell.left + 4, (cell.top + cell.bottom) / 2);
    const WPARAM keys = control ? MK_CONTROL : 0;
    SendMessageW(table, WM_MOUSEMOVE, keys, where);
    SendMessageW(table, WM_LBUTTONDOWN, keys | MK_LBUTTON, where);
    SendMessageW(table, WM_LBUTTONUP, keys, where);
    win32::runPending();
}

// A start index of -1 searches from the first item; the result is -1 when nothing is selected or
// there is no table.
int firstSelected(HWND table) {
    return table != nullptr ? static_cast<int>(SendMessageW(table, LVM_GETNEXTITEM,
                                                            static_cast<WPARAM>(-1), LVNI_SELECTED))
                            : -1;
}

// Selects what a field holds and types over it, key by key; an empty text deletes it.
void typeOver(HWND field, std::string_view utf8) {
    click(field, {4, 4});
    SendMessageW(field, EM_SETSEL, 0, -1);
    SendMessageW(field, WM_CLEAR, 0, 0);
    win32::typeText(field, utf8);
}

// The edit control inside the roster's class combo box, as GetComboBoxInfo reports it; null when
// there is no field or the call fails.
HWND classFieldEdit() {
    COMBOBOXINFO parts{};
    parts.cbSize = sizeof parts;
    return rosterWindow().classField != nullptr &&
                   GetComboBoxInfo(rosterWindow().classField, &parts)
               ? parts.hwndItem
               : nullptr;
}

// Drops a carriage return only when a line feed follows it; a lone one is kept. For example,
// "a\r\nb\rc" becomes "a\nb\rc".
std::string withoutCarriageReturns(std::string text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        plain += text[i];
    }
    return plain;
}

// The same test as isSaveDialog, used for the open dialog.
bool isOpenDialog(HWND dialog) {
    return GetDlgItem(dialog, fileNameFieldId) != nullptr ||
           GetDlgItem(dialog, fileNameEditId) != nullptr;
}

// Types the path into the next open dialog and confirms it, from a thread timer (which fires
// inside the dialog's modal loop); a second showing, a box, or 20 s: cancelled.
class OpenDialogDriver {
public:
    // Follows the same pattern as SaveDialogDriver: current_ serves the window-less 10 ms timer,
    // whose ticks also arrive inside the dialog's modal loop.
    explicit OpenDialogDriver(std::filesystem::path file) : file_(std::move(file)) {
        current_ = this;
        started_ = GetTickCount64();
        timer_ = SetTimer(nullptr, 0, 10, &OpenDialogDriver::tick);
    }
    ~OpenDialogDriver() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    OpenDialogDriver(const OpenDialogDriver&) = delete;
    OpenDialogDriver& operator=(const OpenDialogDriver&) = delete;

    bool seen() const { return seen_; }

private:
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        if (current_ != nullptr) current_->poll();
    }

    // Any visible dialog that is not the open dialog is taken as a box the dialog raised. It gets
    // OK, and refused_ is set so that the next tick cancels the dialog.
    void poll() {
        const std::vector<HWND> dialogs = win32::visibleDialogs();
        for (HWND box : dialogs) {
            if (isOpenDialog(box)) continue;
            // The dialog's own box (a name it cannot open): answered, the dialog then cancelled.
            win32::pressButton(box, IDOK);
            refused_ = true;
            return;
        }
        for (HWND dialog : dialogs) {
            if (!isOpenDialog(dialog)) continue;
            // While the dialog it typed into is still up, no box has refused the name, and less
            // than 20 s have passed, the driver waits for the dialog to finish.
            if (dialog == typedInto_ && !refused_ && GetTickCount64() - started_ < 20000) return;
            // A second showing, or the same dialog after a refusal or the time limit, is
            // cancelled.
            if (seen_) {
                win32::pressButton(dialog, IDCANCEL);
                return;
            }
            seen_ = true;
            typedInto_ = dialog;
            HWND nameEdit = saveDialogNameEdit(dialog);
            if (nameEdit == nullptr) {
                win32::pressButton(dialog, IDCANCEL);
                return;
            }
            SetFocus(nameEdit);
            SendMessageW(nameEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
            // The path is typed as its wide string, one WM_CHAR per UTF-16 unit.
            for (const wchar_t unit : file_.wstring()) SendMessageW(nameEdit, WM_CHAR, unit, 1);
            win32::pressButton(dialog, IDOK);
            return;
        }
    }

    static inline OpenDialogDriver* current_ = nullptr;
    std::filesystem::path file_;
    UINT_PTR timer_ = 0;
    ULONGLONG started_ = 0;
    bool seen_ = false;
    bool refused_ = false;
    HWND typedInto_ = nullptr;
};

}  // namespace

void openRosterWindow() {
    ASSERT_NE(buttonOf(Button::RosterClicked), nullptr);
    click(buttonOf(Button::RosterClicked));
    ASSERT_NE(rosterWindow().window, nullptr);
    HWND window = rosterWindow().window;
    // Returns once the roster window is visible, not only created.
    ASSERT_TRUE(win32::waitFor([window] { return IsWindowVisible(window) != FALSE; }));
}

bool rosterWindowShown() {
    return rosterWindow().window != nullptr && IsWindowVisible(rosterWindow().window);
}

bool batchPaneShown() {
    return rosterWindowShown() && IsWindowVisible(rosterWindow().listBox);
}

void closeRosterWindow() {
    ASSERT_NE(rosterWindow().window, nullptr);
    // The system's close, as the close box sends it.
    SendMessageW(rosterWindow().window, WM_SYSCOMMAND, SC_CLOSE, 0);
    // Pending messages are run so that the close has taken effect before the test looks.
    win32::runPending();
}

void click(RosterButton button) {
    HWND target = rosterButtonOf(button);
    ASSERT_NE(target, nullptr) << "the roster window is not open";
    ASSERT_TRUE(IsWindowVisible(target)) << win32::windowTextUtf8(target) << " is not shown";
    // The system gives a disabled button no click at all.
    if (!IsWindowEnabled(target)) {
        win32::runPending();
        return;
    }
    click(target);
}

bool isEnabled(RosterButton button) {
    HWND target = rosterButtonOf(button);
    return target != nullptr && IsWindowEnabled(target);
}

std::string captionOf(RosterButton button) {
    HWND target = rosterButtonOf(button);
    return target != nullptr ? win32::windowTextUtf8(target) : std::string();
}

std::vector<TableRow> memberTable() {
    return tableRows(rosterWindow().memberTable);
}

// With no rows given, the selected state is cleared on every item: index -1 applies the change to
// all, with a state of 0 under the LVIS_SELECTED mask. Otherwise the first row gets a plain click
// and each later one a Ctrl-click; {2, 5}, for example, selects rows 2 and 5.
void selectMembers(const std::vector<int>& rows) {
    HWND table = rosterWindow().memberTable;
    ASSERT_NE(table, nullptr);
    if (rows.empty()) {
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED;
        SendMessageW(table, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(&state));
        win32::runPending();
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) clickRow(table, rows[i], i != 0);
}

std::string rosterStatus() {
    return rosterWindow().statusLine != nullptr ? win32::windowTextUtf8(rosterWindow().statusLine)
                                                : std::string();
}

void pasteIntoListBox(std::string_view utf8) {
    HWND box = rosterWindow().listBox;
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(IsWindowVisible(box));
    putOnClipboard(utf8);
    click(box, {4, 4});
    // Ctrl+A selects everything; Ctrl+V types the paste character.
    SendMessageW(box, EM_SETSEL, 0, -1);
    // The key is posted, not sent, and runPending delivers it, so it goes through the message loop
    // as a typed key would.
    PostMessageW(box, WM_CHAR, 0x16, 1);
    win32::runPending();
}

// The control's text uses CR LF line ends; they are reduced to LF for comparison.
std::string listBoxText() {
    return rosterWindow().listBox != nullptr
               ? withoutCarriageReturns(win32::windowTextUtf8(rosterWindow().listBox))
               : std::string();
}

// Each row's cell texts come from the control, while its background and strike-out come from
// previewLineLook on the model's line at the same index.
std::vector<PreviewRow> previewTable() {
    std::vector<PreviewRow> rows;
    const std::vector<TableRow> cells = tableRows(rosterWindow().lineTable);
    for (std::size_t row = 0; row < cells.size(); ++row) {
        // How the table's custom drawing paints the line.
        const tavolin::win32::PreviewLineLook look =
            tavolin::win32::previewLineLook(rosterWindowModel().line(static_cast<int>(row)));
        rows.push_back({cells[row], look.background.has_value(), look.struckOut});
    }
    return rows;
}

int chosenPreviewLine() {
    return firstSelected(rosterWindow().lineTable);
}

void choosePreviewLine(int index) {
    HWND table = rosterWindow().lineTable;
    ASSERT_NE(table, nullptr);
    clickRow(table, index, false);
    ASSERT_EQ(chosenPreviewLine(), index);
}

void typeCorrection(std::string_view name, std::string_view className) {
    ASSERT_NE(rosterWindow().nameField, nullptr);
    typeOver(rosterWindow().nameField, name);
    HWND classEdit = classFieldEdit();
    ASSERT_NE(classEdit, nullptr);
    typeOver(classEdit, className);
}

std::string correctionName() {
    return rosterWindow().nameField != nullptr ? win32::windowTextUtf8(rosterWindow().nameField)
                                               : std::string();
}

std::string correctionClass() {
    return rosterWindow().classField != nullptr ? win32::windowTextUtf8(rosterWindow().classField)
                                                : std::string();
}

// Each item's text is fetched into a buffer sized to its reported length plus one for the
// terminator, and then trimmed back to that length. A negative length, which is an error, is
// treated as 0.
std::vector<std::string> classSuggestions() {
    std::vector<std::string> suggestions;
    HWND field = rosterWindow().classField;
    if (field == nullptr) return suggestions;
    const auto count = SendMessageW(field, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto length = SendMessageW(field, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        std::wstring text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
        SendMessageW(field, CB_GETLBTEXT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
        suggestions.push_back(win32::utf8(text));
    }
    return suggestions;
}

std::string batchSummary() {
    return rosterWindow().summaryLine != nullptr ? win32::windowTextUtf8(rosterWindow().summaryLine)
                                                 : std::string();
}

ProgressSeen progress() {
    ProgressSeen seen{};
    HWND bar = rosterWindow().progressBar;
    if (bar == nullptr) return seen;
    seen.shown = IsWindowVisible(bar) != FALSE;
    seen.value = static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
    // With FALSE, PBM_GETRANGE returns the upper limit of the bar's range.
    seen.maximum = static_cast<int>(SendMessageW(bar, PBM_GETRANGE, FALSE, 0));
    seen.text = win32::windowTextUtf8(rosterWindow().progressText);
    return seen;
}

bool openListFileViaDialog(const std::filesystem::path& file) {
    // As in saveViaDialog, the driver exists before the click that opens the dialog. The result
    // says whether any open dialog was met.
    OpenDialogDriver driver(file);
    click(RosterButton::OpenListFile);
    return driver.seen();
}

namespace {

// Roster, and any value outside the three cases, falls through to the roster window.
HWND windowOf(Window window) {
    switch (window) {
        case Window::Main:
            return mainWindow().window;
        case Window::AddMember:
            return addMemberDialog().dialog;
        case Window::Roster:
            break;
    }
    return rosterWindow().window;
}

// A control's id by its name in the window: the ids the front-end gives the layout's rows.
int idOf(Window window, std::string_view name) {
    const layout::Window shape = window == Window::Main        ? layout::Window::Main
                                 : window == Window::AddMember ? layout::Window::AddMemberDialog
                                                               : layout::Window::Roster;
    for (const layout::ControlPlace& place : layout::windowLayout(shape).controls) {
        if (place.name == name) return controlId(place.role);
    }
    if (shape == layout::Window::Roster) {
        for (const layout::RosterButtonPlace& button : layout::rosterButtons()) {
            if (button.name == name) return rosterButtonBaseId + static_cast<int>(button.command);
        }
    }
    return 0;
}

// Classifies a control by its window class name. An Edit is a TextBox when it has ES_MULTILINE and
// a LineEdit otherwise; any unknown class is Other.
ControlKind kindOf(HWND control) {
    wchar_t name[64] = {};
    GetClassNameW(control, name, 64);
    const std::wstring_view kind(name);
    if (kind == L"Static") return ControlKind::Label;
    if (kind == L"ComboBox") return ControlKind::List;
    if (kind == L"Button") return ControlKind::Button;
    if (kind == L"Edit") {
        return (GetWindowLongW(control, GWL_STYLE) & ES_MULTILINE) != 0 ? ControlKind::TextBox
                                                                        : ControlKind::LineEdit;
    }
    if (kind == L"SysListView32") return ControlKind::Table;
    if (kind == L"msctls_progress32") return ControlKind::ProgressBar;
    if (kind == L"TavolinScheduleGrid") return ControlKind::Grid;
    return ControlKind::Other;
}

Place placeOf(const RECT& rect) {
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// Falls back to standardDpi when there is no main window yet.
int displayDpi() {
    HWND window = mainWindow().window;
    return window != nullptr ? tavolin::win32::dpiOfWindow(window) : tavolin::win32::standardDpi;
}

}  // namespace

// Converts a size given at 96 DPI to the display's DPI via scaled.
int atDisplayDpi(int at96) {
    return tavolin::win32::scaled(at96, displayDpi());
}

Place atDisplayDpi(Place at96) {
    const tavolin::win32::LayoutRect shown = tavolin::win32::scaled(
        tavolin::win32::LayoutRect{at96.left, at96.top, at96.width, at96.height}, displayDpi());
    return {shown.left, shown.top, shown.width, shown.height};
}

std::optional<ControlSeen> control(Window window, std::string_view name) {
    HWND top = windowOf(window);
    const int id = idOf(window, name);
    if (top == nullptr || id == 0) return std::nullopt;
    HWND found = GetDlgItem(top, id);
    if (found == nullptr) return std::nullopt;
    ControlSeen seen;
    seen.kind = kindOf(found);
    RECT place{};
    GetWindowRect(found, &place);
    // The window rectangle is in screen coordinates; mapping both corners into the parent's client
    // area gives the place as laid out in the window.
    MapWindowPoints(nullptr, GetParent(found), reinterpret_cast<POINT*>(&place), 2);
    seen.place = placeOf(place);
    seen.text = win32::windowTextUtf8(found);
    seen.visible = IsWindowVisible(found) != FALSE;
    seen.enabled = IsWindowEnabled(found) != FALSE;
    return seen;
}

WindowSeen windowSeen(Window window) {
    WindowSeen seen;
    HWND top = windowOf(window);
    if (top == nullptr) return seen;
    seen.title = win32::windowTextUtf8(top);
    RECT client{};
    GetClientRect(top, &client);
    // The client rectangle always starts at 0,0, so its right and bottom are its width and height.
    seen.laidOutWidth = client.right;
    seen.laidOutHeight = client.bottom;
    RECT frame{};
    GetWindowRect(top, &frame);
    seen.frame = placeOf(frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // Uses the work area of the monitor the window is on, or of the primary monitor if the window
    // is on none.
    GetMonitorInfoW(MonitorFromWindow(top, MONITOR_DEFAULTTOPRIMARY), &monitor);
    seen.workArea = placeOf(monitor.rcWork);
    const LONG style = GetWindowLongW(top, GWL_STYLE);
    // A window without a sizing border counts as fixed in size.
    seen.fixedSize = (style & WS_THICKFRAME) == 0;
    seen.maximizeBox = (style & WS_MAXIMIZEBOX) != 0;
    seen.minimizeBox = (style & WS_MINIMIZEBOX) != 0;
    seen.closeBox = (style & WS_SYSMENU) != 0;
    // Ownerless means the window has neither a parent nor an owner.
    seen.ownerless = GetParent(top) == nullptr && GetWindow(top, GW_OWNER) == nullptr;
    seen.shown = IsWindowVisible(top) != FALSE;
    seen.active = GetForegroundWindow() == top;
    return seen;
}

// The close is posted and then run, and the window must still exist afterwards: each way of
// closing is expected to hide it, not destroy it.
void closeWindow(Window window, Closing how) {
    HWND top = windowOf(window);
    ASSERT_NE(top, nullptr);
    switch (how) {
        case Closing::CloseBox:
            PostMessageW(top, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case Closing::Escape: {
            // The add-member dialog takes Escape in its member name box. Other windows take it
            // wherever focus lies, once they have the keyboard.
            if (window == Window::AddMember) {
                win32::pressKey(addMemberDialog().memberNameBox, VK_ESCAPE);
                break;
            }
            // Where the keyboard is, once the window has it.
            ASSERT_TRUE(win32::waitFor(
                [top] { return GetForegroundWindow() == top && IsChild(top, GetFocus()); }));
            win32::pressKey(GetFocus(), VK_ESCAPE);
            break;
        }
        case Closing::AltF4:
            PostMessageW(top, WM_CLOSE, 0, 0);
            break;
    }
    runPending();
    ASSERT_TRUE(IsWindow(top)) << "the window was destroyed, not hidden";
}

// Finds the table by name in the roster window and reads each header item's text into a
// 64-character buffer, so longer headings come back cut short.
std::vector<std::string> tableHeadings(std::string_view name) {
    std::vector<std::string> headings;
    HWND window = rosterWindow().window;
    const int id = idOf(Window::Roster, name);
    HWND table = window != nullptr && id != 0 ? GetDlgItem(window, id) : nullptr;
    if (table == nullptr) return headings;
    HWND header = reinterpret_cast<HWND>(SendMessageW(table, LVM_GETHEADER, 0, 0));
    const auto count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[64] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        headings.push_back(win32::utf8(text));
    }
    return headings;
}

std::string nameBoxText() {
    HWND box = addMemberDialog().memberNameBox;
    return box != nullptr ? win32::windowTextUtf8(box) : std::string();
}

// Gives no for every list, whatever its content.
bool listFieldCompletesInline() {
    return false;
}

// Tries up to 50 times, 10 ms apart, which is about half a second. It returns "" when the
// clipboard never opens or holds no Unicode text.
std::string clipboardText() {
    // The system's clipboard manager may hold it for a moment after a change.
    bool open = false;
    for (int attempt = 0; attempt < 50 && !open; ++attempt) {
        open = OpenClipboard(nullptr) != FALSE;
        if (!open) Sleep(10);
    }
    if (!open) return {};
    std::string text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* characters = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = win32::utf8(characters);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void putOnClipboard(std::string_view utf8) {
    // Goes through the installed front end's own clipboard setter, converting the text to UTF-16
    // first.
    installedFrontEnd()->setClipboardText(tavolin::win32::utf16FromWide(win32::wide(utf8)));
}

bool waitUntil(const std::function<bool()>& done, int milliseconds) {
    return win32::waitFor(done, milliseconds);
}

}  // namespace tavolin::testing
