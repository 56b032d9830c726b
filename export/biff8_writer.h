#pragma once
// An Excel 97-2003 (BIFF8) workbook of one or more worksheets of text and number cells, written
// record by record. No Qt, no spreadsheet library. All integers are little-endian.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/compound_file.h"

namespace tavolin::xls {

// The longest text a cell can hold, in UTF-16 code units.
inline constexpr std::size_t maxCellTextLength = 32767;
// The largest record payload; longer data goes on in CONTINUE records.
inline constexpr std::size_t maxRecordPayload = 8224;
inline constexpr std::uint16_t maxColumns = 256;
inline constexpr std::uint32_t maxRows = 65536;
// The longest sheet name, in UTF-16 code units.
inline constexpr std::size_t maxSheetNameLength = 31;

// Line styles as BIFF8 stores them in the XF record.
enum class BorderLine : std::uint8_t { None = 0, Thin = 1, Medium = 2, Thick = 5, Hair = 7 };
enum class HorizontalAlignment : std::uint8_t { General = 0, Left = 1, Centre = 2, Right = 3 };

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

// A workbook names its colours by index into a palette of 56 (indexes 8 to 63), this one unless
// it has a PALETTE record of its own.
inline constexpr std::size_t paletteSize = 56;
inline constexpr std::uint8_t firstPaletteIndex = 8;
extern const std::array<Rgb, paletteSize> defaultPalette;
// A font's colour index that means the system's window text colour.
inline constexpr std::uint16_t automaticFontColour = 0x7FFF;

struct CellFormat {
    HorizontalAlignment horizontal = HorizontalAlignment::General;
    bool wrap = false;
    BorderLine left = BorderLine::None;
    BorderLine right = BorderLine::None;
    BorderLine top = BorderLine::None;
    BorderLine bottom = BorderLine::None;
    // A solid background; none leaves the cell unfilled.
    std::optional<Rgb> fill = std::nullopt;
    // None is the automatic text colour.
    std::optional<Rgb> fontColour = std::nullopt;
    bool operator==(const CellFormat&) const = default;
};

struct CellPosition {
    std::uint16_t row = 0;
    std::uint16_t column = 0;
    bool operator==(const CellPosition&) const = default;
    auto operator<=>(const CellPosition&) const = default;
};

// A cell with a number is stored as a number, whatever its text; a spreadsheet program can then
// calculate with it and colour it by its value. A number that is not finite has no BIFF8 form and
// counts as no number. A cell with neither text nor number and a format other than the default is
// stored as a formatted blank, so that its borders, alignment and wrap show; an empty unformatted
// cell is not stored.
struct SheetCell {
    CellPosition position;
    std::u16string text;
    CellFormat format;
    std::optional<double> number = std::nullopt;
};

struct ColumnWidth {
    std::uint16_t column = 0;
    std::uint16_t width = 0;  // in 1/256 of the width of a digit of the workbook's first font
};

struct RowHeight {
    std::uint16_t row = 0;
    std::uint16_t height = 0;  // in twips (1/20 pt)
};

// The name is cut at maxSheetNameLength; the names of a workbook's sheets must differ (ignoring
// case), be non-empty and hold none of : \ / ? * [ ], as the object model makes sure.
struct SheetData {
    std::u16string name = u"Sheet1";
    std::vector<SheetCell> cells;  // any order; each position at most once
    std::vector<ColumnWidth> columnWidths;
    std::vector<RowHeight> rowHeights;
};

// A cell of one of the workbook's sheets, counted from 0 in the order the sheets were given.
struct SheetCellPosition {
    std::size_t sheet = 0;
    CellPosition cell;
    bool operator==(const SheetCellPosition&) const = default;
};

struct WorkbookFile {
    ByteBuffer bytes;  // empty when the workbook is too large for the container
    std::vector<SheetCellPosition> truncatedCells;  // sheet by sheet, in row, then column order
};

// The whole .xls file of the sheets, in their order; the first is the one shown when it opens.
// No sheet at all gives one empty "Sheet1", since a workbook holds at least one. Cell texts longer
// than maxCellTextLength are cut there.
WorkbookFile buildWorkbookFile(std::span<const SheetData> sheets);
WorkbookFile buildWorkbookFile(const SheetData& sheet);
// The "Workbook" stream alone, without padding.
ByteBuffer buildWorkbookStream(std::span<const SheetData> sheets,
                               std::vector<SheetCellPosition>* truncated);
ByteBuffer buildWorkbookStream(const SheetData& sheet, std::vector<SheetCellPosition>* truncated);

// The text as a cell stores it: at most maxCellTextLength units, never ending in half of a
// surrogate pair.
std::u16string_view storableCellText(std::u16string_view text);
// The name as BOUNDSHEET stores it: at most maxSheetNameLength units, never ending in half of a
// surrogate pair.
std::u16string_view storableSheetName(std::u16string_view name);
// "A1" style address of a cell, counted from 0.
std::string cellAddress(CellPosition position);

// Width in 1/256 character for a column width given in characters of the standard font, the
// way a user sets it: the stored width also holds the cell padding of 5 pixels, for a font whose
// digits are 7 pixels wide.
std::uint16_t columnWidthUnits(double characters);

// Record writers: each appends one whole record, header and payload, to `out`.
namespace record {
void bof(ByteBuffer& out, std::uint16_t substreamType);  // 0x0005 globals, 0x0010 worksheet
void codePage(ByteBuffer& out);
void window1(ByteBuffer& out);
void dateMode(ByteBuffer& out);
void font(ByteBuffer& out, std::u16string_view name, std::uint16_t heightTwips,
          std::uint16_t colourIndex = automaticFontColour);
void styleXf(ByteBuffer& out, std::uint16_t fontIndex);
// The format's colours are given as the font's index and the fill's palette index (used only
// when the format has a fill).
void cellXf(ByteBuffer& out, const CellFormat& format, bool isDefault, std::uint16_t fontIndex = 0,
            std::uint8_t fillColourIndex = 0);
void normalStyle(ByteBuffer& out);
// The colours of palette indexes 8 to 63.
void palette(ByteBuffer& out, std::span<const Rgb, paletteSize> colours);
// Answers the position of the four offset bytes, to be patched once the sheet's BOF is placed.
std::size_t boundSheet(ByteBuffer& out, std::u16string_view name);
// Answers, for every `bucketSize`-th string, its stream position and its offset in its record.
struct SstBucket {
    std::uint32_t streamPosition = 0;
    std::uint16_t recordOffset = 0;
};
std::vector<SstBucket> sst(ByteBuffer& out, std::span<const std::u16string> strings,
                           std::uint32_t totalReferences, std::size_t bucketSize);
void extSst(ByteBuffer& out, std::span<const SstBucket> buckets, std::uint16_t bucketSize);
void eof(ByteBuffer& out);
void wsBool(ByteBuffer& out);
void colInfo(ByteBuffer& out, std::uint16_t firstColumn, std::uint16_t lastColumn,
             std::uint16_t width);
void dimensions(ByteBuffer& out, std::uint32_t firstRow, std::uint32_t rowLimit,
                std::uint16_t firstColumn, std::uint16_t columnLimit);
void row(ByteBuffer& out, std::uint16_t row, std::uint16_t firstColumn, std::uint16_t columnLimit,
         std::uint16_t heightTwips, bool customHeight);
void labelSst(ByteBuffer& out, CellPosition cell, std::uint16_t xf, std::uint32_t stringIndex);
void blank(ByteBuffer& out, CellPosition cell, std::uint16_t xf);
void number(ByteBuffer& out, CellPosition cell, std::uint16_t xf, double value);
// The first sheet is selected and shown when the workbook opens; the others are not.
void window2(ByteBuffer& out, bool selected);
}  // namespace record

// Strings per EXTSST bucket for a table of `count` strings (at most 128 buckets, at least 8 each).
std::uint16_t extSstBucketSize(std::size_t count);

}  // namespace tavolin::xls
