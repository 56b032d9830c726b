// The end of the process on Windows.

#include <windows.h>

#include "shell/shut_down.h"

namespace tavolin {

void endProcess(int exitCode) {
    // Not ExitProcess: that detaches every DLL, and WinHTTP's own threads, still running a request
    // the user walked away from, can crash or hang in that shut-down. Nothing is left to run once
    // the clean-ups are done.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
    // TerminateProcess of the own process does not return; should it ever, nothing may go on.
    for (;;) Sleep(INFINITE);
}

}  // namespace tavolin
