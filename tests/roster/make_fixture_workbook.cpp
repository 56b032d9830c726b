// Writes the workbook Tavolin saves for the fixture roster (tests/roster/data/make_fixtures.sh
// then has other spreadsheet programs save it again).
//
// Usage: make_fixture_workbook <file.xls>

#include <cstdio>

#include "fixture_roster.h"
#include "test_support.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file.xls>\n", argv[0]);
        return 2;
    }
    using namespace tavolin::testing;
    if (!writeFixtureWorkbook(fixtureRoster(), utf8Path(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
