/*
 * Builds the text of checks that XlsExpectations hands to a reader, and turns a check's outcome
 * into a GoogleTest result. Each builder method appends one or more newline-ended lines through
 * add and returns the object, so calls chain and the lines keep call order. Texts go through hexOf
 * and each per-cell line starts with cellKey's prefix. expectXls runs checkXls, which the POSIX
 * and Windows files each define, and maps its outcome: Passed and HandedOver to nothing, Skipped
 * to a skip, Failed to a failure at the caller.
 */
#include "xls_check.h"

#include <gtest/gtest.h>

#include <charconv>

namespace tavolin::testing {

namespace {

// Each UTF-16 unit becomes four hex digits after the "x:" prefix, low byte first: u"A", unit
// 0x0041, becomes "x:4100".
std::string hexOf(std::u16string_view text) {
    static const char digits[] = "0123456789abcdef";
    std::string hex = "x:";
    for (const char16_t unit : text) {
        // UTF-16LE, as Python decodes it.
        const unsigned bytes[] = {unit & 0xFFu, static_cast<unsigned>(unit) >> 8};
        for (const unsigned byte : bytes) {
            hex += digits[byte >> 4];
            hex += digits[byte & 15];
        }
    }
    return hex;
}

// The trailing space lets the check word follow directly: cellKey(2, 3) + "type text" gives "cell
// 2 3 type text".
std::string cellKey(int row, int column) {
    return "cell " + std::to_string(row) + " " + std::to_string(column) + " ";
}

}  // namespace

XlsExpectations& XlsExpectations::add(const std::string& line) {
    lines_ += line;
    lines_ += '\n';
    return *this;
}

XlsExpectations& XlsExpectations::sheetCount(int count) {
    return add("book sheets " + std::to_string(count));
}

XlsExpectations& XlsExpectations::onSheet(int index) {
    return add("sheet " + std::to_string(index));
}

XlsExpectations& XlsExpectations::sheetName(std::u16string_view name) {
    return add("book name " + hexOf(name));
}

// Two checks, one for the row count and one for the column count.
XlsExpectations& XlsExpectations::size(int rows, int columns) {
    add("book rows " + std::to_string(rows));
    return add("book columns " + std::to_string(columns));
}

XlsExpectations& XlsExpectations::noWarnings() {
    return add("book warnings " + hexOf(u""));
}

XlsExpectations& XlsExpectations::type(int row, int column, std::string_view type) {
    return add(cellKey(row, column) + "type " + std::string(type));
}

XlsExpectations& XlsExpectations::text(int row, int column, std::u16string_view text) {
    return add(cellKey(row, column) + "text " + hexOf(text));
}

// std::to_chars with no format gives the shortest round-trip form, so 0.1 is written "0.1"; 32
// characters hold any double.
XlsExpectations& XlsExpectations::number(int row, int column, double value) {
    // Shortest text that reads back as exactly the same double.
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    return add(cellKey(row, column) + "number " + std::string(digits, written.ptr));
}

// Four checks for the cell; the borders are joined by commas in left, right, top, bottom order, so
// {1, 1, 0, 1} gives "borders 1,1,0,1".
XlsExpectations& XlsExpectations::format(int row, int column, int horizontal, int vertical,
                                         bool wrap, std::array<int, 4> leftRightTopBottom) {
    const std::string key = cellKey(row, column);
    add(key + "align " + std::to_string(horizontal));
    add(key + "valign " + std::to_string(vertical));
    add(key + "wrap " + std::to_string(wrap ? 1 : 0));
    std::string borders;
    for (const int line : leftRightTopBottom) {
        if (!borders.empty()) borders += ',';
        borders += std::to_string(line);
    }
    return add(key + "borders " + borders);
}

// Each colour is expected twice, once under the cell key and once under the "styled R C" key; the
// styled text colour is left out when it is "auto".
XlsExpectations& XlsExpectations::colours(int row, int column, std::string_view fill,
                                          std::string_view text) {
    const std::string key = cellKey(row, column);
    const std::string styled = "styled " + std::to_string(row) + " " + std::to_string(column);
    add(key + "fill " + std::string(fill));
    add(key + "fontcolour " + std::string(text));
    add(styled + " fill " + std::string(fill));
    if (text != "auto") add(styled + " fontcolour " + std::string(text));
    return *this;
}

XlsExpectations& XlsExpectations::columnWidth(int column, int width) {
    return add("column " + std::to_string(column) + " width " + std::to_string(width));
}

// The height and whether it is custom, the latter as 0 or 1.
XlsExpectations& XlsExpectations::rowHeight(int row, int height, bool custom) {
    add("row " + std::to_string(row) + " height " + std::to_string(height));
    return add("row " + std::to_string(row) + " custom " + std::to_string(custom ? 1 : 0));
}

// The row count and each row's cell count are expected as well as every cell, so a missing or
// extra cell is a check of its own.
XlsExpectations& XlsExpectations::shownAs(const std::vector<std::vector<std::u16string>>& rows) {
    add("shown rows " + std::to_string(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        add("shown " + std::to_string(r) + " cells " + std::to_string(rows[r].size()));
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            add("shown " + std::to_string(r) + " " + std::to_string(c) + " " + hexOf(rows[r][c]));
        }
    }
    return *this;
}

void expectXls(const std::filesystem::path& workbook, const XlsExpectations& expectations,
               std::source_location where) {
    const XlsCheck check = checkXls(workbook, expectations);
    switch (check.outcome) {
        case XlsCheckOutcome::Passed:
        // A hand-over counts as nothing here; the verdict comes when the build machine checks the
        // handed-over pair.
        case XlsCheckOutcome::HandedOver:
            return;
        case XlsCheckOutcome::Skipped:
            // GTEST_SKIP marks the current test skipped and returns from this function only, so
            // the calling test goes on.
            GTEST_SKIP() << check.report;
        case XlsCheckOutcome::Failed:
            // A non-fatal failure reported at the caller's file and line, taken from the defaulted
            // source_location.
            ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << check.report;
            return;
    }
}

}  // namespace tavolin::testing
