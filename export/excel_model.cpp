/*
 * Keeps an in-memory spreadsheet model and saves it as an Excel 97-2003 file. An address string
 * parses into a CellArea, and a Range pairs that area with its Worksheet. Range and its Borders,
 * Interior and Font views check each value, then write text, numbers or format into the
 * worksheet's sparse maps of cells, column widths and row heights. Sheets owns the worksheets in
 * order and keeps their names unique regardless of case. Workbook::SaveAs gathers every sheet's
 * data for the xls writer, writes the bytes with writeFileWhole, and turns the writer's truncated
 * cells into addresses.
 */
#include "export/excel_model.h"

#include <algorithm>
#include <cmath>

#include "export/file_output.h"

namespace tavolin::excel {

namespace {

// Upper limits for setColumnWidth and setRowHeight; a larger value is refused and changes nothing.
constexpr double maxColumnWidth = 255;
constexpr double maxRowHeight = 409;

// Reads up to three letters, case ignored, as a base-26 column with A as 1, then up to six digits
// as a 1-based row; both results come out 0-based. For example, "IV" gives 9 × 26 + 22 = 256, so
// column 255, and "b3" gives row 2, column 1.
bool parseCell(std::string_view text, std::uint32_t& row, std::uint16_t& column) {
    std::size_t at = 0;
    std::uint32_t letters = 0;
    while (at < text.size() && at < 3) {
        char ch = text[at];
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if (ch < 'A' || ch > 'Z') break;
        letters = letters * 26 + static_cast<std::uint32_t>(ch - 'A' + 1);
        ++at;
    }
    // Fails when there is no letter, or when the column is past the sheet's last one.
    if (at == 0 || letters > xls::maxColumns) return false;
    std::uint32_t number = 0;
    const std::size_t digitsStart = at;
    // The six-digit cap keeps the number from overflowing. A seventh digit ends the loop and then
    // fails the check that the whole text was read.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - digitsStart < 6) {
        number = number * 10 + static_cast<std::uint32_t>(text[at] - '0');
        ++at;
    }
    // Trailing characters, a missing row or row 0 all fail here.
    if (at == digitsStart || at != text.size() || number == 0 || number > xls::maxRows) {
        return false;
    }
    row = number - 1;
    column = static_cast<std::uint16_t>(letters - 1);
    return true;
}

// Any other weight maps to None, which setWeight treats as a refusal.
xls::BorderLine lineOfWeight(int weight) {
    switch (weight) {
        case xlHairline:
            return xls::BorderLine::Hair;
        case xlThin:
            return xls::BorderLine::Thin;
        case xlMedium:
            return xls::BorderLine::Medium;
        case xlThick:
            return xls::BorderLine::Thick;
        default:
            return xls::BorderLine::None;
    }
}

// Accepts both the plain values 1 to 4 and the application's negative named constants.
bool alignmentOfValue(int value, xls::HorizontalAlignment& alignment) {
    switch (value) {
        case xlHAlignGeneral:
            alignment = xls::HorizontalAlignment::General;
            return true;
        case xlHAlignLeftValue:
        case xlHAlignLeft:
            alignment = xls::HorizontalAlignment::Left;
            return true;
        case xlHAlignCenterValue:
        case xlHAlignCenter:
            alignment = xls::HorizontalAlignment::Centre;
            return true;
        case xlHAlignRightValue:
        case xlHAlignRight:
            alignment = xls::HorizontalAlignment::Right;
            return true;
        default:
            return false;
    }
}

// False for a value that is no colour.
bool colourOfValue(long value, xls::Rgb& colour) {
    // Bytes are taken low byte first, which rgbColor packs as red, then green, then blue.
    if (value < 0 || value > 0xFFFFFF) return false;
    colour = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8 & 0xFF),
              static_cast<std::uint8_t>(value >> 16 & 0xFF)};
    return true;
}

}  // namespace

bool parseAddress(std::string_view address, CellArea& area) {
    // Without a colon, substr(0, npos) is the whole text. "B1:" fails because its second part is
    // empty.
    const std::size_t colon = address.find(':');
    CellArea parsed;
    if (!parseCell(address.substr(0, colon), parsed.firstRow, parsed.firstColumn)) return false;
    parsed.lastRow = parsed.firstRow;
    parsed.lastColumn = parsed.firstColumn;
    if (colon != std::string_view::npos &&
        !parseCell(address.substr(colon + 1), parsed.lastRow, parsed.lastColumn)) {
        return false;
    }
    // Either corner may come first, as the application allows.
    area.firstRow = std::min(parsed.firstRow, parsed.lastRow);
    area.lastRow = std::max(parsed.firstRow, parsed.lastRow);
    area.firstColumn = std::min(parsed.firstColumn, parsed.lastColumn);
    area.lastColumn = std::max(parsed.firstColumn, parsed.lastColumn);
    return true;
}

// Only the area's first row and first column are used; the area's size is ignored.
void Range::PasteSpecial(const TextList& cells) {
    if (sheet_ == nullptr) return;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::size_t column = area_.firstColumn + i;
        // Texts that would go past the sheet's last column are dropped, not wrapped onto another
        // row.
        if (column >= xls::maxColumns) break;
        Worksheet::Cell& cell = sheet_->cellAt(area_.firstRow, static_cast<std::uint16_t>(column));
        cell.text = textToUtf16(cells[i]);
        // Clearing the number makes the cell hold text only.
        cell.number.reset();
    }
}

void Range::setValue(double number) {
    // After this check, every cell of the area holds only the number, because its text is cleared.
    if (sheet_ == nullptr || !std::isfinite(number)) return;
    sheet_->forEachCell(area_, [&](Worksheet::Cell& cell) {
        cell.text.clear();
        cell.number = number;
    });
}

void Range::setColumnWidth(double characters) {
    // Written as !(x >= 0) so that NaN is refused as well.
    if (sheet_ == nullptr || !(characters >= 0) || characters > maxColumnWidth) return;
    // The counter is wider than the column type, so `<=` cannot wrap around at that type's
    // maximum.
    for (std::uint32_t column = area_.firstColumn; column <= area_.lastColumn; ++column) {
        sheet_->columnWidths_[static_cast<std::uint16_t>(column)] = characters;
    }
}

void Range::setRowHeight(double points) {
    if (sheet_ == nullptr || !(points >= 0) || points > maxRowHeight) return;
    for (std::uint32_t row = area_.firstRow; row <= area_.lastRow; ++row) {
        // Kept in points; sheetData converts them to twentieths.
        sheet_->rowHeights_[row] = points;
    }
}

void Range::setHorizontalAlignment(int value) {
    xls::HorizontalAlignment alignment{};
    if (sheet_ == nullptr || !alignmentOfValue(value, alignment)) return;
    sheet_->forEachCell(area_, [&](Worksheet::Cell& cell) { cell.format.horizontal = alignment; });
}

void Range::setWrapText(bool wrap) {
    if (sheet_ == nullptr) return;
    sheet_->forEachCell(area_, [&](Worksheet::Cell& cell) { cell.format.wrap = wrap; });
}

void Borders::setWeight(int weight) {
    const xls::BorderLine line = lineOfWeight(weight);
    // An unknown weight changes nothing; a known one sets all four edges of each cell.
    if (range_.sheet_ == nullptr || line == xls::BorderLine::None) return;
    range_.sheet_->forEachCell(range_.area_, [&](Worksheet::Cell& cell) {
        cell.format.left = cell.format.right = cell.format.top = cell.format.bottom = line;
    });
}

void Interior::setColor(long color) {
    xls::Rgb colour;
    if (range_.sheet_ == nullptr || !colourOfValue(color, colour)) return;
    range_.sheet_->forEachCell(range_.area_,
                               [&](Worksheet::Cell& cell) { cell.format.fill = colour; });
}

void Font::setColor(long color) {
    xls::Rgb colour;
    if (range_.sheet_ == nullptr || !colourOfValue(color, colour)) return;
    range_.sheet_->forEachCell(range_.area_,
                               [&](Worksheet::Cell& cell) { cell.format.fontColour = colour; });
}

Text Worksheet::Name() const {
    return utf16ToText(name_);
}

bool Worksheet::setName(const Text& name) {
    const std::u16string candidate = textToUtf16(name);
    // The length is counted in UTF-16 units.
    if (candidate.empty() || candidate.size() > xls::maxSheetNameLength) return false;
    if (candidate.find_first_of(u":\\/?*[]") != std::u16string::npos) return false;
    if (candidate.front() == u'\'' || candidate.back() == u'\'') return false;
    // This sheet is excluded from the check, so renaming a sheet to its own name in another case
    // succeeds.
    if (sheets_ != nullptr && sheets_->hasName(candidate, this)) return false;
    name_ = candidate;
    return true;
}

excel::Range Worksheet::Range(std::string_view address) {
    CellArea area;
    // A bad address gives a Range with no sheet, so every setter on it does nothing.
    if (!parseAddress(address, area)) return {};
    return excel::Range(this, area);
}

Worksheet::Cell& Worksheet::cellAt(std::uint32_t row, std::uint16_t column) {
    // operator[] creates an empty cell on first use. Formatting an area therefore adds an entry
    // for every cell in it, and sheetData writes all of them.
    return cells_[{row, column}];
}

template <typename Change>
void Worksheet::forEachCell(const CellArea& area, Change change) {
    for (std::uint32_t row = area.firstRow; row <= area.lastRow; ++row) {
        for (std::uint32_t column = area.firstColumn; column <= area.lastColumn; ++column) {
            change(cellAt(row, static_cast<std::uint16_t>(column)));
        }
    }
}

xls::SheetData Worksheet::sheetData() const {
    xls::SheetData data;
    data.name = name_;
    data.cells.reserve(cells_.size());
    // Positions come out in map order: by row, then by column.
    for (const auto& [position, cell] : cells_) {
        data.cells.push_back({{static_cast<std::uint16_t>(position.first), position.second},
                              cell.text,
                              cell.format,
                              cell.number});
    }
    for (const auto& [column, characters] : columnWidths_) {
        data.columnWidths.push_back({column, xls::columnWidthUnits(characters)});
    }
    for (const auto& [row, points] : rowHeights_) {
        // Points become twentieths of a point, so 15 points is stored as 300.
        data.rowHeights.push_back({static_cast<std::uint16_t>(row),
                                   static_cast<std::uint16_t>(std::lround(points * 20))});
    }
    return data;
}

Worksheet* Sheets::Item(int index) {
    // Indexes count from 1, so 0, negative numbers and indexes past Count() give nullptr.
    if (index < 1 || static_cast<std::size_t>(index) > sheets_.size()) return nullptr;
    return sheets_[static_cast<std::size_t>(index) - 1].get();
}

Worksheet* Sheets::Add(Worksheet* after) {
    const auto at = std::find_if(sheets_.begin(), sheets_.end(),
                                 [&](const auto& sheet) { return sheet.get() == after; });
    // The position is looked up first, so a nullptr `after` is refused rather than matched.
    if (after == nullptr || at == sheets_.end()) return nullptr;
    std::u16string name;
    // Tries Sheet1, Sheet2 and so on until no sheet has the name. With Sheet1 and Sheet3 present,
    // the new sheet is Sheet2.
    for (int n = 1; name.empty() || hasName(name, nullptr); ++n) {
        const std::string digits = std::to_string(n);
        name = u"Sheet" + std::u16string(digits.begin(), digits.end());
    }
    // Uses new because the Worksheet constructor is private, and std::make_unique could not reach
    // it.
    return sheets_.insert(std::next(at), std::unique_ptr<Worksheet>(new Worksheet(this, name)))
        ->get();
}

bool Sheets::hasName(std::u16string_view name, const Worksheet* except) const {
    const auto folded = [](char16_t unit) {
        // Only ASCII letters are folded; other characters must match exactly.
        return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
    };
    return std::any_of(sheets_.begin(), sheets_.end(), [&](const auto& sheet) {
        // std::equal over both ranges also requires the two lengths to be equal.
        return sheet.get() != except &&
               std::equal(name.begin(), name.end(), sheet->name_.begin(), sheet->name_.end(),
                          [&](char16_t a, char16_t b) { return folded(a) == folded(b); });
    });
}

Workbook::Workbook() {
    // Each sheet keeps a pointer to sheets_, which is why Sheets cannot be copied.
    sheets_.sheets_.push_back(std::unique_ptr<Worksheet>(new Worksheet(&sheets_, u"Sheet1")));
}

SaveOutcome Workbook::SaveAs(const std::filesystem::path& path, int fileFormat) {
    SaveOutcome outcome;
    // Only xlExcel8 is accepted.
    if (fileFormat != xlExcel8) {
        outcome.reason = "不支持的文件格式";
        return outcome;
    }
    std::vector<xls::SheetData> sheets;
    for (const auto& sheet : sheets_.sheets_) sheets.push_back(sheet->sheetData());
    const xls::WorkbookFile file = xls::buildWorkbookFile(sheets);
    // The writer returns no bytes when the workbook does not fit the format.
    if (file.bytes.empty()) {
        outcome.reason = "工作簿过大，无法保存";
        return outcome;
    }
    const FileWriteResult written = writeFileWhole(path, file.bytes);
    if (!written.ok) {
        outcome.reason = written.reason;
        return outcome;
    }
    // cut.sheet indexes the same vector that was handed to the writer. Cells of sheet 0 get no
    // sheet prefix.
    for (const xls::SheetCellPosition& cut : file.truncatedCells) {
        // "成员名单!A5" for a later sheet, as the application names a cell of another sheet.
        std::string address;
        if (cut.sheet > 0) {
            address = textToUtf8(utf16ToText(sheets[cut.sheet].name));
            address += '!';
        }
        address += xls::cellAddress(cut.cell);
        outcome.truncatedCells.push_back(std::move(address));
    }
    outcome.ok = true;
    // saved_ is set only after the file is written; a failed save leaves it as it was.
    saved_ = true;
    return outcome;
}

Workbook* Workbooks::Add() {
    // The newest workbook is last, and that is the one active() returns.
    workbooks_.push_back(std::make_unique<Workbook>());
    return workbooks_.back().get();
}

std::unique_ptr<Application> createApplication() {
    return std::make_unique<Application>();
}

}  // namespace tavolin::excel
