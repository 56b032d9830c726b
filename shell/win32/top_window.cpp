#include "shell/win32/top_window.h"

#include <commctrl.h>

#include "shell/front_end.h"
#include "shell/program.h"
#include "shell/win32/combo_box.h"
#include "shell/win32/controls.h"
#include "shell/win32/schedule_grid.h"
#include "shell/window_decisions.h"

namespace tavolin::win32 {
namespace {

// Fixed frame, system menu, minimize and close box, no maximize box.
constexpr DWORD frameStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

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
            // Taken down by the program (destroyWindows) rather than by the system: nothing ends.
            if (kind_ == layout::Window::Main && !forgotten_) exitOnMainWindowDestroyed();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace tavolin::win32
