/*
 * Builds a fixed 120-member roster and writes it, after the sample table, into an Excel 8 workbook
 * for the fixture tests. Every field of fixtureRoster comes from the loop index and a fixed-seed
 * linear congruential sequence, so each run yields the same roster. writeFixtureWorkbook pastes
 * sampleGrid row by row into the first sheet and formats it. It then adds the roster sheets and
 * saves, returning false if either step fails.
 */
#include "fixture_roster.h"

#include <string>

#include "export/excel_model.h"
#include "export/sheet_layout.h"
#include "roster/hour_adjustments.h"
#include "test_support.h"

namespace tavolin::testing {

RosterSheetsInput fixtureRoster() {
    // Every tenth member (i = 0, 10, …, 110) takes one of these names in turn, at index i / 10 %
    // 4, with its number appended. For example, i = 50 picks index 1 and appends "51".
    const std::u16string odd[] = {u"𠀀娜", u"欧阳 明", u"李\U0002B820", u"Zoë-安"};
    const char* const classes[] = {"计算机1701班", "英语 口译1702班", "12"};
    RosterSheetsInput input;
    std::uint32_t seed = 20240611;
    for (int i = 0; i < 120; ++i) {
        RosterSheetMember member;
        const std::u16string number = textToUtf16(std::to_string(i + 1));
        member.name = utf16ToText(i % 10 == 0 ? odd[i / 10 % 4] + number : u"成员" + number);
        member.className = utf8ToText(classes[i % 3]);
        member.termName = utf8ToText("2017-2018学年第一学期");
        if (i == 7) {
            member.state = utf8ToText("失败：无法连接教务网站，请检查网络后重试");
        } else {
            member.state = utf8ToText("已填入");
            // i % 36 keeps counts in 0..35. Member 7 is the failed one and gets no count here.
            member.freeSlotCount = i % 36;
        }
        // A few adjusted slots each (none for every ninth member), from a fixed sequence.
        HourAdjustments adjustments{};
        // Members with i % 9 == 0 get no draws. Any other member gets 2 + i % 4 draws, for example
        // 4 for i = 10. A slot drawn twice simply keeps its last setting.
        for (int k = 0; i % 9 != 0 && k < 2 + i % 4; ++k) {
            seed = seed * 1103515245u + 12345u;
            // 35 = 7 days × 5 blocks, so slot / 5 picks the day and slot % 5 the block. Bit 8 of
            // the same value picks Busy or Free.
            const auto slot = static_cast<int>((seed >> 16) % 35);
            adjustments[slot / 5][slot % 5] =
                (seed >> 8 & 1) != 0 ? HourSetting::Busy : HourSetting::Free;
        }
        member.adjustments = formatHourAdjustments(adjustments);
        input.members.push_back(member);
    }
    const std::vector<std::vector<std::u16string>> grid = sampleGrid();
    for (int c = 0; c < 6; ++c) input.headerRow[c] = utf16ToText(grid[0][c]);
    for (int d = 0; d < 7; ++d) {
        input.dayColumn[d] = utf16ToText(grid[d + 1][0]);
        // The counts cycle 0..3 over the 35 slots. For example, day 1, block 2 gives 7 % 4 = 3.
        for (int b = 0; b < 5; ++b) input.freeCounts[d][b] = (d * 5 + b) % 4;
    }
    return input;
}

bool writeFixtureWorkbook(const RosterSheetsInput& roster, const std::filesystem::path& file) {
    const std::vector<std::vector<std::u16string>> grid = sampleGrid();
    excel::Workbook workbook;
    excel::Worksheet& sheet = *workbook.Sheets().Item(1);
    for (std::size_t r = 0; r < grid.size(); ++r) {
        TextList row;
        for (const std::u16string& cell : grid[r]) row.push_back(utf16ToText(cell));
        // Sheet rows are 1-based, so grid row 0 is pasted at row 1.
        sheet.Range(rowStartAddress(static_cast<int>(r) + 1)).PasteSpecial(row);
    }
    formatWorksheet(sheet);
    // The && short-circuits, so the workbook is saved only after addRosterSheets succeeds.
    return addRosterSheets(workbook, roster) && workbook.SaveAs(file, excel::xlExcel8).ok;
}

}  // namespace tavolin::testing
