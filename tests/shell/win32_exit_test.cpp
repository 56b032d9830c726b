// The program's end on Windows, each run in a child process: closing the main window ends the
// process with exit code 0 after one clean-up, also while the dialog is shown and from inside a
// nested event pump, and at once while a batch waits for the site; start-up makes the executable's
// folder current.

#include <gtest/gtest.h>
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct ChildResult {
    bool started = false;
    bool hung = false;
    DWORD exitCode = 0;
    std::string out;
};

std::filesystem::path childPath() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return std::filesystem::path(self).parent_path() / "win32_child.exe";
}

ChildResult runChild(const std::wstring& mode) {
    ChildResult result;
    // A file of its own for each run: Wine's own processes, started by the first child, may keep
    // the handles it inherited open.
    static int run = 0;
    const std::filesystem::path output =
        std::filesystem::temp_directory_path() /
        (L"tavolin-child-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(++run) + L".txt");
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE file = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return result;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = file;
    startup.hStdError = file;
    std::wstring command = L"\"" + childPath().wstring() + L"\" " + mode;
    PROCESS_INFORMATION process{};
    // Started from another folder, so that the child's own folder can be seen becoming current.
    const std::wstring elsewhere = std::filesystem::temp_directory_path().wstring();
    result.started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                    elsewhere.c_str(), &startup, &process) != FALSE;
    CloseHandle(file);
    if (!result.started) return result;
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
        result.hung = true;
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 5000);
    }
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::ifstream read(output, std::ios::binary);
    std::ostringstream text;
    text << read.rdbuf();
    result.out = text.str();
    read.close();
    std::error_code kept;
    std::filesystem::remove(output, kept);
    return result;
}

int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(ProgramEnd, ClosingTheMainWindowEndsWithZeroAfterOneCleanUp) {
    struct Case {
        const char* name;
        const wchar_t* mode;
        const char* alsoPrinted;
    };
    const Case cases[] = {
        {"right after start", L"close-at-start", ""},
        {"while the add-member dialog is shown", L"close-with-dialog", "dialog-visible=1\n"},
        {"from inside percentEncode's event pump", L"close-in-pump", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildResult run = runChild(c.mode);
        ASSERT_TRUE(run.started);
        EXPECT_FALSE(run.hung);
        EXPECT_EQ(run.exitCode, 0u) << run.out;
        // The shell's releaseSharedState ran first, once: the observer after it sees termCodes
        // released, also where a handler had filled it.
        EXPECT_EQ(countOf(run.out, "clean-up "), 1) << run.out;
        EXPECT_EQ(countOf(run.out, "clean-up termCodes=0\n"), 1) << run.out;
        EXPECT_EQ(countOf(run.out, "handler-went-on"), 0) << run.out;
        EXPECT_NE(run.out.find(c.alsoPrinted), std::string::npos) << run.out;
    }
}

// A loopback server that takes connections and never answers.
class SilentServer {
public:
    SilentServer() {
        WSADATA version{};
        started_ = WSAStartup(MAKEWORD(2, 2), &version) == 0;
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        if (listener_ != INVALID_SOCKET &&
            bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(listener_, 4) == 0 &&
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    ~SilentServer() {
        if (connection_ != INVALID_SOCKET) closesocket(connection_);
        if (listener_ != INVALID_SOCKET) closesocket(listener_);
        if (started_) WSACleanup();
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int port() const { return port_; }
    // True when a client connected and sent its request (it may be gone by now).
    bool requestCame() {
        fd_set waiting;
        FD_ZERO(&waiting);
        FD_SET(listener_, &waiting);
        timeval limit{5, 0};
        if (select(0, &waiting, nullptr, nullptr, &limit) <= 0) return false;
        connection_ = accept(listener_, nullptr, nullptr);
        if (connection_ == INVALID_SOCKET) return false;
        char first = 0;
        return recv(connection_, &first, 1, MSG_PEEK) == 1;
    }

private:
    bool started_ = false;
    SOCKET listener_ = INVALID_SOCKET;
    SOCKET connection_ = INVALID_SOCKET;
    int port_ = 0;
};

// Closing the main window while a batch waits for the site ends the program at once with exit code
// 0: the workers' requests (whose time-outs are far longer) are not waited for.
TEST(ProgramEnd, ClosingTheMainWindowDuringABatchEndsAtOnce) {
    SilentServer site;
    ASSERT_NE(site.port(), 0);
    const auto started = std::chrono::steady_clock::now();
    const ChildResult run = runChild(L"close-in-batch " + std::to_wstring(site.port()));
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.hung);
    EXPECT_EQ(run.exitCode, 0u) << run.out;
    // Start, half a second of batch, the end: far less than one request's 15 s time-out.
    EXPECT_LT(took, std::chrono::seconds(12));
    EXPECT_EQ(countOf(run.out, "batch-running=1\n"), 1) << run.out;
    EXPECT_EQ(countOf(run.out, "closing\n"), 1) << run.out;
    EXPECT_EQ(countOf(run.out, "clean-up termCodes=0\n"), 1) << run.out;
    EXPECT_EQ(countOf(run.out, "message "), 0) << run.out;
    // The batch's requests were out when the window closed.
    EXPECT_TRUE(site.requestCame());
}

TEST(ProgramStart, MakesTheExecutablesFolderCurrent) {
    const ChildResult run = runChild(L"close-at-start");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u);
    const std::u8string utf8 = childPath().parent_path().u8string();
    const std::string folder(utf8.begin(), utf8.end());
    EXPECT_NE(run.out.find("cwd=" + folder + "\n"), std::string::npos) << run.out;
}

}  // namespace
