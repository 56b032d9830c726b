#pragma once
// Workbook files made byte by byte for the reader's tests: BIFF8 records, a workbook stream of
// globals and sheets, and a compound file around any streams, laid out as other writers lay them
// out (4096-byte sectors, the FAT listed in DIFAT sectors, chains running backwards, small
// streams in the mini stream), with the places a test damages on purpose; and the cells read
// back, described as text.

#include <cstdint>
#include <string>
#include <vector>

#include "roster/workbook_reader.h"

namespace tavolin::testing {

std::string u16le(std::uint16_t value);
std::string u32le(std::uint32_t value);
std::string f64le(double value);

std::string record(std::uint16_t id, const std::string& payload);
// Row, column and XF 15: the six bytes every cell record begins with.
std::string cellHeader(std::uint16_t row, std::uint16_t column);
// The characters of a string: one byte each (flags 0) or UTF-16LE (flags 1).
std::string compressed(const std::u16string& text);
std::string utf16(const std::u16string& text);

struct SheetRecords {
    std::u16string name;
    std::string records;    // between the sheet's BOF and EOF
    std::uint8_t type = 0;  // BOUNDSHEET's sheet type: 0 worksheet, 2 chart
};

// BOF, `globals` (records after the BOF: SST, FILEPASS, ...), one BOUNDSHEET per sheet (a name
// of Latin-1 characters a byte each, others UTF-16) and EOF; then every sheet's BOF, records and
// EOF.
std::string workbookStream(const std::string& globals, const std::vector<SheetRecords>& sheets);

struct CompoundStream {
    std::u16string name;
    std::string bytes;
};

struct CompoundLayout {
    int sectorShift = 9;  // 9: 512-byte sectors (version 3); 12: 4096 (version 4)
    // Streams under 4096 bytes go into the mini stream, as they must; false puts them into
    // ordinary sectors (which readers must not accept for a declared size under 4096).
    bool smallStreamsInMiniStream = true;
    std::size_t minimumFatSectors = 0;  // more than 109 make DIFAT sectors
    bool chainsBackwards = false;       // each chain from its highest sector down
};

struct BuiltCompound {
    std::string bytes;
    std::size_t sectorSize = 512;
    std::vector<std::uint32_t> fatSectors;
    std::vector<std::uint32_t> difatSectors;
    std::vector<std::uint32_t> directorySectors;
    std::vector<std::uint32_t> miniFatSectors;
    std::vector<std::uint32_t> miniStreamSectors;  // the root entry's chain
    // Per stream, its chain: sectors, or mini sectors for a stream in the mini stream.
    std::vector<std::vector<std::uint32_t>> streamChains;

    std::size_t sectorOffset(std::uint32_t sector) const { return (sector + 1) * sectorSize; }
    // Entry 0 is the root; stream i is entry i + 1.
    std::size_t directoryEntryOffset(std::size_t entry) const;
    void setFatEntry(std::uint32_t sector, std::uint32_t next);
    void setMiniFatEntry(std::uint32_t miniSector, std::uint32_t next);
    void put32(std::size_t offset, std::uint32_t value);
};

BuiltCompound buildCompound(const std::vector<CompoundStream>& streams,
                            const CompoundLayout& layout = {});

// A cell as the tests compare it, and as tests/roster/data/xlrd_cells.py writes what xlrd reads:
// "text:…" (UTF-8; backslash, TAB, CR, LF as \\, \t, \r, \n), "number:" and %.17g, "bool:0" or
// "bool:1", "error:" and the code.
std::string describeCell(const CellValue& value);
std::string describeNumber(double number);
// Every sheet ("sheet", TAB, its name) and its cells (row, TAB, column, TAB, the cell), one a line.
std::string describeWorkbook(const ReadWorkbook& workbook);

inline constexpr std::uint32_t endOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t freeSector = 0xFFFFFFFF;

}  // namespace tavolin::testing
