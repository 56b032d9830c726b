#pragma once
// What the Win32 window tests do to the real controls, as the system delivers a user's input: mouse
// clicks delivered to the control under them, keys posted and run through the program's own
// message dispatch (so that the windows' keyboard navigation sees them too), characters as an
// input method commits them, and the system's dialogs and boxes found by their class ("#32770").

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavolin::testing::win32 {

// Runs every pending message of this thread, as the program's event pump does.
void runPending();
// Lets messages run until `done` holds (true) or the time is up (false).
bool waitFor(const std::function<bool()>& done, int milliseconds = 20000);

// A left click at a point of the control's client area (the middle when none is given).
void click(HWND control);
void click(HWND control, POINT at);
void doubleClick(HWND control, POINT at);
// A key pressed and released while `focus` has the keyboard focus.
void pressKey(HWND focus, WPARAM virtualKey);
// Characters typed into `focus`, one WM_CHAR per UTF-16 unit.
void typeText(HWND focus, std::string_view utf8);

// The visible top-level dialogs and message boxes ("#32770") of this process.
std::vector<HWND> visibleDialogs();
// The text of a message box (its static control 0xFFFF), UTF-8.
std::string messageBoxText(HWND box);
// Presses the dialog's button with the id, as a click on it does.
void pressButton(HWND dialog, int id);

std::string utf8(std::wstring_view text);
std::wstring wide(std::string_view utf8);
std::string windowTextUtf8(HWND window);

// The client area of a window as the screen shows it, repainted first, for reading back colours.
struct Capture {
    std::vector<COLORREF> pixels;
    int width = 0;
    int height = 0;
    COLORREF at(int x, int y) const;
};
Capture captureClientArea(HWND window);

}  // namespace tavolin::testing::win32
