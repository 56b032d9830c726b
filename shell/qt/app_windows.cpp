// The Qt front-end's two windows, their controls, the name box, the clipboard and the boxes.

#include "shell/qt/app_windows.h"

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
#include <functional>

#include "shell/qt/combo_box.h"
#include "shell/qt/fixed_frame_window.h"
#include "shell/qt/qt_front_end.h"
#include "shell/qt/roster_window.h"
#include "shell/qt/schedule_grid.h"

namespace tavolin {
namespace {

// The controls of both windows, shared by every function here: their pointers are null until the
// create functions fill them, and destroyWindows resets them to null, which is what the nullptr
// checks below rely on.
MainWindowControls mainControls;
AddMemberDialogControls dialogControls;

// Plain-text format keeps a caption from being read as rich text; the palette sets the caption
// colour, and with no auto-fill the window's background shows through the label.
QLabel* makeLabel(QWidget* parent, layout::Control role, Qt::Alignment horizontal) {
    const layout::ControlPlace& place = layout::place(role);
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromUtf8(place.name));
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromUtf8(place.caption));
    label->setAlignment(horizontal | Qt::AlignVCenter);
    label->setWordWrap(false);
    label->setAutoFillBackground(false);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, toQColor(layout::labelText));
    label->setPalette(colours);
    label->setGeometry(toQRect(place.rect));
    return label;
}

// The box is bound to the model of its list, so the box shows that model's items, choice and field
// from the start.
ComboBox* makeComboBox(QWidget* parent, layout::Control role, ListRole list) {
    const layout::ControlPlace& place = layout::place(role);
    auto* box = new ComboBox(listModel(list), parent);
    box->setObjectName(QString::fromUtf8(place.name));
    box->setGeometry(toQRect(place.rect));
    return box;
}

// Every push button of the window's layout where its row stands (which is also the Tab order),
// each raising its event; `make` makes the other controls.
void makeControls(QWidget* window, layout::Window shape,
                  const std::function<void(const layout::ControlPlace& place)>& make) {
    // A place with a press event becomes a push button here; every other place goes to `make`.
    // Creating them in layout order is what gives the Tab order.
    for (const layout::ControlPlace& place : layout::windowLayout(shape).controls) {
        if (!place.press) {
            make(place);
            continue;
        }
        auto* button = new QPushButton(QString::fromUtf8(place.caption), window);
        button->setObjectName(QString::fromUtf8(place.name));
        // Keeps a focused button from becoming the default one that Return would press.
        button->setAutoDefault(false);
        button->setGeometry(toQRect(place.rect));
        // The event is copied into the slot, so the click does not depend on the layout entry
        // afterwards.
        QObject::connect(button, &QPushButton::clicked,
                         [event = *place.press] { raiseControlEvent(event); });
    }
}

}  // namespace

MainWindowControls& mainWindow() {
    return mainControls;
}

AddMemberDialogControls& addMemberDialog() {
    return dialogControls;
}

// Any role other than the two main-window lists, the dialog's list included, falls through to the
// dialog's box; all three are null when no windows exist.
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

// Both directions go through UTF-16, which QString holds natively.
QString textToQString(const Text& text) {
    return QString::fromStdU16String(textToUtf16(text));
}

Text qStringToText(const QString& text) {
    return utf16ToText(text.toStdU16String());
}

// The pointer is stored before makeControls so the callback can fill the same struct; the window
// has no parent and is deleted in destroyWindows.
void QtFrontEnd::createMainWindow() {
    using enum layout::Control;
    auto* window = new ProgramWindow(layout::Window::Main);
    MainWindowControls& c = mainControls;
    c.window = window;
    makeControls(window, layout::Window::Main, [window, &c](const layout::ControlPlace& place) {
        switch (place.role) {
            case TermListCaption:
                c.termListCaption = makeLabel(window, TermListCaption, Qt::AlignLeft);
                break;
            case TermList:
                c.termList = makeComboBox(window, TermList, ListRole::TermList);
                break;
            case ClassListCaption:
                c.classListCaption = makeLabel(window, ClassListCaption, Qt::AlignLeft);
                break;
            case ClassList:
                c.classList = makeComboBox(window, ClassList, ListRole::ClassList);
                break;
            case ScheduleGrid:
                c.scheduleGrid = new tavolin::ScheduleGrid(scheduleGridModel(), window);
                c.scheduleGrid->setObjectName(QString::fromUtf8(place.name));
                c.scheduleGrid->setGeometry(toQRect(place.rect));
                break;
            case CreditLine:
                c.creditLabel = makeLabel(window, CreditLine, Qt::AlignHCenter);
                break;
            default:
                break;
        }
    });
    // The credit line keeps the window's width under the buttons' ends (clicks go through it);
    // its text is centred in its span, cut short with an ellipsis where it does not fit.
    const int width = layout::place(CreditLine).rect.width;
    // The margins narrow the label's text area to the span between creditSpanLeft and
    // creditSpanRight. For example, with width 400, left 50 and right 350, both margins are 50 and
    // the text gets 300 pixels.
    c.creditLabel->setContentsMargins(layout::creditSpanLeft, 0, width - layout::creditSpanRight,
                                      0);
    c.creditLabel->setText(c.creditLabel->fontMetrics().elidedText(
        QString::fromUtf8(layout::creditText), Qt::ElideRight,
        layout::creditSpanRight - layout::creditSpanLeft));
    // The label spans the whole window width under the buttons, so it lets clicks through and is
    // stacked below its sibling controls.
    c.creditLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    c.creditLabel->lower();
    // Centred with the outer size before it is shown; FixedFrameWindow centres again once the
    // frame is known.
    window->centreOnScreen();
}

// Built like the main window: the dialog is stored in the shared struct first, then its controls
// are created from the layout.
void QtFrontEnd::createAddMemberDialog() {
    using enum layout::Control;
    // Modeless, parentless and hidden until "添加数据" shows it.
    auto* dialog = new ProgramWindow(layout::Window::AddMemberDialog);
    AddMemberDialogControls& d = dialogControls;
    d.dialog = dialog;
    makeControls(
        dialog, layout::Window::AddMemberDialog, [dialog, &d](const layout::ControlPlace& place) {
            switch (place.role) {
                case NameCaption:
                    d.nameCaption = makeLabel(dialog, NameCaption, Qt::AlignLeft);
                    break;
                case MemberNameBox:
                    d.memberNameBox = new QLineEdit(dialog);
                    d.memberNameBox->setObjectName(QString::fromUtf8(place.name));
                    d.memberNameBox->setGeometry(toQRect(place.rect));
                    break;
                case DialogClassCaption:
                    d.classListCaption = makeLabel(dialog, DialogClassCaption, Qt::AlignLeft);
                    break;
                case DialogClassList:
                    d.dialogClassList =
                        makeComboBox(dialog, DialogClassList, ListRole::DialogClassList);
                    break;
                default:
                    break;
            }
        });
    dialog->centreOnScreen();
}

// The window is picked by the role's layout. The button is found by the object name makeControls
// gave it, among the window's direct children only. The result is null before the windows are
// created or after they are destroyed.
QPushButton* pushButton(layout::Control role) {
    QWidget* window = layout::windowOf(role) == layout::Window::Main ? mainControls.window
                                                                     : dialogControls.dialog;
    if (window == nullptr) return nullptr;
    return window->findChild<QPushButton*>(QString::fromUtf8(layout::place(role).name),
                                           Qt::FindDirectChildrenOnly);
}

void QtFrontEnd::showMainWindow() {
    if (mainControls.window != nullptr) {
        mainControls.window->show();
    }
}

// Raise and activate bring an already open dialog to the front with the focus, not just leave it
// visible behind others.
void QtFrontEnd::showAddMemberDialog() {
    QWidget* dialog = dialogControls.dialog;
    if (dialog == nullptr) {
        return;
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void QtFrontEnd::hideAddMemberDialog() {
    if (dialogControls.dialog != nullptr) {
        dialogControls.dialog->hide();
    }
}

// The windows' child controls are deleted with them, and each ComboBox detaches its model's
// listener in its destructor. The structs are then reset so no accessor hands out a dangling
// pointer.
void QtFrontEnd::destroyWindows() {
    // The controls let go of their models as they go.
    destroyRosterWindow();
    delete dialogControls.dialog;
    delete mainControls.window;
    dialogControls = {};
    mainControls = {};
}

// Empty when the dialog does not exist.
std::u16string QtFrontEnd::nameBoxText() {
    QLineEdit* box = dialogControls.memberNameBox;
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

// Any icon other than Information or Warning gets no icon. exec runs a nested event loop until OK
// is pressed.
void QtFrontEnd::showMessageBox(std::string_view textUtf8, std::string_view captionUtf8,
                                MessageIcon icon) {
    const QMessageBox::Icon boxIcon = icon == MessageIcon::Information ? QMessageBox::Information
                                      : icon == MessageIcon::Warning   ? QMessageBox::Warning
                                                                       : QMessageBox::NoIcon;
    QMessageBox box(boxIcon, utf8ToQString(captionUtf8), utf8ToQString(textUtf8), QMessageBox::Ok);
    // The system's messages hold every window of the program until they are answered.
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

// With No as the default button, Return answers No; the result is true only when Yes was pressed.
bool QtFrontEnd::askYesNoBox(std::string_view textUtf8, std::string_view captionUtf8) {
    QMessageBox box(QMessageBox::Question, utf8ToQString(captionUtf8), utf8ToQString(textUtf8),
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace tavolin
