// Carrying a table on: the roster read back from a saved workbook (its file bytes already in
// memory), every member's adjustments read as well, for 300 members and for 5 000; and the
// workbook's cells alone.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "export/excel_model.h"
#include "export/roster_sheets.h"
#include "roster/hour_adjustments.h"
#include "roster/saved_roster.h"
#include "roster/workbook_reader.h"
#include "web/week.h"

namespace tavolin {
namespace {

// The workbook "保存" writes for `count` members: the table, "成员名单" (most members with a
// few adjusted slots) and "空闲人数".
std::string savedWorkbook(int count) {
    // The seed is fixed, so every call with the same count builds the same workbook, byte for
    // byte, and both benchmarks read the same file.
    RosterSheetsInput input;
    std::uint32_t seed = 7;
    for (int i = 0; i < count; ++i) {
        RosterSheetMember member;
        member.name = utf8ToText("成员") + std::to_string(i + 1);
        member.className = utf8ToText("计算机") + std::to_string(1700 + i % 40) + utf8ToText("班");
        member.termName = utf8ToText("2017-2018学年第一学期");
        member.state = utf8ToText("已填入");
        // freeSlotCount cycles from 0 to 35: member 37 (i = 36) starts again at 0.
        member.freeSlotCount = i % 36;
        HourAdjustments adjustments{};
        // Member i gets i % 5 draws, from 0 to 4: every fifth member (i = 0, 5, 10, …) has no
        // adjustment at all. Two draws can land on the same slot, and the later one wins.
        for (int k = 0; k < i % 5; ++k) {
            seed = seed * 1103515245u + 12345u;
            // One linear congruential step, then the upper bits taken modulo 35 give a slot from 0
            // to 34. It splits into row slot / 5 (0..6) and column slot % 5 (0..4): slot 17 is
            // [3][2].
            const auto slot = static_cast<int>((seed >> 16) % 35);
            // Even draws mark the slot Busy and odd ones Free, so member 3 gets Busy, Free, Busy.
            adjustments[slot / 5][slot % 5] = k % 2 == 0 ? HourSetting::Busy : HourSetting::Free;
        }
        member.adjustments = formatHourAdjustments(adjustments);
        input.members.push_back(member);
    }
    for (int c = 0; c < tableColumnCount; ++c) input.headerRow[c] = utf8ToText("项目");
    for (int d = 0; d < dayCount; ++d) input.dayColumn[d] = utf8ToText("一");

    excel::Workbook workbook;
    // Sheet 1 carries only the one cell at A1; the roster sheets follow it.
    workbook.Sheets().Item(1)->Range("A1").PasteSpecial({utf8ToText("项目")});
    addRosterSheets(workbook, input);
    std::vector<xls::SheetData> sheets;
    // Sheets are numbered from 1, so the loop runs up to Count inclusive and keeps the sheets in
    // their order.
    for (int i = 1; i <= workbook.Sheets().Count(); ++i)
        sheets.push_back(workbook.Sheets().Item(i)->sheetData());
    const xls::ByteBuffer bytes = xls::buildWorkbookFile(sheets).bytes;
    return std::string(bytes.begin(), bytes.end());
}

void ReadSavedRoster(benchmark::State& state) {
    // The file is built once, outside the timed loop, so only the reading is timed.
    const std::string file = savedWorkbook(static_cast<int>(state.range(0)));
    std::size_t members = 0;
    for (auto _ : state) {
        const SavedRoster roster = readSavedRoster(file);
        for (const SavedMember& member : roster.members) {
            // Each member's adjustment text is parsed as well; keeping `problem` alive stops the
            // parse being dropped.
            const ParsedHourAdjustments adjustments = parseHourAdjustments(member.adjustments);
            benchmark::DoNotOptimize(adjustments.problem);
        }
        members = roster.members.size();
    }
    // members holds the last iteration's count. With 5000 members, any other count marks the run
    // as failed.
    if (members != static_cast<std::size_t>(state.range(0))) state.SkipWithError("members lost");
    state.counters["file_bytes"] = static_cast<double>(file.size());
}

void ReadWorkbookCells(benchmark::State& state) {
    const std::string file = savedWorkbook(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The same file read only as cells gives the cost that the roster's interpretation adds on
        // top.
        const ReadWorkbook workbook = readWorkbook(file);
        benchmark::DoNotOptimize(workbook.sheets.data());
    }
}

}  // namespace

// Ten repetitions, and only their aggregates are reported.
BENCHMARK(ReadSavedRoster)
    ->Arg(300)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(ReadWorkbookCells)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace tavolin

BENCHMARK_MAIN();
