// "保存" with the real windows and the real save dialog, driven as a user drives them
// (tests/support/driver.h): a name is typed and confirmed, the boxes the dialog raises are
// answered, and the written file is read back by xlrd.

#include "handlers/save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/controls.h"
#include "test_support.h"
#include "web/unicode.h"
#include "windows_test.h"
#include "xls_check.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace tavolin {
namespace {

using testing::folderEntries;
using testing::SaveStep;
using testing::TempFolder;
using testing::utf8Of;
using testing::utf8Path;

// What a user types between a folder and a file name: a backslash on Windows, whose save dialog
// takes no slash in a name.
const std::string pathSeparator(1, static_cast<char>(std::filesystem::path::preferred_separator));

// Every file and folder under `root`, with its size, as one list.
std::vector<std::string> treeListing(const std::filesystem::path& root) {
    std::vector<std::string> listing;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // Entries that are not regular files are listed with size 0, so a new folder or link still
        // shows up as a new line.
        listing.push_back(utf8Of(entry.path()) + " " +
                          std::to_string(entry.is_regular_file() ? entry.file_size() : 0));
    }
    // The iterator gives no fixed order, so the list is sorted; two listings taken before and
    // after a save then compare equal only if nothing under root was added, removed or changed in
    // size.
    std::sort(listing.begin(), listing.end());
    return listing;
}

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
// The header row has six cells: a label over the weekday column, then one per column of the grid.
const char* const headerUtf8[6] = {"项目",     "第1、2节", "第3、4节",
                                   "第5、6节", "第7、8节", "晚   上"};
// Labels for grid rows 1 to 7, used as column 0 of the saved sheet.
const char* const weekdayUtf8[7] = {"一", "二", "三", "四", "五", "六", "日"};

// Maps sheet coordinates to the text the sheet should hold. Row 0 is the header, column 0 of rows
// 1 to 7 is the weekday, and the rest is shifted by one both ways; for example, (4, 1) gives
// bodyUtf8[3][0], "周\t九". (0, 0) takes the header branch and gives "项目".
std::string expectedCell(int row, int column) {
    if (row == 0) return headerUtf8[column];
    if (column == 0) return weekdayUtf8[row - 1];
    return bodyUtf8[row - 1][column - 1];
}

// Builds the string by appending `text` once per turn, so a zero or negative count gives an empty
// string.
std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

class SaveWorkbookWindows : public testing::WindowsTest {
protected:
    // Grid cells are numbered from 1, so body row r, column c goes to cell (r, c), leaving row 0
    // and column 0 to the header and weekdays. The working folder is switched to the temporary
    // one, so relative names typed in the dialog land there.
    void SetUp() override {
        WindowsTest::SetUp();
        for (int r = 1; r <= 7; ++r) {
            for (int c = 1; c <= 5; ++c) setCellText(r, c, utf8ToText(bodyUtf8[r - 1][c - 1]));
        }
        // Recorded before the switch so TearDown can go back; a save may also move the working
        // folder, as the first test checks.
        startFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
    }

    void TearDown() override {
        WindowsTest::TearDown();
        // Put back even after a test moved it, so the next test starts from the same folder.
        std::filesystem::current_path(startFolder_);
    }

    // Each SaveStep is one user action, taken in order on the dialog or on a box it raises.
    static testing::SaveDialogSeen clickSave(std::vector<SaveStep> steps) {
        return testing::saveViaDialog(std::move(steps));
    }
    // Clicks "保存", types `name` and confirms it.
    static testing::SaveDialogSeen saveAs(const std::string& name) {
        return clickSave({{SaveStep::Type, name}});
    }

    // Returned by reference so tests can clear the list between cases.
    static std::vector<testing::ShownMessage>& messages() { return testing::messages(); }

    // Joins the six expected cells of a sheet row with TABs, without escaping. The Thursday line,
    // rowLine(4), therefore holds six TABs: five between cells and one inside "周\t九".
    static std::string rowLine(int row) {
        std::string line;
        // Appended piece by piece: GCC 12 reports a false -Wrestrict for literal + string here.
        for (int c = 0; c < 6; ++c) {
            if (c > 0) line += '\t';
            line += expectedCell(row, c);
        }
        return line;
    }

    // Empty expected texts must read back as blank cells and all others as text. Every one of the
    // 48 cells carries the same format.
    static void expectTableIn(const std::filesystem::path& file) {
        testing::XlsExpectations expected;
        expected.noWarnings().size(8, 6);
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 6; ++c) {
                const std::string text = expectedCell(r, c);
                expected.text(r, c, unicode::utf8ToUtf16(text))
                    .type(r, c, text.empty() ? "blank" : "text")
                    .format(r, c, 2, 2, true, {1, 1, 1, 1});
            }
        }
        // The weekday column is narrower than the five period columns.
        expected.columnWidth(0, 3510);
        for (int c = 1; c < 6; ++c) expected.columnWidth(c, 4790);
        // Heights are given as a count times 20: 560 for the header row and 1340 for each day row.
        expected.rowHeight(0, 28 * 20, true);
        for (int r = 1; r < 8; ++r) expected.rowHeight(r, 67 * 20, true);
        testing::expectXls(file, expected);
    }

    // A fresh folder for each test, where its files are made and its saves are written.
    TempFolder folder_;
    std::filesystem::path startFolder_;
};

TEST_F(SaveWorkbookWindows, SavesUnderAChineseNameInAChineseFolder) {
    const std::filesystem::path chineseFolder = folder_.path() / utf8Path("课表 2017");
    std::filesystem::create_directory(chineseFolder);
    // Taken before the save and compared at the end, so any file the save writes or changes under
    // the home folder fails the test.
    const std::vector<std::string> homeBefore = treeListing(testing::testHomeFolder());

    // A relative name: the folder and the name are joined by the platform separator and resolved
    // against the working folder set in SetUp.
    const testing::SaveDialogSeen seen = saveAs("课表 2017" + pathSeparator + "空闲表");

    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.folder, utf8Of(folder_.path()));
    // The dialog opens with the name box empty, whatever the workbook holds.
    EXPECT_EQ(seen.typedName, "");
    EXPECT_EQ(seen.filterShown, "表格文件（*.xls）");
    EXPECT_TRUE(seen.boxes.empty());

    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, "保存完毕");
    // Checks the UTF-8 text decodes to exactly these four code points, not just that the bytes
    // match.
    EXPECT_EQ(unicode::utf8ToUtf16(messages()[0].text),
              std::u16string({0x4FDD, 0x5B58, 0x5B8C, 0x6BD5}));
    EXPECT_EQ(messages()[0].caption, "成功");
    EXPECT_EQ(messages()[0].icon, MessageIcon::Information);

    const std::filesystem::path file = chineseFolder / utf8Path("空闲表.xls");
    // Exactly one entry: the suffix was added and no other file is left behind.
    EXPECT_EQ(folderEntries(chineseFolder), std::set<std::string>{"空闲表.xls"});
    expectTableIn(file);

    // The clipboard got the eight row lines in order and keeps Sunday's.
    std::vector<std::string> lines;
    // The save copies the sheet row by row, header first, so the history holds eight lines and the
    // last one, Sunday's, stays on the clipboard.
    for (int r = 0; r < 8; ++r) lines.push_back(rowLine(r));
    EXPECT_EQ(testing::clipboardHistory(), lines);
    EXPECT_EQ(testing::clipboardText(), rowLine(7));
    // The grid is left as it was.
    EXPECT_EQ(getCellText(4, 1), utf8ToText("周\t九"));

    // After a save, the working folder is the folder of the saved file.
    EXPECT_EQ(std::filesystem::current_path(), chineseFolder);
    EXPECT_EQ(treeListing(testing::testHomeFolder()), homeBefore)
        << "the save left something in the home folder";
}

TEST_F(SaveWorkbookWindows, SecondSaveOpensInTheFirstFilesFolderAndReplacesAfterAsking) {
    const std::filesystem::path first = folder_.path() / utf8Path("一");
    std::filesystem::create_directory(first);
    // An absolute path with no suffix; it is saved as a.xls and makes `first` the folder the next
    // dialog opens in.
    const testing::SaveDialogSeen seenFirst = saveAs(utf8Of(first / "a"));
    EXPECT_EQ(seenFirst.folder, utf8Of(folder_.path()));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, "保存完毕");

    // A three-byte file already named b.xls makes the second save ask before replacing it.
    testing::writeFileBytes(first / "b.xls", {'o', 'l', 'd'});
    // Changing a cell lets the two files be told apart: a.xls must still hold the text from
    // before.
    setCellText(1, 1, utf8ToText("新的内容"));
    const testing::SaveDialogSeen seenSecond = saveAs("b.xls");
    EXPECT_EQ(seenSecond.folder, utf8Of(first));
    EXPECT_TRUE(seenSecond.askedToReplace());
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[1].text, "保存完毕");
    EXPECT_EQ(folderEntries(first), (std::set<std::string>{"a.xls", "b.xls"}));
    testing::expectXls(first / "a.xls", testing::XlsExpectations().text(1, 1, u"张三-李四"));
    testing::expectXls(first / "b.xls", testing::XlsExpectations().text(1, 1, u"新的内容"));
}

TEST_F(SaveWorkbookWindows, CancelWritesNothingAndSaysNothing) {
    // The clipboard starts with known text and an empty history, so any copy made by a cancelled
    // save would show.
    testing::putOnClipboard("before");
    testing::clipboardHistory().clear();
    const testing::SaveDialogSeen seen = clickSave({{SaveStep::Cancel}});
    EXPECT_TRUE(seen.opened);
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(testing::clipboardHistory().empty());
    EXPECT_EQ(testing::clipboardText(), "before");
    EXPECT_TRUE(folderEntries(folder_.path()).empty());
    // Cancelling leaves the working folder where SetUp put it.
    EXPECT_EQ(std::filesystem::current_path(), folder_.path());
}

TEST_F(SaveWorkbookWindows, FailedSaveKeepsTheOldFileAndSaysSo) {
#ifdef _WIN32
    GTEST_SKIP() << "the write is made to fail by a file-size limit, which Windows does not have";
#else
    const std::filesystem::path target = folder_.path() / "old.xls";
    const std::vector<std::uint8_t> oldBytes = {'o', 'l', 'd'};
    testing::writeFileBytes(target, oldBytes);

    // A file-size limit smaller than the workbook makes the write fail for real.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the test
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // The soft limit is lowered to 4096 bytes inside this step's callback, and the hard limit is
    // left as it was, so it can be raised back afterwards.
    clickSave({{SaveStep::Type, "old", [saved] {
                    const rlimit small{4096, saved.rlim_max};
                    ::setrlimit(RLIMIT_FSIZE, &small);
                }}});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_EQ(messages().size(), 1u);
    // The failure message names the full path and the reason on a second line.
    EXPECT_EQ(messages()[0].text, "保存失败：" + utf8Of(target) + "\n文件超出了允许的大小");
    EXPECT_EQ(messages()[0].caption, "信息：");
    EXPECT_EQ(messages()[0].text.find("保存完毕"), std::string::npos);
    // The three old bytes are intact, and no partial or extra file is left in the folder.
    EXPECT_EQ(testing::readFileBytes(target), oldBytes);
    EXPECT_EQ(folderEntries(folder_.path()), std::set<std::string>{"old.xls"});
#endif
}

TEST_F(SaveWorkbookWindows, OverlongCellIsCutAndNamed) {
    const std::string longText = repeated("长", 40000);
    setCellText(2, 2, utf8ToText(longText));
    setCellText(3, 4, utf8ToText(longText));
    saveAs("long");
    ASSERT_EQ(messages().size(), 1u);
    // Sheet coordinates in letters: grid cell (2, 2) is sheet column C, row 3, and (3, 4) is
    // column E, row 4. Both are named, in that order.
    EXPECT_EQ(messages()[0].text, "保存完毕\n（以下单元格过长，已截断：C3、E4）");
    EXPECT_EQ(messages()[0].caption, "成功");
    // 32767 characters are kept of the 40000 typed, and a cell that was not too long is unchanged.
    testing::expectXls(folder_.path() / "long.xls", testing::XlsExpectations()
                                                        .text(2, 2, std::u16string(32767, u'长'))
                                                        .text(1, 1, u"张三-李四"));
}

TEST_F(SaveWorkbookWindows, TypedNamesGetTheWorkbookSuffix) {
    struct Case {
        const char* typed;
        const char* saved;
    };
    // ".xls" is added unless the name already ends with it in any case. A trailing dot is dropped
    // first, so "x.xls." becomes "x.xls", while "表.xlsx" still gets the suffix.
    const Case cases[] = {
        {"v1.2", "v1.2.xls"},       {"张三.李四", "张三.李四.xls"}, {"名单.", "名单.xls"},
        {"x.XLS", "x.XLS"},         {"空闲表", "空闲表.xls"},       {"x.xls.", "x.xls"},
        {"表.xlsx", "表.xlsx.xls"},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case saves in its own numbered folder, made the working folder, so the one-entry
        // check sees only that case's file.
        const std::filesystem::path rowFolder = folder_.path() / std::to_string(row++);
        std::filesystem::create_directory(rowFolder);
        std::filesystem::current_path(rowFolder);
        messages().clear();

        const testing::SaveDialogSeen seen = saveAs(c.typed);

        EXPECT_TRUE(seen.boxes.empty());
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].text, "保存完毕");
        EXPECT_EQ(folderEntries(rowFolder), std::set<std::string>{c.saved});
    }
    // Folder 0 holds the first case, "v1.2", checked in full for content.
    expectTableIn(folder_.path() / "0" / "v1.2.xls");
}

TEST_F(SaveWorkbookWindows, ReplaceQuestionNamesTheFinalFileBeforeItIsReplaced) {
    const std::filesystem::path old = folder_.path() / "v1.2.xls";
    const std::vector<std::uint8_t> oldBytes = {'o', 'l', 'd'};
    testing::writeFileBytes(old, oldBytes);

    // Declined: the dialog stays open for another name, and nothing is written.
    const testing::SaveDialogSeen declined =
        clickSave({{SaveStep::Type, "v1.2"}, {SaveStep::No}, {SaveStep::Cancel}});
    ASSERT_EQ(declined.boxes.size(), 1u);
    // The question names the file with the suffix already added, not the name as typed.
    EXPECT_EQ(declined.boxes[0].text, "“v1.2.xls”已存在。\n要替换它吗？");
    EXPECT_TRUE(declined.boxes[0].overDialog);
    EXPECT_FALSE(declined.leftOpen);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(testing::readFileBytes(old), oldBytes);
    EXPECT_EQ(folderEntries(folder_.path()), std::set<std::string>{"v1.2.xls"});

    const testing::SaveDialogSeen agreed = clickSave({{SaveStep::Type, "v1.2"}, {SaveStep::Yes}});
    ASSERT_EQ(agreed.boxes.size(), 1u);
    EXPECT_TRUE(agreed.boxes[0].overDialog);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, "保存完毕");
    EXPECT_EQ(folderEntries(folder_.path()), std::set<std::string>{"v1.2.xls"});
    // After "Yes", the old three-byte file holds the whole table.
    expectTableIn(old);
}

TEST_F(SaveWorkbookWindows, UnsaveableNamesAreRefusedWhileTheDialogIsOpen) {
    // A folder whose name is what typing "data" resolves to once the suffix is added.
    std::filesystem::create_directory(folder_.path() / "data.xls");
    const std::filesystem::path root = folder_.path();
    struct Case {
        const char* name;
        std::string typed;
        std::string refusal;
    };
    const Case cases[] = {
        {"a folder that does not exist", "无此文件夹" + pathSeparator + "表",
         "文件夹不存在：" + utf8Of(root / utf8Path("无此文件夹")) + "\n请检查路径后重试"},
        {"a folder's name", "data",
         "该路径是一个文件夹：" + utf8Of(root / "data.xls") + "\n请换一个文件名"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::current_path(root);
        messages().clear();

        // Refused, then a good name in the same dialog.
        const testing::SaveDialogSeen seen =
            clickSave({{SaveStep::Type, c.typed}, {SaveStep::Ok}, {SaveStep::Type, "表"}});

        ASSERT_EQ(seen.boxes.size(), 1u);
#ifdef _WIN32
        // The system's dialog checks that the folder exists itself (path must exist), with its
        // own words, before the program's check sees the name.
        if (c.typed.find(pathSeparator) == std::string::npos) {
            EXPECT_EQ(seen.boxes[0].text, c.refusal);
        }
#else
        EXPECT_EQ(seen.boxes[0].text, c.refusal);
#endif
        EXPECT_TRUE(seen.boxes[0].overDialog);
        EXPECT_FALSE(seen.leftOpen);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].text, "保存完毕");
        EXPECT_EQ(folderEntries(folder_.path()), (std::set<std::string>{"data.xls", "表.xls"}));
        // The folder named like the file was not written into.
        EXPECT_TRUE(std::filesystem::is_empty(folder_.path() / "data.xls"));
        // Removed so the next case starts with only the folder.
        std::filesystem::remove(folder_.path() / utf8Path("表.xls"));
    }
}

TEST_F(SaveWorkbookWindows, ReadOnlyFileIsRefusedAfterTheQuestion) {
    const std::filesystem::path target = folder_.path() / utf8Path("只读.xls");
    const std::vector<std::uint8_t> oldBytes = {'o', 'l', 'd'};
    testing::writeFileBytes(target, oldBytes);
    // Read-only for everyone; after the refusal the same permissions must still be set.
    std::filesystem::permissions(target, std::filesystem::perms(0444));

    // The replace question comes first; the read-only refusal only follows "Yes".
    const testing::SaveDialogSeen seen = clickSave({{SaveStep::Type, "只读"}, {SaveStep::Yes}});

    EXPECT_TRUE(seen.askedToReplace());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, "保存失败：" + utf8Of(target) + "\n文件为只读");
    EXPECT_EQ(messages()[0].caption, "信息：");
    EXPECT_EQ(messages()[0].icon, MessageIcon::Warning);
    EXPECT_EQ(testing::readFileBytes(target), oldBytes);
    EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0444));
    EXPECT_EQ(folderEntries(folder_.path()), std::set<std::string>{"只读.xls"});
}

TEST_F(SaveWorkbookWindows, SaveThroughALinkWritesTheFileItNames) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a privilege Windows users do not have (and Wine makes "
                    "none); the file output's own tests cover links made beforehand";
#endif
    const std::filesystem::path data = folder_.path() / utf8Path("数据");
    std::filesystem::create_directory(data);
    testing::writeFileBytes(data / "real.xls", {'o', 'l', 'd'});
    const std::filesystem::path link = folder_.path() / "link.xls";
    // A relative link target, resolved from the folder holding the link.
    std::filesystem::create_symlink(utf8Path("数据/real.xls"), link);

    const testing::SaveDialogSeen seen = clickSave({{SaveStep::Type, "link"}, {SaveStep::Yes}});

    EXPECT_TRUE(seen.askedToReplace());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, "保存完毕");
    // The save writes through the link: the link stays a link to the same target, and no file
    // replaces it.
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), utf8Path("数据/real.xls"));
    EXPECT_EQ(folderEntries(folder_.path()), (std::set<std::string>{"link.xls", "数据"}));
    EXPECT_EQ(folderEntries(data), std::set<std::string>{"real.xls"});
    expectTableIn(data / "real.xls");
}

TEST_F(SaveWorkbookWindows, LongestLegalNameSaves) {
    // 83 characters of 3 bytes and "ab": with ".xls" the name is 255 bytes, the longest the
    // folder takes.
    const std::string typed = repeated("表", 83) + "ab";
    const std::string saved = typed + ".xls";
    ASSERT_EQ(saved.size(), 255u);
#ifndef _WIN32
    // Skipped where the folder's name limit is not 255, since the name would then be refused or
    // short of the limit.
    if (::pathconf(folder_.path().c_str(), _PC_NAME_MAX) != 255) {
        GTEST_SKIP() << "the temporary folder's names are not 255 bytes long";
    }
#endif

    saveAs(typed);

    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, "保存完毕");
    EXPECT_EQ(folderEntries(folder_.path()), std::set<std::string>{saved});
    expectTableIn(folder_.path() / utf8Path(saved));
}

}  // namespace
}  // namespace tavolin
