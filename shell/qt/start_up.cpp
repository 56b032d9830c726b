// The Qt front-end's start-up and message loop.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QTranslator>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "shell/program.h"
#include "shell/qt/qt_front_end.h"
#include "shell/shut_down.h"
#include "web/http.h"

namespace tavolin {
namespace {

QtMessageHandler previousMessageHandler = nullptr;

constexpr const char* noDisplayMessage =
    "Tavolin 无法创建窗口：没有可用的图形显示（DISPLAY 与 WAYLAND_DISPLAY 均未设置）。\n"
    "Tavolin cannot create its windows: no graphical display is available "
    "(neither DISPLAY nor WAYLAND_DISPLAY is set).\n";
constexpr const char* displayFailedMessage =
    "Tavolin 无法创建窗口：图形显示无法使用。\n"
    "Tavolin cannot create its windows: the graphical display cannot be used.\n";

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// A platform named in QT_QPA_PLATFORM is left to Qt; the desktop platforms need a display.
bool displayNamed() {
    return isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

// Qt ends the process with abort() when no platform plugin can be started (an unreachable
// display); during start-up that becomes a clear message and exit code 1 instead of a crash.
void startUpMessageHandler(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
    if (type == QtFatalMsg) {
        std::fputs(displayFailedMessage, stderr);
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        runCleanUps();
        std::fflush(nullptr);
        std::_Exit(1);
    }
    if (previousMessageHandler != nullptr) {
        previousMessageHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }
}

// The self-pipe between the end signals' handler and the event loop.
int endSignalPipe[2] = {-1, -1};

// Only async-signal-safe work here: a request that blocks the window is told to end, and the
// event loop is woken. The clean-ups run there, as after a close of the main window.
void noteEndSignal(int) {
    const int savedErrno = errno;
    interruptRequests();
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing is lost when this write fails.
    [[maybe_unused]] const ssize_t written = ::write(endSignalPipe[1], &byte, 1);
    errno = savedErrno;
}

// SIGTERM (a log-out, `kill`) and SIGINT (Ctrl+C in a terminal) end the program as closing the
// main window does, so that nothing it made (the dialog settings' temporary folder) stays behind.
void endOnSignals(QObject* owner) {
    if (::pipe2(endSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(endSignalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, [] { endProgram(0); });
    struct sigaction action {};
    action.sa_handler = &noteEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int QtFrontEnd::startUp(int& argc, char** argv) {
    if (!displayNamed()) {
        std::fputs(noDisplayMessage, stderr);
        return 1;
    }
    previousMessageHandler = qInstallMessageHandler(&startUpMessageHandler);
    // Lives until the process ends in endProgram.
    auto* application = new QApplication(argc, argv);
    qInstallMessageHandler(previousMessageHandler);
    endOnSignals(application);
    // The main window's close ends the program; the dialog never does.
    QApplication::setQuitOnLastWindowClosed(false);
    // The save dialog and the message boxes' buttons come from Qt; they speak the user's language
    // as the platform's own dialogs would (Chinese on a Chinese system).
    auto* qtTranslator = new QTranslator(application);
    if (qtTranslator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(qtTranslator);
    }
    return 0;
}

int QtFrontEnd::runEventLoop() {
    return QApplication::exec();
}

std::unique_ptr<FrontEnd> makeQtFrontEnd() {
    return std::make_unique<QtFrontEnd>();
}

}  // namespace tavolin
