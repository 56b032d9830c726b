// The front-end driver for the Qt front-end: QTest input to the real widgets on the offscreen
// platform.

#include "driver.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>

#include "app/bind_handlers.h"
#include "qt_driver.h"
#include "shell/qt/combo_box.h"
#include "shell/qt/schedule_grid.h"
#include "shell/qt/windows.h"

namespace tavolin::testing {
namespace {

std::vector<ShownMessage> shownMessages;
std::vector<AskedQuestion> askedQuestions;
std::vector<std::string> clipboardTexts;
QMetaObject::Connection clipboardWatch;
QtSaveDialogFacts saveDialogFacts;

QString qString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// ASCII through the keyboard, everything else as an input method commits it.
void typeKeys(QWidget* field, std::string_view utf8) {
    for (const QChar c : qString(utf8)) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(field, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(field, &commit);
        }
    }
}

QPushButton* buttonOf(Button button) {
    switch (button) {
        case Button::LoadTerms:
            return mainWindow().loadTermsButton;
        case Button::Save:
            return mainWindow().saveButton;
        case Button::AddMember:
            return mainWindow().addMemberButton;
        case Button::FillIn:
            break;
    }
    return addMemberDialog().fillInButton;
}

QLineEdit* fieldOf(ListRole list) {
    ComboBox* box = listControl(list);
    return box != nullptr ? box->lineEdit() : nullptr;
}

// Plays a script of steps on the next save dialog from a timer; see saveViaDialog.
class SaveDialogDriver {
public:
    explicit SaveDialogDriver(std::vector<SaveStep> steps) : steps_(steps.begin(), steps.end()) {
        saveDialogFacts = {};
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
        clock_.start();
    }

    const SaveDialogSeen& seen() const { return seen_; }

private:
    static bool answersABox(SaveStep::Kind kind) {
        return kind == SaveStep::Yes || kind == SaveStep::No || kind == SaveStep::Ok;
    }

    static QFileDialog* visibleSaveDialog() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (dialog != nullptr && dialog->isVisible() &&
                dialog->objectName() == u"通用对话框1"_qs) {
                return dialog;
            }
        }
        return nullptr;
    }

    void poll() {
        if (clock_.elapsed() > 20000) {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
                    dialog->reject();
                }
            }
            timer_.stop();
            return;
        }
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr || !box->isVisible()) continue;
            seen_.boxes.push_back({box->text().toStdString(), visibleSaveDialog() != nullptr});
            QMessageBox::StandardButton button =
                box->button(QMessageBox::Yes) != nullptr ? QMessageBox::Yes : QMessageBox::Ok;
            if (!steps_.empty() && answersABox(steps_.front().kind)) {
                const SaveStep::Kind kind = steps_.front().kind;
                steps_.pop_front();
                button = kind == SaveStep::Yes  ? QMessageBox::Yes
                         : kind == SaveStep::No ? QMessageBox::No
                                                : QMessageBox::Ok;
            }
            if (QAbstractButton* answer = box->button(button)) {
                answer->click();
            } else {
                box->reject();
            }
            return;
        }
        QFileDialog* dialog = visibleSaveDialog();
        if (dialog == nullptr || typing_) return;
        if (!seen_.opened) record(dialog);
        if (steps_.empty() || answersABox(steps_.front().kind)) {
            seen_.leftOpen = true;
            steps_.clear();
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        const SaveStep step = steps_.front();
        steps_.pop_front();
        auto* nameBox = dialog->findChild<QLineEdit*>(u"fileNameEdit"_qs);
        if (step.kind == SaveStep::Cancel || nameBox == nullptr) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        // Typed from a timer of its own: a box the dialog raises runs a nested loop, and this
        // polling timer must keep firing to answer it.
        typing_ = true;
        QPointer<QLineEdit> target(nameBox);
        QTimer::singleShot(0, nameBox, [this, target, step] {
            // Into the focused field of the active dialog, as a user types: the dialog keeps its
            // file list's selection in step with the text only then.
            QApplication::setActiveWindow(target->window());
            target->setFocus(Qt::OtherFocusReason);
            target->clear();
            // Key by key, as typed; QTest::keyClicks knows ASCII keys only.
            for (const QChar ch : qString(step.typed)) {
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch),
                                    Qt::NoModifier);
            }
            if (step.beforeReturn) step.beforeReturn();
            if (target) QTest::keyClick(target, Qt::Key_Return);
            typing_ = false;
        });
    }

    void record(QFileDialog* dialog) {
        seen_.opened = true;
        seen_.folder = dialog->directory().absolutePath().toStdString();
        if (auto* nameBox = dialog->findChild<QLineEdit*>(u"fileNameEdit"_qs)) {
            seen_.typedName = nameBox->text().toStdString();
        }
        if (auto* types = dialog->findChild<QComboBox*>(u"fileTypeCombo"_qs)) {
            seen_.filterShown = types->currentText().toStdString();
        }
        saveDialogFacts.nameFilters = dialog->nameFilters();
        saveDialogFacts.saveMode = dialog->acceptMode() == QFileDialog::AcceptSave;
        saveDialogFacts.nonNative = dialog->testOption(QFileDialog::DontUseNativeDialog);
    }

    std::deque<SaveStep> steps_;
    QTimer timer_;
    QElapsedTimer clock_;
    bool typing_ = false;
    SaveDialogSeen seen_;
};

}  // namespace

void startWindows() {
    termCodes.clear();
    shownMessages.clear();
    askedQuestions.clear();
    clipboardTexts.clear();
    createWindows();
    bindHandlers();
    showMainWindow();
    setMessageHook([](std::string_view text, std::string_view caption, MessageIcon icon) {
        shownMessages.push_back({std::string(text), std::string(caption), icon});
    });
    clipboardWatch = QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [] {
        clipboardTexts.push_back(QGuiApplication::clipboard()->text().toStdString());
    });
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow().window));
}

void stopWindows() {
    QObject::disconnect(clipboardWatch);
    setMessageHook(nullptr);
    setQuestionHook(nullptr);
    destroyWindowsForTest();
    termCodes.clear();
}

void click(Button button) {
    QPushButton* target = buttonOf(button);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton);
    if (button == Button::AddMember) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(addMemberDialog().dialog));
    }
}

bool addMemberDialogShown() {
    QWidget* dialog = addMemberDialog().dialog;
    return dialog != nullptr && dialog->isVisible();
}

void chooseItem(ListRole list, int index) {
    ComboBox* box = listControl(list);
    ASSERT_NE(box, nullptr);
    box->showPopup();
    QAbstractItemView* view = box->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    view->scrollTo(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(index, 0)).center());
    ASSERT_EQ(chosenIndex(list), index);
}

void pressArrowKey(ListRole list, ArrowKey key) {
    ComboBox* box = listControl(list);
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClick(box->lineEdit(), key == ArrowKey::Up ? Qt::Key_Up : Qt::Key_Down);
}

void typeInto(ListRole list, std::string_view utf8) {
    QLineEdit* field = fieldOf(list);
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(field, Qt::LeftButton);
    field->selectAll();
    typeKeys(field, utf8);
}

void finishTyping(ListRole list, FieldEnd end) {
    QLineEdit* field = fieldOf(list);
    ASSERT_NE(field, nullptr);
    if (end == FieldEnd::Return) {
        QTest::keyClick(field, Qt::Key_Return);
    } else if (list == ListRole::DialogClassList) {
        QTest::mouseClick(addMemberDialog().memberNameBox, Qt::LeftButton, {}, QPoint(30, 12));
    } else {
        QTest::mouseClick(mainWindow().scheduleGrid, Qt::LeftButton, {}, QPoint(100, 100));
    }
}

std::string fieldText(ListRole list) {
    const ComboBox* box = listControl(list);
    return box != nullptr ? box->currentText().toStdString() : std::string();
}

std::vector<Text> items(ListRole list) {
    std::vector<Text> texts;
    for (int i = 0; i < itemCount(list); ++i) texts.push_back(itemText(list, i));
    // The control shows as many items as the program holds.
    const ComboBox* box = listControl(list);
    EXPECT_EQ(box != nullptr ? box->count() : -1, itemCount(list));
    return texts;
}

void typeName(std::string_view utf8) {
    QLineEdit* box = addMemberDialog().memberNameBox;
    ASSERT_NE(box, nullptr);
    box->clear();
    typeKeys(box, utf8);
    ASSERT_EQ(box->text(), qString(utf8));
}

std::vector<ShownMessage>& messages() {
    return shownMessages;
}

void answerQuestions(bool yes) {
    setQuestionHook([yes](std::string_view text, std::string_view caption) {
        askedQuestions.push_back({std::string(text), std::string(caption)});
        return yes;
    });
}

std::vector<AskedQuestion>& questions() {
    return askedQuestions;
}

SaveDialogSeen saveViaDialog(std::vector<SaveStep> steps) {
    SaveDialogDriver driver(std::move(steps));
    QTest::mouseClick(mainWindow().saveButton, Qt::LeftButton);
    return driver.seen();
}

const QtSaveDialogFacts& lastSaveDialogFacts() {
    return saveDialogFacts;
}

std::string clipboardText() {
    return QGuiApplication::clipboard()->text().toStdString();
}

void putOnClipboard(std::string_view utf8) {
    QGuiApplication::clipboard()->setText(qString(utf8));
}

std::vector<std::string>& clipboardHistory() {
    return clipboardTexts;
}

bool waitUntil(const std::function<bool()>& done, int milliseconds) {
    return QTest::qWaitFor(done, milliseconds);
}

}  // namespace tavolin::testing
