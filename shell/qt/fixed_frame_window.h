#pragma once
// A top-level window of the Qt front-end with a fixed outer size, as the program's windows have:
// fixed frame, title bar with system menu, minimize and close boxes, no maximize box.

#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMargins>
#include <QScreen>
#include <QSize>
#include <QWidget>
#include <QWindow>

#include "shell/layout.h"
#include "shell/qt/app_windows.h"
#include "shell/window_decisions.h"

namespace tavolin {

inline constexpr Qt::WindowFlags fixedFrameFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

// A top-level window of a fixed outer size: the client area is what is left inside the frame the
// window system reports, which is known only once the window is shown (none without a window
// manager).
class FixedFrameWindow : public QWidget {
public:
    explicit FixedFrameWindow(QSize outerSize)
        : QWidget(nullptr, fixedFrameFlags), outer_(outerSize) {
        setFixedSize(outer_);
    }

    void centreOnScreen() {
        const QScreen* screen =
            this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
        if (screen == nullptr) {
            return;
        }
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - outer_.width()) / 2,
             area.y() + (area.height() - outer_.height()) / 2);
    }

protected:
    bool event(QEvent* event) override {
        const bool handled = QWidget::event(event);
        // The window manager reports its frame some time after the window is mapped.
        if (event->type() == QEvent::Show || event->type() == QEvent::Move ||
            event->type() == QEvent::ActivationChange) {
            fitIntoFrame();
        }
        return handled;
    }

private:
    void fitIntoFrame() {
        const QWindow* window = windowHandle();
        if (window == nullptr) {
            return;
        }
        const QMargins frame = window->frameMargins();
        if (frame == frame_) {
            return;
        }
        frame_ = frame;
        setFixedSize(outer_.width() - frame.left() - frame.right(),
                     outer_.height() - frame.top() - frame.bottom());
        centreOnScreen();
    }

    QSize outer_;
    QMargins frame_;
};

// One of the program's windows: sized, named and titled by the layout; its close and Escape do
// what the window decides (closeRequested, escapeCloses).
class ProgramWindow : public FixedFrameWindow {
public:
    explicit ProgramWindow(layout::Window which)
        : FixedFrameWindow(toQSize(layout::windowLayout(which).size)), which_(which) {
        setObjectName(QString::fromUtf8(layout::windowLayout(which).name));
        setWindowTitle(QString::fromUtf8(layout::windowLayout(which).title));
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        // A window that hides is kept; only the main window goes, with the program.
        event->setAccepted(closeOutcome(which_) == CloseOutcome::EndsProgram);
        closeRequested(which_);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
            escapeCloses(which_)) {
            close();
            return;
        }
        FixedFrameWindow::keyPressEvent(event);
    }

private:
    layout::Window which_;
};

}  // namespace tavolin
