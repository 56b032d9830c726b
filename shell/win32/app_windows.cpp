// The Win32 front-end's two windows, their controls, the name box, the clipboard and the boxes.

#include "shell/win32/app_windows.h"

#include <array>
#include <memory>
#include <vector>

#include "shell/front_end.h"
#include "shell/win32/combo_box.h"
#include "shell/win32/controls.h"
#include "shell/win32/schedule_grid.h"
#include "shell/win32/wide_text.h"

namespace tavolin {
namespace win32 {
namespace {

constexpr wchar_t mainWindowClass[] = L"TavolinMainWindow";
constexpr wchar_t dialogClass[] = L"TavolinAddMemberDialog";
// Fixed frame, system menu, minimize and close box, no maximize box.
constexpr DWORD frameStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

struct Placement {
    int id;
    LayoutRect rect;
};

constexpr std::array<Placement, 14> layout = {{
    {termListCaptionId, {16, 8, 56, 24}},
    {termListId, {72, 8, 168, 20}},
    {loadTermsButtonId, {256, 16, 97, 40}},
    {classListCaptionId, {16, 37, 56, 24}},
    {classListId, {72, 41, 168, 20}},
    {scheduleGridId, {8, 72, 368, 408}},
    {saveButtonId, {11, 482, 60, 30}},
    {addMemberButtonId, {300, 482, 60, 30}},
    {creditLabelId, {0, 485, 380, 24}},
    {nameCaptionId, {8, 8, 56, 24}},
    {memberNameBoxId, {64, 8, 160, 24}},
    {dialogClassCaptionId, {8, 37, 56, 24}},
    {dialogClassListId, {64, 40, 168, 20}},
    {fillInButtonId, {72, 72, 104, 24}},
}};

// One of the two windows: its frame at the DPI of its monitor, its font, and the controls it
// lays out and whose notifications it forwards.
class TopWindow {
public:
    TopWindow(bool isMain, SIZE outerSize) : isMain_(isMain), outerSize_(outerSize) {}
    ~TopWindow() {
        if (font_ != nullptr) DeleteObject(font_);
    }
    TopWindow(const TopWindow&) = delete;
    TopWindow& operator=(const TopWindow&) = delete;

    HWND create(const wchar_t* className, const wchar_t* title);
    HWND window() const { return window_; }
    int dpi() const { return dpi_; }
    HFONT font() const { return font_; }

    // Where the control with the id goes at the window's DPI.
    LayoutRect place(int controlId) const { return scaled(layoutOf(controlId), dpi_); }
    void addCombo(ComboBox* combo) { combos_.push_back(combo); }
    void setGrid(ScheduleGrid* grid) { grid_ = grid; }
    // Gives every control the window's font and, with `move`, its place at the window's DPI
    // (the controls are made at their places: only a change of DPI moves them).
    void layOut(bool move);
    void centre();
    void forgetControls() {
        combos_.clear();
        grid_ = nullptr;
        lastFocus_ = nullptr;
    }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void setDpi(int dpi);

    bool isMain_;
    SIZE outerSize_;
    HWND window_ = nullptr;
    int dpi_ = standardDpi;
    HFONT font_ = nullptr;
    std::vector<ComboBox*> combos_;
    ScheduleGrid* grid_ = nullptr;
    // The control that had the focus when the window was last deactivated.
    HWND lastFocus_ = nullptr;
};

// The windows and the wrappers of their controls.
struct MainWindowParts {
    TopWindow frame{true, mainWindowSize};
    std::unique_ptr<ComboBox> termList;
    std::unique_ptr<ComboBox> classList;
    std::unique_ptr<ScheduleGrid> grid;
    std::unique_ptr<PushButton> loadTerms;
    std::unique_ptr<PushButton> save;
    std::unique_ptr<PushButton> addMember;
};

struct DialogParts {
    TopWindow frame{false, addMemberDialogSize};
    std::unique_ptr<ComboBox> classList;
    std::unique_ptr<PushButton> fillIn;
};

std::unique_ptr<MainWindowParts> mainParts;
std::unique_ptr<DialogParts> dialogParts;
MainWindowControls mainControls;
AddMemberDialogControls dialogControls;
// Set while destroyWindows takes the windows down: the main window's end then ends nothing.
bool destroyingWindows = false;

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

HWND TopWindow::create(const wchar_t* className, const wchar_t* title) {
    registerClass(className, &TopWindow::procedure);
    const RECT work = workAreaAt({0, 0});
    const POINT middle{(work.left + work.right) / 2, (work.top + work.bottom) / 2};
    dpi_ = dpiAtPoint(middle);
    window_ = CreateWindowExW(0, className, title, frameStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              scaled(outerSize_.cx, dpi_), scaled(outerSize_.cy, dpi_), nullptr,
                              nullptr, GetModuleHandleW(nullptr), this);
    if (window_ == nullptr) return nullptr;
    // The window may sit on a monitor of another DPI than the one asked before it existed.
    dpi_ = dpiOfWindow(window_);
    font_ = createUiFont(dpi_);
    centre();
    return window_;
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
            if (LOWORD(wParam) == IDCANCEL && !isMain_) {
                SendMessageW(window_, WM_CLOSE, 0, 0);
            }
            return 0;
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
            return 0;
        }
        case WM_CLOSE:
            if (isMain_) {
                exitOnMainWindowDestroyed();
            } else {
                // The dialog is never destroyed: a close only hides it.
                tavolin::hideAddMemberDialog();
            }
            return 0;
        case WM_ENDSESSION:
            // Logging off ends the program as closing its main window does.
            if (isMain_ && wParam) endProgram(0);
            return 0;
        case WM_DESTROY:
            if (isMain_ && !destroyingWindows) exitOnMainWindowDestroyed();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace

LayoutRect layoutOf(int controlId) {
    for (const Placement& placement : layout) {
        if (placement.id == controlId) return placement.rect;
    }
    return {};
}

HFONT fontOf(HWND window) {
    if (mainParts && mainParts->frame.window() == window) return mainParts->frame.font();
    if (dialogParts && dialogParts->frame.window() == window) return dialogParts->frame.font();
    return nullptr;
}

int layoutDpiOf(HWND window) {
    if (mainParts && mainParts->frame.window() == window) return mainParts->frame.dpi();
    if (dialogParts && dialogParts->frame.window() == window) return dialogParts->frame.dpi();
    return standardDpi;
}

bool takeDialogKey(MSG& message) {
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
    HWND top = GetAncestor(message.hwnd, GA_ROOT);
    if (top == nullptr || (top != mainControls.window && top != dialogControls.dialog))
        return false;
    return IsDialogMessageW(top, &message) != FALSE;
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

namespace frontend {

using win32::ComboBox;
using win32::PushButton;
using win32::ScheduleGrid;

void createMainWindow() {
    auto parts = std::make_unique<win32::MainWindowParts>();
    HWND window = parts->frame.create(win32::mainWindowClass, L"Tavolin");
    if (window == nullptr) return;
    MainWindowControls& c = win32::mainControls;
    c.window = window;
    const win32::TopWindow& frame = parts->frame;
    c.termListCaption = win32::createLabel(window, termListCaptionId, L"学期列表", false,
                                           frame.place(termListCaptionId));
    parts->termList = std::make_unique<ComboBox>(listModel(ListRole::TermList), window, termListId,
                                                 frame.place(termListId));
    parts->loadTerms = std::make_unique<PushButton>(
        window, loadTermsButtonId, L"加载学期",
        [] { raiseControlEvent(ControlEvent::LoadTermsClicked); }, frame.place(loadTermsButtonId));
    c.classListCaption = win32::createLabel(window, classListCaptionId, L"班级列表", false,
                                            frame.place(classListCaptionId));
    parts->classList = std::make_unique<ComboBox>(listModel(ListRole::ClassList), window,
                                                  classListId, frame.place(classListId));
    parts->grid = std::make_unique<ScheduleGrid>(scheduleGridModel(), window, scheduleGridId,
                                                 frame.place(scheduleGridId));
    parts->save = std::make_unique<PushButton>(
        window, saveButtonId, L"保存", [] { raiseControlEvent(ControlEvent::SaveClicked); },
        frame.place(saveButtonId));
    parts->addMember =
        std::make_unique<PushButton>(window, addMemberButtonId, L"添加数据",
                                     &tavolin::showAddMemberDialog, frame.place(addMemberButtonId));
    c.creditLabel = win32::createLabel(window, creditLabelId, L"Tavolin 1.1.1.0 · 空闲时间表", true,
                                       frame.place(creditLabelId));
    // The credit line spans the window's width under the buttons' ends: below them, so that the
    // buttons draw over it and take the clicks.
    SetWindowPos(c.creditLabel, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    c.termList = parts->termList.get();
    c.loadTermsButton = parts->loadTerms->handle();
    c.classList = parts->classList.get();
    c.scheduleGrid = parts->grid.get();
    c.saveButton = parts->save->handle();
    c.addMemberButton = parts->addMember->handle();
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

void createAddMemberDialog() {
    // Modeless, parentless and hidden until "添加数据" shows it.
    auto parts = std::make_unique<win32::DialogParts>();
    HWND dialog = parts->frame.create(win32::dialogClass, L"");
    if (dialog == nullptr) return;
    AddMemberDialogControls& d = win32::dialogControls;
    d.dialog = dialog;
    const win32::TopWindow& frame = parts->frame;
    d.nameCaption =
        win32::createLabel(dialog, nameCaptionId, L"姓名", false, frame.place(nameCaptionId));
    d.memberNameBox = win32::createEditBox(dialog, memberNameBoxId, frame.place(memberNameBoxId));
    d.classListCaption = win32::createLabel(dialog, dialogClassCaptionId, L"班级列表", false,
                                            frame.place(dialogClassCaptionId));
    parts->classList =
        std::make_unique<ComboBox>(listModel(ListRole::DialogClassList), dialog, dialogClassListId,
                                   frame.place(dialogClassListId));
    parts->fillIn = std::make_unique<PushButton>(
        dialog, fillInButtonId, L"填入", [] { raiseControlEvent(ControlEvent::FillInClicked); },
        frame.place(fillInButtonId));
    d.dialogClassList = parts->classList.get();
    d.fillInButton = parts->fillIn->handle();
    parts->frame.addCombo(parts->classList.get());
    parts->frame.layOut(false);
    win32::dialogParts = std::move(parts);
}

void showMainWindow() {
    HWND window = win32::mainControls.window;
    if (window == nullptr) return;
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    UpdateWindow(window);
}

void showAddMemberDialog() {
    HWND dialog = win32::dialogControls.dialog;
    if (dialog == nullptr) return;
    ShowWindow(dialog, SW_SHOW);
    SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(dialog);
    UpdateWindow(dialog);
}

void hideAddMemberDialog() {
    if (win32::dialogControls.dialog != nullptr) ShowWindow(win32::dialogControls.dialog, SW_HIDE);
}

void destroyWindows() {
    // The wrappers let go of their models and controls first, so that nothing the controls say
    // while they go reaches a model.
    win32::destroyingWindows = true;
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
    }
    if (dialogWindow != nullptr) DestroyWindow(dialogWindow);
    if (mainWindowHandle != nullptr) DestroyWindow(mainWindowHandle);
    win32::dialogControls = {};
    win32::mainControls = {};
    win32::destroyingWindows = false;
}

std::u16string nameBoxText() {
    HWND box = win32::dialogControls.memberNameBox;
    return box != nullptr ? win32::utf16FromWide(win32::windowText(box)) : std::u16string();
}

void setNameBoxText(std::u16string_view text) {
    if (win32::dialogControls.memberNameBox != nullptr) {
        SetWindowTextW(win32::dialogControls.memberNameBox, win32::wideFromUtf16(text).c_str());
    }
}

void setClipboardText(std::u16string_view text) {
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

void showMessageBox(std::string_view textUtf8, std::string_view captionUtf8, MessageIcon icon) {
    const UINT iconStyle = icon == MessageIcon::Information ? MB_ICONINFORMATION
                           : icon == MessageIcon::Warning   ? MB_ICONWARNING
                                                            : 0;
    // Task-modal: every window of the program waits for the answer.
    MessageBoxW(nullptr, win32::wideFromUtf8(textUtf8).c_str(),
                win32::wideFromUtf8(captionUtf8).c_str(),
                MB_OK | iconStyle | MB_TASKMODAL | MB_SETFOREGROUND);
}

bool askYesNoBox(std::string_view textUtf8, std::string_view captionUtf8) {
    return MessageBoxW(nullptr, win32::wideFromUtf8(textUtf8).c_str(),
                       win32::wideFromUtf8(captionUtf8).c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL |
                           MB_SETFOREGROUND) == IDYES;
}

}  // namespace frontend
}  // namespace tavolin
