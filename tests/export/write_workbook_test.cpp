// The table and its roster written into a file without a window: the same bytes as the reference
// workbook for the table alone, the roster's sheets after it, and a file that cannot be written
// answered with its code and the file system's reason.

#include "export/write_workbook.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace tavolin {
namespace {

// Copies the sample grid's UTF-16 cells into the table, tableRowCount rows by tableColumnCount
// columns; at() throws if the sample grid is smaller than the table, and the roster is left as
// WorkbookContent starts it.
WorkbookContent sampleContent() {
    const std::vector<std::vector<std::u16string>> grid = testing::sampleGrid();
    WorkbookContent content;
    for (int row = 0; row < tableRowCount; ++row)
        for (int column = 0; column < tableColumnCount; ++column)
            content.table[row][column] = utf16ToText(grid.at(row).at(column));
    return content;
}

TEST(WriteWorkbook, TheTableAloneOrWithAnEmptyRosterIsTheReferenceWorkbook) {
    const std::vector<std::uint8_t> expected =
        testing::readFileBytes(testing::sourceDir() / "tests/export/reference/sample_table.xls");
    // Stops the test before any write when the reference bytes could not be read.
    ASSERT_FALSE(expected.empty());
    WorkbookContent withEmptyRoster = sampleContent();
    withEmptyRoster.roster = RosterSheetsInput();
    // One case with no roster and one with a roster holding nothing: both must give the same
    // bytes, so an empty roster adds no sheet.
    const WorkbookContent cases[] = {sampleContent(), withEmptyRoster};
    testing::TempFolder folder;
    for (const WorkbookContent& content : cases) {
        // The roster tests true only in the second case, which names its trace.
        SCOPED_TRACE(content.roster ? "empty roster" : "no roster");
        // Both cases write the same name in the same folder, so the second write replaces the
        // first and each comparison reads that case's own bytes.
        const std::filesystem::path path = folder.path() / "table.xls";
        const WorkbookOutcome outcome = writeWorkbook(content, path);
        EXPECT_EQ(outcome.error, WorkbookError::None);
        EXPECT_TRUE(outcome.truncatedCells.empty());
        EXPECT_TRUE(testing::readFileBytes(path) == expected);
    }
}

TEST(WriteWorkbook, ARosterAddsItsSheetsAndCutCellsAreNamed) {
    WorkbookContent content = sampleContent();
    // The over-long text sits at row 2, column 2, which the outcome names as a spreadsheet cell:
    // column 2 is the letter C and row 2 is counted from 1 as 3, giving "C3".
    content.table[2][2] = Text(40000, 'x');
    RosterSheetsInput roster;
    roster.members.push_back({utf8ToText("张三"), "A1", "T", utf8ToText("已填入"), 3, {}});
    content.roster = roster;
    testing::TempFolder folder;
    const std::filesystem::path path = folder.path() / "roster.xls";
    const WorkbookOutcome outcome = writeWorkbook(content, path);
    EXPECT_EQ(outcome.error, WorkbookError::None);
    EXPECT_EQ(outcome.truncatedCells, std::vector<std::string>{"C3"});
    // Only that a file was written is checked here; the roster's sheets are not compared.
    EXPECT_FALSE(testing::readFileBytes(path).empty());
}

TEST(WriteWorkbook, AFileThatCannotBeWrittenSaysWhyAndLeavesNothing) {
    testing::TempFolder folder;
    // The folder "missing" is never made, so the write must fail; the empty temp folder then shows
    // that no part or temporary file was left behind.
    const std::filesystem::path path = folder.path() / "missing" / "table.xls";
    const WorkbookOutcome outcome = writeWorkbook(sampleContent(), path);
    EXPECT_EQ(outcome.error, WorkbookError::FileNotWritten);
    EXPECT_FALSE(outcome.fileReason.empty());
    EXPECT_TRUE(outcome.truncatedCells.empty());
    EXPECT_TRUE(testing::folderEntries(folder.path()).empty());
}

}  // namespace
}  // namespace tavolin
