#pragma once
// The spreadsheet application's object model that the export drives: application, workbooks,
// workbook, sheets, worksheet and ranges, with the members the export calls. Saving as format 56
// writes an Excel 97-2003 workbook with our own writer; no spreadsheet program is involved.
//
// Member names are the spreadsheet application's own; a property P is read with P() and written
// with setP(value). Objects returned by pointer belong to their application.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/biff8_writer.h"
#include "web/text.h"

namespace tavolin::excel {

// SaveAs file format of the Excel 97-2003 workbook.
inline constexpr int xlExcel8 = 56;
// HorizontalAlignment values: the export's 3, and the application's named constants.
inline constexpr int xlHAlignGeneral = 1;
inline constexpr int xlHAlignLeftValue = 2;
inline constexpr int xlHAlignCenterValue = 3;
inline constexpr int xlHAlignRightValue = 4;
inline constexpr int xlHAlignLeft = -4131;
inline constexpr int xlHAlignCenter = -4108;
inline constexpr int xlHAlignRight = -4152;
// Border weights.
inline constexpr int xlHairline = 1;
inline constexpr int xlThin = 2;
inline constexpr int xlMedium = -4138;
inline constexpr int xlThick = 4;

// A colour as the application gives it: red + green × 256 + blue × 65536, as its RGB function
// makes it.
inline constexpr long rgbColor(int red, int green, int blue) {
    return static_cast<long>(red) | static_cast<long>(green) << 8 | static_cast<long>(blue) << 16;
}

class Worksheet;
class Borders;
class Interior;
class Font;
class Sheets;
class Workbook;

struct CellArea {
    std::uint32_t firstRow = 0;
    std::uint16_t firstColumn = 0;
    std::uint32_t lastRow = 0;
    std::uint16_t lastColumn = 0;
};

// A rectangle of cells of one worksheet. A range whose address did not parse does nothing.
class Range {
public:
    Range() = default;
    Range(Worksheet* sheet, CellArea area) : sheet_(sheet), area_(area) {}

    bool isValid() const { return sheet_ != nullptr; }
    CellArea area() const { return area_; }

    // Puts the texts into the cells of the range's first row, one text per cell from the
    // range's first column on, each stored exactly as given: a text is never read as a number,
    // a date or a formula, and TABs and line breaks inside it stay in its cell. An empty text
    // leaves its cell empty.
    void PasteSpecial(const TextList& cells);
    // Puts the number into every cell of the range, as a number a spreadsheet program calculates
    // with; a number that is not finite is refused and changes nothing.
    void setValue(double number);
    // In characters of the standard font; sets every column of the range.
    void setColumnWidth(double characters);
    // In points; sets every row of the range.
    void setRowHeight(double points);
    Range Columns() const { return *this; }
    void setHorizontalAlignment(int alignment);
    void setWrapText(bool wrap);

    // The four edges of every cell of the range.
    excel::Borders borders() const;
    // The background of every cell of the range.
    excel::Interior interior() const;
    // The text of every cell of the range.
    excel::Font font() const;

private:
    friend class excel::Borders;
    friend class excel::Interior;
    friend class excel::Font;
    Worksheet* sheet_ = nullptr;
    CellArea area_;
};

class Borders {
public:
    explicit Borders(Range range) : range_(range) {}
    void setWeight(int weight);

private:
    Range range_;
};

inline Borders Range::borders() const {
    return Borders(*this);
}

// A colour outside 0 to 0xFFFFFF (see rgbColor) is refused and changes nothing.
class Interior {
public:
    explicit Interior(Range range) : range_(range) {}
    // A solid fill of the colour.
    void setColor(long color);

private:
    Range range_;
};

class Font {
public:
    explicit Font(Range range) : range_(range) {}
    void setColor(long color);

private:
    Range range_;
};

inline Interior Range::interior() const {
    return Interior(*this);
}

inline Font Range::font() const {
    return Font(*this);
}

class Worksheet {
public:
    // A sheet of no workbook, named "Sheet1".
    Worksheet() = default;

    // "A1" or "B1:F8"; column letters A to IV, rows 1 to 65536.
    excel::Range Range(std::string_view address);

    Text Name() const;
    // As the application accepts a name: 1 to 31 characters, none of : \ / ? * [ ], not
    // beginning or ending with an apostrophe, and no other sheet of the workbook of that name,
    // ignoring case. False, and the name stays, for any other.
    bool setName(const Text& name);

    // What the writer stores: every cell's text and format, widths and heights.
    xls::SheetData sheetData() const;

private:
    friend class excel::Range;
    friend class excel::Borders;
    friend class excel::Interior;
    friend class excel::Font;
    friend class excel::Sheets;
    friend class excel::Workbook;
    struct Cell {
        std::u16string text;
        std::optional<double> number;
        xls::CellFormat format;
    };
    Worksheet(excel::Sheets* sheets, std::u16string name)
        : sheets_(sheets), name_(std::move(name)) {}
    Cell& cellAt(std::uint32_t row, std::uint16_t column);
    template <typename Change>
    void forEachCell(const CellArea& area, Change change);

    std::map<std::pair<std::uint32_t, std::uint16_t>, Cell> cells_;
    std::map<std::uint16_t, double> columnWidths_;  // characters
    std::map<std::uint32_t, double> rowHeights_;    // points
    excel::Sheets* sheets_ = nullptr;
    std::u16string name_ = u"Sheet1";
};

// Its worksheets know it, so it stays where it was made.
class Sheets {
public:
    Sheets() = default;
    Sheets(const Sheets&) = delete;
    Sheets& operator=(const Sheets&) = delete;

    // Counted from 1; nullptr where there is no such sheet.
    Worksheet* Item(int index);
    int Count() const { return static_cast<int>(sheets_.size()); }
    // A new empty worksheet directly after `after`, which must be one of these sheets, named
    // "SheetN" with the smallest N no sheet has; nullptr, and nothing added, for any other.
    Worksheet* Add(Worksheet* after);

private:
    friend class Workbook;
    friend class Worksheet;
    // Whether a sheet other than `except` has the name, ignoring the case of Latin letters.
    bool hasName(std::u16string_view name, const Worksheet* except) const;
    std::vector<std::unique_ptr<Worksheet>> sheets_;
};

struct SaveOutcome {
    bool ok = false;
    std::string reason;                       // UTF-8, for the user, when not ok
    std::vector<std::string> truncatedCells;  // "B2"... of cells cut at the length limit
};

class Workbook {
public:
    Workbook();
    excel::Sheets& Sheets() { return sheets_; }
    bool AutoUpdateSaveChanges() const { return autoUpdateSaveChanges_; }
    void setAutoUpdateSaveChanges(bool value) { autoUpdateSaveChanges_ = value; }
    // Writes every worksheet, in order, to `path` (the file system's own bytes). The file is
    // replaced whole or not at all. A cut cell of the first sheet is named as "B2", one of a
    // later sheet with its sheet's name, as "成员名单!A5".
    SaveOutcome SaveAs(const std::filesystem::path& path, int fileFormat);
    bool Saved() const { return saved_; }
    void setSaved(bool value) { saved_ = value; }

private:
    excel::Sheets sheets_;
    bool autoUpdateSaveChanges_ = false;
    bool saved_ = false;
};

class Workbooks {
public:
    // A new workbook of one empty worksheet, "Sheet1"; it becomes the active workbook.
    Workbook* Add();
    Workbook* active() { return workbooks_.empty() ? nullptr : workbooks_.back().get(); }
    void closeAll() { workbooks_.clear(); }

private:
    std::vector<std::unique_ptr<Workbook>> workbooks_;
};

class Application {
public:
    bool Visible() const { return visible_; }
    void setVisible(bool value) { visible_ = value; }
    excel::Workbooks& Workbooks() { return workbooks_; }
    Workbook* ActiveWorkbook() { return workbooks_.active(); }
    // Ends the application; its workbooks close, unsaved changes are dropped, when it is
    // released.
    void Quit() { quit_ = true; }
    bool hasQuit() const { return quit_; }

private:
    excel::Workbooks workbooks_;
    bool visible_ = true;
    bool quit_ = false;
};

// Our application object can always be created; the caller still checks, as for any
// application that might be missing.
std::unique_ptr<Application> createApplication();

// The cell area of an address such as "A1" or "B1:F1"; false when it does not parse.
bool parseAddress(std::string_view address, CellArea& area);

}  // namespace tavolin::excel
