// Starts a Windows program as Explorer does for a double click, waits for its main window (a
// visible top-level window of the process titled "Tavolin"), lets it stand a moment, closes it as
// its close box does and expects the process to end with exit code 0.
//
//   start_and_close PROGRAM.exe
//
// Exit code 0 when all of that happened; otherwise 1 with the reason on standard error.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct Search {
    DWORD processId = 0;
    HWND found = nullptr;
};

BOOL CALLBACK findMainWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !IsWindowVisible(window) ||
        GetWindow(window, GW_OWNER) != nullptr) {
        return TRUE;
    }
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    if (std::wstring(title) != L"Tavolin") return TRUE;
    search->found = window;
    return FALSE;
}

int failWith(const char* reason, DWORD code = 0) {
    std::fprintf(stderr, "start_and_close: %s (%lu)\n", reason, static_cast<unsigned long>(code));
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: start_and_close PROGRAM.exe\n", stderr);
        return 2;
    }
    // The program's own folder as the working folder, as a double click in Explorer gives it.
    std::wstring program = argv[1];
    const std::wstring folder = program.substr(0, program.find_last_of(L"\\/"));
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process)) {
        return failWith("the program does not start", GetLastError());
    }
    CloseHandle(process.hThread);

    Search search;
    search.processId = process.dwProcessId;
    const ULONGLONG giveUp = GetTickCount64() + 30000;
    while (search.found == nullptr && GetTickCount64() < giveUp) {
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(process.hProcess, &code);
            return failWith("the program ended before it showed its main window", code);
        }
        EnumWindows(&findMainWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr) Sleep(50);
    }
    if (search.found == nullptr) {
        TerminateProcess(process.hProcess, 1);
        return failWith("no main window titled Tavolin within 30 s");
    }
    RECT frame{};
    GetWindowRect(search.found, &frame);
    std::printf("main window: Tavolin, %ld x %ld\n", frame.right - frame.left,
                frame.bottom - frame.top);

    // Shown for a moment: a failure right after showing would end the process here.
    if (WaitForSingleObject(process.hProcess, 1000) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        return failWith("the program ended by itself with its main window shown", code);
    }
    PostMessageW(search.found, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (WaitForSingleObject(process.hProcess, 15000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        return failWith("the program did not end within 15 s of its main window's close");
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    if (code != 0) return failWith("the program ended with a non-zero exit code", code);
    std::puts("closed: exit code 0");
    return 0;
}
