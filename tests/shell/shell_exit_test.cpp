// The program's start and end, each run in a child process: closing the main window ends the
// process with exit code 0 after one clean-up, also while the dialog is shown and from inside a
// nested event pump, and so do SIGTERM and SIGINT, also during a request; start-up reaches no
// network and leaves the clipboard alone; no display gives a message and a non-zero exit, never a
// crash.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct ChildResult {
    bool exited = false;
    int exitCode = -1;
    int signal = 0;
    bool hung = false;
    std::string out;
    std::string err;
};

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The environment of this test with the given names removed and the given entries added.
std::vector<std::string> environmentWith(const std::vector<std::string>& removed,
                                         const std::vector<std::string>& added) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool drop = false;
        for (const std::string& r : removed) {
            drop = drop || name == r;
        }
        for (const std::string& a : added) {
            drop = drop || name == a.substr(0, a.find('='));
        }
        if (!drop) {
            entries.push_back(text);
        }
    }
    entries.insert(entries.end(), added.begin(), added.end());
    return entries;
}

// A child under way: its pid and where its output goes.
struct RunningChild {
    pid_t pid = 0;
    std::filesystem::path folder;
    std::filesystem::path outPath;
    std::filesystem::path errPath;
};

// `command` is the program with its leading arguments (the test's program when empty).
RunningChild startChild(const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment,
                        const std::vector<std::string>& command = {}) {
    RunningChild child;
    child.folder = std::filesystem::temp_directory_path() /
                   ("tavolin-shell-exit-" + std::to_string(getpid()) + "-" +
                    std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(child.folder);
    child.outPath = child.folder / "out";
    child.errPath = child.folder / "err";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, child.outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, child.errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    std::vector<std::string> argumentCopies =
        command.empty() ? std::vector<std::string>{SHELL_CHILD_PATH} : command;
    const std::string program = argumentCopies.front();
    argumentCopies.insert(argumentCopies.end(), arguments.begin(), arguments.end());
    for (std::string& argument : argumentCopies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environmentCopies = environment;
    std::vector<char*> envp;
    for (std::string& entry : environmentCopies) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    const int spawned =
        posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program << ": " << spawned;
        child.pid = 0;
    }
    return child;
}

// Waits for the child's end and collects what it wrote.
ChildResult finishChild(RunningChild& child) {
    ChildResult result;
    if (child.pid == 0) {
        std::filesystem::remove_all(child.folder);
        return result;
    }
    // A hang check only: a child that has not ended after this long is stuck.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (waitpid(child.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            result.hung = true;
            kill(child.pid, SIGKILL);
            waitpid(child.pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.exited = WIFEXITED(status);
    result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.out = readFile(child.outPath);
    result.err = readFile(child.errPath);
    std::filesystem::remove_all(child.folder);
    child.pid = 0;
    return result;
}

ChildResult runChild(const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment,
                     const std::vector<std::string>& command = {}) {
    RunningChild child = startChild(arguments, environment, command);
    return finishChild(child);
}

// Waits until the child's output holds `line` (true), or it has ended or taken too long.
bool waitForOutput(const RunningChild& child, const std::string& line) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (readFile(child.outPath).find(line) != std::string::npos) return true;
        // Ended already (the child stays to be collected by finishChild).
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            info.si_pid != 0) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

std::vector<std::string> offscreen() {
    return environmentWith({}, {"QT_QPA_PLATFORM=offscreen"});
}

TEST(ProgramEnd, ClosingTheMainWindowEndsWithZeroAfterOneCleanUp) {
    struct Case {
        const char* name;
        const char* mode;
        const char* alsoPrinted;
    };
    const Case cases[] = {
        {"right after start", "close-at-start", ""},
        {"while the add-member dialog is shown", "close-with-dialog", "dialog-visible=1\n"},
        {"from inside percentEncode's event pump", "close-in-pump", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildResult run = runChild({c.mode}, offscreen());
        EXPECT_FALSE(run.hung);
        EXPECT_TRUE(run.exited) << "signal " << run.signal << "\n" << run.err;
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        // The shell's releaseSharedState ran first, once: the observer after it sees termCodes
        // released, also where a handler had filled it.
        EXPECT_EQ(countOf(run.out, "clean-up "), 1) << run.out;
        EXPECT_EQ(countOf(run.out, "clean-up termCodes=0 "), 1) << run.out;
        EXPECT_EQ(countOf(run.out, "handler-went-on"), 0) << run.out;
        EXPECT_NE(run.out.find(c.alsoPrinted), std::string::npos) << run.out;
    }
}

// A loopback listener that takes connections and never answers them.
class SilentServer {
public:
    SilentServer() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ >= 0 &&
            bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(listener_, 4) == 0 &&
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    ~SilentServer() {
        for (const int connection : connections_) close(connection);
        if (listener_ >= 0) close(listener_);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int port() const { return port_; }
    // True once a client has connected and sent its request, within `limit`.
    bool awaitRequest(std::chrono::seconds limit) {
        pollfd waiting{listener_, POLLIN, 0};
        if (poll(&waiting, 1, static_cast<int>(limit.count() * 1000)) <= 0) return false;
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) return false;
        connections_.push_back(connection);
        pollfd request{connection, POLLIN, 0};
        return poll(&request, 1, static_cast<int>(limit.count() * 1000)) > 0;
    }

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> connections_;
};

std::vector<std::string> settingsFoldersIn(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("tavolin-settings-")) found.push_back(name);
    }
    return found;
}

// SIGTERM and SIGINT end the program as a close of the main window does: exit code 0, the
// clean-ups run once, the dialog settings' temporary folder gone; also while a request blocks
// against a site that never answers (its phase time-out being far longer than the wait here).
TEST(ProgramEnd, EndSignalsRunTheCleanUpsAlsoDuringARequest) {
    struct Case {
        const char* name;
        int signal;
        bool duringRequest;
    };
    const Case cases[] = {
        {"SIGTERM while idle", SIGTERM, false},
        {"SIGINT while idle", SIGINT, false},
        {"SIGTERM during a request", SIGTERM, true},
        {"SIGINT during a request", SIGINT, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path temporary =
            std::filesystem::temp_directory_path() /
            ("tavolin-signal-tmp-" + std::to_string(getpid()) + "-" + std::to_string(c.signal) +
             (c.duringRequest ? "-request" : "-idle"));
        std::filesystem::create_directories(temporary);
        SilentServer site;
        ASSERT_NE(site.port(), 0);
        const std::vector<std::string> environment =
            environmentWith({}, {"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + temporary.string()});
        RunningChild child =
            c.duringRequest
                ? startChild({"signal-in-request", std::to_string(site.port())}, environment)
                : startChild({"wait-for-signal"}, environment);
        const bool ready = waitForOutput(child, c.duringRequest ? "requesting\n" : "ready\n");
        EXPECT_TRUE(ready);
        if (ready && c.duringRequest) {
            EXPECT_TRUE(site.awaitRequest(std::chrono::seconds(10)));
        }
        EXPECT_EQ(settingsFoldersIn(temporary).size(), 1u);

        const auto signalled = std::chrono::steady_clock::now();
        kill(child.pid, c.signal);
        const ChildResult run = finishChild(child);
        const auto took = std::chrono::steady_clock::now() - signalled;

        EXPECT_FALSE(run.hung);
        EXPECT_TRUE(run.exited) << "signal " << run.signal << "\n" << run.err;
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        // A hang check: the request's own time-out is 15 s, and a loaded machine needs seconds.
        EXPECT_LT(took, std::chrono::seconds(12));
        EXPECT_EQ(countOf(run.out, "clean-up termCodes=0 "), 1) << run.out;
        EXPECT_EQ(settingsFoldersIn(temporary), std::vector<std::string>{});
        // The ended request is no failure to tell the user about; its handler ran to its end
        // before the clean-ups.
        EXPECT_EQ(countOf(run.out, "message "), 0) << run.out;
        EXPECT_EQ(countOf(run.out, "handler-returned\n"), c.duringRequest ? 1 : 0) << run.out;
        std::filesystem::remove_all(temporary);
    }
}

// Closing the main window while a batch waits for the site ends the program at once with exit code
// 0: the workers' requests (whose time-outs are far longer) are not waited for.
TEST(ProgramEnd, ClosingTheMainWindowDuringABatchEndsAtOnce) {
    SilentServer site;
    ASSERT_NE(site.port(), 0);
    RunningChild child = startChild({"close-in-batch", std::to_string(site.port())}, offscreen());
    ASSERT_TRUE(waitForOutput(child, "closing\n"));
    const auto closed = std::chrono::steady_clock::now();
    const ChildResult run = finishChild(child);
    const auto took = std::chrono::steady_clock::now() - closed;

    EXPECT_FALSE(run.hung);
    EXPECT_TRUE(run.exited) << "signal " << run.signal << "\n" << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_LT(took, std::chrono::seconds(12));
    EXPECT_EQ(countOf(run.out, "batch-running=1\n"), 1) << run.out;
    EXPECT_EQ(countOf(run.out, "clean-up termCodes=0 "), 1) << run.out;
    EXPECT_EQ(countOf(run.out, "message "), 0) << run.out;
    // The batch's requests were out when the window closed.
    EXPECT_TRUE(site.awaitRequest(std::chrono::seconds(5)));
}

TEST(ProgramStart, ReachesNoNetworkAndLeavesTheClipboardAlone) {
    const ChildResult run = runChild({"close-at-start"}, offscreen());
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("clipboard-changes=0 clipboard-empty=1\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("network sockets=0 lookups=0 curl-handles=0\n"), std::string::npos)
        << run.out;
}

TEST(ProgramStart, MakesTheExecutablesFolderCurrent) {
    const ChildResult run = runChild({"close-at-start"}, offscreen());
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder =
        std::filesystem::canonical(std::filesystem::path(SHELL_CHILD_PATH)).parent_path().string();
    EXPECT_NE(run.out.find("cwd=" + folder + "\n"), std::string::npos) << run.out;
}

// An installed program lives in a folder its user may not write in (/usr/bin); the save dialog,
// which first opens in the current folder, then opens in the home folder, where a save can work.
TEST(ProgramStart, MakesTheHomeFolderCurrentWhereTheUserMayNotWriteInItsOwn) {
    struct Case {
        const char* name;
        bool userMayWrite;
    };
    const Case cases[] = {{"a folder the user may write in", true},
                          {"a folder the user may not write in", false}};
    const passwd* ordinaryUser = getpwnam("nobody");
    if (geteuid() == 0 && (ordinaryUser == nullptr || access("/usr/bin/setpriv", X_OK) != 0)) {
        GTEST_SKIP() << "root may write anywhere, and no ordinary user (nobody, setpriv) is here";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                           ("tavolin-start-folder-" + std::to_string(getpid()));
        const std::filesystem::path programFolder = root / "bin";
        const std::filesystem::path home = root / "home";
        std::filesystem::create_directories(programFolder);
        std::filesystem::create_directories(home);
        std::filesystem::permissions(root, std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::add);
        const std::filesystem::path program = programFolder / "shell_child";
        std::filesystem::copy_file(SHELL_CHILD_PATH, program);

        std::vector<std::string> command = {program.string()};
        if (geteuid() == 0) {
            // Root may write anywhere: the program runs as an ordinary user.
            const std::string uid = std::to_string(ordinaryUser->pw_uid);
            const std::string gid = std::to_string(ordinaryUser->pw_gid);
            ASSERT_EQ(chown(home.c_str(), ordinaryUser->pw_uid, ordinaryUser->pw_gid), 0);
            if (c.userMayWrite) {
                ASSERT_EQ(chown(programFolder.c_str(), ordinaryUser->pw_uid, ordinaryUser->pw_gid),
                          0);
            }
            command = {"/usr/bin/setpriv", "--reuid=" + uid, "--regid=" + gid, "--clear-groups",
                       program.string()};
        } else if (!c.userMayWrite) {
            std::filesystem::permissions(programFolder, std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_exec);
        }

        const ChildResult run = runChild(
            {"close-at-start"},
            environmentWith({}, {"QT_QPA_PLATFORM=offscreen", "HOME=" + home.string()}), command);
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        const std::filesystem::path expected = c.userMayWrite ? programFolder : home;
        EXPECT_NE(run.out.find("cwd=" + expected.string() + "\n"), std::string::npos) << run.out;

        std::filesystem::permissions(programFolder, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(root);
    }
}

TEST(ProgramStart, WithoutADisplaySaysSoAndExitsNonZero) {
    struct Case {
        const char* name;
        std::vector<std::string> added;
    };
    std::vector<Case> cases = {{"no display named at all", {}}};
    // An X display nobody serves: Qt's own failure becomes the same kind of exit.
    if (!std::filesystem::exists("/tmp/.X11-unix/X4713")) {
        cases.push_back({"a display nobody serves", {"DISPLAY=:4713"}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildResult run =
            runChild({"close-at-start"},
                     environmentWith({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, c.added));
        EXPECT_FALSE(run.hung);
        EXPECT_TRUE(run.exited) << "signal " << run.signal << "\n" << run.err;
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("无法创建窗口"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("cannot create its windows"), std::string::npos) << run.err;
        EXPECT_EQ(countOf(run.out, "clean-up "), 0) << run.out;
    }
}

}  // namespace
