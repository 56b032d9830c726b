// The program as tavolin.exe runs it (runProgram), driven from inside by a test hook chosen by
// argv[1]; the exit tests run it as a child process:
//   close-at-start     closes the main window once the loop runs
//   close-with-dialog  shows the add-member dialog, then closes the main window
//   close-in-pump      closes the main window while a handler is inside percentEncode's pump
//   show-both          shows both windows with a few cells filled and waits (for screenshots)
//   show-roster <pane> fills the roster from the built-in sample site through the roster window's
//                      batch and shows the pane "members", "batch" (a list with problems read)
//                      or "tip" (the members, a cell's tooltip), says "ready" and waits 30 s (for
//                      screenshots)
//   close-in-batch <port>
//                      binds the program's handlers, routes the site to the loopback port, starts
//                      a batch of two members in the roster window, says "closing" and closes the
//                      main window while its requests wait for an answer
// A clean-up routine registered after the shell's own reports, once per run, what the shell left.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

// clang-format off
#include <commctrl.h>
// clang-format on

#include "app/bind_handlers.h"
#include "app/platform_front_end.h"
#include "sample-site/sample_site.h"
#include "shell/controls.h"
#include "shell/front_end.h"
#include "shell/program.h"
#include "shell/roster_window_model.h"
#include "shell/test_hooks.h"
#include "shell/win32/app_windows.h"
#include "shell/win32/schedule_grid.h"
#include "site/markers.h"
#include "web/http.h"
#include "web/text.h"

namespace {

std::string mode;
int sitePortArgument = 0;
std::string rosterPane;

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

void selectRow(HWND table, int row) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = state.stateMask;
    SendMessageW(table, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&state));
}

void showRosterPane() {
    using tavolin::RosterCommand;
    tavolin::RosterWindowModel& roster = tavolin::rosterWindowModel();
    if (rosterPane == "batch") {
        roster.command(RosterCommand::ShowBatchPane);
        // Typed into the list box, and a line clicked, as the user does.
        HWND box = tavolin::rosterWindow().listBox;
        SendMessageW(box, EM_SETSEL, 0, -1);
        SendMessageW(box, EM_REPLACESEL, TRUE,
                     reinterpret_cast<LPARAM>(
                         L"姓名\t班级\r\n林晓\t软件工程1701班\r\n何平\r\n苏昇\t计算机\r\n"
                         L"赵一鸣\tＵＩ设计1701班\r\n陈静\t计算机1701班\r\n陈静\t计算机1701班\r\n"
                         L"周卫国，国际贸易1701班\r\n"));
        roster.command(RosterCommand::ReadList);
        selectRow(tavolin::rosterWindow().lineTable, 2);
    } else {
        selectRow(tavolin::rosterWindow().memberTable, 3);
    }
    if (rosterPane == "tip") {
        // The pointer comes to rest on a cell of the grid.
        tavolin::win32::ScheduleGrid* grid = tavolin::mainWindow().scheduleGrid;
        const tavolin::GridRect cell = grid->model().visibleCellRect(3, 2);
        POINT at{cell.left + cell.width / 2, cell.top + cell.height / 2};
        POINT onScreen = at;
        ClientToScreen(grid->handle(), &onScreen);
        SetWindowPos(tavolin::mainWindow().window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetCursorPos(onScreen.x, onScreen.y);
        SendMessageW(grid->handle(), WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    }
    std::printf("ready\n");
    std::fflush(stdout);
    // Time enough for the screenshots, then the end.
    SetTimer(nullptr, 0, 30000, [](HWND, UINT, UINT_PTR, DWORD) { closeMainWindow(); });
}

// The roster filled from the sample site by a batch in the roster window, for screenshots.
void showRoster() {
    static tavolin::SampleSite site;
    tavolin::setTestRoute(tavolin::siteHost(), tavolin::sitePort(), site.port());
    tavolin::setMessageHook([](std::string_view text, std::string_view, tavolin::MessageIcon) {
        std::printf("message %.*s\n", static_cast<int>(text.size()), text.data());
    });
    later([] {
        using tavolin::RosterCommand;
        SetWindowPos(tavolin::mainWindow().window, nullptr, 10, 40, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
        SendMessageW(tavolin::pushButton(tavolin::layout::Control::LoadTermsButton), BM_CLICK, 0,
                     0);
        tavolin::listModel(tavolin::ListRole::TermList).choose(2);
        tavolin::showRosterWindow();
        RECT mainFrame{};
        GetWindowRect(tavolin::mainWindow().window, &mainFrame);
        RECT rosterFrame{};
        GetWindowRect(tavolin::rosterWindow().window, &rosterFrame);
        // Beside the main window, or over its right part where the screen is too narrow.
        const int rosterLeft =
            std::min<int>(mainFrame.right + 30, GetSystemMetrics(SM_CXSCREEN) - 10 -
                                                    (rosterFrame.right - rosterFrame.left));
        SetWindowPos(tavolin::rosterWindow().window, nullptr, rosterLeft, 40, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
        tavolin::RosterWindowModel& roster = tavolin::rosterWindowModel();
        roster.command(RosterCommand::ShowBatchPane);
        roster.listTyped(
            u"陈静\t计算机1701班\n林晓\t昇华实验班17-1\nZhou Wei\tUI设计1701班\n"
            u"何平\tBIM工程1701班\n欧阳-明\t英语 口译1701班\n张三\t计算机1701班\n"
            u"张三丰\t软件工程1701班\n王芳\t电子信息1701-2班\n");
        roster.command(RosterCommand::ReadList);
        roster.command(RosterCommand::StartBatch);
        SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR timer, DWORD) {
            if (tavolin::rosterWindowModel().enabled(RosterCommand::CancelBatch)) return;
            KillTimer(nullptr, timer);
            showRosterPane();
        });
    });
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
    } else if (mode == "show-roster") {
        tavolin::bindHandlers();
        showRoster();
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
    rosterPane = argc > 2 ? argv[2] : "";
    tavolin::installPlatformFrontEnd();
    return tavolin::runProgram(argc, argv, &bindTestHooks);
}
