// The roster read back from a saved workbook's sheet "成员名单": the workbook Tavolin saves, the
// same saved again by LibreOffice and by Gnumeric, the sheet as a user edits it, sheets arranged
// by hand, what a cell that is no text reads as, and the refusals with their reasons.

#include "roster/saved_roster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/biff8_writer.h"
#include "fixture_roster.h"
#include "roster/hour_adjustments.h"
#include "test_support.h"
#include "xls_bytes.h"

namespace tavolin {
namespace {

using namespace testing;

// One member as read back; `row` is the sheet row counted from 1, so a cell at zero-based row 1
// gives row 2.
struct Row {
    int row;
    std::string name;  // UTF-8, as are the others
    std::string className;
    std::string termName;
    std::string adjustments;
    // The defaulted equality lets EXPECT_EQ compare whole vectors of rows.
    bool operator==(const Row&) const = default;
};

// Lets gtest print mismatched rows; the brackets show leading or trailing blanks that would
// otherwise be invisible.
std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << row.row << " [" << row.name << "] [" << row.className << "] [" << row.termName
               << "] [" << row.adjustments << "]";
}

// Converts each SavedMember's Text fields to UTF-8 so they compare with the UTF-8 literals below.
std::vector<Row> rowsOf(const SavedRoster& roster) {
    std::vector<Row> rows;
    for (const SavedMember& member : roster.members) {
        rows.push_back({member.row, textToUtf8(member.name), textToUtf8(member.className),
                        textToUtf8(member.termName), textToUtf8(member.adjustments)});
    }
    return rows;
}

// Reads the whole file into a byte string, the form that readSavedRoster and readWorkbook take.
std::string fileText(const std::filesystem::path& file) {
    const std::vector<std::uint8_t> bytes = readFileBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

std::filesystem::path dataDir() {
    return sourceDir() / "tests" / "roster" / "data";
}

// The fixture roster as every reading must give it: from the sheet's second row on, in order.
std::vector<Row> fixtureRows() {
    std::vector<Row> rows;
    // Starts at 2 because the header occupies row 1 of the saved sheet.
    int row = 2;
    const RosterSheetsInput roster = fixtureRoster();
    for (const RosterSheetMember& member : roster.members) {
        rows.push_back({row++, textToUtf8(member.name), textToUtf8(member.className),
                        textToUtf8(member.termName), textToUtf8(member.adjustments)});
    }
    return rows;
}

// A freshly written workbook and the committed ones, including those saved again by other
// spreadsheet programs, must all give exactly the fixture rows.
TEST(SavedRoster, TheWorkbookTavolinSavesReadsBackWhoeverSavedItLast) {
    const RosterSheetsInput roster = fixtureRoster();
    const std::vector<Row> expected = fixtureRows();
    // The adjustments are all different, and long enough for the shared strings to need
    // CONTINUE records in every one of the files.
    ASSERT_GT(expected.size(), 100u);

    const TempFolder folder;
    // ASSERT because the first case reads this file; without it the comparison would fail for an
    // unrelated reason.
    ASSERT_TRUE(writeFixtureWorkbook(roster, folder.path() / "today.xls"));
    const struct {
        const char* label;
        std::filesystem::path file;
    } cases[] = {
        {"saved by Tavolin today", folder.path() / "today.xls"},
        {"saved by Tavolin (committed)", dataDir() / "tavolin.xls"},
        {"saved again by LibreOffice", dataDir() / "tavolin-libreoffice.xls"},
        {"saved again by Gnumeric", dataDir() / "tavolin-gnumeric.xls"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The reader takes the file's contents, not a path, so the test controls the bytes.
        const SavedRoster read = readSavedRoster(fileText(c.file));
        // An empty failure text is how a successful read is reported.
        EXPECT_EQ(read.failure, "");
        EXPECT_EQ(rowsOf(read), expected);
        // The hours read back exactly as they were.
        for (std::size_t i = 0; i < read.members.size() && i < expected.size(); ++i) {
            const ParsedHourAdjustments parsed = parseHourAdjustments(read.members[i].adjustments);
            ASSERT_EQ(parsed.problem, AdjustmentProblem::None);
            // Parsing and formatting again must give back the fixture's own text, so adjustments
            // survive a save and read unchanged.
            EXPECT_EQ(formatHourAdjustments(parsed.adjustments), roster.members[i].adjustments);
        }
    }
}

TEST(SavedRoster, AnEditedSheetReadsAsAPersonReadsIt) {
    const std::string term = "2017-2018学年第一学期";
    // The header in row 2 under a title, 姓名 in column B, 班级 moved to the end, an empty
    // line (5) and a row with a note in 状态 only (9) skipped, spaces trimmed but inner ones kept,
    // numbers as shown, formulas by their results (a name, an empty term, 12 for a class, a
    // setting), booleans and errors only in columns not read.
    const std::vector<Row> expected = {
        {3, "成员2", "计算机1701班", term, "周二第7、8节 忙"},
        {4, "王 五", "英语 口译1702班", term, "周一晚上 闲 ; 周三 第1、2节 忙"},
        {6, "李四", "12", term, ""},
        {7, "2023", "计算机1701班", term, ""},
        {8, "欧阳明", "12", "", "周五晚上 闲"},
        {10, "成员 9", "计算机1702班", term, ""},
    };
    // Both edited files hold the same edits, so they must read into the same rows.
    for (const char* name : {"edited-libreoffice.xls", "edited-gnumeric.xls"}) {
        SCOPED_TRACE(name);
        const SavedRoster roster = readSavedRoster(fileText(dataDir() / name));
        EXPECT_EQ(roster.failure, "");
        EXPECT_EQ(rowsOf(roster), expected);
    }
}

// Every committed workbook, cell for cell, as python3-xlrd read it when the file was made.
TEST(SavedRoster, TheCommittedWorkbooksReadAsXlrdReadsThem) {
    for (const char* name : {"tavolin.xls", "tavolin-libreoffice.xls", "tavolin-gnumeric.xls",
                             "edited-libreoffice.xls", "edited-gnumeric.xls"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = dataDir() / name;
        std::filesystem::path dump = file;
        // Each workbook's reference dump sits beside it with the extension replaced, e.g.
        // tavolin.xls → tavolin.xlrd.txt.
        dump.replace_extension(".xlrd.txt");
        const std::string expected = fileText(dump);
        // An empty reference stops the case, so an absent or empty dump cannot pass by comparing
        // empty against empty.
        ASSERT_FALSE(expected.empty());
        // readWorkbook is the lower-level reader; describeWorkbook renders every cell in the
        // dump's text form for a byte-for-byte comparison.
        const ReadWorkbook read = readWorkbook(fileText(file));
        ASSERT_EQ(read.problem, WorkbookProblem::None);
        EXPECT_EQ(describeWorkbook(read), expected);
    }
}

// Builds one text cell at a zero-based row and column.
xls::SheetCell text(std::uint16_t row, std::uint16_t column, const std::u16string& value) {
    xls::SheetCell cell;
    cell.position = {row, column};
    cell.text = value;
    return cell;
}

// Builds one number cell at a zero-based row and column.
xls::SheetCell number(std::uint16_t row, std::uint16_t column, double value) {
    xls::SheetCell cell;
    cell.position = {row, column};
    cell.number = value;
    return cell;
}

// Builds a two-sheet workbook in memory with a one-cell first sheet, so the roster sheet is never
// first and the reader must find it by name.
std::string workbookOf(const std::vector<xls::SheetCell>& cells,
                       const std::u16string& sheetName = u"成员名单") {
    std::vector<xls::SheetData> sheets(2);
    sheets[0].cells.push_back(text(0, 0, u"项目"));
    sheets[1].name = sheetName;
    sheets[1].cells = cells;
    // The bytes are copied into a std::string, the same form that fileText returns.
    const xls::ByteBuffer bytes = xls::buildWorkbookFile(sheets).bytes;
    return std::string(bytes.begin(), bytes.end());
}

// Case two: the header at zero-based row 40 is row 41, so members at 41 and 43 read as rows 42 and
// 44; the empty row between is skipped and column F, with no header, is not read.
TEST(SavedRoster, SheetsArrangedByHand) {
    const struct {
        const char* label;
        std::vector<xls::SheetCell> cells;
        std::vector<Row> rows;
    } cases[] = {
        {"a workbook from before the column 调整",
         {text(0, 0, u"姓名"), text(0, 1, u"班级"), text(0, 2, u"学期"), text(0, 3, u"状态"),
          text(1, 0, u"张三"), text(1, 1, u"1班"), text(1, 2, u"秋"), text(1, 3, u"已填入")},
         {{2, "张三", "1班", "秋", ""}}},
        {"only a name column, far down and right",
         {text(3, 2, u"备注"), text(40, 4, u" 姓名 "), text(41, 4, u"张三"), text(41, 5, u"x"),
          text(43, 4, u"李四")},
         {{42, "张三", "", "", ""}, {44, "李四", "", "", ""}}},
        {"the first of two name columns; headers with blanks",
         {text(0, 0, u"姓名"), text(0, 1, u"姓名"), text(0, 2, u"\u3000班级\t"), text(1, 0, u"甲"),
          text(1, 1, u"乙"), text(1, 2, u"丙")},
         {{2, "甲", "丙", "", ""}}},
        {"a row without a name is kept for the user to see",
         {text(0, 0, u"姓名"), text(0, 1, u"班级"), text(1, 1, u"1班"), text(2, 0, u"  "),
          text(2, 1, u"\u3000")},
         {{2, "", "1班", "", ""}}},
        {"numbers as a spreadsheet shows them",
         {text(0, 0, u"姓名"), text(0, 1, u"班级"), text(0, 2, u"学期"), text(0, 3, u"调整"),
          number(1, 0, 2023), number(1, 1, 12), number(1, 2, 2017.5), number(1, 3, -0.25),
          number(2, 0, 1e20), number(2, 1, 0.1)},
         {{2, "2023", "12", "2017.5", "-0.25"}, {3, "1E+20", "0.1", "", ""}}},
        {"inner blanks and line breaks kept, the ends trimmed",
         {text(0, 0, u"姓名"), text(0, 1, u"调整"), text(1, 0, u" 欧阳 明\u3000"),
          text(1, 1, u"\n周二晚上 忙\n周三晚上 闲\r\n")},
         {{2, "欧阳 明", "", "", "周二晚上 忙\n周三晚上 闲"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const SavedRoster roster = readSavedRoster(workbookOf(c.cells));
        EXPECT_EQ(roster.failure, "");
        EXPECT_EQ(rowsOf(roster), c.rows);
    }
}

TEST(SavedRoster, RefusalsSayWhy) {
    // Doubles as the source of the truncated case; the last line below shows it reads, so that
    // refusal comes from the cut alone.
    const std::string good = workbookOf({text(0, 0, u"姓名"), text(1, 0, u"张三")});
    const struct {
        const char* label;
        std::string file;
        const char* failure;
    } cases[] = {
        {"a list of members", "张三\t计算机1701班\n",
         "无法读取该表格：文件不是 Excel 97-2003 工作簿（.xls）"},
        {"a workbook cut short", good.substr(0, good.size() / 2), "无法读取该表格：文件已损坏"},
        {"a zip archive (.xlsx)", std::string("PK\x03\x04", 4) + std::string(60, '\0'),
         "无法读取该表格：文件是 Excel 2007 或更高版本的工作簿（.xlsx），请先另存为 Excel "
         "97-2003 工作簿（.xls）"},
        {"no sheet 成员名单", workbookOf({text(0, 0, u"姓名")}, u"成员"),
         "无法读取该表格：工作簿中没有“成员名单”工作表"},
        {"no column 姓名",
         workbookOf({text(0, 0, u"名字"), text(0, 1, u"班级"), text(1, 0, u"张三")}),
         "无法读取该表格：“成员名单”工作表中没有“姓名”列"},
        {"an empty sheet", workbookOf({}), "无法读取该表格：“成员名单”工作表中没有“姓名”列"},
    };
    // Every refusal must also leave the member list empty, not partly filled.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const SavedRoster roster = readSavedRoster(c.file);
        EXPECT_EQ(roster.failure, c.failure);
        EXPECT_TRUE(roster.members.empty());
    }
    EXPECT_EQ(rowsOf(readSavedRoster(good)), (std::vector<Row>{{2, "张三", "", "", ""}}));
}

TEST(SavedRoster, ACellThatIsNoTextReadsAsShown) {
    // Sets boolean and error from the same code, so one helper builds cells of every kind; only
    // the field matching `kind` is expected to matter.
    const auto cell = [](CellValue::Kind kind, double number, std::uint8_t code) {
        CellValue value;
        value.kind = kind;
        value.number = number;
        value.boolean = code != 0;
        value.error = code;
        return value;
    };
    const auto numberCell = [&cell](double value) {
        return cell(CellValue::Kind::Number, value, 0);
    };
    const auto errorCell = [&cell](std::uint8_t code) {
        return cell(CellValue::Kind::Error, 0, code);
    };
    const struct {
        CellValue value;
        const char* shown;
    } cases[] = {
        {numberCell(12), "12"},
        {numberCell(-3), "-3"},
        {numberCell(-0.0), "0"},
        {numberCell(3.5), "3.5"},
        {numberCell(0.1), "0.1"},
        {numberCell(2017012345), "2017012345"},
        {numberCell(1e20), "1E+20"},
        {numberCell(1.0 / 3), "0.3333333333333333"},
        {cell(CellValue::Kind::Boolean, 0, 1), "TRUE"},
        {cell(CellValue::Kind::Boolean, 0, 0), "FALSE"},
        {errorCell(0x07), "#DIV/0!"},
        {errorCell(0x2A), "#N/A"},
        {errorCell(0x1D), "#NAME?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(shownCellText(c.value), c.shown);
    }
}

}  // namespace
}  // namespace tavolin
