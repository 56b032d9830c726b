// "保存" with the real windows and the real save dialog on the offscreen platform: the dialog is
// found among the top-level widgets, a name is typed and confirmed, and the written file is read
// back by xlrd.

#include "export/save_workbook.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <deque>
#include <functional>

#include "shell/shell.h"
#include "test_support.h"
#include "xls_check.h"

namespace tavolin {
namespace {

using testing::folderEntries;
using testing::TempFolder;

// The temporary folder that main makes and sets as HOME; a test lists it before and after a save
// to see whether the save wrote anything there.
std::filesystem::path homeFolder;

// Every file and folder under `root`, with its size, as one list.
std::vector<std::string> treeListing(const std::filesystem::path& root) {
    std::vector<std::string> listing;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // Each entry is recorded with its size, and entries that are not regular files record 0,
        // so a file that grows or shrinks changes the listing.
        listing.push_back(entry.path().string() + " " +
                          std::to_string(entry.is_regular_file() ? entry.file_size() : 0));
    }
    // Sorted because recursive_directory_iterator gives no fixed order; two listings of an
    // unchanged tree then compare equal.
    std::sort(listing.begin(), listing.end());
    return listing;
}

// One call of the message hook as the code under test made it; the fixture keeps them in call
// order.
struct Message {
    QString text;
    QString caption;
    MessageIcon icon;
};

// What the user does in the save dialog and in the boxes it raises, one step after the other.
struct Step {
    // Type fills the dialog's name box and presses Return; Yes, No and Ok each answer the next
    // message box; Cancel presses Escape on the dialog.
    enum Kind { Type, Yes, No, Ok, Cancel };
    Kind kind;
    QString name = {};                        // Type: typed key by key, then Return
    std::function<void()> beforeReturn = {};  // Type: runs just before the Return
};

// A message box met while saving.
struct BoxSeen {
    QString text;
    bool overDialog = false;  // the save dialog was still open under it
};

// What the save dialog showed when it opened, and the boxes it raised.
struct DialogSeen {
    // Set on the first poll that finds the dialog; the fields below are a snapshot taken at that
    // moment, before anything is typed.
    bool opened = false;
    QString folder;
    QString typedName;
    QString filterShown;
    QStringList nameFilters;
    bool saveMode = false;
    bool nonNative = false;
    std::vector<BoxSeen> boxes;
    // The dialog was still open when the script had nothing left for it (or a box it expected
    // did not come), and was cancelled.
    bool leftOpen = false;

    // Matched on the end of the text because the start of the question names the file.
    bool askedToReplace() const {
        return std::any_of(boxes.begin(), boxes.end(), [](const BoxSeen& box) {
            return box.text.endsWith(u"要替换它吗？"_qs);
        });
    }
};

// Plays a script of steps on the next save dialog from a timer. A box that the script has no
// step for is answered Yes where it asks (the question before a replace), else OK. Whatever is
// still open after 20 s is closed, so that a hang fails the test instead of holding it.
class DialogDriver {
public:
    // The steps go into a deque so that each one can be popped from the front as it is used. The
    // timer polls every 10 ms, and the clock measures the 20 s limit.
    explicit DialogDriver(std::vector<Step> steps) : steps_(steps.begin(), steps.end()) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
        clock_.start();
    }

    // A reference into the driver; clickSave returns it by value, so the copy outlives the driver.
    const DialogSeen& seen() const { return seen_; }

private:
    // Steps of these kinds are meant for a message box. If one is at the front while only the save
    // dialog is up, the box it expected never came.
    static bool answersABox(Step::Kind kind) {
        return kind == Step::Yes || kind == Step::No || kind == Step::Ok;
    }

    // Only a visible QFileDialog with this object name counts, so any other file dialog is
    // ignored; returns null when there is none.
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

    // Each tick first checks the time limit, then answers at most one message box, and only when
    // no box is up does it act on the save dialog.
    void poll() {
        // After 20000 ms every visible QDialog is rejected; message boxes and file dialogs are
        // both QDialogs, so both kinds are closed.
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
            // Records whether the save dialog was still visible under the box, which is how the
            // tests tell a refusal inside the dialog from one raised after it closed.
            seen_.boxes.push_back({box->text(), visibleSaveDialog() != nullptr});
            // The default answer is Yes when the box has a Yes button, else Ok; a box step at the
            // front of the script overrides it.
            QMessageBox::StandardButton button =
                box->button(QMessageBox::Yes) != nullptr ? QMessageBox::Yes : QMessageBox::Ok;
            if (!steps_.empty() && answersABox(steps_.front().kind)) {
                const Step::Kind kind = steps_.front().kind;
                steps_.pop_front();
                button = kind == Step::Yes ? QMessageBox::Yes
                                           : (kind == Step::No ? QMessageBox::No : QMessageBox::Ok);
            }
            // A box may lack the chosen button (for instance No on a box with only OK), so the box
            // is rejected instead.
            if (QAbstractButton* answer = box->button(button)) {
                answer->click();
            } else {
                box->reject();
            }
            // Returning here leaves the save dialog alone while a box is open over it.
            return;
        }
        QFileDialog* dialog = visibleSaveDialog();
        // While a name is still being typed, no further step is started. Boxes are checked before
        // this line, so a box raised during the typing's Return is still answered.
        if (dialog == nullptr || typing_) return;
        if (!seen_.opened) record(dialog);
        // Either the script is used up or it is waiting for a box that is not there. The dialog is
        // marked leftOpen, the rest of the script is dropped, and Escape closes the dialog so the
        // click can return.
        if (steps_.empty() || answersABox(steps_.front().kind)) {
            seen_.leftOpen = true;
            steps_.clear();
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        // Copied before the pop, since popping destroys the front element.
        const Step step = steps_.front();
        steps_.pop_front();
        auto* nameBox = dialog->findChild<QLineEdit*>(u"fileNameEdit"_qs);
        // A missing name box also ends with Escape, so the test fails on its checks instead of
        // waiting.
        if (step.kind == Step::Cancel || nameBox == nullptr) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        // Typed from a timer of its own: a box the dialog raises runs a nested loop, and this
        // polling timer must keep firing to answer it.
        typing_ = true;
        QPointer<QLineEdit> target(nameBox);
        // With nameBox as the context object, Qt drops the call if the line edit is destroyed
        // before the zero-delay timer fires.
        QTimer::singleShot(0, nameBox, [this, target, step] {
            // Into the focused field of the active dialog, as a user types: the dialog keeps its
            // file list's selection in step with the text only then.
            QApplication::setActiveWindow(target->window());
            target->setFocus(Qt::OtherFocusReason);
            target->clear();
            // Key by key, as typed; QTest::keyClicks knows ASCII keys only.
            for (const QChar ch : step.name) {
                // One key event is sent per QChar, carrying the character as its text and no key
                // code, so Chinese names arrive as they would from a user.
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch),
                                    Qt::NoModifier);
            }
            // Runs after the name is in the box and before Return; the failed-save test uses it to
            // lower the file-size limit only for the write.
            if (step.beforeReturn) step.beforeReturn();
            if (target) QTest::keyClick(target, Qt::Key_Return);
            // Cleared only after keyClick returns, which may be after a nested loop for a box that
            // the polling timer has answered.
            typing_ = false;
        });
    }

    // Called once, on the first sight of the dialog. Reads the open folder, the prefilled name,
    // the shown filter text, the filter list, the accept mode and whether the non-native option is
    // set.
    void record(QFileDialog* dialog) {
        seen_.opened = true;
        seen_.folder = dialog->directory().absolutePath();
        if (auto* nameBox = dialog->findChild<QLineEdit*>(u"fileNameEdit"_qs)) {
            seen_.typedName = nameBox->text();
        }
        if (auto* types = dialog->findChild<QComboBox*>(u"fileTypeCombo"_qs)) {
            seen_.filterShown = types->currentText();
        }
        seen_.nameFilters = dialog->nameFilters();
        seen_.saveMode = dialog->acceptMode() == QFileDialog::AcceptSave;
        seen_.nonNative = dialog->testOption(QFileDialog::DontUseNativeDialog);
    }

    // The script still to play; its front is the next action.
    std::deque<Step> steps_;
    QTimer timer_;
    QElapsedTimer clock_;
    // True between scheduling the typing and the end of its Return.
    bool typing_ = false;
    DialogSeen seen_;
};

// The grid of the tests: names, an empty row, texts that look like numbers, dates and formulas,
// a TAB and a line break inside cells, and characters beyond GBK that GB18030 carries.
const char* const bodyUtf8[7][5] = {
    {"张三-李四", "", "王五", "", "赵六-钱七-孙八"},
    {"", "", "", "", ""},
    {"1-2", "007", "=1+1", "2017-09-01", "3.14"},
    {"周\t九", "吴\r\n十", "𠀀𪚥", "€", "TRUE"},
    {"李四", "李四", "李四", "李四", "李四"},
    {"", "郑十一", "", "", ""},
    {"王五-赵六", "", "", "冯十二", "—"},
};
// Row 0 of the sheet, one header per column.
const char* const headerUtf8[6] = {"项目",     "第1、2节", "第3、4节",
                                   "第5、6节", "第7、8节", "晚   上"};
// Column 0 of sheet rows 1 to 7, in row order.
const char* const weekdayUtf8[7] = {"一", "二", "三", "四", "五", "六", "日"};

// Sheet coordinates: row 0 is the header, column 0 the weekday, and the rest is bodyUtf8 shifted
// by one. For example, (4, 1) gives bodyUtf8[3][0] = "周\t九", and (0, 3) gives "第3、4节".
QString expectedCell(int row, int column) {
    if (row == 0) return QString::fromUtf8(headerUtf8[column]);
    if (column == 0) return QString::fromUtf8(weekdayUtf8[row - 1]);
    return QString::fromUtf8(bodyUtf8[row - 1][column - 1]);
}

class SaveWorkbookWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // The main window must be exposed before its save button is clicked and before the grid is
        // filled.
        createWindows();
        showMainWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow().window));
        // The executables bind the handler the same way.
        QObject::connect(mainWindow().saveButton, &QPushButton::clicked, [] { saveWorkbook(); });
        // Grid cell (r, c) gets bodyUtf8[r-1][c-1], the same text that expectedCell gives for
        // sheet cell (r, c).
        for (int r = 1; r <= 7; ++r) {
            for (int c = 1; c <= 5; ++c) setCellText(r, c, utf8ToText(bodyUtf8[r - 1][c - 1]));
        }
        // Every message the code under test reports through the hook is appended to messages_, so
        // tests can count and compare them.
        setMessageHook([this](const QString& text, const QString& caption, MessageIcon icon) {
            messages_.push_back({text, caption, icon});
        });
        // Each change of the clipboard is recorded, so tests see every line that was put there,
        // not just the last.
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [this] {
            clipboardTexts_.push_back(QGuiApplication::clipboard()->text());
        });
        // The first dialog opens in the current folder (the first test checks it), so the
        // temporary folder is made current. TearDown restores the old one.
        startFolder_ = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(folder_.path().string()));
    }

    void TearDown() override {
        // Drops the lambda that captures this, so a later clipboard change cannot reach a
        // destroyed fixture; the message hook is cleared for the same reason.
        QGuiApplication::clipboard()->disconnect();
        setMessageHook(nullptr);
        destroyWindowsForTest();
        QDir::setCurrent(startFolder_);
    }

    // Clicks "保存" and plays the steps on the dialog.
    DialogSeen clickSave(std::vector<Step> steps) {
        // Built before the click so that its timer already runs when the click's handler shows the
        // dialog; its timer fires inside the dialog's and boxes' loops.
        DialogDriver driver(std::move(steps));
        QTest::mouseClick(mainWindow().saveButton, Qt::LeftButton);
        return driver.seen();
    }
    // Clicks "保存", types `name` and confirms it.
    DialogSeen saveAs(const QString& name) { return clickSave({{Step::Type, name}}); }

    // The six expected cells of a row joined by TAB, the form that is compared with the clipboard
    // lines. For example, rowLine(7) starts with "日\t王五-赵六".
    QString rowLine(int row) const {
        QStringList cells;
        for (int c = 0; c < 6; ++c) cells << expectedCell(row, c);
        return cells.join(u'\t');
    }

    void expectTableIn(const std::filesystem::path& file) {
        testing::XlsExpectations expected;
        // No warnings from the reader, and exactly 8 rows by 6 columns.
        expected.noWarnings().size(8, 6);
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 6; ++c) {
                const QString text = expectedCell(r, c);
                // Empty cells must read as blank and every other cell as text, so "007", "3.14",
                // "TRUE" and "=1+1" must not become numbers, booleans or formulas.
                expected.text(r, c, text.toStdU16String())
                    .type(r, c, text.isEmpty() ? "blank" : "text")
                    .format(r, c, 2, 2, true, {1, 1, 1, 1});
            }
        }
        expected.columnWidth(0, 3510);
        for (int c = 1; c < 6; ++c) expected.columnWidth(c, 4790);
        expected.rowHeight(0, 28 * 20, true);
        for (int r = 1; r < 8; ++r) expected.rowHeight(r, 67 * 20, true);
        testing::expectXls(file, expected);
    }

    TempFolder folder_;
    QString startFolder_;
    std::vector<Message> messages_;
    QStringList clipboardTexts_;
};

TEST_F(SaveWorkbookWindows, SavesUnderAChineseNameInAChineseFolder) {
    const std::filesystem::path chineseFolder = folder_.path() / "课表 2017";
    std::filesystem::create_directory(chineseFolder);
    const std::vector<std::string> homeBefore = treeListing(homeFolder);

    // The name carries a relative folder part; it is taken relative to the dialog's folder, and
    // the suffix is added.
    const DialogSeen seen = saveAs(u"课表 2017/空闲表"_qs);

    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.folder, QString::fromStdString(folder_.path().string()));
    // The name box starts empty.
    EXPECT_EQ(seen.typedName, QString());
    EXPECT_EQ(seen.filterShown, u"表格文件（*.xls）"_qs);
    EXPECT_EQ(seen.nameFilters, QStringList{u"表格文件（*.xls）(*.xls)"_qs});
    EXPECT_TRUE(seen.saveMode);
    EXPECT_TRUE(seen.nonNative);
    EXPECT_TRUE(seen.boxes.empty());

    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, u"保存完毕"_qs);
    // The same text as UTF-16 code units, so the check does not rest on how the literal above was
    // read.
    EXPECT_EQ(messages_[0].text.toStdU16String(), std::u16string({0x4FDD, 0x5B58, 0x5B8C, 0x6BD5}));
    EXPECT_EQ(messages_[0].caption, u"成功"_qs);
    EXPECT_EQ(messages_[0].icon, MessageIcon::Information);

    const std::filesystem::path file = chineseFolder / "空闲表.xls";
    EXPECT_EQ(folderEntries(chineseFolder), std::set<std::string>{"空闲表.xls"});
    expectTableIn(file);

    // The clipboard got the eight row lines in order and keeps Sunday's.
    QStringList lines;
    for (int r = 0; r < 8; ++r) lines << rowLine(r);
    EXPECT_EQ(clipboardTexts_, lines);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), rowLine(7));
    // The grid is left as it was.
    EXPECT_EQ(getCellText(4, 1), utf8ToText("周\t九"));

    // After a save, the current folder is the one the file went to.
    EXPECT_EQ(QDir::currentPath(), QString::fromStdString(chineseFolder.string()));
    EXPECT_EQ(treeListing(homeFolder), homeBefore) << "the save left something in the home folder";
}

TEST_F(SaveWorkbookWindows, SecondSaveOpensInTheFirstFilesFolderAndReplacesAfterAsking) {
    const std::filesystem::path first = folder_.path() / "一";
    std::filesystem::create_directory(first);
    // An absolute path typed into a dialog opened in folder_.
    const DialogSeen seenFirst = saveAs(QString::fromStdString((first / "a").string()));
    EXPECT_EQ(seenFirst.folder, QString::fromStdString(folder_.path().string()));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, u"保存完毕"_qs);

    // A three-byte file already named b.xls, so the second save must ask before replacing it; the
    // default Yes answers the question.
    testing::writeFileBytes(first / "b.xls", {'o', 'l', 'd'});
    // Changes one cell so the two workbooks differ and a.xls can be checked to be untouched.
    setCellText(1, 1, utf8ToText("新的内容"));
    const DialogSeen seenSecond = saveAs(u"b.xls"_qs);
    EXPECT_EQ(seenSecond.folder, QString::fromStdString(first.string()));
    EXPECT_TRUE(seenSecond.askedToReplace());
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[1].text, u"保存完毕"_qs);
    EXPECT_EQ(folderEntries(first), (std::set<std::string>{"a.xls", "b.xls"}));
    // The first file still holds the first content.
    testing::expectXls(first / "a.xls", testing::XlsExpectations().text(1, 1, u"张三-李四"));
    testing::expectXls(first / "b.xls", testing::XlsExpectations().text(1, 1, u"新的内容"));
}

TEST_F(SaveWorkbookWindows, CancelWritesNothingAndSaysNothing) {
    // setText itself fires dataChanged, so the record is cleared afterwards and only changes made
    // during the save count.
    QGuiApplication::clipboard()->setText(u"before"_qs);
    clipboardTexts_.clear();
    const DialogSeen seen = clickSave({{Step::Cancel}});
    EXPECT_TRUE(seen.opened);
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(clipboardTexts_.isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"before"_qs);
    EXPECT_TRUE(folderEntries(folder_.path()).empty());
    // A cancelled save leaves the current folder where it was.
    EXPECT_EQ(QDir::currentPath(), QString::fromStdString(folder_.path().string()));
}

TEST_F(SaveWorkbookWindows, FailedSaveKeepsTheOldFileAndSaysSo) {
    const std::filesystem::path target = folder_.path() / "old.xls";
    const std::vector<std::uint8_t> oldBytes = {'o', 'l', 'd'};
    testing::writeFileBytes(target, oldBytes);

    // A file-size limit smaller than the workbook makes the write fail for real.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    clickSave({{Step::Type, u"old"_qs, [saved] {
                    const rlimit small{4096, saved.rlim_max};
                    ::setrlimit(RLIMIT_FSIZE, &small);
                }}});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_EQ(messages_.size(), 1u);
    const QString expected =
        u"保存失败："_qs + QString::fromStdString(target.string()) + u"\n文件超出了允许的大小"_qs;
    EXPECT_EQ(messages_[0].text, expected);
    EXPECT_EQ(messages_[0].caption, u"信息："_qs);
    EXPECT_FALSE(messages_[0].text.contains(u"保存完毕"_qs));
    // The old three bytes are intact, so the failed write neither truncated nor replaced the file.
    EXPECT_EQ(testing::readFileBytes(target), oldBytes);
    // The failed save leaves no other file behind.
    EXPECT_EQ(folderEntries(folder_.path()), std::set<std::string>{"old.xls"});
}

TEST_F(SaveWorkbookWindows, OverlongCellIsCutAndNamed) {
    Text longText;
    // 40000 characters, more than the 32767 kept per cell.
    for (int i = 0; i < 40000; ++i) longText += utf8ToText("长");
    setCellText(2, 2, longText);
    setCellText(3, 4, longText);
    saveAs(u"long"_qs);
    ASSERT_EQ(messages_.size(), 1u);
    // Grid cell (2, 2) is sheet row 2, column 2, named C3 (column C, row 2 + 1); grid cell (3, 4)
    // is E4.
    EXPECT_EQ(messages_[0].text, u"保存完毕\n（以下单元格过长，已截断：C3、E4）"_qs);
    EXPECT_EQ(messages_[0].caption, u"成功"_qs);
    testing::expectXls(folder_.path() / "long.xls", testing::XlsExpectations()
                                                        .text(2, 2, std::u16string(32767, u'长'))
                                                        .text(1, 1, u"张三-李四"));
}

TEST_F(SaveWorkbookWindows, TypedNamesGetTheWorkbookSuffix) {
    struct Case {
        const char* typed;
        const char* saved;
    };
    // The suffix is added unless the name already ends in .xls in any case. A trailing dot is
    // dropped first, so "名单." gives "名单.xls" and "x.xls." gives "x.xls"; "表.xlsx" still gets
    // ".xls".
    const Case cases[] = {
        {"v1.2", "v1.2.xls"},       {"张三.李四", "张三.李四.xls"}, {"名单.", "名单.xls"},
        {"x.XLS", "x.XLS"},         {"空闲表", "空闲表.xls"},       {"x.xls.", "x.xls"},
        {"表.xlsx", "表.xlsx.xls"},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case saves into a fresh folder of its own, made current, so no earlier file can
        // trigger a replace question.
        const std::filesystem::path rowFolder = folder_.path() / std::to_string(row++);
        std::filesystem::create_directory(rowFolder);
        QDir::setCurrent(QString::fromStdString(rowFolder.string()));
        messages_.clear();

        const DialogSeen seen = saveAs(QString::fromUtf8(c.typed));

        EXPECT_TRUE(seen.boxes.empty());
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].text, u"保存完毕"_qs);
        EXPECT_EQ(folderEntries(rowFolder), std::set<std::string>{c.saved});
    }
    // Only the first case's workbook is checked cell by cell.
    expectTableIn(folder_.path() / "0" / "v1.2.xls");
}

TEST_F(SaveWorkbookWindows, ReplaceQuestionNamesTheFinalFileBeforeItIsReplaced) {
    const std::filesystem::path old = folder_.path() / "v1.2.xls";
    const std::vector<std::uint8_t> oldBytes = {'o', 'l', 'd'};
    testing::writeFileBytes(old, oldBytes);

    // Declined: the dialog stays open for another name, and nothing is written.
    const DialogSeen declined = clickSave({{Step::Type, u"v1.2"_qs}, {Step::No}, {Step::Cancel}});
    ASSERT_EQ(declined.boxes.size(), 1u);
    // The question names the final file with its added suffix, not the typed "v1.2".
    EXPECT_EQ(declined.boxes[0].text, u"“v1.2.xls”已存在。\n要替换它吗？"_qs);
    EXPECT_TRUE(declined.boxes[0].overDialog);
    EXPECT_FALSE(declined.leftOpen);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(testing::readFileBytes(old), oldBytes);
    EXPECT_EQ(folderEntries(folder_.path()), std::set<std::string>{"v1.2.xls"});

    const DialogSeen agreed = clickSave({{Step::Type, u"v1.2"_qs}, {Step::Yes}});
    ASSERT_EQ(agreed.boxes.size(), 1u);
    EXPECT_TRUE(agreed.boxes[0].overDialog);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, u"保存完毕"_qs);
    EXPECT_EQ(folderEntries(folder_.path()), std::set<std::string>{"v1.2.xls"});
    expectTableIn(old);
}

TEST_F(SaveWorkbookWindows, UnsaveableNamesAreRefusedWhileTheDialogIsOpen) {
    std::filesystem::create_directory(folder_.path() / "data.xls");
    const QString root = QString::fromStdString(folder_.path().string());
    struct Case {
        const char* name;
        QString typed;
        QString refusal;
    };
    // A missing folder is named by its path. For "data", the suffix is added before the check, so
    // the refusal names data.xls, which is a folder.
    const Case cases[] = {
        {"a folder that does not exist", u"无此文件夹/表"_qs,
         u"文件夹不存在："_qs + root + u"/无此文件夹\n请检查路径后重试"_qs},
        {"a folder's name", u"data"_qs,
         u"该路径是一个文件夹："_qs + root + u"/data.xls\n请换一个文件名"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir::setCurrent(root);
        messages_.clear();

        // Refused, then a good name in the same dialog.
        const DialogSeen seen =
            clickSave({{Step::Type, c.typed}, {Step::Ok}, {Step::Type, u"表"_qs}});

        ASSERT_EQ(seen.boxes.size(), 1u);
        EXPECT_EQ(seen.boxes[0].text, c.refusal);
        EXPECT_TRUE(seen.boxes[0].overDialog);
        EXPECT_FALSE(seen.leftOpen);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].text, u"保存完毕"_qs);
        EXPECT_EQ(folderEntries(folder_.path()), (std::set<std::string>{"data.xls", "表.xls"}));
        // The folder named data.xls is left empty.
        EXPECT_TRUE(std::filesystem::is_empty(folder_.path() / "data.xls"));
        // Removed so the next case starts from the same folder contents.
        std::filesystem::remove(folder_.path() / "表.xls");
    }
}

TEST_F(SaveWorkbookWindows, ReadOnlyFileIsRefusedAfterTheQuestion) {
    const std::filesystem::path target = folder_.path() / "只读.xls";
    const std::vector<std::uint8_t> oldBytes = {'o', 'l', 'd'};
    testing::writeFileBytes(target, oldBytes);
    ::chmod(target.c_str(), 0444);

    const DialogSeen seen = clickSave({{Step::Type, u"只读"_qs}, {Step::Yes}});

    EXPECT_TRUE(seen.askedToReplace());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text,
              u"保存失败："_qs + QString::fromStdString(target.string()) + u"\n文件为只读"_qs);
    EXPECT_EQ(messages_[0].caption, u"信息："_qs);
    EXPECT_EQ(messages_[0].icon, MessageIcon::Warning);
    EXPECT_EQ(testing::readFileBytes(target), oldBytes);
    // The save did not change the file's permissions.
    EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0444));
    EXPECT_EQ(folderEntries(folder_.path()), std::set<std::string>{"只读.xls"});
}

TEST_F(SaveWorkbookWindows, SaveThroughALinkWritesTheFileItNames) {
    const std::filesystem::path data = folder_.path() / "数据";
    std::filesystem::create_directory(data);
    testing::writeFileBytes(data / "real.xls", {'o', 'l', 'd'});
    const std::filesystem::path link = folder_.path() / "link.xls";
    // A relative link in folder_ pointing into 数据.
    std::filesystem::create_symlink("数据/real.xls", link);

    const DialogSeen seen = clickSave({{Step::Type, u"link"_qs}, {Step::Yes}});

    EXPECT_TRUE(seen.askedToReplace());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, u"保存完毕"_qs);
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    // The link is kept with the same target, and the workbook lands in the file it points to.
    EXPECT_EQ(std::filesystem::read_symlink(link), "数据/real.xls");
    EXPECT_EQ(folderEntries(folder_.path()), (std::set<std::string>{"link.xls", "数据"}));
    EXPECT_EQ(folderEntries(data), std::set<std::string>{"real.xls"});
    expectTableIn(data / "real.xls");
}

TEST_F(SaveWorkbookWindows, LongestLegalNameSaves) {
    // 83 characters of 3 bytes and "ab": with ".xls" the name is 255 bytes, the longest the
    // folder takes.
    QString typed;
    for (int i = 0; i < 83; ++i) typed += u'表';
    typed += u"ab"_qs;
    const std::string saved = typed.toStdString() + ".xls";
    // In UTF-8 bytes: 83 × 3 + 2 + 4 = 255.
    ASSERT_EQ(saved.size(), 255u);
    // Skipped on file systems whose longest name is not 255 bytes, where the count above would
    // prove nothing.
    if (::pathconf(folder_.path().c_str(), _PC_NAME_MAX) != 255) {
        GTEST_SKIP() << "the temporary folder's names are not 255 bytes long";
    }

    saveAs(typed);

    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, u"保存完毕"_qs);
    EXPECT_EQ(folderEntries(folder_.path()), std::set<std::string>{saved});
    expectTableIn(folder_.path() / saved);
}

}  // namespace
}  // namespace tavolin

int main(int argc, char** argv) {
    // A home folder of its own, so that the test sees anything the program leaves there.
    char pattern[] = "/tmp/tavolin-home-XXXXXX";
    // Without a temporary home no test runs, and the program returns 2.
    if (::mkdtemp(pattern) == nullptr) return 2;
    // A fresh, empty folder, which the tests compare with itself before and after a save.
    tavolin::homeFolder = pattern;
    ::setenv("HOME", pattern, 1);
    // Unset so that the XDG locations fall back to folders under the new HOME.
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        ::unsetenv(name);
    }
    // Set before QApplication is made, since the platform is chosen when it is built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        QApplication application(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(tavolin::homeFolder, ignored);
    return result;
}
