#pragma once
// The roster of the workbooks in tests/roster/data: the one Tavolin saves (written by
// make_fixture_workbook, then saved again by other spreadsheet programs) and what the tests
// expect to read back from them.

#include <filesystem>
#include <vector>

#include "export/roster_sheets.h"

namespace tavolin::testing {

// 120 members: names outside GBK, with a "-" and with a space inside, a class that looks like a
// number, a failed member, and adjusted hours for most (all different, so that the shared
// strings run over several records).
RosterSheetsInput fixtureRoster();

// The whole workbook as "保存" writes it: the sample table, then "成员名单" and "空闲人数".
// False when it cannot be written.
bool writeFixtureWorkbook(const RosterSheetsInput& roster, const std::filesystem::path& file);

}  // namespace tavolin::testing
