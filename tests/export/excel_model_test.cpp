// The object model the export drives: addresses, paste, formatting and SaveAs, without windows.

#include "export/excel_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "export/sheet_layout.h"
#include "test_support.h"
#include "xls_check.h"

namespace tavolin::excel {
namespace {

// Each case gives an address, whether parseAddress accepts it, and the expected CellArea as
// {firstRow, firstColumn, lastRow, lastColumn}, all zero-based. For example, "B1:F1" is row 0,
// columns 1 to 5. "F8:A1" gives the same area as "A1:F8", so the corners come out ordered
// whichever is written first. Lower case is read as upper case.
TEST(ExcelModel, AddressesParseAsTheApplicationReadsThem) {
    struct Case {
        const char* address;
        bool valid;
        CellArea area;
    };
    // "IV65536" is the largest accepted cell, at row index 65535 and column index 255. One column
    // further ("IW1") or one row further ("A65537") is refused, as are row 0, a digit first, a
    // half-written range and trailing space.
    const Case cases[] = {
        {"A1", true, {0, 0, 0, 0}},
        {"B1:F1", true, {0, 1, 0, 5}},
        {"A2:A8", true, {1, 0, 7, 0}},
        {"A1:F8", true, {0, 0, 7, 5}},
        {"F8:A1", true, {0, 0, 7, 5}},
        {"b3", true, {2, 1, 2, 1}},
        {"IV65536", true, {65535, 255, 65535, 255}},
        {"", false, {}},
        {"A0", false, {}},
        {"IW1", false, {}},
        {"A65537", false, {}},
        {"1A", false, {}},
        {"A1:", false, {}},
        {"A1:B", false, {}},
        {"A1 ", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        CellArea area;
        // ASSERT stops the case when the validity is wrong, so the area is never compared. For
        // refused addresses nothing is checked about what parseAddress leaves in `area`.
        ASSERT_EQ(parseAddress(c.address, area), c.valid);
        if (!c.valid) continue;
        EXPECT_EQ(area.firstRow, c.area.firstRow);
        EXPECT_EQ(area.firstColumn, c.area.firstColumn);
        EXPECT_EQ(area.lastRow, c.area.lastRow);
        EXPECT_EQ(area.lastColumn, c.area.lastColumn);
    }
}

TEST(ExcelModel, PasteAndFormattingReachTheSheet) {
    std::unique_ptr<Application> application = createApplication();
    ASSERT_NE(application, nullptr);
    // A new application has no active workbook. Workbooks().Add() is what creates one and makes it
    // active.
    EXPECT_EQ(application->ActiveWorkbook(), nullptr);
    application->Workbooks().Add();
    Workbook* workbook = application->ActiveWorkbook();
    ASSERT_NE(workbook, nullptr);
    // Item is one-based, and a new workbook holds a single sheet, so index 2 answers null.
    EXPECT_EQ(workbook->Sheets().Item(2), nullptr);
    Worksheet* sheet = workbook->Sheets().Item(1);
    ASSERT_NE(sheet, nullptr);

    // A TAB or line break inside a text and number-like texts stay in their own cells.
    sheet->Range("A2").PasteSpecial({utf8ToText("一"), "a\tb", "c\r\nd", "007", "", "=1+1"});
    // A paste far outside the formatted table still lands. The expected texts therefore include
    // Z9.
    sheet->Range("Z9").PasteSpecial({"x"});
    // An address that does not parse drops the paste without error. Nothing from it appears in
    // `texts`.
    sheet->Range("not an address").PasteSpecial({"lost"});
    formatWorksheet(*sheet);

    const xls::SheetData data = sheet->sheetData();
    // formatWorksheet gives every cell of the 6-column by 8-row table a format, which makes 48
    // cells. Z9 adds one more, for 49. The unparsable paste adds none.
    ASSERT_EQ(data.cells.size(), 6u * 8 + 1);
    // All four borders are thin and the alignment is centred. Each of the 48 table cells must
    // compare equal to this whole format.
    const xls::CellFormat framed{xls::HorizontalAlignment::Centre,
                                 true,
                                 xls::BorderLine::Thin,
                                 xls::BorderLine::Thin,
                                 xls::BorderLine::Thin,
                                 xls::BorderLine::Thin};
    std::map<std::string, std::u16string> texts;
    for (const xls::SheetCell& cell : data.cells) {
        SCOPED_TRACE(xls::cellAddress(cell.position));
        // Rows 0 to 7 and columns 0 to 5 are A1:F8. Only those cells are framed, so Z9 (row 8,
        // column 25) must keep another format.
        const bool inTable = cell.position.row < 8 && cell.position.column < 6;
        EXPECT_EQ(cell.format == framed, inTable);
        // Empty texts are skipped. E2, which received "", is therefore absent from `expected`.
        if (!cell.text.empty()) texts[xls::cellAddress(cell.position)] = cell.text;
    }
    // The list pastes across one row from A2 into A2 to F2. The TAB and CR LF stay inside their
    // cells. "007" keeps its zeros, and "=1+1" stays a text rather than a formula result.
    const std::map<std::string, std::u16string> expected = {{"A2", u"一"},     {"B2", u"a\tb"},
                                                            {"C2", u"c\r\nd"}, {"D2", u"007"},
                                                            {"F2", u"=1+1"},   {"Z9", u"x"}};
    EXPECT_TRUE(texts == expected);
    ASSERT_EQ(data.columnWidths.size(), 6u);
    // The first column and the first row get their own size. The other five columns share one
    // width and the other seven rows share one height.
    EXPECT_EQ(data.columnWidths[0].width, 3510);
    for (std::size_t c = 1; c < 6; ++c) EXPECT_EQ(data.columnWidths[c].width, 4790);
    ASSERT_EQ(data.rowHeights.size(), 8u);
    EXPECT_EQ(data.rowHeights[0].height, 560);
    for (std::size_t r = 1; r < 8; ++r) EXPECT_EQ(data.rowHeights[r].height, 1340);
}

TEST(ExcelModel, SaveAsWritesFormat56AndReportsWhatWentWrong) {
    testing::TempFolder folder;
    std::unique_ptr<Application> application = createApplication();
    Workbook* workbook = application->Workbooks().Add();
    Worksheet* sheet = workbook->Sheets().Item(1);
    sheet->Range("B2").PasteSpecial({Text(40000, 'x'), "ok"});

    // Any format other than xlExcel8 is refused, here 51, and the file is never written.
    const SaveOutcome wrongFormat = workbook->SaveAs(folder.path() / "a.xls", 51);
    EXPECT_FALSE(wrongFormat.ok);
    EXPECT_EQ(wrongFormat.reason, "不支持的文件格式");
    // A path that is a folder gets the same reason fileErrorReason gives for EISDIR.
    const SaveOutcome onFolder = workbook->SaveAs(folder.path(), xlExcel8);
    EXPECT_FALSE(onFolder.ok);
    EXPECT_EQ(onFolder.reason, "该路径是一个文件夹");
    // Neither failed save marks the workbook saved or leaves anything in the folder.
    EXPECT_FALSE(workbook->Saved());
    EXPECT_TRUE(testing::folderEntries(folder.path()).empty());

    const SaveOutcome saved = workbook->SaveAs(folder.path() / "a.xls", xlExcel8);
    ASSERT_TRUE(saved.ok) << saved.reason;
    EXPECT_TRUE(workbook->Saved());
    // Only B2 went over the cell limit. The file holds its text cut to 32767 characters. expectXls
    // takes zero-based (row, column), so (1, 1) is B2 and (1, 2) is C2.
    EXPECT_EQ(saved.truncatedCells, std::vector<std::string>{"B2"});
    testing::expectXls(folder.path() / "a.xls", testing::XlsExpectations()
                                                    .noWarnings()
                                                    .text(1, 1, std::u16string(32767, u'x'))
                                                    .text(1, 2, u"ok"));
}

TEST(ExcelModel, SheetsAreAddedAfterAGivenSheetAndNamedByTheApplicationsRules) {
    // A Workbook built directly, without an Application, already holds "Sheet1".
    Workbook workbook;
    Sheets& sheets = workbook.Sheets();
    ASSERT_EQ(sheets.Count(), 1);
    Worksheet* first = sheets.Item(1);
    EXPECT_EQ(first->Name(), "Sheet1");

    // Add(after) inserts right after the given sheet and answers the new sheet.
    Worksheet* last = sheets.Add(first);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Name(), "Sheet2");
    // The name's number follows the names already used, not the position. This sheet is second in
    // order but is called "Sheet3".
    Worksheet* middle = sheets.Add(first);  // directly after the first, before "Sheet2"
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle->Name(), "Sheet3");
    EXPECT_EQ(sheets.Count(), 3);
    EXPECT_EQ(sheets.Item(2), middle);
    EXPECT_EQ(sheets.Item(3), last);
    // A sheet not in this workbook, or null, is refused and the count is unchanged.
    Worksheet stranger;
    EXPECT_EQ(sheets.Add(&stranger), nullptr);
    EXPECT_EQ(sheets.Add(nullptr), nullptr);
    EXPECT_EQ(sheets.Count(), 3);

    struct Case {
        const char* name;
        const char* utf8;
        bool accepted;
    };
    const Case cases[] = {
        {"Chinese", "成员名单", true},
        {"31 characters", "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一", true},
        {"32 characters", "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二",
         false},
        {"outside GBK", "表𠀀", true},
        {"empty", "", false},
        {"colon", "a:b", false},
        {"backslash", "a\\b", false},
        {"slash", "a/b", false},
        {"question mark", "a?", false},
        {"star", "*", false},
        {"brackets", "[a]", false},
        {"leading apostrophe", "'a", false},
        {"trailing apostrophe", "a'", false},
        {"inner apostrophe", "a'b", true},
        {"another sheet's name", "Sheet1", false},
        {"another sheet's name in other case", "SHEET2", false},
        {"its own name", "Sheet3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Text before = middle->Name();
        // The cases run in order on the same sheet. A refused name must leave whichever name the
        // last accepted case set. For example, after "a'b" is accepted, "Sheet1" is refused and
        // "a'b" stays.
        EXPECT_EQ(middle->setName(utf8ToText(c.utf8)), c.accepted);
        EXPECT_EQ(middle->Name(), c.accepted ? utf8ToText(c.utf8) : before);
    }
    // A name given up is free again, and new sheets skip names in use.
    ASSERT_TRUE(first->setName("Sheet4"));
    // Renaming the first sheet to "Sheet4" frees "Sheet1", so the next new sheet takes it. The one
    // after finds 1 to 4 in use and becomes "Sheet5", which matches taking the lowest free number.
    EXPECT_EQ(sheets.Add(last)->Name(), "Sheet1");
    EXPECT_EQ(sheets.Add(last)->Name(), "Sheet5");
}

TEST(ExcelModel, NumbersAndTextsReplaceEachOther) {
    Worksheet sheet;
    // Setting a value on an area sets each of its four cells.
    sheet.Range("A1:B2").setValue(7);
    // Pasted text replaces the number, so B2 ends with no number.
    sheet.Range("B2").PasteSpecial({"text"});
    // Because NaN is refused, C1 never becomes a cell and is missing from `expected`.
    sheet.Range("C1").setValue(std::nan(""));  // refused
    sheet.Range("C2").PasteSpecial({"was text"});
    // A number replaces the earlier text, and C2's text becomes empty.
    sheet.Range("C2").setValue(-0.25);
    std::map<std::string, std::pair<std::u16string, std::optional<double>>> cells;
    for (const xls::SheetCell& cell : sheet.sheetData().cells) {
        cells[xls::cellAddress(cell.position)] = {cell.text, cell.number};
    }
    using Value = std::pair<std::u16string, std::optional<double>>;
    const std::map<std::string, Value> expected = {{"A1", {u"", 7}},
                                                   {"B1", {u"", 7}},
                                                   {"A2", {u"", 7}},
                                                   {"B2", {u"text", std::nullopt}},
                                                   {"C2", {u"", -0.25}}};
    EXPECT_TRUE(cells == expected);
}

TEST(ExcelModel, ColoursAreTheApplicationsRedGreenBlueValues) {
    Worksheet sheet;
    // The fill covers A1 and B1. Only B1 gets a font colour, so A1's font colour stays unset.
    sheet.Range("A1:B1").interior().setColor(rgbColor(0x08, 0x30, 0x6B));
    sheet.Range("B1").font().setColor(rgbColor(0xFF, 0xFF, 0xFF));
    // No colour: refused.
    sheet.Range("C1").interior().setColor(-1);
    sheet.Range("C1").font().setColor(0x1000000);
    std::map<std::string, xls::CellFormat> formats;
    for (const xls::SheetCell& cell : sheet.sheetData().cells) {
        formats[xls::cellAddress(cell.position)] = cell.format;
    }
    const xls::Rgb navy{0x08, 0x30, 0x6B};
    EXPECT_EQ(formats["A1"].fill, navy);
    EXPECT_EQ(formats["A1"].fontColour, std::nullopt);
    EXPECT_EQ(formats["B1"].fill, navy);
    EXPECT_EQ(formats["B1"].fontColour, (xls::Rgb{0xFF, 0xFF, 0xFF}));
    // operator[] inserts a default format when C1 is absent. This check holds whether or not C1 is
    // listed at all.
    EXPECT_EQ(formats["C1"], xls::CellFormat{});
}

TEST(ExcelModel, SaveAsWritesEverySheetAndNamesCutCellsWithTheirSheet) {
    testing::TempFolder folder;
    Workbook workbook;
    Worksheet* table = workbook.Sheets().Item(1);
    // 40000 characters is over the limit on the first sheet. 33000 is also over on the second
    // sheet.
    table->Range("A1").PasteSpecial({Text(40000, 'x')});
    Worksheet* list = workbook.Sheets().Add(table);
    ASSERT_TRUE(list->setName(utf8ToText("成员名单")));
    list->Range("A2").PasteSpecial({Text(33000, 'y'), "ok"});
    // The paste fills A2 and B2, so this number goes into the next cell, C2.
    list->Range("C2").setValue(3);

    const SaveOutcome saved = workbook.SaveAs(folder.path() / "b.xls", xlExcel8);
    ASSERT_TRUE(saved.ok) << saved.reason;
    // The first sheet's cut cell is named by its address alone. The other sheet's cut cell carries
    // its sheet name and '!', in sheet order.
    EXPECT_EQ(saved.truncatedCells, (std::vector<std::string>{"A1", "成员名单!A2"}));
    // Checks after onSheet(1) concern the second sheet. Rows and columns are zero-based, so (1, 2)
    // is C2 with the number 3.
    testing::expectXls(folder.path() / "b.xls", testing::XlsExpectations()
                                                    .noWarnings()
                                                    .sheetCount(2)
                                                    .sheetName(u"Sheet1")
                                                    .onSheet(1)
                                                    .sheetName(u"成员名单")
                                                    .text(1, 0, std::u16string(32767, u'y'))
                                                    .text(1, 1, u"ok")
                                                    .number(1, 2, 3));
}

}  // namespace
}  // namespace tavolin::excel
