// The Qt front-end's event pump and the way onto the user-interface thread. Apart from start-up,
// so that the windows alone (tools, benchmarks) need nothing of the web layer's requests.

#include <QCoreApplication>

#include "shell/qt/qt_front_end.h"

namespace tavolin {

void QtFrontEnd::pumpEvents() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents();
    }
}

void QtFrontEnd::postToUiThread(std::function<void()> work) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || !work) return;
    // A queued call on the application object runs on its thread, from its event loop or from a
    // handler that pumps events.
    QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

}  // namespace tavolin
