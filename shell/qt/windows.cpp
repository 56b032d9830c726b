// The Qt front-end's two windows, their controls, the name box, the clipboard and the boxes.

#include "shell/qt/windows.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "shell/qt/combo_box.h"
#include "shell/qt/fixed_frame_window.h"
#include "shell/qt/qt_front_end.h"
#include "shell/qt/roster_window.h"
#include "shell/qt/schedule_grid.h"

namespace tavolin {
namespace {

// The main window's controls as the program reaches them through mainWindow(). Every pointer is
// null until createMainWindow runs and again after destroyWindows.
MainWindowControls mainControls;
// The dialog's controls, reached through addMemberDialog(): null until createAddMemberDialog runs
// and after destroyWindows.
AddMemberDialogControls dialogControls;

// The credit line's text lies between the buttons on either side of it.
constexpr int creditSpanLeft = 140;
// In the main window's 380-pixel width: the label's margins are 140 and 380 − 300 = 80, and its
// text gets 300 − 140 = 160 pixels.
constexpr int creditSpanRight = 300;

// A fixed 380 by 548 frame whose close ends the program itself, since start-up turns off Qt's
// quitting on the last window's close.
class MainWindow : public FixedFrameWindow {
public:
    MainWindow() : FixedFrameWindow(QSize(380, 548)) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        exitOnMainWindowDestroyed();
    }
};

// A fixed 245 by 134 frame that a close only hides.
class AddMemberDialog : public FixedFrameWindow {
public:
    AddMemberDialog() : FixedFrameWindow(QSize(245, 134)) {}

protected:
    // Ignoring the close keeps the window and what its fields hold for the next showing;
    // hideAddMemberDialog does the hiding.
    void closeEvent(QCloseEvent* event) override {
        hideAddMemberDialog();
        event->ignore();
    }

    void keyPressEvent(QKeyEvent* event) override {
        // Only Escape with no modifier closes; any other key, Escape with Shift included, goes to
        // the base class.
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            close();
            return;
        }
        FixedFrameWindow::keyPressEvent(event);
    }
};

// A single-line label whose text is never read as rich text, with no background fill of its own so
// the window shows through, placed at a fixed geometry.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry,
                  Qt::Alignment horizontal) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(horizontal | Qt::AlignVCenter);
    label->setWordWrap(false);
    label->setAutoFillBackground(false);
    // The label's palette is copied, changed and set back, so only the text colour is forced to
    // black.
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(colours);
    label->setGeometry(geometry);
    return label;
}

// The box is built over the list model of its role, so its entries come from listModel(list).
ComboBox* makeComboBox(QWidget* parent, const char* name, ListRole list, QRect geometry) {
    auto* box = new ComboBox(listModel(list), parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setGeometry(geometry);
    return box;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, QRect geometry,
                        void (*clicked)()) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromUtf8(name));
    // A focused button does not turn into the window's default button, so Enter is not taken as
    // its click.
    button->setAutoDefault(false);
    button->setGeometry(geometry);
    // The clicked signal's bool is dropped for the function of no arguments; capture-less lambdas
    // convert to this pointer, as those in createMainWindow do.
    QObject::connect(button, &QPushButton::clicked, clicked);
    return button;
}

}  // namespace

MainWindowControls& mainWindow() {
    return mainControls;
}

AddMemberDialogControls& addMemberDialog() {
    return dialogControls;
}

// DialogClassList, and any value outside the three cases, gives the dialog's box. The result is
// null before the windows are made and after they go.
ComboBox* listControl(ListRole list) {
    switch (list) {
        case ListRole::TermList:
            return mainControls.termList;
        case ListRole::ClassList:
            return mainControls.classList;
        case ListRole::DialogClassList:
            break;
    }
    return dialogControls.dialogClassList;
}

QString textToQString(const Text& text) {
    return QString::fromStdU16String(textToUtf16(text));
}

Text qStringToText(const QString& text) {
    return utf16ToText(text.toStdU16String());
}

// Every control is placed at a fixed pixel geometry inside the fixed frame; the structure's
// pointers are set here and read by the rest of the program.
void QtFrontEnd::createMainWindow() {
    auto* window = new MainWindow;
    window->setObjectName(QStringLiteral("Tavolin"));
    window->setWindowTitle(QStringLiteral("Tavolin"));
    MainWindowControls& c = mainControls;
    c.window = window;
    c.termListCaption = makeLabel(window, "透明标签1", QStringLiteral("学期列表"),
                                  QRect(16, 8, 56, 24), Qt::AlignLeft);
    c.termList = makeComboBox(window, "组合框1", ListRole::TermList, QRect(72, 8, 168, 20));
    c.loadTermsButton =
        makeButton(window, "按钮4", QStringLiteral("加载学期"), QRect(256, 16, 97, 40),
                   [] { raiseControlEvent(ControlEvent::LoadTermsClicked); });
    c.classListCaption = makeLabel(window, "透明标签2", QStringLiteral("班级列表"),
                                   QRect(16, 37, 56, 24), Qt::AlignLeft);
    c.classList = makeComboBox(window, "组合框2", ListRole::ClassList, QRect(72, 41, 168, 20));
    // The grid keeps a reference to scheduleGridModel(), which must outlive the window.
    c.scheduleGrid = new ScheduleGrid(scheduleGridModel(), window);
    c.scheduleGrid->setObjectName(QStringLiteral("高级表格1"));
    c.scheduleGrid->setGeometry(8, 72, 368, 408);
    c.saveButton = makeButton(window, "按钮3", QStringLiteral("保存"), QRect(11, 482, 60, 30),
                              [] { raiseControlEvent(ControlEvent::SaveClicked); });
    c.addMemberButton = makeButton(window, "按钮2", QStringLiteral("添加数据"),
                                   QRect(300, 482, 60, 30), &tavolin::showAddMemberDialog);
    c.rosterButton = makeButton(window, "按钮5", QStringLiteral("成员名单"), QRect(80, 482, 60, 30),
                                &tavolin::showRosterWindow);
    c.creditLabel =
        makeLabel(window, "透明标签3", QString(), QRect(0, 485, 380, 24), Qt::AlignHCenter);
    // The credit line keeps the window's width under the buttons' ends (clicks go through it);
    // its text is centred in the span between "成员名单" and "添加数据", cut short with an
    // ellipsis where it does not fit.
    c.creditLabel->setContentsMargins(creditSpanLeft, 0, 380 - creditSpanRight, 0);
    c.creditLabel->setText(
        c.creditLabel->fontMetrics().elidedText(QStringLiteral("Tavolin 1.1.1.0 · 空闲时间表"),
                                                Qt::ElideRight, creditSpanRight - creditSpanLeft));
    // The label spans the full width over y 485 to 509, across the buttons' row; it lets the mouse
    // through and is lowered below its siblings so the buttons are drawn over it and get the
    // clicks.
    c.creditLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    c.creditLabel->lower();
    window->centreOnScreen();
}

void QtFrontEnd::createAddMemberDialog() {
    // Modeless, parentless and hidden until "添加数据" shows it.
    auto* dialog = new AddMemberDialog;
    dialog->setObjectName(QStringLiteral("AddMemberDialog"));
    // The dialog's title is empty.
    dialog->setWindowTitle(QString());
    AddMemberDialogControls& d = dialogControls;
    d.dialog = dialog;
    d.nameCaption =
        makeLabel(dialog, "透明标签1", QStringLiteral("姓名"), QRect(8, 8, 56, 24), Qt::AlignLeft);
    d.memberNameBox = new QLineEdit(dialog);
    d.memberNameBox->setObjectName(QStringLiteral("编辑框1"));
    d.memberNameBox->setGeometry(64, 8, 160, 24);
    d.classListCaption = makeLabel(dialog, "透明标签2", QStringLiteral("班级列表"),
                                   QRect(8, 37, 56, 24), Qt::AlignLeft);
    d.dialogClassList =
        makeComboBox(dialog, "组合框1", ListRole::DialogClassList, QRect(64, 40, 168, 20));
    d.fillInButton = makeButton(dialog, "按钮1", QStringLiteral("填入"), QRect(72, 72, 104, 24),
                                [] { raiseControlEvent(ControlEvent::FillInClicked); });
    dialog->centreOnScreen();
}

// Does nothing before createMainWindow or after destroyWindows.
void QtFrontEnd::showMainWindow() {
    if (mainControls.window != nullptr) {
        mainControls.window->show();
    }
}

void QtFrontEnd::showAddMemberDialog() {
    QWidget* dialog = dialogControls.dialog;
    if (dialog == nullptr) {
        return;
    }
    // raise and activateWindow bring an already shown dialog to the front and give it the
    // keyboard.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void QtFrontEnd::hideAddMemberDialog() {
    if (dialogControls.dialog != nullptr) {
        dialogControls.dialog->hide();
    }
}

// Deleting a window deletes its child controls, so the structures are reset afterwards; later
// calls that check for null then do nothing instead of reaching freed controls.
void QtFrontEnd::destroyWindows() {
    // The controls let go of their models as they go.
    destroyRosterWindow();
    delete dialogControls.dialog;
    delete mainControls.window;
    dialogControls = {};
    mainControls = {};
}

std::u16string QtFrontEnd::nameBoxText() {
    QLineEdit* box = dialogControls.memberNameBox;
    // An empty string when the dialog has not been made.
    return box != nullptr ? box->text().toStdU16String() : std::u16string();
}

void QtFrontEnd::setNameBoxText(std::u16string_view text) {
    if (dialogControls.memberNameBox != nullptr) {
        dialogControls.memberNameBox->setText(
            QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    }
}

void QtFrontEnd::setClipboardText(std::u16string_view text) {
    QGuiApplication::clipboard()->setText(
        QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

std::u16string QtFrontEnd::clipboardText() {
    return QGuiApplication::clipboard()->text().toStdU16String();
}

void QtFrontEnd::showMessageBox(std::string_view textUtf8, std::string_view captionUtf8,
                                MessageIcon icon) {
    // Any icon other than Information and Warning shows no icon.
    const QMessageBox::Icon boxIcon = icon == MessageIcon::Information ? QMessageBox::Information
                                      : icon == MessageIcon::Warning   ? QMessageBox::Warning
                                                                       : QMessageBox::NoIcon;
    // Made on the stack; exec() runs its own event loop and returns once it is answered.
    QMessageBox box(boxIcon, utf8ToQString(captionUtf8), utf8ToQString(textUtf8), QMessageBox::Ok);
    // The system's messages hold every window of the program until they are answered.
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

bool QtFrontEnd::askYesNoBox(std::string_view textUtf8, std::string_view captionUtf8) {
    QMessageBox box(QMessageBox::Question, utf8ToQString(captionUtf8), utf8ToQString(textUtf8),
                    QMessageBox::Yes | QMessageBox::No);
    // No is the default, so Enter picks it; true is returned only for Yes.
    box.setDefaultButton(QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace tavolin
