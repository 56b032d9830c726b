/*
 * Drives real Win32 controls for tests and reads back what they show. Mouse input is sent straight
 * to the control, while keys and characters are posted. Each action then drains the thread's queue
 * through the front-end's event pump, and waitFor repeats that pumping until a condition holds.
 * Dialogs are found by enumerating this process's top-level windows, and captureClientArea copies
 * a repainted client area into COLORREF pixels.
 */
#include "win32_input.h"

#include "shell/front_end.h"
#include "shell/win32/wide_text.h"

namespace tavolin::testing::win32 {
namespace {

// lParam for a key press or a character: repeat count 1, all other fields zero.
constexpr LPARAM keyDownFlags = 1;
// Release lParam: repeat count 1 plus bit 30 (key was down) and bit 31 (key going up), as the
// system sets them for WM_KEYUP.
constexpr LPARAM keyUpFlags = static_cast<LPARAM>(0xC0000001u);

// Client coordinates start at 0,0, so a 200x50 client area gives (100,25).
POINT middleOf(HWND control) {
    RECT client{};
    GetClientRect(control, &client);
    return {client.right / 2, client.bottom / 2};
}

// Returns TRUE for every window so that EnumWindows visits them all; the 16-unit buffer truncates
// longer class names, which then fail the match.
BOOL CALLBACK collectDialog(HWND window, LPARAM list) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[16] = {};
    if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
        GetClassNameW(window, name, 16) > 0 && lstrcmpW(name, L"#32770") == 0) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    }
    return TRUE;
}

}  // namespace

void runPending() {
    installedFrontEnd()->pumpEvents();
}

bool waitFor(const std::function<bool()>& done, int milliseconds) {
    // The deadline is fixed once, so time spent in handlers counts against it too.
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
    for (;;) {
        runPending();
        if (done()) return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return false;
        // Sleeps at most 10 ms, or until input arrives, so `done` is rechecked often even when no
        // messages come.
        MsgWaitForMultipleObjectsEx(0, nullptr,
                                    static_cast<DWORD>(std::min<ULONGLONG>(end - now, 10)),
                                    QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

void click(HWND control) {
    click(control, middleOf(control));
}

void click(HWND control, POINT at) {
    // Delivered at once, as a test toolkit delivers a click: work already waiting in the queue
    // runs only when the handler lets events run, or after it.
    const LPARAM where = MAKELPARAM(at.x, at.y);
    // The move comes first so the control sees the pointer at the point before the press.
    SendMessageW(control, WM_MOUSEMOVE, 0, where);
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, where);
    SendMessageW(control, WM_LBUTTONUP, 0, where);
    runPending();
}

void doubleClick(HWND control, POINT at) {
    const LPARAM where = MAKELPARAM(at.x, at.y);
    // Down, up, double-click, up is the order the system sends for a double click.
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, where);
    SendMessageW(control, WM_LBUTTONUP, 0, where);
    SendMessageW(control, WM_LBUTTONDBLCLK, MK_LBUTTON, where);
    SendMessageW(control, WM_LBUTTONUP, 0, where);
    runPending();
}

void pressKey(HWND focus, WPARAM virtualKey) {
    // Posted rather than sent, so the keys pass through the program's dispatch when runPending
    // pumps.
    PostMessageW(focus, WM_KEYDOWN, virtualKey, keyDownFlags);
    PostMessageW(focus, WM_KEYUP, virtualKey, keyUpFlags);
    runPending();
}

void typeText(HWND focus, std::string_view text) {
    // A character beyond the Basic Multilingual Plane becomes two WM_CHAR messages, one per
    // surrogate.
    for (const wchar_t unit : wide(text)) {
        PostMessageW(focus, WM_CHAR, unit, keyDownFlags);
    }
    runPending();
}

std::vector<HWND> visibleDialogs() {
    std::vector<HWND> dialogs;
    EnumWindows(&collectDialog, reinterpret_cast<LPARAM>(&dialogs));
    return dialogs;
}

std::string messageBoxText(HWND box) {
    HWND text = GetDlgItem(box, 0xFFFF);
    return text != nullptr ? windowTextUtf8(text) : std::string();
}

void pressButton(HWND dialog, int id) {
    // Posted, so the dialog acts only once messages run, for example in a later waitFor.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::string utf8(std::wstring_view text) {
    return tavolin::win32::utf8FromWide(text);
}

std::wstring wide(std::string_view text) {
    return tavolin::win32::wideFromUtf8(text);
}

std::string windowTextUtf8(HWND window) {
    return utf8(tavolin::win32::windowText(window));
}

COLORREF Capture::at(int x, int y) const {
    // Points outside the capture give CLR_INVALID instead of reading past the vector.
    if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
}

Capture captureClientArea(HWND window) {
    Capture capture;
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT client{};
    GetClientRect(window, &client);
    capture.width = client.right;
    capture.height = client.bottom;
    // A zero-sized client area returns no pixels.
    if (capture.width <= 0 || capture.height <= 0) return capture;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = capture.width;
    format.bmiHeader.biHeight = -capture.height;  // top row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    // What the window shows, read from its top-level window's surface, which holds every child
    // as it is on the screen (a child's own DC may be its parent's, clipped).
    HWND top = GetAncestor(window, GA_ROOT);
    POINT origin{0, 0};
    // The client origin in the top-level window's client coordinates, which GetDC(top) uses.
    MapWindowPoints(window, top, &origin, 1);
    HDC shown = GetDC(top);
    void* bits = nullptr;
    HBITMAP canvas = CreateDIBSection(shown, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC copy = CreateCompatibleDC(shown);
    HGDIOBJ old = SelectObject(copy, canvas);
    BitBlt(copy, 0, 0, capture.width, capture.height, shown, origin.x, origin.y, SRCCOPY);
    // Makes sure the copy has landed in `bits` before they are read.
    GdiFlush();
    const auto* pixel = static_cast<const BYTE*>(bits);
    capture.pixels.reserve(static_cast<std::size_t>(capture.width) *
                           static_cast<std::size_t>(capture.height));
    for (int i = 0; i < capture.width * capture.height; ++i, pixel += 4) {
        // The DIB stores each pixel as blue, green, red, unused.
        capture.pixels.push_back(RGB(pixel[2], pixel[1], pixel[0]));
    }
    // The old bitmap goes back into the DC before the DC and the bitmap are deleted.
    SelectObject(copy, old);
    DeleteDC(copy);
    DeleteObject(canvas);
    ReleaseDC(top, shown);
    return capture;
}

}  // namespace tavolin::testing::win32
