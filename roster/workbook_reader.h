#pragma once
// The cells of an Excel 97-2003 workbook (.xls) read back: the worksheets' names and the values
// of their cells, nothing of their looks. Small, as our writer is, but it takes what other
// spreadsheet programs write: any compound file (512- or 4096-byte sectors, the FAT listed in the
// header and in further DIFAT sectors, small streams in the mini stream, other streams beside the
// workbook), shared strings continued over several records, and the cell records of text,
// numbers, booleans, errors and formulas' last results. Everything else in the file is skipped.
//
// Every length, offset and chain is checked against the file: damaged or hostile bytes give a
// problem, never a crash, a hang or a huge allocation. No toolkit, no spreadsheet library.

#include <compare>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "web/text.h"

namespace tavolin {

enum class WorkbookProblem {
    None,
    NotAWorkbook,  // no compound file, or one without a workbook (a document, an installer)
    NewerFormat,   // a workbook of Excel 2007 and later (.xlsx, a zip archive)
    OlderFormat,   // a workbook of Excel 95 or earlier
    Encrypted,     // saved with a password to open it
    Damaged,       // the container or the records do not hold together
};

struct CellValue {
    enum class Kind : std::uint8_t { Text, Number, Boolean, Error };
    Kind kind = Kind::Text;
    Text text;               // Text: program text (GB18030)
    double number = 0;       // Number
    bool boolean = false;    // Boolean
    std::uint8_t error = 0;  // Error: its code, 0x07 for #DIV/0!, 0x2A for #N/A, ...
};

struct CellAt {
    std::uint16_t row = 0;  // counted from 0
    std::uint16_t column = 0;
    auto operator<=>(const CellAt&) const = default;
};

struct WorkbookSheet {
    Text name;  // program text
    // The cells that hold a value, row by row; blank cells and formatting are not kept.
    std::map<CellAt, CellValue> cells;

    const CellValue* cell(std::uint16_t row, std::uint16_t column) const;
};

struct ReadWorkbook {
    WorkbookProblem problem = WorkbookProblem::None;
    std::vector<WorkbookSheet> sheets;  // the worksheets in the workbook's order; none on a problem
};

ReadWorkbook readWorkbook(std::string_view file);

}  // namespace tavolin
