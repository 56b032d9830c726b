#pragma once
// Written workbooks checked by independent readers: python3-xlrd, and LibreOffice or Gnumeric
// where one is installed (tests/export/check_xls.py). A test says what a reader must find; the
// check runs at once where the test runs on the build machine. A Windows test runs under Wine,
// which cannot start the machine's Python: it hands the workbook and its expectations over to a
// folder, and a test of the build machine checks them after it (CTest fixture "xls_handover").

#include <array>
#include <filesystem>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace tavolin::testing {

// What the readers must find, one check a line (texts as UTF-16 in hexadecimal, so that nothing
// needs escaping). Rows and columns count from 0.
class XlsExpectations {
public:
    XlsExpectations& sheetCount(int count);
    // The checks that follow are of this sheet, counted from 0; until the first call, of the
    // first sheet.
    XlsExpectations& onSheet(int index);
    XlsExpectations& sheetName(std::u16string_view name);
    XlsExpectations& size(int rows, int columns);
    // xlrd reads the file without a single complaint.
    XlsExpectations& noWarnings();
    // "text", "number", "blank" (formatted, no text) or "empty" (not stored).
    XlsExpectations& type(int row, int column, std::string_view type);
    XlsExpectations& text(int row, int column, std::u16string_view text);
    // A number cell holding exactly this value.
    XlsExpectations& number(int row, int column, double value);
    // xlrd's codes: horizontal 2 = centred, vertical 2 = bottom, line style 1 = thin.
    XlsExpectations& format(int row, int column, int horizontal, int vertical, bool wrap,
                            std::array<int, 4> leftRightTopBottom);
    // The cell's background and text colour as RRGGBB, read through the workbook's palette by
    // xlrd and as Gnumeric shows them: fill "none" for an unfilled cell, text "auto" for the
    // automatic colour (which Gnumeric shows as a colour of its own, so it checks only others).
    XlsExpectations& colours(int row, int column, std::string_view fill, std::string_view text);
    XlsExpectations& columnWidth(int column, int width);
    XlsExpectations& rowHeight(int row, int height, bool custom);
    // What the spreadsheet programs show of the sheet, as each writes it to CSV: exactly these
    // rows of cells. Line breaks inside a cell are compared without their CR.
    XlsExpectations& shownAs(const std::vector<std::vector<std::u16string>>& rows);

    const std::string& lines() const { return lines_; }

private:
    XlsExpectations& add(const std::string& line);
    std::string lines_;
};

enum class XlsCheckOutcome {
    Passed,
    Failed,
    Skipped,     // python3-xlrd is not installed
    HandedOver,  // checked later, on the build machine
};

struct XlsCheck {
    XlsCheckOutcome outcome = XlsCheckOutcome::Failed;
    std::string report;  // what did not hold, or why nothing was checked
};

XlsCheck checkXls(const std::filesystem::path& workbook, const XlsExpectations& expectations);

// For a GoogleTest test: a failure, at the caller, listing the checks that did not hold; a skip
// without xlrd.
void expectXls(const std::filesystem::path& workbook, const XlsExpectations& expectations,
               std::source_location where = std::source_location::current());

}  // namespace tavolin::testing
