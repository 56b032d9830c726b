// Holds the Wine desktop of the Windows tests for the whole run (scripts/windows.sh starts it in
// each prefix before the tests). Wine closes a desktop one second after the last program on it has
// ended, and a program that arrives while it closes can die before its first line; on a busy
// machine the next window test may well start about a second after the last one ended. As long as
// this program lives, the desktop is never empty. It ends with its prefix's Wine server.

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"TavolinHoldDesktop";
    if (RegisterClassW(&windowClass) == 0) return 1;
    // A message-only window: on the desktop, yet no test sees it among the desktop's windows.
    if (!CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         instance, nullptr)) {
        return 1;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
