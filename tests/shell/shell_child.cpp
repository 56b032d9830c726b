// The program as tavolin runs it, driven from inside by a test hook chosen by argv[1]:
//   close-at-start     closes the main window once the loop runs
//   close-with-dialog  shows the add-member dialog, then closes the main window
//   close-in-pump      closes the main window while a handler is inside percentEncode's pump
//   show-both          shows both windows with a few cells filled and waits (for screenshots)
//   show-roster <pane> fills the roster from the built-in sample site through the roster window's
//                      batch and shows the pane "members", "batch" (a list with problems read)
//                      or "tip" (the members, a cell's tooltip), says "ready" and waits (for
//                      screenshots)
//   wait-for-signal    makes the dialog settings' folder, says "ready" and waits to be ended
//   close-in-batch <port>
//                      routes the site to the loopback port, starts a batch of two members in
//                      the roster window, says "closing" and closes the main window while its
//                      requests wait for an answer
//   signal-in-request <port>
//                      makes the settings' folder, routes the site to the loopback port, says
//                      "requesting" and clicks "加载学期", whose request blocks until it is ended
// A clean-up routine registered after the shell's own reports, once per run, what the shell left:
// the shared state, the clipboard, the current directory and every network attempt of the run.

#include <curl/curl.h>
#include <dlfcn.h>
#include <netdb.h>
#include <sys/socket.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/bind_handlers.h"
#include "app/platform_front_end.h"
#include "sample-site/sample_site.h"
#include "shell/controls.h"
#include "shell/front_end.h"
#include "shell/program.h"
#include "shell/qt/app_windows.h"
#include "shell/qt/roster_window.h"
#include "shell/qt/save_dialog.h"
#include "shell/qt/schedule_grid.h"
#include "shell/test_hooks.h"
#include "site/markers.h"
#include "web/http.h"

namespace {

std::atomic<int> internetSockets{0};
std::atomic<int> nameLookups{0};
std::atomic<int> curlHandles{0};
int clipboardChanges = 0;
std::string mode;
int sitePortArgument = 0;
std::string sitePane;

template <typename Function>
Function nextDefinition(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void closeMainWindow() {
    QWindow* window = tavolin::mainWindow().window->windowHandle();
    // The window system's close, as the close box sends it.
    window->close();
}

void reportAtCleanUp() {
    const QString clipboard = QGuiApplication::clipboard()->text();
    std::printf("clean-up termCodes=%zu clipboard-changes=%d clipboard-empty=%d\n",
                tavolin::termCodes.size(), clipboardChanges, clipboard.isEmpty() ? 1 : 0);
    std::printf("network sockets=%d lookups=%d curl-handles=%d\n", internetSockets.load(),
                nameLookups.load(), curlHandles.load());
    std::printf("cwd=%s\n", std::filesystem::current_path().c_str());
}

void showRosterPane(const std::string& pane) {
    using tavolin::RosterCommand;
    tavolin::RosterWindowModel& roster = tavolin::rosterWindowModel();
    if (pane == "batch") {
        roster.command(RosterCommand::ShowBatchPane);
        // Typed into the list box, and a line clicked, as the user does.
        tavolin::rosterWindow().listBox->setPlainText(
            QString::fromUtf16(u"姓名\t班级\n林晓\t软件工程1701班\n何平\n苏昇\t计算机\n"
                               u"赵一鸣\tＵＩ设计1701班\n陈静\t计算机1701班\n陈静\t计算机1701班\n"
                               u"周卫国，国际贸易1701班\n"));
        roster.command(RosterCommand::ReadList);
        tavolin::rosterWindow().lineTable->selectRow(2);
    } else {
        tavolin::rosterWindow().memberTable->selectRow(3);
    }
    if (pane == "tip") {
        tavolin::ScheduleGrid* grid = tavolin::mainWindow().scheduleGrid;
        const QPoint at = grid->visibleCellRect(3, 2).center();
        QHelpEvent rest(QEvent::ToolTip, at, grid->mapToGlobal(at));
        QApplication::sendEvent(grid, &rest);
    }
    std::printf("ready\n");
    std::fflush(stdout);
}

// The roster filled from the sample site by a batch in the roster window, for screenshots.
void showRoster() {
    static tavolin::SampleSite site;
    tavolin::setTestRoute(tavolin::siteHost(), tavolin::sitePort(), site.port());
    tavolin::setMessageHook([](std::string_view text, std::string_view, tavolin::MessageIcon) {
        std::printf("message %.*s\n", static_cast<int>(text.size()), text.data());
    });
    QTimer::singleShot(0, [] {
        using tavolin::RosterCommand;
        tavolin::mainWindow().window->move(10, 40);
        tavolin::pushButton(tavolin::layout::Control::LoadTermsButton)->click();
        tavolin::listModel(tavolin::ListRole::TermList).choose(2);
        tavolin::showRosterWindow();
        tavolin::rosterWindow().window->move(420, 40);
        tavolin::RosterWindowModel& roster = tavolin::rosterWindowModel();
        roster.command(RosterCommand::ShowBatchPane);
        roster.listTyped(
            u"陈静\t计算机1701班\n林晓\t昇华实验班17-1\nZhou Wei\tUI设计1701班\n"
            u"何平\tBIM工程1701班\n欧阳-明\t英语 口译1701班\n张三\t计算机1701班\n"
            u"张三丰\t软件工程1701班\n王芳\t电子信息1701-2班\n");
        roster.command(RosterCommand::ReadList);
        roster.command(RosterCommand::StartBatch);
        static QTimer waiting;
        QObject::connect(&waiting, &QTimer::timeout, [] {
            if (tavolin::rosterWindowModel().enabled(RosterCommand::CancelBatch)) return;
            waiting.stop();
            showRosterPane(sitePane.empty() ? "members" : sitePane);
        });
        waiting.start(50);
    });
}

void bindTestHooks() {
    tavolin::bindHandlers();
    tavolin::registerCleanUp(&reportAtCleanUp);
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged,
                     [] { ++clipboardChanges; });

    if (mode == "close-at-start") {
        QTimer::singleShot(0, &closeMainWindow);
    } else if (mode == "close-with-dialog") {
        QTimer::singleShot(0, [] {
            tavolin::showAddMemberDialog();
            QTimer::singleShot(0, [] {
                std::printf("dialog-visible=%d\n",
                            tavolin::addMemberDialog().dialog->isVisible() ? 1 : 0);
                closeMainWindow();
            });
        });
    } else if (mode == "show-both") {
        // For looking at the windows (screenshots): both shown, a few cells filled, no end.
        QTimer::singleShot(0, [] {
            tavolin::setCellText(1, 1, tavolin::utf8ToText("张三-李四"));
            tavolin::setCellText(2, 3, tavolin::utf8ToText("计算机科学与技术2017级1班-王五"));
            tavolin::addItem(tavolin::ListRole::TermList,
                             tavolin::utf8ToText("2017-2018学年第一学期"));
            tavolin::showAddMemberDialog();
        });
    } else if (mode == "show-roster") {
        showRoster();
    } else if (mode == "wait-for-signal") {
        QTimer::singleShot(0, [] {
            tavolin::keepSettingsOutOfHome();
            std::printf("ready\n");
            std::fflush(stdout);
        });
    } else if (mode == "signal-in-request") {
        // Every message is told on stdout instead of a box that would wait for a click.
        tavolin::setMessageHook([](std::string_view text, std::string_view, tavolin::MessageIcon) {
            std::printf("message %.*s\n", static_cast<int>(text.size()), text.data());
            std::fflush(stdout);
        });
        tavolin::setTestRoute(tavolin::siteHost(), tavolin::sitePort(), sitePortArgument);
        QTimer::singleShot(0, [] {
            tavolin::keepSettingsOutOfHome();
            std::printf("requesting\n");
            std::fflush(stdout);
            tavolin::pushButton(tavolin::layout::Control::LoadTermsButton)->click();
            std::printf("handler-returned\n");
            std::fflush(stdout);
        });
    } else if (mode == "close-in-batch") {
        tavolin::setMessageHook([](std::string_view text, std::string_view, tavolin::MessageIcon) {
            std::printf("message %.*s\n", static_cast<int>(text.size()), text.data());
            std::fflush(stdout);
        });
        tavolin::setTestRoute(tavolin::siteHost(), tavolin::sitePort(), sitePortArgument);
        QTimer::singleShot(0, [] {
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
            // Time for the requests to reach the site, which never answers them.
            QTimer::singleShot(500, [] {
                std::printf("closing\n");
                std::fflush(stdout);
                closeMainWindow();
            });
        });
    } else if (mode == "close-in-pump") {
        QTimer::singleShot(0, [] {
            tavolin::termCodes = {"20170A", "20171A"};
            // The close arrives while the handler below is inside the pump.
            QMetaObject::invokeMethod(qApp, &closeMainWindow, Qt::QueuedConnection);
            const tavolin::Text encoded = tavolin::percentEncode(
                tavolin::utf8ToText("计算机科学与技术2017级1班"), false, true);
            // Reached only if the close did not end the program inside the pump.
            std::printf("handler-went-on\n");
            tavolin::setCellText(1, 1, encoded);
            std::fflush(nullptr);
            std::_Exit(4);
        });
    } else {
        std::fprintf(stderr, "shell_child: unknown mode '%s'\n", mode.c_str());
        std::fflush(nullptr);
        std::_Exit(5);
    }
}

}  // namespace

// Every attempt to reach the network passes one of these: an internet socket, a name lookup, a
// libcurl handle.
extern "C" int socket(int domain, int type, int protocol) {
    if (domain == AF_INET || domain == AF_INET6) {
        ++internetSockets;
    }
    static const auto real = nextDefinition<int (*)(int, int, int)>("socket");
    return real(domain, type, protocol);
}

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** result) {
    ++nameLookups;
    static const auto real = nextDefinition<int (*)(
        const char*, const char*, const struct addrinfo*, struct addrinfo**)>("getaddrinfo");
    return real(node, service, hints, result);
}

extern "C" CURL* curl_easy_init() {
    ++curlHandles;
    static const auto real = nextDefinition<CURL* (*)()>("curl_easy_init");
    return real();
}

int main(int argc, char** argv) {
    mode = argc > 1 ? argv[1] : "";
    sitePortArgument = argc > 2 ? std::atoi(argv[2]) : 0;
    sitePane = argc > 2 ? argv[2] : "";
    tavolin::installPlatformFrontEnd();
    return tavolin::runProgram(argc, argv, &bindTestHooks);
}
