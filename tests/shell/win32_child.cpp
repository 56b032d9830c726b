// The program as tavolin.exe runs it (runProgram), driven from inside by a test hook chosen by
// argv[1]; the exit tests run it as a child process:
//   close-at-start     closes the main window once the loop runs
//   close-with-dialog  shows the add-member dialog, then closes the main window
//   close-in-pump      closes the main window while a handler is inside percentEncode's pump
//   show-both          shows both windows with a few cells filled and waits (for screenshots)
//   close-in-batch <port>
//                      binds the program's handlers, routes the site to the loopback port, starts
//                      a batch of two members in the roster window, says "closing" and closes the
//                      main window while its requests wait for an answer
// A clean-up routine registered after the shell's own reports, once per run, what the shell left.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/bind_handlers.h"
#include "shell/roster_window_model.h"
#include "shell/shell.h"
#include "shell/win32/app_windows.h"
#include "site/markers.h"
#include "web/http.h"
#include "web/text.h"

namespace {

std::string mode;
int sitePortArgument = 0;

void closeMainWindow() {
    // The system's close, as the close box sends it.
    PostMessageW(tavolin::mainWindow().window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void reportAtCleanUp() {
    std::printf("clean-up termCodes=%zu\n", tavolin::termCodes.size());
    std::printf("cwd=%s\n",
                reinterpret_cast<const char*>(std::filesystem::current_path().u8string().c_str()));
    std::fflush(stdout);
}

// Runs once the message loop runs.
void later(void (*work)()) {
    tavolin::postToUiThread(work);
}

void bindTestHooks() {
    tavolin::registerCleanUp(&reportAtCleanUp);
    if (mode == "close-at-start") {
        later(&closeMainWindow);
    } else if (mode == "close-with-dialog") {
        later([] {
            tavolin::showAddMemberDialog();
            later([] {
                std::printf("dialog-visible=%d\n",
                            IsWindowVisible(tavolin::addMemberDialog().dialog) ? 1 : 0);
                closeMainWindow();
            });
        });
    } else if (mode == "close-in-pump") {
        later([] {
            tavolin::termCodes = {"20170A", "20171A"};
            // The close arrives while the handler below is inside the pump.
            closeMainWindow();
            const tavolin::Text encoded = tavolin::percentEncode(
                tavolin::utf8ToText("计算机科学与技术2017级1班"), false, true);
            // Reached only if the close did not end the program inside the pump.
            std::printf("handler-went-on\n");
            tavolin::setCellText(1, 1, encoded);
            std::fflush(nullptr);
            std::_Exit(4);
        });
    } else if (mode == "close-in-batch") {
        tavolin::bindHandlers();
        tavolin::setMessageHook([](std::string_view text, std::string_view, tavolin::MessageIcon) {
            std::printf("message %.*s\n", static_cast<int>(text.size()), text.data());
            std::fflush(stdout);
        });
        tavolin::setTestRoute(tavolin::siteHost(), tavolin::sitePort(), sitePortArgument);
        later([] {
            tavolin::termCodes = {"20170A"};
            tavolin::addItem(tavolin::ListRole::TermList, tavolin::utf8ToText("第一学期"));
            tavolin::chooseItem(tavolin::ListRole::TermList, 0);
            for (const char* name : {"计算机1701班", "UI设计1701班"})
                tavolin::addItem(tavolin::ListRole::ClassList, tavolin::utf8ToText(name));
            tavolin::showRosterWindow();
            tavolin::RosterWindowModel& roster = tavolin::rosterWindowModel();
            roster.listTyped(u"甲\t计算机1701班\n乙\tUI设计1701班\n");
            roster.command(tavolin::RosterCommand::ReadList);
            roster.command(tavolin::RosterCommand::StartBatch);
            std::printf("batch-running=%d\n",
                        roster.enabled(tavolin::RosterCommand::CancelBatch) ? 1 : 0);
            std::fflush(stdout);
            // Time for the requests to reach the site, which never answers them.
            SetTimer(nullptr, 0, 500, [](HWND, UINT, UINT_PTR timer, DWORD) {
                KillTimer(nullptr, timer);
                std::printf("closing\n");
                std::fflush(stdout);
                closeMainWindow();
            });
        });
    } else if (mode == "show-both") {
        // For looking at the windows (screenshots): both shown, a few cells filled, no end.
        later([] {
            tavolin::setCellText(1, 1, tavolin::utf8ToText("张三-李四"));
            tavolin::setCellText(2, 3, tavolin::utf8ToText("计算机科学与技术2017级1班-王五"));
            tavolin::addItem(tavolin::ListRole::TermList,
                             tavolin::utf8ToText("2017-2018学年第一学期"));
            tavolin::chooseItem(tavolin::ListRole::TermList, 0);
            tavolin::showAddMemberDialog();
        });
    } else {
        std::fprintf(stderr, "win32_child: unknown mode '%s'\n", mode.c_str());
        std::fflush(nullptr);
        std::_Exit(5);
    }
}

}  // namespace

int main(int argc, char** argv) {
    mode = argc > 1 ? argv[1] : "";
    sitePortArgument = argc > 2 ? std::atoi(argv[2]) : 0;
    return tavolin::runProgram(argc, argv, &bindTestHooks);
}
