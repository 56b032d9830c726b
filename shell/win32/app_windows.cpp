// The Win32 front-end's two windows, their controls, the name box, the clipboard and the boxes.

#include "shell/win32/app_windows.h"

#include <commctrl.h>

#include <array>
#include <memory>
#include <vector>

#include "shell/program.h"
#include "shell/win32/combo_box.h"
#include "shell/win32/controls.h"
#include "shell/win32/roster_window.h"
#include "shell/win32/schedule_grid.h"
#include "shell/win32/top_window.h"
#include "shell/win32/wide_text.h"
#include "shell/win32/win32_front_end.h"
#include "shell/window_decisions.h"

namespace tavolin {
namespace win32 {
namespace {

constexpr wchar_t mainWindowClass[] = L"TavolinMainWindow";
constexpr wchar_t dialogClass[] = L"TavolinAddMemberDialog";
// Fixed frame, system menu, minimize and close box, no maximize box.
constexpr DWORD frameStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

// The windows and the wrappers of their controls.
struct MainWindowParts {
    TopWindow frame{layout::Window::Main};
    std::unique_ptr<ComboBox> termList;
    std::unique_ptr<ComboBox> classList;
    std::unique_ptr<ScheduleGrid> grid;
    std::unique_ptr<PushButton> loadTerms;
    std::unique_ptr<PushButton> save;
    std::unique_ptr<PushButton> addMember;
    std::unique_ptr<PushButton> roster;
};

struct DialogParts {
    TopWindow frame{layout::Window::AddMemberDialog};
    std::unique_ptr<ComboBox> classList;
    std::unique_ptr<PushButton> fillIn;
};

std::unique_ptr<MainWindowParts> mainParts;
std::unique_ptr<DialogParts> dialogParts;
MainWindowControls mainControls;
AddMemberDialogControls dialogControls;
}  // namespace

bool focusMovingByKeyboard = false;

namespace {

// Set while destroyWindows takes the windows down: the main window's end then ends nothing.
bool destroyingWindows = false;
constexpr UINT_PTR creditSubclassId = 1;

// A control's caption from the layout.
std::wstring captionOf(layout::Control control) {
    return wideFromUtf8(layout::place(control).caption);
}

// Paints the credit line: its own background, the text centred in its span, cut with an
// ellipsis where a large font makes it longer than the span.
LRESULT CALLBACK creditProcedure(HWND label, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR) {
    const auto draw = [label](HDC context) {
        RECT client{};
        GetClientRect(label, &client);
        FillRect(context, &client, GetSysColorBrush(COLOR_BTNFACE));
        HWND top = GetParent(label);
        const int dpi = layoutDpiOf(top);
        HGDIOBJ oldFont =
            SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
        SetBkMode(context, TRANSPARENT);
        SetTextColor(context, toColorRef(layout::labelText));
        RECT span{scaled(layout::creditSpanLeft, dpi), 0, scaled(layout::creditSpanRight, dpi),
                  client.bottom};
        static const std::wstring text = wideFromUtf8(layout::creditText);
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
        case WM_ERASEBKGND:
            return 1;
        default:
            break;
    }
    return DefSubclassProc(label, message, wParam, lParam);
}

void registerClass(const wchar_t* name, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &windowClass)) return;
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name;
    RegisterClassExW(&windowClass);
}

}  // namespace

HWND TopWindow::create(const wchar_t* className, const wchar_t* title) {
    registerClass(className, &TopWindow::procedure);
    const RECT work = workAreaAt({0, 0});
    const POINT middle{(work.left + work.right) / 2, (work.top + work.bottom) / 2};
    dpi_ = dpiAtPoint(middle);
    const SIZE outer = outerSizeFor({scaled(clientSize_.cx, dpi_), scaled(clientSize_.cy, dpi_)},
                                    frameStyle, 0, dpi_);
    window_ =
        CreateWindowExW(0, className, title, frameStyle, CW_USEDEFAULT, CW_USEDEFAULT, outer.cx,
                        outer.cy, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (window_ == nullptr) return nullptr;
    // The window may sit on a monitor of another DPI than the one asked before it existed.
    dpi_ = dpiOfWindow(window_);
    fitFrame();
    font_ = createUiFont(dpi_);
    centre();
    return window_;
}

void TopWindow::fitFrame() {
    // A minimized window has no client area to measure.
    if (IsIconic(window_)) return;
    const SIZE client{scaled(clientSize_.cx, dpi_), scaled(clientSize_.cy, dpi_)};
    const auto style = static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongW(window_, GWL_EXSTYLE));
    SIZE outer = outerSizeFor(client, style, exStyle, dpi_);
    const auto resize = [this](SIZE size) {
        SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    resize(outer);
    // The frame drawn may differ from the one computed (a window manager's, a frame the system
    // keeps at another DPI): what the client area lacks or has over is added to the outer size.
    RECT inside{};
    GetClientRect(window_, &inside);
    const SIZE missing{client.cx - (inside.right - inside.left),
                       client.cy - (inside.bottom - inside.top)};
    if (missing.cx != 0 || missing.cy != 0) {
        outer.cx += missing.cx;
        outer.cy += missing.cy;
        resize(outer);
    }
}

void TopWindow::centre() {
    RECT frame{};
    GetWindowRect(window_, &frame);
    const RECT work = workAreaAt({0, 0});
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(window_, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TopWindow::layOut(bool move) {
    for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        const LayoutRect place = scaled(layoutOf(id), dpi_);
        if (move && place.width > 0) {
            SetWindowPos(child, nullptr, place.left, place.top, place.width, place.height,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    for (ComboBox* combo : combos_) {
        combo->layOut(layoutOf(GetDlgCtrlID(combo->handle())), dpi_, font_, move);
    }
    if (grid_ != nullptr) grid_->setFont(font_, dpi_);
    if (afterLayOut_) afterLayOut_(move);
    InvalidateRect(window_, nullptr, TRUE);
}

void TopWindow::setDpi(int dpi) {
    HFONT old = font_;
    dpi_ = dpi;
    font_ = createUiFont(dpi_);
    layOut(true);
    if (old != nullptr) DeleteObject(old);
}

LRESULT CALLBACK TopWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* created =
            static_cast<TopWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        created->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* self = reinterpret_cast<TopWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return self->onMessage(message, wParam, lParam);
}

LRESULT TopWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (lParam != 0) {
                if (CommandTarget* target = commandTargetOf(reinterpret_cast<HWND>(lParam))) {
                    target->command(HIWORD(wParam));
                }
                return 0;
            }
            // Escape (IDCANCEL from the keyboard navigation) closes the dialog, as its close box.
            if (LOWORD(wParam) == IDCANCEL && escapeCloses(kind_)) {
                SendMessageW(window_, WM_CLOSE, 0, 0);
            }
            return 0;
        case WM_NOTIFY: {
            // List views and other common controls speak through WM_NOTIFY.
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (CommandTarget* target = commandTargetOf(header->hwndFrom)) {
                return target->notify(*header);
            }
            break;
        }
        case WM_CTLCOLORSTATIC:
            if (isLabel(reinterpret_cast<HWND>(lParam))) {
                return paintLabel(reinterpret_cast<HDC>(wParam));
            }
            break;
        case WM_ACTIVATE:
            // The focus comes back to the control that had it, as in a dialog.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus != nullptr && IsChild(window_, focus)) lastFocus_ = focus;
                return 0;
            }
            if (lastFocus_ != nullptr && IsWindow(lastFocus_) && IsWindowVisible(lastFocus_)) {
                SetFocus(lastFocus_);
            } else if (HWND first = GetNextDlgTabItem(window_, nullptr, FALSE)) {
                SetFocus(first);
            }
            return 0;
        case 0x02E0: {  // WM_DPICHANGED (Windows 8.1): the window moved to a monitor of another DPI
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            setDpi(HIWORD(wParam));
            // The suggestion scales the whole window, whose frame does not scale as its client
            // area does.
            fitFrame();
            return 0;
        }
        case WM_THEMECHANGED:
            // Another frame (a theme, a caption or border size): the client area stays.
            fitFrame();
            break;
        case WM_SETTINGCHANGE:
            if (wParam == SPI_SETNONCLIENTMETRICS) fitFrame();
            break;
        case WM_CLOSE:
            // No window is destroyed here: the main window's close ends the program at once,
            // the others are only hidden.
            closeRequested(kind_);
            return 0;
        case WM_ENDSESSION:
            // Logging off ends the program as closing its main window does.
            if (kind_ == layout::Window::Main && wParam) endProgram(0);
            return 0;
        case WM_DESTROY:
            if (kind_ == layout::Window::Main && !destroyingWindows) exitOnMainWindowDestroyed();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

LayoutRect layoutOf(int id) {
    if (id >= rosterButtonBaseId && id < rosterButtonBaseId + rosterCommandCount) {
        return layout::rosterButton(static_cast<RosterCommand>(id - rosterButtonBaseId)).rect;
    }
    const int role = id - controlId(layout::Control{});
    if (role >= 0 && role < layout::controlCount) {
        return layout::place(static_cast<layout::Control>(role)).rect;
    }
    return {};
}

namespace {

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
    return frame != nullptr ? frame->dpi() : standardDpi;
}

bool takeDialogKey(MSG& message) {
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
    HWND top = GetAncestor(message.hwnd, GA_ROOT);
    if (frameOf(top) == nullptr) return false;
    // The grid shows the current cell's tooltip when Tab brings the focus to it.
    const bool tab = message.message == WM_KEYDOWN && message.wParam == VK_TAB;
    if (tab) focusMovingByKeyboard = true;
    const bool taken = IsDialogMessageW(top, &message) != FALSE;
    if (tab) focusMovingByKeyboard = false;
    return taken;
}

}  // namespace win32

MainWindowControls& mainWindow() {
    return win32::mainControls;
}

AddMemberDialogControls& addMemberDialog() {
    return win32::dialogControls;
}

win32::ComboBox* listControl(ListRole list) {
    switch (list) {
        case ListRole::TermList:
            return win32::mainControls.termList;
        case ListRole::ClassList:
            return win32::mainControls.classList;
        case ListRole::DialogClassList:
            break;
    }
    return win32::dialogControls.dialogClassList;
}

using win32::ComboBox;
using win32::PushButton;
using win32::ScheduleGrid;

void Win32FrontEnd::createMainWindow() {
    using layout::Control;
    using win32::captionOf;
    auto parts = std::make_unique<win32::MainWindowParts>();
    HWND window = parts->frame.create(
        win32::mainWindowClass,
        win32::wideFromUtf8(layout::windowLayout(layout::Window::Main).title).c_str());
    if (window == nullptr) return;
    MainWindowControls& c = win32::mainControls;
    c.window = window;
    const win32::TopWindow& frame = parts->frame;
    c.termListCaption =
        win32::createLabel(window, termListCaptionId, captionOf(Control::TermListCaption).c_str(),
                           false, frame.place(termListCaptionId));
    parts->termList = std::make_unique<ComboBox>(listModel(ListRole::TermList), window, termListId,
                                                 frame.place(termListId));
    parts->loadTerms = std::make_unique<PushButton>(
        window, loadTermsButtonId, captionOf(Control::LoadTermsButton).c_str(),
        [] { raiseControlEvent(ControlEvent::LoadTermsClicked); }, frame.place(loadTermsButtonId));
    c.classListCaption =
        win32::createLabel(window, classListCaptionId, captionOf(Control::ClassListCaption).c_str(),
                           false, frame.place(classListCaptionId));
    parts->classList = std::make_unique<ComboBox>(listModel(ListRole::ClassList), window,
                                                  classListId, frame.place(classListId));
    parts->grid = std::make_unique<ScheduleGrid>(scheduleGridModel(), window, scheduleGridId,
                                                 frame.place(scheduleGridId));
    parts->save = std::make_unique<PushButton>(
        window, saveButtonId, captionOf(Control::SaveButton).c_str(),
        [] { raiseControlEvent(ControlEvent::SaveClicked); }, frame.place(saveButtonId));
    parts->addMember = std::make_unique<PushButton>(
        window, addMemberButtonId, captionOf(Control::AddMemberButton).c_str(),
        &tavolin::showAddMemberDialog, frame.place(addMemberButtonId));
    parts->roster = std::make_unique<PushButton>(
        window, rosterButtonId, captionOf(Control::RosterButton).c_str(),
        &tavolin::showRosterWindow, frame.place(rosterButtonId));
    // The window text stays the whole credit text (what a screen reader says); the label paints
    // it in its span.
    c.creditLabel =
        win32::createLabel(window, creditLabelId, win32::wideFromUtf8(layout::creditText).c_str(),
                           true, frame.place(creditLabelId));
    SetWindowSubclass(c.creditLabel, &win32::creditProcedure, win32::creditSubclassId, 0);
    // The credit line spans the window's width under the buttons' ends: below them, so that the
    // buttons draw over it and take the clicks.
    SetWindowPos(c.creditLabel, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    c.termList = parts->termList.get();
    c.loadTermsButton = parts->loadTerms->handle();
    c.classList = parts->classList.get();
    c.scheduleGrid = parts->grid.get();
    c.saveButton = parts->save->handle();
    c.addMemberButton = parts->addMember->handle();
    c.rosterButton = parts->roster->handle();
    parts->frame.addCombo(parts->termList.get());
    parts->frame.addCombo(parts->classList.get());
    parts->frame.setGrid(parts->grid.get());
    parts->frame.layOut(false);
    // The cells at the window's DPI; the headers are written afterwards.
    const int dpi = parts->frame.dpi();
    scheduleGridModel().reset(win32::scaled(GridModel::standardRowHeight, dpi),
                              win32::scaled(GridModel::standardColumnWidth, dpi));
    win32::mainParts = std::move(parts);
}

void Win32FrontEnd::createAddMemberDialog() {
    using layout::Control;
    using win32::captionOf;
    // Modeless, parentless and hidden until "添加数据" shows it.
    auto parts = std::make_unique<win32::DialogParts>();
    HWND dialog = parts->frame.create(
        win32::dialogClass,
        win32::wideFromUtf8(layout::windowLayout(layout::Window::AddMemberDialog).title).c_str());
    if (dialog == nullptr) return;
    AddMemberDialogControls& d = win32::dialogControls;
    d.dialog = dialog;
    const win32::TopWindow& frame = parts->frame;
    d.nameCaption =
        win32::createLabel(dialog, nameCaptionId, captionOf(Control::NameCaption).c_str(), false,
                           frame.place(nameCaptionId));
    d.memberNameBox = win32::createEditBox(dialog, memberNameBoxId, frame.place(memberNameBoxId));
    d.classListCaption = win32::createLabel(dialog, dialogClassCaptionId,
                                            captionOf(Control::DialogClassCaption).c_str(), false,
                                            frame.place(dialogClassCaptionId));
    parts->classList =
        std::make_unique<ComboBox>(listModel(ListRole::DialogClassList), dialog, dialogClassListId,
                                   frame.place(dialogClassListId));
    parts->fillIn = std::make_unique<PushButton>(
        dialog, fillInButtonId, captionOf(Control::FillInButton).c_str(),
        [] { raiseControlEvent(ControlEvent::FillInClicked); }, frame.place(fillInButtonId));
    d.dialogClassList = parts->classList.get();
    d.fillInButton = parts->fillIn->handle();
    parts->frame.addCombo(parts->classList.get());
    parts->frame.layOut(false);
    win32::dialogParts = std::move(parts);
}

void Win32FrontEnd::showMainWindow() {
    HWND window = win32::mainControls.window;
    if (window == nullptr) return;
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    UpdateWindow(window);
}

void Win32FrontEnd::showAddMemberDialog() {
    HWND dialog = win32::dialogControls.dialog;
    if (dialog == nullptr) return;
    ShowWindow(dialog, SW_SHOW);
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
    win32::destroyingWindows = true;
    win32::destroyRosterWindow();
    for (win32::TopWindow* frame : {win32::dialogParts ? &win32::dialogParts->frame : nullptr,
                                    win32::mainParts ? &win32::mainParts->frame : nullptr}) {
        if (frame != nullptr) frame->forgetControls();
    }
    std::unique_ptr<win32::DialogParts> dialog = std::move(win32::dialogParts);
    std::unique_ptr<win32::MainWindowParts> main = std::move(win32::mainParts);
    HWND dialogWindow = dialog ? dialog->frame.window() : nullptr;
    HWND mainWindowHandle = main ? main->frame.window() : nullptr;
    if (dialog) {
        dialog->classList.reset();
        dialog->fillIn.reset();
    }
    if (main) {
        main->termList.reset();
        main->classList.reset();
        main->grid.reset();
        main->loadTerms.reset();
        main->save.reset();
        main->addMember.reset();
        main->roster.reset();
    }
    if (dialogWindow != nullptr) DestroyWindow(dialogWindow);
    if (mainWindowHandle != nullptr) DestroyWindow(mainWindowHandle);
    win32::dialogControls = {};
    win32::mainControls = {};
    win32::destroyingWindows = false;
}

std::u16string Win32FrontEnd::nameBoxText() {
    HWND box = win32::dialogControls.memberNameBox;
    return box != nullptr ? win32::utf16FromWide(win32::windowText(box)) : std::u16string();
}

void Win32FrontEnd::setNameBoxText(std::u16string_view text) {
    if (win32::dialogControls.memberNameBox != nullptr) {
        SetWindowTextW(win32::dialogControls.memberNameBox, win32::wideFromUtf16(text).c_str());
    }
}

void Win32FrontEnd::setClipboardText(std::u16string_view text) {
    // Another program may hold the clipboard for a moment (a clipboard manager reading what
    // this program put there a moment ago).
    bool open = false;
    for (int attempt = 0; attempt < 50 && !open; ++attempt) {
        open = OpenClipboard(win32::mainControls.window) != FALSE;
        if (!open) Sleep(10);
    }
    if (!open) return;
    EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (auto* copy = static_cast<wchar_t*>(GlobalLock(memory))) {
            std::copy(text.begin(), text.end(), copy);
            copy[text.size()] = L'\0';
            GlobalUnlock(memory);
            // The clipboard owns the memory once it took it.
            if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
        } else {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

std::u16string Win32FrontEnd::clipboardText() {
    // Another program may hold the clipboard for a moment, as when putting text there.
    bool open = false;
    for (int attempt = 0; attempt < 50 && !open; ++attempt) {
        open = OpenClipboard(win32::mainControls.window) != FALSE;
        if (!open) Sleep(10);
    }
    if (!open) return {};
    std::u16string text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* characters = static_cast<const wchar_t*>(GlobalLock(data))) {
            // Never beyond the memory the clipboard holds, whether or not a NUL ends it.
            const std::size_t room = GlobalSize(data) / sizeof(wchar_t);
            std::size_t length = 0;
            while (length < room && characters[length] != L'\0') ++length;
            text = win32::utf16FromWide(std::wstring_view(characters, length));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void Win32FrontEnd::showMessageBox(std::string_view textUtf8, std::string_view captionUtf8,
                                   MessageIcon icon) {
    const UINT iconStyle = icon == MessageIcon::Information ? MB_ICONINFORMATION
                           : icon == MessageIcon::Warning   ? MB_ICONWARNING
                                                            : 0;
    // Task-modal: every window of the program waits for the answer.
    MessageBoxW(nullptr, win32::wideFromUtf8(textUtf8).c_str(),
                win32::wideFromUtf8(captionUtf8).c_str(),
                MB_OK | iconStyle | MB_TASKMODAL | MB_SETFOREGROUND);
}

bool Win32FrontEnd::askYesNoBox(std::string_view textUtf8, std::string_view captionUtf8) {
    return MessageBoxW(nullptr, win32::wideFromUtf8(textUtf8).c_str(),
                       win32::wideFromUtf8(captionUtf8).c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL |
                           MB_SETFOREGROUND) == IDYES;
}

}  // namespace tavolin
