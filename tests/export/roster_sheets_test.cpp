// The roster kept in the saved workbook: the table's workbook unchanged for an empty roster, and
// for a roster of 80 members (names outside GBK, a failed and a cancelled member) a list sheet and
// a count sheet that the readers find cell for cell, its slots shaded and the table not.

#include "export/roster_sheets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "export/sheet_layout.h"
#include "test_support.h"
#include "xls_check.h"

namespace tavolin {
namespace {

using Grid = std::vector<std::vector<std::u16string>>;

// The sample table pasted into the workbook's first sheet and laid out, as "保存" does it.
void fillTable(excel::Workbook& workbook, const Grid& grid) {
    excel::Worksheet& sheet = *workbook.Sheets().Item(1);
    for (std::size_t r = 0; r < grid.size(); ++r) {
        TextList row;
        for (const std::u16string& cell : grid[r]) row.push_back(utf16ToText(cell));
        sheet.Range(rowStartAddress(static_cast<int>(r) + 1)).PasteSpecial(row);
    }
    formatWorksheet(sheet);
}

const char* const failure = "失败：无法连接教务网站，请检查网络后重试";

// Light to dark fills, dark text on the light ones and light text on the dark.
const xls::Rgb fills[] = {{0xDE, 0xEB, 0xF7},
                          {0x9E, 0xCA, 0xE1},
                          {0x42, 0x92, 0xC6},
                          {0x21, 0x71, 0xB5},
                          {0x08, 0x30, 0x6B}};
const xls::Rgb darkText{0x00, 0x00, 0x00};
const xls::Rgb lightText{0xFF, 0xFF, 0xFF};

std::string hexOf(xls::Rgb colour) {
    char hex[7];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", colour.red, colour.green, colour.blue);
    return hex;
}

// 80 members in roster order: every fifth name outside GBK (some outside the BMP as well), a
// name with "-", member 6 failed and member 7 cancelled, so neither has a count; every third with
// adjusted hours.
RosterSheetsInput eightyMembers(const Grid& grid) {
    const std::u16string odd[] = {u"𠀀娜", u"Zoë", u"𪚥", u"欧阳-明", u"李\U0002B820"};
    RosterSheetsInput input;
    for (int i = 0; i < 80; ++i) {
        RosterSheetMember member;
        const std::u16string number = textToUtf16(std::to_string(i + 1));
        member.name = utf16ToText(i % 5 == 0 ? odd[i / 5 % 5] + number : u"成员" + number);
        member.className = utf8ToText(i % 2 == 0 ? "计算机1701班" : "英语 口译1702班");
        member.termName = utf8ToText("2017-2018学年第一学期");
        if (i == 5) {
            member.state = utf8ToText(failure);
        } else if (i == 6) {
            member.state = utf8ToText("已取消");
        } else {
            member.state = utf8ToText("已填入");
            member.freeSlotCount = i % 36;
        }
        if (i % 3 == 1) member.adjustments = utf8ToText("周二第7、8节 忙；周五晚上 闲");
        input.members.push_back(member);
    }
    for (int c = 0; c < 6; ++c) input.headerRow[c] = utf16ToText(grid[0][c]);
    for (int d = 0; d < 7; ++d) {
        input.dayColumn[d] = utf16ToText(grid[d + 1][0]);
        for (int b = 0; b < 5; ++b) {
            const int count = (d * 5 + b) % 4 == 0 ? 0 : d * 10 + b;
            input.freeCounts[d][b] = count;
            // Every step on some slot; nobody free: no shade.
            const int step = count % 5;
            if (count > 0)
                input.shades[d][b] = {true, fills[step], step < 3 ? darkText : lightText};
        }
    }
    return input;
}

std::u16string numberText(int value) {
    return textToUtf16(std::to_string(value));
}

TEST(RosterSheets, AnEmptyRosterLeavesTheTablesWorkbookByteForByte) {
    const Grid grid = testing::sampleGrid();
    excel::Workbook workbook;
    fillTable(workbook, grid);
    RosterSheetsInput empty = eightyMembers(grid);
    empty.members.clear();
    EXPECT_TRUE(addRosterSheets(workbook, empty));
    EXPECT_EQ(workbook.Sheets().Count(), 1);

    testing::TempFolder folder;
    const std::filesystem::path path = folder.path() / "table.xls";
    const excel::SaveOutcome saved = workbook.SaveAs(path, excel::xlExcel8);
    ASSERT_TRUE(saved.ok) << saved.reason;
    const std::vector<std::uint8_t> expected =
        testing::readFileBytes(testing::sourceDir() / "tests/export/reference/sample_table.xls");
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(testing::readFileBytes(path) == expected);
}

TEST(RosterSheets, EightyMembersReadBackSheetBySheet) {
    const Grid grid = testing::sampleGrid();
    const RosterSheetsInput input = eightyMembers(grid);
    excel::Workbook workbook;
    fillTable(workbook, grid);
    ASSERT_TRUE(addRosterSheets(workbook, input));
    ASSERT_EQ(workbook.Sheets().Count(), 3);
    // Once only: the names are taken now.
    EXPECT_FALSE(addRosterSheets(workbook, input));
    EXPECT_EQ(workbook.Sheets().Count(), 3);

    testing::TempFolder folder;
    const std::filesystem::path path = folder.path() / testing::utf8Path("空闲表.xls");
    const excel::SaveOutcome saved = workbook.SaveAs(path, excel::xlExcel8);
    ASSERT_TRUE(saved.ok) << saved.reason;
    EXPECT_TRUE(saved.truncatedCells.empty());

    const std::array<int, 4> thin = {1, 1, 1, 1};
    testing::XlsExpectations expected;
    expected.noWarnings().sheetCount(3).sheetName(u"Sheet1").size(8, 6).shownAs(grid);
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 6; ++c) expected.colours(r, c, "none", "auto");
    }

    // 成员名单: a header row and the members in roster order.
    expected.onSheet(1).sheetName(u"成员名单").size(81, 6);
    Grid list = {{u"姓名", u"班级", u"学期", u"状态", u"空闲时段数", u"调整"}};
    for (const RosterSheetMember& member : input.members) {
        list.push_back({textToUtf16(member.name), textToUtf16(member.className),
                        textToUtf16(member.termName), textToUtf16(member.state),
                        member.freeSlotCount ? numberText(*member.freeSlotCount) : u"",
                        textToUtf16(member.adjustments)});
    }
    for (int r = 0; r < 81; ++r) {
        for (int c = 0; c < 6; ++c) {
            expected.format(r, c, 2, 2, false, thin);
            if (r == 0 || c < 4 || (c == 5 && !list[r][c].empty())) {
                expected.type(r, c, "text").text(r, c, list[r][c]);
            } else if (const auto& count = input.members[r - 1].freeSlotCount; c == 4 && count) {
                expected.type(r, c, "number").number(r, c, *count);
            } else {
                expected.type(r, c, "blank");
            }
        }
    }
    const double widths[] = {12, 20, 24, 40, 12, 40};
    for (int c = 0; c < 6; ++c) expected.columnWidth(c, xls::columnWidthUnits(widths[c]));
    expected.shownAs(list);

    // 空闲人数: the table's layout with a count in every slot.
    expected.onSheet(2).sheetName(u"空闲人数").size(8, 6);
    Grid counts(8);
    counts[0] = grid[0];
    for (int d = 0; d < 7; ++d) {
        counts[d + 1].push_back(grid[d + 1][0]);
        for (int b = 0; b < 5; ++b) {
            counts[d + 1].push_back(numberText(input.freeCounts[d][b]));
            expected.type(d + 1, b + 1, "number").number(d + 1, b + 1, input.freeCounts[d][b]);
            const SlotShade& shade = input.shades[d][b];
            if (shade.shaded) {
                expected.colours(d + 1, b + 1, hexOf(shade.background), hexOf(shade.text));
            } else {
                expected.colours(d + 1, b + 1, "none", "auto");
            }
        }
    }
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 6; ++c) expected.format(r, c, 2, 2, true, thin);
    }
    for (int c = 0; c < 6; ++c) {
        expected.type(0, c, "text").text(0, c, grid[0][c]).colours(0, c, "none", "auto");
    }
    for (int r = 1; r < 8; ++r) {
        expected.type(r, 0, "text").text(r, 0, grid[r][0]).colours(r, 0, "none", "auto");
    }
    expected.columnWidth(0, 3510);
    for (int c = 1; c <= 5; ++c) expected.columnWidth(c, 4790);
    expected.rowHeight(0, 560, true);
    for (int r = 1; r <= 7; ++r) expected.rowHeight(r, 1340, true);
    expected.shownAs(counts);

    testing::expectXls(path, expected);
}

}  // namespace
}  // namespace tavolin
