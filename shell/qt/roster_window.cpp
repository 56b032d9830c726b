// The Qt front-end's roster window "成员名单": it shows rosterWindowModel() and forwards the user's
// clicks, selections and typing to it. The two tables read the model row by row, so that a list of
// many thousand lines is never copied into the widgets.

#include "shell/qt/roster_window.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <span>

#include "shell/qt/app_windows.h"
#include "shell/qt/fixed_frame_window.h"
#include "shell/qt/qt_front_end.h"

namespace tavolin {
namespace {

// Shared by every function below: the widgets of the one roster window, handed out by
// rosterWindow() and reset to all nullptr by destroyRosterWindow().
RosterWindowControls controls;

RosterWindowModel& model() {
    return rosterWindowModel();
}

QString fromUtf16(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

// One of the window's two tables over the model, read row by row.
class TableAdapter : public QAbstractTableModel {
public:
    // Picks which list of the model, and which headings, the adapter reads, so one adapter class
    // serves both tables.
    enum class Kind { Members, Lines };

    TableAdapter(Kind kind, QObject* parent) : QAbstractTableModel(parent), kind_(kind) {}

    // The table is flat: an index with a valid parent has no rows. The count is read from the
    // model each time, so after the model's list changes the view must be reset through renew()
    // before it asks for rows that may be gone.
    int rowCount(const QModelIndex& parent) const override {
        if (parent.isValid()) return 0;
        return kind_ == Kind::Members ? model().memberCount() : model().lineCount();
    }

    int columnCount(const QModelIndex& parent) const override {
        if (parent.isValid()) return 0;
        // data() indexes each member row and each line's cells by column, so every row needs at
        // least as many entries as there are headings.
        return kind_ == Kind::Members ? static_cast<int>(RosterWindowModel::memberHeadings.size())
                                      : static_cast<int>(RosterWindowModel::lineHeadings.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const int row = index.row();
        const auto column = static_cast<std::size_t>(index.column());
        // The string belongs to the model and is converted on each call; nothing is copied into
        // the adapter.
        const std::u16string& text =
            kind_ == Kind::Members ? model().member(row)[column] : model().line(row).cells[column];
        switch (role) {
            case Qt::DisplayRole:
                return fromUtf16(text);
            case Qt::ToolTipRole:
                // A text cut short by its column shows whole on hovering.
                return text.empty() ? QVariant() : QVariant(fromUtf16(text));
            default:
                break;
        }
        // Member rows carry only their text; colours and fonts below are for preview lines alone.
        if (kind_ == Kind::Members) return {};
        const RosterPreviewLine& line = model().line(row);
        // A line that is both marked and dropped gets the marked background as well as the dropped
        // text colour and struck-out font.
        if (role == Qt::BackgroundRole && line.looksMarked())
            return toQColor(layout::markedLineBackground);
        if (role == Qt::ForegroundRole && line.looksDropped())
            return toQColor(layout::droppedLineText);
        if (role == Qt::FontRole && line.looksDropped()) {
            QFont font;
            font.setStrikeOut(true);
            return font;
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Only horizontal display headings are given; a negative section is refused before the
        // cast to size_t would turn it into a huge index.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0) return {};
        const auto at = static_cast<std::size_t>(section);
        if (kind_ == Kind::Members)
            return at < RosterWindowModel::memberHeadings.size()
                       ? QString::fromUtf8(RosterWindowModel::memberHeadings[at])
                       : QVariant();
        return at < RosterWindowModel::lineHeadings.size()
                   ? QString::fromUtf8(RosterWindowModel::lineHeadings[at])
                   : QVariant();
    }

    // The model has already changed, so nothing happens between begin and end; the reset makes the
    // views read the row count again and drops their selection, which showSelection() has to set
    // again.
    void renew() {
        beginResetModel();
        endResetModel();
    }

    // Repaints one row across all its columns; the row count must be unchanged and the row must
    // exist.
    void rowChanged(int row) { emit dataChanged(index(row, 0), index(row, columnCount({}) - 1)); }

private:
    Kind kind_;
};

// Parented to the window, so deleting the window deletes them; destroyRosterWindow() then clears
// these pointers.
TableAdapter* memberAdapter = nullptr;
TableAdapter* lineAdapter = nullptr;
// Set while the widgets are set from the model, whose values they then only repeat.
bool followingModel = false;

// Each control's name and place in the window.
template <typename Control>
Control* placed(Control* control, layout::Control role) {
    // Returns the same control with its own type, so the callers can keep using it.
    const layout::ControlPlace& place = layout::place(role);
    control->setObjectName(QString::fromUtf8(place.name));
    control->setGeometry(toQRect(place.rect));
    return control;
}

QTableView* makeTable(QWidget* parent, layout::Control role, TableAdapter* adapter,
                      QAbstractItemView::SelectionMode selection, std::span<const int> widths) {
    auto* table = placed(new QTableView(parent), role);
    // The table's parent is the pane, while its adapter's parent is the window.
    table->setModel(adapter);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(selection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    table->verticalHeader()->hide();
    // Rows of one height: the table never measures thousands of rows.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font's line height plus 6 pixels: a 13-pixel font gives 19-pixel rows.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setHighlightSections(false);
    int column = 0;
    // Widths are applied from column 0 in order; the last column then stretches to the table's
    // right edge whatever width it was given.
    for (const int width : widths) table->setColumnWidth(column++, width);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

QLabel* makeText(QWidget* parent, layout::Control role) {
    auto* label = placed(new QLabel(parent), role);
    // Plain text, so a caption's characters never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setText(QString::fromUtf8(layout::place(role).caption));
    return label;
}

// The buttons shown with the part of the window that `parent` is.
void placeButtons(QWidget* parent, layout::Shown shown) {
    // Each button sits in the slot numbered by its command; showCommands() reads every slot, so
    // each command needs a button from one of the three calls.
    for (const layout::RosterButtonPlace& place : layout::rosterButtons()) {
        if (place.shown != shown) continue;
        auto* button = new QPushButton(parent);
        const auto index = static_cast<std::size_t>(place.command);
        button->setObjectName(QString::fromUtf8(place.name));
        button->setAutoDefault(false);
        button->setGeometry(toQRect(place.rect));
        QObject::connect(button, &QPushButton::clicked,
                         [command = place.command] { model().command(command); });
        controls.buttons[index] = button;
    }
}

void showSelection() {
    // followingModel stays true until the scope ends, even on the early return, and then goes back
    // to its earlier value; the selection changes made here fire selectionChanged, and the flag
    // keeps them from going back to the model.
    const QScopedValueRollback following(followingModel, true);
    QItemSelection members;
    // Each selected member becomes a full-width row range; ClearAndSelect replaces the old
    // selection, and an empty list clears it.
    for (const int row : model().selectedMembers())
        members.select(memberAdapter->index(row, 0),
                       memberAdapter->index(row, memberAdapter->columnCount({}) - 1));
    controls.memberTable->selectionModel()->select(members, QItemSelectionModel::ClearAndSelect);
    const int chosen = model().chosenLine();
    // A negative chosen line means none, so the line table's selection is cleared.
    if (chosen < 0) {
        controls.lineTable->selectionModel()->clearSelection();
        return;
    }
    const QModelIndex line = lineAdapter->index(chosen, 0);
    // The chosen row becomes both current and selected, so keyboard moves start from it, and it is
    // scrolled into view.
    controls.lineTable->selectionModel()->setCurrentIndex(
        line, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    controls.lineTable->scrollTo(line);
}

void showCommands() {
    // Walks every command from 0 to rosterCommandCount - 1; captions come from the model as UTF-8.
    for (int i = 0; i < rosterCommandCount; ++i) {
        QPushButton* button = controls.buttons[static_cast<std::size_t>(i)];
        const auto command = static_cast<RosterCommand>(i);
        button->setEnabled(model().enabled(command));
        button->setText(QString::fromStdString(model().caption(command)));
    }
}

void showTexts() {
    controls.statusLine->setText(QString::fromStdString(model().statusText()));
    controls.summaryLine->setText(QString::fromStdString(model().summaryText()));
    const RosterProgress& progress = model().progress();
    // progress.shown hides or shows the bar and its text together.
    controls.progressBar->setVisible(progress.shown);
    controls.progressText->setVisible(progress.shown);
    // The bar runs from 0 to the model's maximum, with done as its value.
    controls.progressBar->setRange(0, progress.barMaximum());
    controls.progressBar->setValue(progress.done);
    controls.progressText->setText(QString::fromStdString(progress.textUtf8));
}

void showPane() {
    // Both panes cover the same rosterPaneArea, so the model's pane value decides which one the
    // user sees.
    controls.memberPane->setVisible(model().pane() == RosterPane::Members);
    controls.batchPane->setVisible(model().pane() == RosterPane::Batch);
}

void showListText() {
    const QScopedValueRollback following(followingModel, true);
    // setPlainText fires textChanged; the flag keeps that echo from reaching listTyped.
    controls.listBox->setPlainText(fromUtf16(model().listShown()));
}

void showCorrection() {
    const QScopedValueRollback following(followingModel, true);
    controls.nameField->setText(fromUtf16(model().correctionNameShown()));
    // Clearing and refilling the combo box can change its edit text, which fires editTextChanged;
    // the flag covers that too. The edit text is set last, so the model's value wins over the
    // first added suggestion.
    controls.classField->clear();
    for (const std::u16string& suggestion : model().classSuggestions())
        controls.classField->addItem(fromUtf16(suggestion));
    controls.classField->setEditText(fromUtf16(model().correctionClassShown()));
}

// The window as the model shows it.
class RosterView : public RosterWindowView {
public:
    void showMembers() override { memberAdapter->renew(); }
    void showMember(int row) override { memberAdapter->rowChanged(row); }
    void showLines() override { lineAdapter->renew(); }
    void showLine(int row) override { lineAdapter->rowChanged(row); }
    void showSelection() override { tavolin::showSelection(); }
    void showCommands() override { tavolin::showCommands(); }
    void showTexts() override { tavolin::showTexts(); }
    void showPane() override { tavolin::showPane(); }
    void showListText() override { tavolin::showListText(); }
    void showCorrection() override { tavolin::showCorrection(); }
};

// The single instance whose address createRosterWindow() gives to the model; destroyRosterWindow()
// takes it back.
RosterView view;

void makeMemberPane(QWidget* window) {
    using enum layout::Control;
    auto* pane = new QWidget(window);
    pane->setGeometry(toQRect(layout::rosterPaneArea));
    controls.memberPane = pane;
    memberAdapter = new TableAdapter(TableAdapter::Kind::Members, window);
    controls.memberTable =
        makeTable(pane, MemberTable, memberAdapter, QAbstractItemView::ExtendedSelection,
                  layout::memberColumnWidths);
    // Every selection change by the user sends the model the full list of selected member rows.
    QObject::connect(
        controls.memberTable->selectionModel(), &QItemSelectionModel::selectionChanged, [] {
            if (followingModel) return;
            std::vector<int> rows;
            for (const QModelIndex& row : controls.memberTable->selectionModel()->selectedRows())
                rows.push_back(row.row());
            model().selectMembers(std::move(rows));
        });
    placeButtons(pane, layout::Shown::WithMemberPane);
    controls.statusLine = makeText(pane, StatusLine);
}

void makeBatchPane(QWidget* window) {
    using enum layout::Control;
    auto* pane = new QWidget(window);
    pane->setGeometry(toQRect(layout::rosterPaneArea));
    controls.batchPane = pane;
    controls.listCaption = makeText(pane, ListCaption);

    controls.listBox = placed(new QPlainTextEdit(pane), ListBox);
    controls.listBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Each change by the user sends the whole text of the list box.
    QObject::connect(controls.listBox, &QPlainTextEdit::textChanged, [] {
        if (!followingModel) model().listTyped(controls.listBox->toPlainText().toStdU16String());
    });

    lineAdapter = new TableAdapter(TableAdapter::Kind::Lines, window);
    controls.lineTable = makeTable(pane, PreviewTable, lineAdapter,
                                   QAbstractItemView::SingleSelection, layout::lineColumnWidths);
    QObject::connect(
        controls.lineTable->selectionModel(), &QItemSelectionModel::selectionChanged, [] {
            if (followingModel) return;
            const QModelIndexList rows = controls.lineTable->selectionModel()->selectedRows();
            // With single selection, the first selected row is the choice, and -1 when the
            // selection was cleared.
            model().chooseLine(rows.isEmpty() ? -1 : rows.constFirst().row());
        });

    makeText(pane, CorrectionNameCaption);
    controls.nameField = placed(new QLineEdit(pane), CorrectionName);
    // textEdited fires only for the user's typing, not for setText(); the flag is checked all the
    // same.
    QObject::connect(controls.nameField, &QLineEdit::textEdited, [](const QString& text) {
        if (!followingModel) model().correctionNameTyped(text.toStdU16String());
    });
    makeText(pane, CorrectionClassCaption);
    controls.classField = placed(new QComboBox(pane), CorrectionClass);
    controls.classField->setEditable(true);
    // Return in the class field does not add the typed class to the suggestions, so the list stays
    // the one the model gave.
    controls.classField->setInsertPolicy(QComboBox::NoInsert);
    // editTextChanged also fires for changes made by code, as in showCorrection(), hence the flag.
    QObject::connect(controls.classField, &QComboBox::editTextChanged, [](const QString& text) {
        if (!followingModel) model().correctionClassTyped(text.toStdU16String());
    });

    placeButtons(pane, layout::Shown::WithBatchPane);
    controls.summaryLine = makeText(pane, SummaryLine);
}

void makeProgressStrip(QWidget* window) {
    // The strip is placed on the window itself, not on a pane, so it shows with either pane, as do
    // the buttons placed with it.
    controls.progressBar = placed(new QProgressBar(window), layout::Control::ProgressBar);
    controls.progressBar->setTextVisible(false);
    controls.progressText = makeText(window, layout::Control::ProgressText);
    placeButtons(window, layout::Shown::Always);
}

}  // namespace

RosterWindowControls& rosterWindow() {
    return controls;
}

void destroyRosterWindow() {
    // The model lets go of the view first, so it makes no call into widgets being deleted.
    // Deleting the window deletes all its children, the adapters included; the reset leaves every
    // pointer at nullptr, so createRosterWindow() can build the window again.
    model().setView(nullptr);
    delete controls.window;
    controls = {};
    memberAdapter = nullptr;
    lineAdapter = nullptr;
}

void QtFrontEnd::createRosterWindow() {
    // A second call while the window exists does nothing.
    if (controls.window != nullptr) return;
    auto* window = new ProgramWindow(layout::Window::Roster);
    controls.window = window;
    makeMemberPane(window);
    makeBatchPane(window);
    makeProgressStrip(window);
    // The view is handed to the model only after all widgets and adapters exist, since each view
    // method uses them.
    model().setView(&view);
    window->centreOnScreen();
}

void QtFrontEnd::showRosterWindow() {
    QWidget* window = controls.window;
    // Without a window nothing shows; raise and activate bring an existing one to the front.
    if (window == nullptr) return;
    window->show();
    window->raise();
    window->activateWindow();
}

void QtFrontEnd::hideRosterWindow() {
    // Hiding keeps the widgets and the model's link to the view.
    if (controls.window != nullptr) controls.window->hide();
}

}  // namespace tavolin
