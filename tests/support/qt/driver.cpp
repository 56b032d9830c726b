// The front-end driver for the Qt front-end: QTest input to the real widgets on the offscreen
// platform.

#include "driver.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <deque>

#include "driver_common.h"
#include "qt_driver.h"
#include "shell/qt/app_windows.h"
#include "shell/qt/combo_box.h"
#include "shell/qt/roster_window.h"
#include "shell/qt/schedule_grid.h"
#include "shell/test_hooks.h"

namespace tavolin::testing {
namespace {

// The link startWindows makes to the clipboard's dataChanged signal; stopWindows breaks it before
// the windows come down.
QMetaObject::Connection clipboardWatch;
// Reset by each SaveDialogDriver and filled by record() the first time the dialog is seen;
// lastSaveDialogFacts returns it.
QtSaveDialogFacts saveDialogFacts;

QString qString(std::string_view utf8) {
    // Built from the view's size, so the text need not end in a null.
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// ASCII through the keyboard, everything else as an input method commits it.
void typeKeys(QWidget* field, std::string_view utf8) {
    // Walks UTF-16 code units, so a character beyond the BMP is committed as two separate
    // surrogate halves.
    for (const QChar c : qString(utf8)) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(field, c.toLatin1());
        } else {
            // An event holding only a commit string, delivered at once through sendEvent, as an
            // input method hands over a finished character.
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(field, &commit);
        }
    }
}

QPushButton* buttonOf(Button button) {
    return pushButton(buttonRole(button));
}

QLineEdit* fieldOf(ListRole list) {
    ComboBox* box = listControl(list);
    // Null when the list has no control; the callers assert on it.
    return box != nullptr ? box->lineEdit() : nullptr;
}

// Plays a script of steps on the next save dialog from a timer; see saveViaDialog.
class SaveDialogDriver {
public:
    // The steps go into a deque so poll() can take them from the front. The 10 ms timer starts at
    // once, so it keeps firing inside the modal loops the save click opens. The 20 s limit counts
    // from here.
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
        // These three answer a message box; Type and Cancel act on the dialog itself.
        return kind == SaveStep::Yes || kind == SaveStep::No || kind == SaveStep::Ok;
    }

    static QFileDialog* visibleSaveDialog() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            // Only the file dialog with this object name counts, so any other file dialog is
            // ignored.
            if (dialog != nullptr && dialog->isVisible() &&
                dialog->objectName() == u"通用对话框1"_qs) {
                return dialog;
            }
        }
        return nullptr;
    }

    void poll() {
        // After 20 s every visible dialog is rejected (a QMessageBox is a QDialog too) and polling
        // stops; the steps left are not played, and seen_ keeps what was recorded.
        if (clock_.elapsed() > 20000) {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
                    dialog->reject();
                }
            }
            timer_.stop();
            return;
        }
        // Boxes come first: each tick answers one box and returns, and the save dialog is handled
        // on a later tick.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr || !box->isVisible()) continue;
            seen_.boxes.push_back({box->text().toStdString(), visibleSaveDialog() != nullptr});
            // The default answer is Yes when the box has a Yes button, else Ok.
            QMessageBox::StandardButton button =
                box->button(QMessageBox::Yes) != nullptr ? QMessageBox::Yes : QMessageBox::Ok;
            // A script step replaces the default only when the front step answers a box; a Type or
            // Cancel step at the front is kept for the dialog.
            if (!steps_.empty() && answersABox(steps_.front().kind)) {
                const SaveStep::Kind kind = steps_.front().kind;
                steps_.pop_front();
                button = kind == SaveStep::Yes  ? QMessageBox::Yes
                         : kind == SaveStep::No ? QMessageBox::No
                                                : QMessageBox::Ok;
            }
            // When the box lacks the chosen button (No on a box with only OK, say), the box is
            // rejected instead.
            if (QAbstractButton* answer = box->button(button)) {
                answer->click();
            } else {
                box->reject();
            }
            return;
        }
        QFileDialog* dialog = visibleSaveDialog();
        // Nothing more is done to the dialog while a typing call is pending or running.
        if (dialog == nullptr || typing_) return;
        if (!seen_.opened) record(dialog);
        // With no step left, or with the next step waiting for a box that has not come, the dialog
        // would stay open; it is marked leftOpen, the rest of the script is dropped, and Escape
        // closes it.
        if (steps_.empty() || answersABox(steps_.front().kind)) {
            seen_.leftOpen = true;
            steps_.clear();
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        const SaveStep step = steps_.front();
        steps_.pop_front();
        auto* nameBox = dialog->findChild<QLineEdit*>(u"fileNameEdit"_qs);
        // The step is used up either way; without a name field a Type step also just closes the
        // dialog.
        if (step.kind == SaveStep::Cancel || nameBox == nullptr) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        // Typed from a timer of its own: a box the dialog raises runs a nested loop, and this
        // polling timer must keep firing to answer it.
        typing_ = true;
        // The guard before Return covers a field that beforeReturn or the typing caused to be
        // destroyed.
        QPointer<QLineEdit> target(nameBox);
        // With nameBox as context, Qt drops this call if the field is gone before it runs.
        QTimer::singleShot(0, nameBox, [this, target, step] {
            // Into the focused field of the active dialog, as a user types: the dialog keeps its
            // file list's selection in step with the text only then.
            QApplication::setActiveWindow(target->window());
            target->setFocus(Qt::OtherFocusReason);
            target->clear();
            // Key by key, as typed; QTest::keyClicks knows ASCII keys only.
            for (const QChar ch : qString(step.typed)) {
                // Key_unknown with the character as the event's text inserts any character, not
                // just ASCII.
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch),
                                    Qt::NoModifier);
            }
            if (step.beforeReturn) step.beforeReturn();
            // Return accepts the dialog; poll() answers any box this raises inside its nested
            // loop, and typing_ clears only once Return has come back.
            if (target) QTest::keyClick(target, Qt::Key_Return);
            typing_ = false;
        });
    }

    // Taken once, when the dialog is first seen, so the folder, name and filter are what it opened
    // with.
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
    makeAndShowWindows();
    // makeAndShowWindows has just emptied the history, so only later clipboard changes are
    // appended.
    clipboardWatch = QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [] {
        clipboardHistory().push_back(QGuiApplication::clipboard()->text().toStdString());
    });
    // A fatal failure here returns from startWindows only; the test's body goes on unless it
    // checks for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow().window));
}

void stopWindows() {
    QObject::disconnect(clipboardWatch);
    takeDownWindows();
}

void click(Button button) {
    QPushButton* target = buttonOf(button);
    ASSERT_NE(target, nullptr);
    // QTest delivers the click synchronously, so the button's handler has returned by the next
    // line.
    QTest::mouseClick(target, Qt::LeftButton);
    if (button == Button::AddMemberClicked) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(addMemberDialog().dialog));
    }
}

bool addMemberDialogShown() {
    QWidget* dialog = addMemberDialog().dialog;
    return dialog != nullptr && dialog->isVisible();
}

void chooseItem(ListRole list, int index) {
    pickItem(list, index);
    // The program's chosen index is compared, not the popup's highlight.
    ASSERT_EQ(chosenIndex(list), index);
}

void pickItem(ListRole list, int index) {
    ComboBox* box = listControl(list);
    ASSERT_NE(box, nullptr);
    box->showPopup();
    QAbstractItemView* view = box->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    // Scrolled first so the item's rectangle lies inside the viewport, and its centre is the point
    // clicked.
    view->scrollTo(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(index, 0)).center());
}

void pressArrowKey(ListRole list, ArrowKey key) {
    ComboBox* box = listControl(list);
    ASSERT_NE(box, nullptr);
    // The box gets the focus as a user's click would give it; the key itself goes to its line
    // edit.
    box->setFocus();
    QTest::keyClick(box->lineEdit(), key == ArrowKey::Up ? Qt::Key_Up : Qt::Key_Down);
}

void typeInto(ListRole list, std::string_view utf8) {
    QLineEdit* field = fieldOf(list);
    ASSERT_NE(field, nullptr);
    // The click focuses the field, and selecting all makes the typed text replace what it held.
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
    // The items come from the program's own list, not the widget.
    for (int i = 0; i < itemCount(list); ++i) texts.push_back(itemText(list, i));
    // The control shows as many items as the program holds.
    const ComboBox* box = listControl(list);
    // A missing control counts as -1 so it always mismatches. EXPECT does not stop the test, and
    // the program's items are still returned.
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

SaveDialogSeen saveViaDialog(std::vector<SaveStep> steps) {
    // The driver exists before the click, so its timer already runs when the save handler opens
    // the modal dialog; the click returns once that handler has.
    SaveDialogDriver driver(std::move(steps));
    QTest::mouseClick(buttonOf(Button::SaveClicked), Qt::LeftButton);
    return driver.seen();
}

const QtSaveDialogFacts& lastSaveDialogFacts() {
    return saveDialogFacts;
}

namespace {

// The grid's editor while it is open.
QLineEdit* openCellEditor(ScheduleGrid* grid) {
    // Null when there is no grid or no edit; otherwise the first visible line edit among the
    // grid's children.
    if (grid == nullptr || !grid->isEditing()) return nullptr;
    for (QLineEdit* field : grid->findChildren<QLineEdit*>())
        if (field->isVisible()) return field;
    return nullptr;
}

}  // namespace

void editCell(int row, int column, std::string_view utf8) {
    beginCellEdit(row, column, utf8);
    endCellEdit(EditEnd::Return);
}

void beginCellEdit(int row, int column, std::string_view utf8) {
    ScheduleGrid* grid = mainWindow().scheduleGrid;
    ASSERT_NE(grid, nullptr);
    const QRect place = grid->visibleCellRect(row, column);
    // An empty rectangle means the cell is not on screen.
    ASSERT_FALSE(place.isEmpty());
    // The window is activated so that the double click and the keys reach the grid as a user's
    // would.
    QApplication::setActiveWindow(grid->window());
    QTest::mouseDClick(grid, Qt::LeftButton, {}, place.center());
    QLineEdit* editor = openCellEditor(grid);
    ASSERT_NE(editor, nullptr);
    // Ctrl+A and Delete empty the editor before the new text goes in.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    typeKeys(editor, utf8);
    ASSERT_TRUE(grid->isEditing());
}

bool cellEditorOpen() {
    return openCellEditor(mainWindow().scheduleGrid) != nullptr;
}

void endCellEdit(EditEnd end) {
    ScheduleGrid* grid = mainWindow().scheduleGrid;
    QLineEdit* editor = openCellEditor(grid);
    ASSERT_NE(editor, nullptr) << "no edit under way";
    switch (end) {
        case EditEnd::Return:
            QTest::keyClick(editor, Qt::Key_Return);
            break;
        case EditEnd::Escape:
            QTest::keyClick(editor, Qt::Key_Escape);
            break;
        case EditEnd::ClickElsewhere: {
            // The edit is under way here, so editingCell has a value. The click goes to row 1, or
            // to row 2 when row 1 is being edited, in the same column.
            const GridCell edited = *grid->model().editingCell();
            const GridCell other{edited.row == 1 ? 2 : 1, edited.column};
            QTest::mouseClick(grid, Qt::LeftButton, {},
                              grid->visibleCellRect(other.row, other.column).center());
            break;
        }
    }
    // Whichever way it ends, the edit must be closed and its editor hidden.
    ASSERT_FALSE(grid->isEditing());
    ASSERT_FALSE(editor->isVisible());
}

namespace {

// The tooltip showing now, as plain text.
std::string shownToolTip() {
    // Empty when no tooltip shows; rich text is turned to plain text before it is returned.
    if (!QToolTip::isVisible()) return {};
    const QString text = QToolTip::text();
    return (Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text)
        .toStdString();
}

}  // namespace

std::string hoverCell(int row, int column) {
    ScheduleGrid* grid = mainWindow().scheduleGrid;
    EXPECT_NE(grid, nullptr);
    if (grid == nullptr) return {};
    // Hidden first so that an earlier tooltip is not read as this cell's.
    QToolTip::hideText();
    const QPoint at = grid->visibleCellRect(row, column).center();
    QTest::mouseMove(grid, at);
    // What the window system sends once the pointer has rested there.
    QHelpEvent rest(QEvent::ToolTip, at, grid->mapToGlobal(at));
    QApplication::sendEvent(grid, &rest);
    return shownToolTip();
}

std::string moveToCellByKeys(int row, int column) {
    ScheduleGrid* grid = mainWindow().scheduleGrid;
    EXPECT_NE(grid, nullptr);
    if (grid == nullptr) return {};
    QToolTip::hideText();
    QApplication::setActiveWindow(grid->window());
    // Focus is cleared first so that setFocus is a real change made by Tab.
    if (grid->hasFocus()) grid->clearFocus();
    grid->setFocus(Qt::TabFocusReason);
    // The tooltip of a focus change shows once the change is over.
    QCoreApplication::processEvents();
    // Moves one key at a time, rows before columns: from (1,1) to (3,2) the keys are Down, Down,
    // Right.
    while (grid->currentRow() != row || grid->currentColumn() != column) {
        const int rowStep = row - grid->currentRow();
        const int columnStep = column - grid->currentColumn();
        const Qt::Key key = rowStep < 0      ? Qt::Key_Up
                            : rowStep > 0    ? Qt::Key_Down
                            : columnStep < 0 ? Qt::Key_Left
                                             : Qt::Key_Right;
        const GridCell before{grid->currentRow(), grid->currentColumn()};
        QTest::keyClick(grid, key);
        // A key that leaves the current cell where it was fails the test and ends the walk, so the
        // loop cannot run forever.
        if (before == GridCell{grid->currentRow(), grid->currentColumn()}) {
            ADD_FAILURE() << "the arrow keys do not reach " << row << "," << column;
            return {};
        }
    }
    return shownToolTip();
}

namespace {

QPushButton* rosterButtonOf(RosterButton button) {
    // The roster buttons are indexed by the command's numeric value.
    return rosterWindow().buttons[static_cast<std::size_t>(button)];
}

// Reads the display text of every cell in the model, rows scrolled out of view included; a null
// table gives no rows.
std::vector<TableRow> tableRows(const QTableView* table) {
    std::vector<TableRow> rows;
    if (table == nullptr) return rows;
    const QAbstractItemModel* model = table->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        TableRow cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells.push_back(model->index(row, column).data().toString().toStdString());
        rows.push_back(std::move(cells));
    }
    return rows;
}

void clickRow(QTableView* table, int row, Qt::KeyboardModifiers modifiers) {
    const QModelIndex index = table->model()->index(row, 0);
    // Scrolled first so the row's column-0 rectangle lies inside the viewport before its centre is
    // clicked.
    table->scrollTo(index);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers,
                      table->visualRect(index).center());
}

// Selects what a field holds and types over it, key by key; an empty text deletes it.
void typeOver(QWidget* field, std::string_view utf8) {
    // The click focuses the field, then Ctrl+A and Delete empty it.
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    typeKeys(field, utf8);
}

}  // namespace

void openRosterWindow() {
    ASSERT_NE(buttonOf(Button::RosterClicked), nullptr);
    QTest::mouseClick(buttonOf(Button::RosterClicked), Qt::LeftButton);
    ASSERT_NE(rosterWindow().window, nullptr);
    // The window must exist and be on screen before this returns.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rosterWindow().window));
}

bool rosterWindowShown() {
    return rosterWindow().window != nullptr && rosterWindow().window->isVisible();
}

bool batchPaneShown() {
    return rosterWindowShown() && rosterWindow().batchPane->isVisible();
}

void closeRosterWindow() {
    ASSERT_NE(rosterWindow().window, nullptr);
    // The window system's close, as the close box sends it.
    rosterWindow().window->windowHandle()->close();
}

void click(RosterButton button) {
    QPushButton* target = rosterButtonOf(button);
    ASSERT_NE(target, nullptr) << "the roster window is not open";
    ASSERT_TRUE(target->isVisible()) << target->objectName().toStdString() << " is not shown";
    QTest::mouseClick(target, Qt::LeftButton);
}

bool isEnabled(RosterButton button) {
    const QPushButton* target = rosterButtonOf(button);
    return target != nullptr && target->isEnabled();
}

std::string captionOf(RosterButton button) {
    const QPushButton* target = rosterButtonOf(button);
    return target != nullptr ? target->text().toStdString() : std::string();
}

std::vector<TableRow> memberTable() {
    return tableRows(rosterWindow().memberTable);
}

void selectMembers(const std::vector<int>& rows) {
    QTableView* table = rosterWindow().memberTable;
    ASSERT_NE(table, nullptr);
    if (rows.empty()) {
        // An empty list clears the selection directly rather than by a click.
        table->clearSelection();
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        clickRow(table, rows[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
}

std::string rosterStatus() {
    return rosterWindow().statusLine != nullptr ? rosterWindow().statusLine->text().toStdString()
                                                : std::string();
}

void pasteIntoListBox(std::string_view utf8) {
    QPlainTextEdit* box = rosterWindow().listBox;
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    // The text goes through the real clipboard, so it also lands in clipboardHistory.
    putOnClipboard(utf8);
    QTest::mouseClick(box->viewport(), Qt::LeftButton);
    // Ctrl+A then Ctrl+V, so the pasted text replaces everything in the box.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

std::string listBoxText() {
    return rosterWindow().listBox != nullptr ? rosterWindow().listBox->toPlainText().toStdString()
                                             : std::string();
}

std::vector<PreviewRow> previewTable() {
    std::vector<PreviewRow> rows;
    const QTableView* table = rosterWindow().lineTable;
    if (table == nullptr) return rows;
    const std::vector<TableRow> cells = tableRows(table);
    for (std::size_t row = 0; row < cells.size(); ++row) {
        const QModelIndex index = table->model()->index(static_cast<int>(row), 0);
        // Marked means column 0 has any background; dropped means its font is struck out, and a
        // row with no font reads as a default font, not struck out.
        rows.push_back({cells[row], index.data(Qt::BackgroundRole).isValid(),
                        index.data(Qt::FontRole).value<QFont>().strikeOut()});
    }
    return rows;
}

int chosenPreviewLine() {
    const QTableView* table = rosterWindow().lineTable;
    if (table == nullptr) return -1;
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    // The first selected row only; -1 when nothing is selected.
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void choosePreviewLine(int index) {
    QTableView* table = rosterWindow().lineTable;
    ASSERT_NE(table, nullptr);
    clickRow(table, index, Qt::NoModifier);
    ASSERT_EQ(chosenPreviewLine(), index);
}

void typeCorrection(std::string_view name, std::string_view className) {
    ASSERT_NE(rosterWindow().nameField, nullptr);
    typeOver(rosterWindow().nameField, name);
    // The class field is a combo box, so the typing goes to its line edit.
    typeOver(rosterWindow().classField->lineEdit(), className);
}

std::string correctionName() {
    return rosterWindow().nameField != nullptr ? rosterWindow().nameField->text().toStdString()
                                               : std::string();
}

std::string correctionClass() {
    return rosterWindow().classField != nullptr
               ? rosterWindow().classField->currentText().toStdString()
               : std::string();
}

std::vector<std::string> classSuggestions() {
    std::vector<std::string> suggestions;
    const QComboBox* field = rosterWindow().classField;
    // None when the class field is missing.
    for (int i = 0; field != nullptr && i < field->count(); ++i)
        suggestions.push_back(field->itemText(i).toStdString());
    return suggestions;
}

std::string batchSummary() {
    return rosterWindow().summaryLine != nullptr ? rosterWindow().summaryLine->text().toStdString()
                                                 : std::string();
}

ProgressSeen progress() {
    ProgressSeen seen;
    const QProgressBar* bar = rosterWindow().progressBar;
    if (bar == nullptr) return seen;
    // shown is the bar's own visibility; value, maximum and text are read whether it shows or not.
    seen.shown = bar->isVisible();
    seen.value = bar->value();
    seen.maximum = bar->maximum();
    seen.text = rosterWindow().progressText->text().toStdString();
    return seen;
}

bool openListFileViaDialog(const std::filesystem::path& file) {
    bool seen = false;
    // This timer fires only inside the modal loop that click() opens, and it lives only until this
    // function returns.
    QTimer poll;
    poll.setInterval(10);
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (dialog == nullptr || !dialog->isVisible() || dialog->objectName() != u"打开名单"_qs)
                continue;
            // A second sighting (the dialog still open after the typed Return) or the 20 s limit
            // rejects the dialog instead of typing again.
            if (seen || clock.elapsed() > 20000) {
                dialog->reject();
                return;
            }
            seen = true;
            auto* nameBox = dialog->findChild<QLineEdit*>(u"fileNameEdit"_qs);
            if (nameBox == nullptr) {
                dialog->reject();
                return;
            }
            QApplication::setActiveWindow(dialog);
            nameBox->setFocus(Qt::OtherFocusReason);
            nameBox->clear();
            // The path's native string is decoded as Qt decodes file names and typed one character
            // at a time.
            for (const QChar ch : QFile::decodeName(QByteArray::fromStdString(file.string())))
                QTest::sendKeyEvent(QTest::Click, nameBox, Qt::Key_unknown, QString(ch),
                                    Qt::NoModifier);
            QTest::keyClick(nameBox, Qt::Key_Return);
            return;
        }
    });
    poll.start();
    click(RosterButton::OpenListFile);
    // True when the open dialog was seen at least once.
    return seen;
}

namespace {

QWidget* windowOf(Window window) {
    switch (window) {
        case Window::Main:
            return mainWindow().window;
        case Window::AddMember:
            return addMemberDialog().dialog;
        case Window::Roster:
            // Roster, like any other value, falls through to the roster window.
            break;
    }
    return rosterWindow().window;
}

ControlKind kindOf(const QWidget* control) {
    // The grid first: it is a scroll area, as the tables are.
    if (control->inherits("tavolin::ScheduleGrid")) return ControlKind::Grid;
    // Tested in order and the first match wins.
    if (control->inherits("QLabel")) return ControlKind::Label;
    if (control->inherits("QComboBox")) return ControlKind::List;
    if (control->inherits("QPushButton")) return ControlKind::Button;
    if (control->inherits("QLineEdit")) return ControlKind::LineEdit;
    if (control->inherits("QPlainTextEdit")) return ControlKind::TextBox;
    if (control->inherits("QTableView")) return ControlKind::Table;
    if (control->inherits("QProgressBar")) return ControlKind::ProgressBar;
    return ControlKind::Other;
}

Place placeOf(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

}  // namespace

int atDisplayDpi(int at96) {
    // This front-end returns the 96-DPI values unchanged.
    return at96;
}

Place atDisplayDpi(Place at96) {
    return at96;
}

std::optional<ControlSeen> control(Window window, std::string_view name) {
    QWidget* top = windowOf(window);
    if (top == nullptr) return std::nullopt;
    // findChild searches every descendant by object name and returns the first match.
    const auto* found = top->findChild<QWidget*>(qString(name));
    if (found == nullptr) return std::nullopt;
    ControlSeen seen;
    seen.kind = kindOf(found);
    seen.place = placeOf(found->geometry());
    // The text is taken by widget type; a table, grid or progress bar keeps an empty text.
    if (const auto* label = qobject_cast<const QLabel*>(found)) {
        seen.text = label->text().toStdString();
    } else if (const auto* button = qobject_cast<const QPushButton*>(found)) {
        seen.text = button->text().toStdString();
    } else if (const auto* field = qobject_cast<const QLineEdit*>(found)) {
        seen.text = field->text().toStdString();
    } else if (const auto* box = qobject_cast<const QComboBox*>(found)) {
        seen.text = box->currentText().toStdString();
    } else if (const auto* edit = qobject_cast<const QPlainTextEdit*>(found)) {
        seen.text = edit->toPlainText().toStdString();
    }
    seen.visible = found->isVisible();
    seen.enabled = found->isEnabled();
    return seen;
}

WindowSeen windowSeen(Window window) {
    WindowSeen seen;
    QWidget* top = windowOf(window);
    if (top == nullptr) return seen;
    seen.title = top->windowTitle().toStdString();
    // The outer frame gives both the laid-out size and the frame.
    seen.laidOutWidth = top->frameGeometry().width();
    seen.laidOutHeight = top->frameGeometry().height();
    seen.frame = placeOf(top->frameGeometry());
    seen.workArea = placeOf(top->screen()->availableGeometry());
    // Fixed means the minimum and maximum sizes are equal.
    seen.fixedSize = top->minimumSize() == top->maximumSize();
    const Qt::WindowFlags flags = top->windowFlags();
    seen.maximizeBox = flags.testFlag(Qt::WindowMaximizeButtonHint);
    seen.minimizeBox = flags.testFlag(Qt::WindowMinimizeButtonHint);
    seen.closeBox = flags.testFlag(Qt::WindowCloseButtonHint);
    // Ownerless here means only that the widget has no parent.
    seen.ownerless = top->parent() == nullptr;
    seen.shown = top->isVisible();
    seen.active = top->isActiveWindow();
    return seen;
}

void closeWindow(Window window, Closing how) {
    QWidget* top = windowOf(window);
    ASSERT_NE(top, nullptr);
    // The guarded pointer turns null if the close destroys the window.
    const QPointer<QWidget> kept(top);
    switch (how) {
        case Closing::CloseBox:
            ASSERT_NE(top->windowHandle(), nullptr);
            top->windowHandle()->close();
            break;
        case Closing::Escape:
            // In the dialog, Escape goes to the name box; in the other windows, to the window
            // widget itself.
            QTest::keyClick(window == Window::AddMember ? addMemberDialog().memberNameBox : top,
                            Qt::Key_Escape);
            break;
        case Closing::AltF4:
            // The close request a window manager sends on Alt+F4.
            top->close();
            break;
    }
    // Lets the events the close queued run before the check.
    QApplication::processEvents();
    ASSERT_FALSE(kept.isNull()) << "the window was destroyed, not hidden";
}

std::vector<std::string> tableHeadings(std::string_view name) {
    std::vector<std::string> headings;
    QWidget* window = rosterWindow().window;
    // Searched for by object name in the roster window only.
    const auto* table = window != nullptr ? window->findChild<QTableView*>(qString(name)) : nullptr;
    if (table == nullptr) return headings;
    const QAbstractItemModel* model = table->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        headings.push_back(model->headerData(column, Qt::Horizontal).toString().toStdString());
    }
    return headings;
}

std::string nameBoxText() {
    const QLineEdit* box = addMemberDialog().memberNameBox;
    return box != nullptr ? box->text().toStdString() : std::string();
}

bool listFieldCompletesInline() {
    // The Qt front-end answers true.
    return true;
}

std::string clipboardText() {
    return QGuiApplication::clipboard()->text().toStdString();
}

void putOnClipboard(std::string_view utf8) {
    QGuiApplication::clipboard()->setText(qString(utf8));
}

bool waitUntil(const std::function<bool()>& done, int milliseconds) {
    // qWaitFor processes events between checks and returns done's last result.
    return QTest::qWaitFor(done, milliseconds);
}

}  // namespace tavolin::testing
