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

#include "shell/qt/fixed_frame_window.h"
#include "shell/qt/qt_front_end.h"
#include "shell/qt/windows.h"

namespace tavolin {
namespace {

RosterWindowControls controls;

// The window's outer size; its panes share the area above the progress strip.
constexpr QSize outerSize(600, 460);
constexpr QRect paneArea(0, 0, 600, 380);

// The controls' names, by RosterCommand.
constexpr std::array<const char*, rosterCommandCount> buttonNames = {
    "删除",     "重试",           "全部重新填入", "重建表格", "批量添加",
    "粘贴",     "打开文件",       "读取名单",     "修改",     "移除此行",
    "保留重复", "移除有问题的行", "开始",         "返回名单", "取消",
};

struct ButtonPlace {
    RosterCommand command;
    QRect geometry;
};

// Placed on the member pane, the batch pane and the progress strip.
const ButtonPlace memberPaneButtons[] = {
    {RosterCommand::Remove, {8, 316, 64, 28}},
    {RosterCommand::Retry, {80, 316, 64, 28}},
    {RosterCommand::RefillAll, {152, 316, 100, 28}},
    {RosterCommand::Rebuild, {260, 316, 80, 28}},
    {RosterCommand::ShowBatchPane, {496, 316, 80, 28}},
};
const ButtonPlace batchPaneButtons[] = {
    {RosterCommand::PasteList, {8, 280, 56, 28}},
    {RosterCommand::OpenListFile, {68, 280, 72, 28}},
    {RosterCommand::ReadList, {144, 280, 64, 28}},
    {RosterCommand::ApplyCorrection, {512, 224, 64, 24}},
    {RosterCommand::DropLine, {216, 252, 72, 28}},
    {RosterCommand::KeepRepeat, {292, 252, 80, 28}},
    {RosterCommand::DropProblemLines, {376, 252, 104, 28}},
    {RosterCommand::StartBatch, {416, 342, 72, 28}},
    {RosterCommand::ShowMemberPane, {496, 342, 80, 28}},
};
const ButtonPlace stripButtons[] = {
    {RosterCommand::CancelBatch, {496, 382, 80, 28}},
};

RosterWindowModel& model() {
    return rosterWindowModel();
}

QString fromUtf16(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

// One of the window's two tables over the model, read row by row.
class TableAdapter : public QAbstractTableModel {
public:
    enum class Kind { Members, Lines };

    TableAdapter(Kind kind, QObject* parent) : QAbstractTableModel(parent), kind_(kind) {}

    int rowCount(const QModelIndex& parent) const override {
        if (parent.isValid()) return 0;
        return kind_ == Kind::Members ? model().memberCount() : model().lineCount();
    }

    int columnCount(const QModelIndex& parent) const override {
        if (parent.isValid()) return 0;
        return kind_ == Kind::Members ? static_cast<int>(RosterWindowModel::memberHeadings.size())
                                      : static_cast<int>(RosterWindowModel::lineHeadings.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const int row = index.row();
        const auto column = static_cast<std::size_t>(index.column());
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
        if (kind_ == Kind::Members) return {};
        const RosterPreviewLine& line = model().line(row);
        if (role == Qt::BackgroundRole && line.marked && !line.dropped)
            return QColor(255, 236, 179);
        if (role == Qt::ForegroundRole && line.dropped) return QColor(Qt::gray);
        if (role == Qt::FontRole && line.dropped) {
            QFont font;
            font.setStrikeOut(true);
            return font;
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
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

    void renew() {
        beginResetModel();
        endResetModel();
    }

    void rowChanged(int row) { emit dataChanged(index(row, 0), index(row, columnCount({}) - 1)); }

private:
    Kind kind_;
};

class RosterWindowWidget : public FixedFrameWindow {
public:
    RosterWindowWidget() : FixedFrameWindow(outerSize) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        hideRosterWindow();
        event->ignore();
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            close();
            return;
        }
        FixedFrameWindow::keyPressEvent(event);
    }
};

TableAdapter* memberAdapter = nullptr;
TableAdapter* lineAdapter = nullptr;
// Set while the widgets are set from the model, whose values they then only repeat.
bool followingModel = false;

QTableView* makeTable(QWidget* parent, const char* name, TableAdapter* adapter, QRect geometry,
                      QAbstractItemView::SelectionMode selection,
                      std::initializer_list<int> widths) {
    auto* table = new QTableView(parent);
    table->setObjectName(QString::fromUtf8(name));
    table->setModel(adapter);
    table->setGeometry(geometry);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(selection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    table->verticalHeader()->hide();
    // Rows of one height: the table never measures thousands of rows.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setHighlightSections(false);
    int column = 0;
    for (const int width : widths) table->setColumnWidth(column++, width);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

QLabel* makeText(QWidget* parent, const char* name, QRect geometry) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

void placeButtons(QWidget* parent, std::span<const ButtonPlace> places) {
    for (const ButtonPlace& place : places) {
        auto* button = new QPushButton(parent);
        const auto index = static_cast<std::size_t>(place.command);
        button->setObjectName(QString::fromUtf8(buttonNames[index]));
        button->setAutoDefault(false);
        button->setGeometry(place.geometry);
        QObject::connect(button, &QPushButton::clicked,
                         [command = place.command] { model().command(command); });
        controls.buttons[index] = button;
    }
}

void showSelection() {
    const QScopedValueRollback following(followingModel, true);
    QItemSelection members;
    for (const int row : model().selectedMembers())
        members.select(memberAdapter->index(row, 0),
                       memberAdapter->index(row, memberAdapter->columnCount({}) - 1));
    controls.memberTable->selectionModel()->select(members, QItemSelectionModel::ClearAndSelect);
    const int chosen = model().chosenLine();
    if (chosen < 0) {
        controls.lineTable->selectionModel()->clearSelection();
        return;
    }
    const QModelIndex line = lineAdapter->index(chosen, 0);
    controls.lineTable->selectionModel()->setCurrentIndex(
        line, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    controls.lineTable->scrollTo(line);
}

void showCommands() {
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
    controls.progressBar->setVisible(progress.shown);
    controls.progressText->setVisible(progress.shown);
    controls.progressBar->setRange(0, std::max(progress.total, 1));
    controls.progressBar->setValue(progress.done);
    controls.progressText->setText(QString::fromStdString(progress.textUtf8));
}

void showPane() {
    controls.memberPane->setVisible(model().pane() == RosterPane::Members);
    controls.batchPane->setVisible(model().pane() == RosterPane::Batch);
}

void showListText() {
    const QScopedValueRollback following(followingModel, true);
    controls.listBox->setPlainText(fromUtf16(model().listShown()));
}

void showCorrection() {
    const QScopedValueRollback following(followingModel, true);
    controls.nameField->setText(fromUtf16(model().correctionNameShown()));
    controls.classField->clear();
    for (const std::u16string& suggestion : model().classSuggestions())
        controls.classField->addItem(fromUtf16(suggestion));
    controls.classField->setEditText(fromUtf16(model().correctionClassShown()));
}

void follow(RosterWindowChange change, int index) {
    switch (change) {
        case RosterWindowChange::Members:
            memberAdapter->renew();
            break;
        case RosterWindowChange::Member:
            memberAdapter->rowChanged(index);
            break;
        case RosterWindowChange::Lines:
            lineAdapter->renew();
            break;
        case RosterWindowChange::Line:
            lineAdapter->rowChanged(index);
            break;
        case RosterWindowChange::Selection:
            showSelection();
            break;
        case RosterWindowChange::Commands:
            showCommands();
            break;
        case RosterWindowChange::Texts:
            showTexts();
            break;
        case RosterWindowChange::Pane:
            showPane();
            break;
        case RosterWindowChange::ListText:
            showListText();
            break;
        case RosterWindowChange::Correction:
            showCorrection();
            break;
    }
}

void makeMemberPane(QWidget* window) {
    auto* pane = new QWidget(window);
    pane->setGeometry(paneArea);
    controls.memberPane = pane;
    memberAdapter = new TableAdapter(TableAdapter::Kind::Members, window);
    controls.memberTable = makeTable(pane, "成员表", memberAdapter, QRect(8, 8, 568, 300),
                                     QAbstractItemView::ExtendedSelection, {80, 140, 130, 140, 56});
    QObject::connect(
        controls.memberTable->selectionModel(), &QItemSelectionModel::selectionChanged, [] {
            if (followingModel) return;
            std::vector<int> rows;
            for (const QModelIndex& row : controls.memberTable->selectionModel()->selectedRows())
                rows.push_back(row.row());
            model().selectMembers(std::move(rows));
        });
    placeButtons(pane, memberPaneButtons);
    controls.statusLine = makeText(pane, "名单状态", QRect(8, 350, 568, 22));
}

void makeBatchPane(QWidget* window) {
    auto* pane = new QWidget(window);
    pane->setGeometry(paneArea);
    controls.batchPane = pane;
    controls.listCaption = makeText(pane, "名单说明", QRect(8, 6, 568, 22));
    controls.listCaption->setText(
        QStringLiteral("每行一人：姓名、班级之间用 Tab、逗号或空格隔开（可从表格软件中复制）"));

    controls.listBox = new QPlainTextEdit(pane);
    controls.listBox->setObjectName(QStringLiteral("名单文本"));
    controls.listBox->setGeometry(8, 30, 200, 244);
    controls.listBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    QObject::connect(controls.listBox, &QPlainTextEdit::textChanged, [] {
        if (!followingModel) model().listTyped(controls.listBox->toPlainText().toStdU16String());
    });

    lineAdapter = new TableAdapter(TableAdapter::Kind::Lines, window);
    controls.lineTable = makeTable(pane, "预览表", lineAdapter, QRect(216, 30, 360, 188),
                                   QAbstractItemView::SingleSelection, {40, 70, 110});
    QObject::connect(
        controls.lineTable->selectionModel(), &QItemSelectionModel::selectionChanged, [] {
            if (followingModel) return;
            const QModelIndexList rows = controls.lineTable->selectionModel()->selectedRows();
            model().chooseLine(rows.isEmpty() ? -1 : rows.constFirst().row());
        });

    makeText(pane, "姓名说明", QRect(216, 224, 28, 24))->setText(QStringLiteral("姓名"));
    controls.nameField = new QLineEdit(pane);
    controls.nameField->setObjectName(QStringLiteral("改姓名"));
    controls.nameField->setGeometry(244, 224, 72, 24);
    QObject::connect(controls.nameField, &QLineEdit::textEdited, [](const QString& text) {
        if (!followingModel) model().correctionNameTyped(text.toStdU16String());
    });
    makeText(pane, "班级说明", QRect(320, 224, 28, 24))->setText(QStringLiteral("班级"));
    controls.classField = new QComboBox(pane);
    controls.classField->setObjectName(QStringLiteral("改班级"));
    controls.classField->setEditable(true);
    controls.classField->setInsertPolicy(QComboBox::NoInsert);
    controls.classField->setGeometry(348, 224, 160, 24);
    QObject::connect(controls.classField, &QComboBox::editTextChanged, [](const QString& text) {
        if (!followingModel) model().correctionClassTyped(text.toStdU16String());
    });

    placeButtons(pane, batchPaneButtons);
    controls.summaryLine = makeText(pane, "名单检查", QRect(8, 314, 568, 22));
}

void makeProgressStrip(QWidget* window) {
    controls.progressBar = new QProgressBar(window);
    controls.progressBar->setObjectName(QStringLiteral("进度条"));
    controls.progressBar->setGeometry(8, 386, 380, 20);
    controls.progressBar->setTextVisible(false);
    controls.progressText = makeText(window, "进度", QRect(396, 384, 96, 24));
    placeButtons(window, stripButtons);
}

}  // namespace

RosterWindowControls& rosterWindow() {
    return controls;
}

void destroyRosterWindow() {
    model().setChangeListener(nullptr);
    delete controls.window;
    controls = {};
    memberAdapter = nullptr;
    lineAdapter = nullptr;
}

void QtFrontEnd::createRosterWindow() {
    if (controls.window != nullptr) return;
    auto* window = new RosterWindowWidget;
    window->setObjectName(QStringLiteral("RosterWindow"));
    window->setWindowTitle(QString::fromUtf8(RosterWindowModel::title));
    controls.window = window;
    makeMemberPane(window);
    makeBatchPane(window);
    makeProgressStrip(window);
    model().setChangeListener(&follow);
    showSelection();
    showCommands();
    showTexts();
    showPane();
    showListText();
    showCorrection();
    window->centreOnScreen();
}

void QtFrontEnd::showRosterWindow() {
    QWidget* window = controls.window;
    if (window == nullptr) return;
    window->show();
    window->raise();
    window->activateWindow();
}

void QtFrontEnd::hideRosterWindow() {
    if (controls.window != nullptr) controls.window->hide();
}

}  // namespace tavolin
