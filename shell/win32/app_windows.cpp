// The Win32 front-end's windows: the main window and the add-member dialog with their controls
// (the roster window is roster_window.cpp), the name box, the boxes, and where each control goes.

#include "shell/win32/app_windows.h"

#include <commctrl.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "shell/win32/combo_box.h"
#include "shell/win32/controls.h"
#include "shell/win32/roster_window.h"
#include "shell/win32/schedule_grid.h"
#include "shell/win32/top_window.h"
#include "shell/win32/wide_text.h"
#include "shell/win32/win32_front_end.h"

namespace tavolin {
namespace win32 {
namespace {

constexpr wchar_t mainWindowClass[] = L"TavolinMainWindow";
constexpr wchar_t dialogClass[] = L"TavolinAddMemberDialog";

// The windows and the wrappers of their controls.
struct MainWindowParts {
    // Each part owns its wrappers through unique_ptr; mainControls and dialogControls keep only
    // raw pointers into them, so those pointers hold only while the parts live.
    TopWindow frame{layout::Window::Main};
    std::unique_ptr<ComboBox> termList;
    std::unique_ptr<ComboBox> classList;
    std::unique_ptr<ScheduleGrid> grid;
    std::vector<std::unique_ptr<PushButton>> buttons;
};

struct DialogParts {
    TopWindow frame{layout::Window::AddMemberDialog};
    std::unique_ptr<ComboBox> classList;
    std::vector<std::unique_ptr<PushButton>> buttons;
};

// Null until createMainWindow finishes; frameOf, and so fontOf and layoutDpiOf, recognise the main
// window only once this is set.
std::unique_ptr<MainWindowParts> mainParts;
// Stays null until the dialog is first needed, and again after a failed creation, so the next call
// to makeAddMemberDialog tries anew.
std::unique_ptr<DialogParts> dialogParts;
// Plain handles and borrowed pointers handed out by mainWindow() and addMemberDialog();
// destroyWindows resets both to empty.
MainWindowControls mainControls;
AddMemberDialogControls dialogControls;

// Once the main window is there; the dialog waits for its first use, which many runs never have.
void makeAddMemberDialog();
}  // namespace

// True only while IsDialogMessageW handles a Tab key-down in takeDialogKey; false at every other
// time.
bool focusMovingByKeyboard = false;

namespace {

// A control's caption from the layout.
std::wstring captionOf(layout::Control control) {
    return wideFromUtf8(layout::place(control).caption);
}

// Every push button of the window's layout where its row stands (which is also the Tab order),
// each raising its event; `make` makes the other controls.
void makeControls(const TopWindow& frame, layout::Window shape,
                  std::vector<std::unique_ptr<PushButton>>& buttons,
                  const std::function<void(const layout::ControlPlace& place, int id)>& make) {
    // Roles come in the layout's order, so the buttons are created, and tabbed through, in that
    // order.
    for (const layout::ControlPlace& place : layout::windowLayout(shape).controls) {
        const int id = controlId(place.role);
        // A control without a press event is not a button; make decides whether and how to create
        // it, and may make nothing.
        if (!place.press) {
            make(place, id);
            continue;
        }
        // The event is copied into the callback by the init-capture, so the button keeps no
        // reference to the layout entry.
        buttons.push_back(std::make_unique<PushButton>(
            frame.window(), id, wideFromUtf8(place.caption).c_str(),
            [event = *place.press] { raiseControlEvent(event); }, frame.place(id)));
    }
}

// Paints the credit line: its own background, the text centred in its span, cut with an
// ellipsis where a large font makes it longer than the span.
LRESULT CALLBACK creditProcedure(HWND label, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR) {
    // Shared by WM_PAINT and WM_PRINTCLIENT, so a printed copy looks the same as the painted
    // label.
    const auto draw = [label](HDC context) {
        RECT client{};
        GetClientRect(label, &client);
        // The whole client area is filled here because WM_ERASEBKGND is answered without erasing.
        FillRect(context, &client, GetSysColorBrush(COLOR_BTNFACE));
        HWND top = GetParent(label);
        // The DPI of the top-level window via frameOf; a window no frame owns falls back to
        // standardDpi.
        const int dpi = layoutDpiOf(top);
        // The label's own font is selected into the device context and put back at the end,
        // leaving the context as it was handed in.
        HGDIOBJ oldFont =
            SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
        SetBkMode(context, TRANSPARENT);
        SetTextColor(context, toColorRef(layout::labelText));
        // The span runs between two scaled layout offsets horizontally and over the full client
        // height, so DT_VCENTER centres the text vertically.
        RECT span{scaled(layout::creditSpanLeft, dpi), 0, scaled(layout::creditSpanRight, dpi),
                  client.bottom};
        // Converted on the first draw and kept for the rest of the process.
        static const std::wstring text = wideFromUtf8(layout::creditText);
        // Length -1 means a null-terminated string; DT_NOPREFIX keeps any ampersand literal;
        // DT_VCENTER only takes effect with DT_SINGLELINE.
        DrawTextW(context, text.c_str(), -1, &span,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        SelectObject(context, oldFont);
    };
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC context = BeginPaint(label, &paint);
            draw(context);
            EndPaint(label, &paint);
            return 0;
        }
        case WM_PRINTCLIENT:
            draw(reinterpret_cast<HDC>(wParam));
            return 0;
        // Nonzero tells Windows the background is erased; the paint fills it instead, which avoids
        // a flash between erase and paint.
        case WM_ERASEBKGND:
            return 1;
        default:
            break;
    }
    return callControl(label, message, wParam, lParam);
}

}  // namespace

LayoutRect layoutOf(int id) {
    // Roster buttons are checked first: ids from rosterButtonBaseId (351) up map to a
    // RosterCommand, so 353 gives command 2.
    if (id >= rosterButtonBaseId && id < rosterButtonBaseId + rosterCommandCount) {
        return layout::rosterButton(static_cast<RosterCommand>(id - rosterButtonBaseId)).rect;
    }
    // Control{} is the zero role with id 101, so subtracting it recovers the role: id 103 gives
    // role 2.
    const int role = id - controlId(layout::Control{});
    if (role >= 0 && role < layout::controlCount) {
        return layout::place(static_cast<layout::Control>(role)).rect;
    }
    // Ids outside both ranges, such as 100, get an empty rectangle.
    return {};
}

namespace {

// Finds which of the program's three top-level frames owns the handle; nullptr for a null handle
// or any other window.
const TopWindow* frameOf(HWND window) {
    if (window == nullptr) return nullptr;
    if (mainParts && mainParts->frame.window() == window) return &mainParts->frame;
    if (dialogParts && dialogParts->frame.window() == window) return &dialogParts->frame;
    const TopWindow* roster = rosterFrame();
    if (roster != nullptr && roster->window() == window) return roster;
    return nullptr;
}

}  // namespace

HFONT fontOf(HWND window) {
    const TopWindow* frame = frameOf(window);
    return frame != nullptr ? frame->font() : nullptr;
}

int layoutDpiOf(HWND window) {
    const TopWindow* frame = frameOf(window);
    // A window with no known frame is treated as laid out at standardDpi.
    return frame != nullptr ? frame->dpi() : standardDpi;
}

bool takeDialogKey(MSG& message) {
    // Only keyboard messages for windows whose root is one of the program's frames go through
    // dialog navigation; everything else is dispatched normally.
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
    HWND top = GetAncestor(message.hwnd, GA_ROOT);
    if (frameOf(top) == nullptr) return false;
    // The grid shows the current cell's tooltip when Tab brings the focus to it.
    const bool tab = message.message == WM_KEYDOWN && message.wParam == VK_TAB;
    if (tab) focusMovingByKeyboard = true;
    // The focus change happens inside IsDialogMessageW, so setting the flag just around this call
    // lets the control receiving focus see it.
    const bool taken = IsDialogMessageW(top, &message) != FALSE;
    if (tab) focusMovingByKeyboard = false;
    return taken;
}

}  // namespace win32

MainWindowControls& mainWindow() {
    return win32::mainControls;
}

// Makes the dialog on first call; with no main window or a failed creation its fields stay null.
AddMemberDialogControls& addMemberDialog() {
    win32::makeAddMemberDialog();
    return win32::dialogControls;
}

HWND addMemberDialogIfMade() {
    return win32::dialogControls.dialog;
}

win32::ComboBox* listControl(ListRole list) {
    switch (list) {
        case ListRole::TermList:
            return win32::mainControls.termList;
        case ListRole::ClassList:
            return win32::mainControls.classList;
        // The dialog's list goes through addMemberDialog(), which creates the dialog if it is not
        // there yet.
        case ListRole::DialogClassList:
            break;
    }
    return addMemberDialog().dialogClassList;
}

using win32::ComboBox;

void Win32FrontEnd::createMainWindow() {
    using enum layout::Control;
    using win32::captionOf;
    // The parts are built locally and moved into mainParts only at the end, so a failed creation
    // leaves nothing recorded.
    auto parts = std::make_unique<win32::MainWindowParts>();
    HWND window = parts->frame.create(
        win32::mainWindowClass,
        win32::wideFromUtf8(layout::windowLayout(layout::Window::Main).title).c_str());
    // If the frame cannot be created, mainControls stays empty and the parts are discarded.
    if (window == nullptr) return;
    MainWindowControls& c = win32::mainControls;
    c.window = window;
    win32::MainWindowParts& p = *parts;
    const win32::TopWindow& frame = p.frame;
    win32::makeControls(
        frame, layout::Window::Main, p.buttons,
        [window, &c, &p, &frame](const layout::ControlPlace& place, int id) {
            switch (place.role) {
                case TermListCaption:
                case ClassListCaption:
                    (place.role == TermListCaption ? c.termListCaption : c.classListCaption) =
                        win32::createLabel(window, id, captionOf(place.role).c_str(), false,
                                           frame.place(id));
                    break;
                case TermList:
                    p.termList = std::make_unique<ComboBox>(listModel(ListRole::TermList), window,
                                                            id, frame.place(id));
                    break;
                case ClassList:
                    p.classList = std::make_unique<ComboBox>(listModel(ListRole::ClassList), window,
                                                             id, frame.place(id));
                    break;
                case ScheduleGrid:
                    p.grid = std::make_unique<win32::ScheduleGrid>(scheduleGridModel(), window, id,
                                                                   frame.place(id));
                    break;
                case CreditLine:
                    // The window text stays the whole credit text (what a screen reader says);
                    // the label paints it in its span.
                    c.creditLabel = win32::createLabel(
                        window, id, win32::wideFromUtf8(layout::creditText).c_str(), true,
                        frame.place(id));
                    break;
                default:
                    break;
            }
        });
    // Subclassing routes the label's paint and erase messages to creditProcedure.
    win32::subclass(c.creditLabel, &win32::creditProcedure, 0);
    // The credit line spans the window's width under the buttons' ends: below them, so that the
    // buttons draw over it and take the clicks.
    SetWindowPos(c.creditLabel, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    c.termList = p.termList.get();
    c.classList = p.classList.get();
    c.scheduleGrid = p.grid.get();
    // The combos and the grid are registered with the frame before its first layOut call.
    p.frame.addCombo(p.termList.get());
    p.frame.addCombo(p.classList.get());
    p.frame.setGrid(p.grid.get());
    p.frame.layOut(false);
    // The cells at the window's DPI; the headers are written afterwards.
    const int dpi = p.frame.dpi();
    // Row height and column width are scaled from their standard values to the window's DPI before
    // the model is reset.
    scheduleGridModel().reset(win32::scaled(GridModel::standardRowHeight, dpi),
                              win32::scaled(GridModel::standardColumnWidth, dpi));
    // Only from here on does frameOf recognise this window as the main frame.
    win32::mainParts = std::move(parts);
}

namespace win32 {
namespace {

void makeAddMemberDialog() {
    // Returns at once when the dialog already exists or when there is no main window yet.
    if (dialogParts || !mainParts) return;
    using enum layout::Control;
    using win32::captionOf;
    // Modeless, parentless and hidden until "添加数据" shows it.
    auto parts = std::make_unique<win32::DialogParts>();
    HWND dialog = parts->frame.create(
        win32::dialogClass,
        win32::wideFromUtf8(layout::windowLayout(layout::Window::AddMemberDialog).title).c_str());
    // On failure dialogParts stays null, so the next use tries again.
    if (dialog == nullptr) return;
    AddMemberDialogControls& d = win32::dialogControls;
    d.dialog = dialog;
    win32::DialogParts& p = *parts;
    const win32::TopWindow& frame = p.frame;
    win32::makeControls(
        frame, layout::Window::AddMemberDialog, p.buttons,
        [dialog, &d, &p, &frame](const layout::ControlPlace& place, int id) {
            switch (place.role) {
                case NameCaption:
                case DialogClassCaption:
                    (place.role == NameCaption ? d.nameCaption : d.classListCaption) =
                        win32::createLabel(dialog, id, captionOf(place.role).c_str(), false,
                                           frame.place(id));
                    break;
                case MemberNameBox:
                    d.memberNameBox = win32::createEditBox(dialog, id, frame.place(id));
                    break;
                case DialogClassList:
                    p.classList = std::make_unique<ComboBox>(listModel(ListRole::DialogClassList),
                                                             dialog, id, frame.place(id));
                    break;
                default:
                    break;
            }
        });
    d.dialogClassList = p.classList.get();
    p.frame.addCombo(p.classList.get());
    p.frame.layOut(false);
    win32::dialogParts = std::move(parts);
}

}  // namespace
}  // namespace win32

// Start-up makes the main window alone: the dialog comes on its first use.
void Win32FrontEnd::createAddMemberDialog() {}

HWND pushButton(layout::Control role) {
    // For a dialog role this creates the dialog if needed; a main-window role never does.
    HWND window = layout::windowOf(role) == layout::Window::Main ? win32::mainControls.window
                                                                 : addMemberDialog().dialog;
    return window != nullptr ? GetDlgItem(window, controlId(role)) : nullptr;
}

void Win32FrontEnd::showMainWindow() {
    HWND window = win32::mainControls.window;
    if (window == nullptr) return;
    ShowWindow(window, SW_SHOW);
    // Brings the window to the front, then UpdateWindow paints it at once instead of waiting for
    // the message loop.
    SetForegroundWindow(window);
    UpdateWindow(window);
}

void Win32FrontEnd::showAddMemberDialog() {
    HWND dialog = addMemberDialog().dialog;
    if (dialog == nullptr) return;
    ShowWindow(dialog, SW_SHOW);
    // Raised to the top of the z-order without moving or resizing, in case other windows cover it.
    SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(dialog);
    UpdateWindow(dialog);
}

void Win32FrontEnd::hideAddMemberDialog() {
    if (win32::dialogControls.dialog != nullptr) ShowWindow(win32::dialogControls.dialog, SW_HIDE);
}

void Win32FrontEnd::destroyWindows() {
    // The wrappers let go of their models and controls first, so that nothing the controls say
    // while they go reaches a model.
    win32::destroyRosterWindow();
    // Dialog first, then main; either may be missing.
    for (win32::TopWindow* frame : {win32::dialogParts ? &win32::dialogParts->frame : nullptr,
                                    win32::mainParts ? &win32::mainParts->frame : nullptr}) {
        if (frame != nullptr) frame->forgetControls();
    }
    // With the parts moved out of the globals, frameOf no longer finds these frames while they are
    // taken down.
    std::unique_ptr<win32::DialogParts> dialog = std::move(win32::dialogParts);
    std::unique_ptr<win32::MainWindowParts> main = std::move(win32::mainParts);
    HWND dialogWindow = dialog ? dialog->frame.window() : nullptr;
    HWND mainWindowHandle = main ? main->frame.window() : nullptr;
    if (dialog) {
        dialog->classList.reset();
        dialog->buttons.clear();
    }
    if (main) {
        main->termList.reset();
        main->classList.reset();
        main->grid.reset();
        main->buttons.clear();
    }
    // The dialog is destroyed before the main window; the TopWindow objects themselves go when
    // dialog and main leave scope, after both windows are gone.
    if (dialogWindow != nullptr) DestroyWindow(dialogWindow);
    if (mainWindowHandle != nullptr) DestroyWindow(mainWindowHandle);
    // Clearing the control structs leaves no handle or borrowed pointer behind, so
    // addMemberDialogIfMade reports nullptr again.
    win32::dialogControls = {};
    win32::mainControls = {};
}

std::u16string Win32FrontEnd::nameBoxText() {
    HWND box = win32::dialogControls.memberNameBox;
    // A dialog never made gives an empty string without being created.
    return box != nullptr ? win32::utf16FromWide(win32::windowText(box)) : std::u16string();
}

void Win32FrontEnd::setNameBoxText(std::u16string_view text) {
    // Emptying a box that was never made needs no dialog.
    HWND box = text.empty() ? win32::dialogControls.memberNameBox : addMemberDialog().memberNameBox;
    if (box != nullptr) SetWindowTextW(box, win32::wideFromUtf16(text).c_str());
}

void Win32FrontEnd::showMessageBox(std::string_view textUtf8, std::string_view captionUtf8,
                                   MessageIcon icon) {
    // Any icon other than Information or Warning shows no icon.
    const UINT iconStyle = icon == MessageIcon::Information ? MB_ICONINFORMATION
                           : icon == MessageIcon::Warning   ? MB_ICONWARNING
                                                            : 0;
    // Task-modal: every window of the program waits for the answer.
    MessageBoxW(nullptr, win32::wideFromUtf8(textUtf8).c_str(),
                win32::wideFromUtf8(captionUtf8).c_str(),
                MB_OK | iconStyle | MB_TASKMODAL | MB_SETFOREGROUND);
}

bool Win32FrontEnd::askYesNoBox(std::string_view textUtf8, std::string_view captionUtf8) {
    // MB_DEFBUTTON2 makes No the default button; only a Yes answer returns true.
    return MessageBoxW(nullptr, win32::wideFromUtf8(textUtf8).c_str(),
                       win32::wideFromUtf8(captionUtf8).c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL |
                           MB_SETFOREGROUND) == IDYES;
}

}  // namespace tavolin
