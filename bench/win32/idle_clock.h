#pragma once
// The start-up figure of a window program, taken inside it: from the moment the system created the
// process to the first moment its message queue is empty after the window is shown (the first
// idle moment, when a user can work with it). Written, in microseconds, to the file named by the
// program's first argument; beside it the part the program's own code takes, from its static
// initialisation (the loader done) to the same moment: the part that loading and Wine's own
// process start do not blur.

#include <windows.h>

#include <cstdio>

namespace tavolin::bench {

inline ULONGLONG nowAsFileTime() {
    // The precise clock (Windows 8) where there is one; the tick of the ordinary one is coarse.
    using Precise = VOID(WINAPI*)(LPFILETIME);
    static const auto precise = reinterpret_cast<Precise>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetSystemTimePreciseAsFileTime")));
    FILETIME now{};
    if (precise != nullptr) {
        precise(&now);
    } else {
        GetSystemTimeAsFileTime(&now);
    }
    return (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// Taken while the program's statics are initialised, before main.
inline const ULONGLONG programStart = nowAsFileTime();

// Lets every pending message run, paints included, then writes the time since the process was
// created.
inline void reportFirstIdle(const char* file) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    const ULONGLONG idle = nowAsFileTime();
    FILETIME created{};
    FILETIME ignored{};
    GetProcessTimes(GetCurrentProcess(), &created, &ignored, &ignored, &ignored);
    const ULONGLONG start =
        (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    if (FILE* out = std::fopen(file, "w")) {
        std::fprintf(out, "%llu %llu\n", (idle - start) / 10, (idle - programStart) / 10);
        std::fclose(out);
    }
}

}  // namespace tavolin::bench
