// The export of a free-period table of 50 members (every body cell holds up to 50 names), and of
// 80 members with and without the roster's two sheets.
//
//   BuildWorkbookFile  the writer alone: cells, formats, widths and heights to the .xls bytes
//   WorkbookBytes      what "保存" does before writing: paste the 8 rows of program text, format
//                      the sheet, build the bytes
//   SaveAs             the whole save: bytes, temporary file, flush to the disk, rename
//   TableOnly/80, TableAndRoster/80
//                      80 members: the table alone, and the table with "成员名单" and "空闲人数";
//                      file_bytes is the size of the .xls file

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "export/excel_model.h"
#include "export/roster_sheets.h"
#include "export/sheet_layout.h"
#include "web/text.h"
#include "web/week.h"

namespace {

using namespace tavolin;

struct Club {
    std::vector<TextList> rows;  // the table's 8 rows of 6 cells
    RosterSheetsInput roster;
};

// `count` members; each is free in a slot with a chance of 4 in 5, drawn from a fixed sequence,
// so every cell holds its own list of up to `count` names.
Club club(int count) {
    const char* const surnames[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴"};
    const char* const givenNames[] = {"伟", "芳", "娜", "敏", "静", "磊", "军", "洋"};
    std::vector<Text> members;
    for (int i = 0; i < count; ++i) {
        members.push_back(utf8ToText(std::string(surnames[i % 10]) + givenNames[i / 10 % 8] +
                                     (i % 3 == 0 ? "华" : "")));
    }
    Club result;
    std::vector<int> freeSlots(members.size());
    std::vector<TextList>& rows = result.rows;
    rows.assign(tableRowCount, TextList(tableColumnCount));
    rows[0][0] = utf8ToText(tableCornerText);
    for (int c = 1; c < tableColumnCount; ++c) rows[0][c] = utf8ToText(blockHeaderTexts[c - 1]);
    std::uint32_t draw = 2017;
    for (int r = 1; r <= dayCount; ++r) {
        rows[r][0] = utf8ToText(dayHeaderTexts[r - 1]);
        for (int c = 1; c <= periodBlockCount; ++c) {
            Text cell;
            for (int m = 0; m < count; ++m) {
                draw = draw * 1103515245u + 12345u;
                if ((draw >> 16) % 5 == 0) continue;
                if (!cell.empty()) cell += '-';
                cell += members[m];
                ++freeSlots[m];
                ++result.roster.freeCounts[r - 1][c - 1];
            }
            rows[r][c] = cell;
        }
    }
    for (int c = 0; c < tableColumnCount; ++c) result.roster.headerRow[c] = rows[0][c];
    for (int r = 1; r <= dayCount; ++r) result.roster.dayColumn[r - 1] = rows[r][0];
    for (int m = 0; m < count; ++m) {
        result.roster.members.push_back({members[m], utf8ToText("计算机1701班"),
                                         utf8ToText("2017-2018学年第一学期"), utf8ToText("已填入"),
                                         freeSlots[m], Text()});
    }
    return result;
}

std::vector<TextList> memberTable() {
    return club(50).rows;
}

void fillAndFormat(excel::Worksheet& sheet, const std::vector<TextList>& rows) {
    for (int n = 1; n <= tableRowCount; ++n)
        sheet.Range(rowStartAddress(n)).PasteSpecial(rows[n - 1]);
    formatWorksheet(sheet);
}

void BuildWorkbookFile(benchmark::State& state) {
    excel::Workbook workbook;
    fillAndFormat(*workbook.Sheets().Item(1), memberTable());
    const xls::SheetData data = workbook.Sheets().Item(1)->sheetData();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const xls::WorkbookFile file = xls::buildWorkbookFile(data);
        bytes = file.bytes.size();
        benchmark::DoNotOptimize(file.bytes.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}

void WorkbookBytes(benchmark::State& state) {
    const std::vector<TextList> rows = memberTable();
    for (auto _ : state) {
        excel::Workbook workbook;
        fillAndFormat(*workbook.Sheets().Item(1), rows);
        const xls::WorkbookFile file =
            xls::buildWorkbookFile(workbook.Sheets().Item(1)->sheetData());
        benchmark::DoNotOptimize(file.bytes.data());
    }
}

void SaveAs(benchmark::State& state) {
    std::filesystem::path folder;
    for (int attempt = 0; attempt < 100 && folder.empty(); ++attempt) {
        const std::filesystem::path candidate =
            std::filesystem::temp_directory_path() /
            ("tavolin-bench-" + std::to_string(std::random_device{}() % 1000000));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) folder = candidate;
    }
    if (folder.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path target = folder / u8"空闲表.xls";
    const std::vector<TextList> rows = memberTable();
    for (auto _ : state) {
        excel::Workbook workbook;
        fillAndFormat(*workbook.Sheets().Item(1), rows);
        const excel::SaveOutcome outcome = workbook.SaveAs(target, excel::xlExcel8);
        if (!outcome.ok) state.SkipWithError(outcome.reason.c_str());
    }
    std::filesystem::remove_all(folder);
}

}  // namespace

// The table of `state.range(0)` members, with the roster's sheets when `withRoster`.
void workbookOfClub(benchmark::State& state, bool withRoster) {
    const Club members = club(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        excel::Workbook workbook;
        fillAndFormat(*workbook.Sheets().Item(1), members.rows);
        if (withRoster) addRosterSheets(workbook, members.roster);
        std::vector<xls::SheetData> sheets;
        for (int i = 1; i <= workbook.Sheets().Count(); ++i) {
            sheets.push_back(workbook.Sheets().Item(i)->sheetData());
        }
        const xls::WorkbookFile file = xls::buildWorkbookFile(sheets);
        bytes = file.bytes.size();
        benchmark::DoNotOptimize(file.bytes.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}

void TableOnly(benchmark::State& state) {
    workbookOfClub(state, false);
}

void TableAndRoster(benchmark::State& state) {
    workbookOfClub(state, true);
}

BENCHMARK(BuildWorkbookFile)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(WorkbookBytes)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(SaveAs)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(TableOnly)
    ->Arg(80)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(TableAndRoster)
    ->Arg(80)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
