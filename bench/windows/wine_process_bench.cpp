// Process start and end under Wine, with and without a window, and a one-byte loopback round trip.
//   build/windows/wine-run build/windows/bench/windows/wine_process_bench.exe
// Run as `wine_process_bench --child console|window` it is the child that the process benchmarks
// start.

// Winsock 2 before windows.h, which would otherwise bring in the old Winsock.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <thread>

namespace {

// Any kind other than "window" returns at once, so that child measures a bare process start and
// end. "window" makes a visible top-level STATIC window, lets it paint, empties the queue and
// destroys it.
int runChild(const char* kind) {
    if (std::strcmp(kind, "window") != 0) return 0;
    HWND window =
        CreateWindowExW(0, L"STATIC", L"空闲时间表", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400,
                        200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Exit code 1 makes the parent skip the benchmark with "the child failed".
    if (window == nullptr) return 1;
    UpdateWindow(window);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    DestroyWindow(window);
    return 0;
}

void startChild(benchmark::State& state, const wchar_t* kind) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The child is this same executable run with --child, which main sends to runChild before the
    // benchmark library sees the arguments.
    std::wstring command = L"\"" + std::wstring(self) + L"\" --child " + kind;
    for (auto _ : state) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process)) {
            state.SkipWithError("CreateProcessW failed");
            return;
        }
        WaitForSingleObject(process.hProcess, INFINITE);
        // Starts at 1, so a failed GetExitCodeProcess counts as a failed child.
        DWORD code = 1;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        if (code != 0) {
            state.SkipWithError("the child failed");
            return;
        }
    }
}

void BM_ConsoleProcess(benchmark::State& state) {
    startChild(state, L"console");
}
// Exactly 20 iterations, in wall time: the parent's own CPU time hardly moves while it waits.
BENCHMARK(BM_ConsoleProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_WindowProcess(benchmark::State& state) {
    startChild(state, L"window");
}
BENCHMARK(BM_WindowProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// One echo thread and one client connection. Each iteration sends one byte and waits for it to
// come back.
void BM_LoopbackRoundTrip(benchmark::State& state) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    // The port is left at 0, so bind picks a free one; getsockname then writes it back into
    // `address` for connect.
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::thread echo([listener] {
        SOCKET peer = accept(listener, nullptr, nullptr);
        char byte;
        while (recv(peer, &byte, 1, 0) == 1) send(peer, &byte, 1, 0);
        closesocket(peer);
    });
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // With Nagle's delay off, each one-byte send leaves at once.
    BOOL noDelay = TRUE;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
               sizeof noDelay);
    connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    char byte = 'x';
    for (auto _ : state) {
        send(client, &byte, 1, 0);
        if (recv(client, &byte, 1, 0) != 1) {
            state.SkipWithError("the echo stopped");
            break;
        }
    }
    // The client must close before the join: that ends the echo thread's recv loop.
    closesocket(client);
    echo.join();
    closesocket(listener);
    WSACleanup();
}
BENCHMARK(BM_LoopbackRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The child mode is checked before benchmark::Initialize, which would otherwise see --child as
    // one of its own arguments.
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return runChild(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
