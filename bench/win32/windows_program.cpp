// The program's start-up up to its first idle moment: the front-end started, both windows made by
// the shell, the main window shown, as tavolin.exe does it (with the web layer's initialisation in
// the variant WITH_WEB_ACCESS). Then it ends.

#include <windows.h>

#include "idle_clock.h"
#include "shell/test_hooks.h"
#include "shell/win32/win32_front_end.h"
#ifdef WITH_WEB_ACCESS
#include "web/http.h"
#endif

int main(int argc, char** argv) {
    if (argc < 2) return 2;
#ifdef WITH_WEB_ACCESS
    tavolin::initialiseWebAccess();
#endif
    tavolin::installFrontEnd(tavolin::makeWin32FrontEnd());
    if (tavolin::installedFrontEnd()->startUp(argc, argv) != 0) return 1;
    tavolin::createWindows();
    tavolin::showMainWindow();
    tavolin::bench::reportFirstIdle(argv[1]);
    return 0;
}
