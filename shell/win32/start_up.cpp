// The Win32 front-end's start-up and message loop.

#include <windows.h>
// clang-format off
#include <commctrl.h>
// clang-format on

#include <cstdio>

#include "shell/win32/dpi.h"
#include "shell/win32/event_pump.h"
#include "shell/win32/win32_front_end.h"

namespace tavolin {

// The DPI awareness is set before any window is made, since a process's awareness applies to the
// windows it creates afterwards; the common control classes are then registered (ICC_WIN95_CLASSES
// includes the tooltip and list view classes, ICC_USEREX_CLASSES the extended combo box).
int Win32FrontEnd::startUp(int&, char**) {
    win32::becomeDpiAware();
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_USEREX_CLASSES;
    InitCommonControlsEx(&controls);
    // Without the post box nothing can run: a message in both languages goes to stderr and
    // start-up reports 1.
    if (!win32::openPostBox()) {
        std::fputs("Tavolin 无法创建窗口。\nTavolin cannot create its windows.\n", stderr);
        return 1;
    }
    return 0;
}

int Win32FrontEnd::runEventLoop() {
    MSG message;
    for (;;) {
        // GetMessageW gives 0 on WM_QUIT, whose wParam carries the code passed to PostQuitMessage
        // and becomes the loop's result, and -1 on error, reported as 1.
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(message.wParam);
        if (got == -1) return 1;
        win32::dispatch(message);
    }
}

std::unique_ptr<FrontEnd> makeWin32FrontEnd() {
    return std::make_unique<Win32FrontEnd>();
}

}  // namespace tavolin
