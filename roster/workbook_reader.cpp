/*
 * Reads a binary spreadsheet workbook (BIFF8 records inside a compound file) into named sheets of
 * cell values. readWorkbook first has readWorkbookStream open the container (header, FAT via the
 * DIFAT, directory) and copy out the "Workbook" stream, from ordinary sectors or from mini
 * sectors. A Records cursor then walks that stream: readGlobals collects the worksheets' offsets
 * and the shared strings, and readSheet fills one WorkbookSheet per worksheet. Every length, index
 * and chain is checked before use, and any damage ends the read with a WorkbookProblem and no
 * sheets.
 */
#include "roster/workbook_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>

#include "web/gb18030.h"

namespace tavolin {

// Null when no record gave the cell a value; the pointer refers into `cells` and lasts only while
// that map is unchanged.
const CellValue* WorkbookSheet::cell(std::uint16_t row, std::uint16_t column) const {
    const auto found = cells.find(CellAt{row, column});
    return found == cells.end() ? nullptr : &found->second;
}

namespace {

using ByteSpan = std::span<const unsigned char>;
using ByteVector = std::vector<unsigned char>;

// Little-endian reads; the caller must have checked that the bytes lie inside the span.
std::uint16_t le16(ByteSpan bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t le32(ByteSpan bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// Two 32-bit halves give the 64-bit pattern, which memcpy copies bitwise into the double.
double leDouble(ByteSpan bytes, std::size_t at) {
    const std::uint64_t bits = le32(bytes, at) | static_cast<std::uint64_t>(le32(bytes, at + 4))
                                                     << 32;
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// ---- The compound file ------------------------------------------------------------------------

constexpr std::uint32_t endOfChain = 0xFFFFFFFE;
// Marks a missing left, right or child link in the directory tree.
constexpr std::uint32_t noStream = 0xFFFFFFFF;
constexpr std::size_t headerSize = 512;
constexpr std::size_t directoryEntrySize = 128;
constexpr std::size_t miniSectorSize = 64;
// A stream this size or larger sits in ordinary sectors; a smaller one sits in the mini stream.
constexpr std::uint64_t miniStreamCutoff = 4096;
constexpr std::size_t headerFatSlots = 109;
// Tells followChain to follow a chain to its ENDOFCHAIN rather than for a fixed count.
constexpr std::size_t untilTheEnd = std::numeric_limits<std::size_t>::max();

struct Container {
    ByteSpan file;
    std::size_t sectorSize = 512;
    std::size_t sectorCount = 0;  // sectors that begin inside the file (the last may be cut short)
    bool version4 = false;
    std::vector<std::uint32_t> fat;
};

// The bytes the file holds of a sector below sectorCount.
ByteSpan sectorBytes(const Container& container, std::uint32_t sector) {
    // The header fills the first sector-sized block, so sector n starts at (n + 1) * sectorSize,
    // e.g. sector 0 at 512. For sector < sectorCount the offset is inside the file, and the span
    // is clamped to its end.
    const std::size_t offset = (static_cast<std::size_t>(sector) + 1) * container.sectorSize;
    return container.file.subspan(offset,
                                  std::min(container.sectorSize, container.file.size() - offset));
}

// The units (sectors or mini sectors) of a chain from `start`: `count` of them, or up to its
// ENDOFCHAIN for untilTheEnd. False when the chain leaves the `units` there are, meets a unit a
// second time (a cycle) or ends early.
bool followChain(const std::vector<std::uint32_t>& table, std::uint32_t start, std::size_t units,
                 std::size_t count, std::vector<std::uint32_t>& chain) {
    // One flag per unit, so a chain that loops back is refused instead of running forever.
    std::vector<bool> seen(units, false);
    std::uint32_t unit = start;
    while (chain.size() < count) {
        // Only a chain read to its end may stop at ENDOFCHAIN; with a count it falls to the next
        // check and fails as ending early.
        if (count == untilTheEnd && unit == endOfChain) return true;
        if (unit >= units || seen[unit]) return false;
        seen[unit] = true;
        chain.push_back(unit);
        // Stops before reading the link of the last wanted unit, so that entry need not be
        // ENDOFCHAIN. Example: start 3, table[3] = 7 and count 2 give {3, 7}.
        if (chain.size() == count) break;
        if (unit >= table.size()) return false;
        unit = table[unit];
    }
    return true;
}

// The sectors of a chain that must all be whole, one after the other.
bool readWholeSectors(const Container& container, std::uint32_t start, ByteVector& out) {
    // Used for the directory and the mini FAT, which declare no size: the whole chain, each sector
    // whole.
    std::vector<std::uint32_t> chain;
    if (!followChain(container.fat, start, container.sectorCount, untilTheEnd, chain)) return false;
    for (const std::uint32_t sector : chain) {
        const ByteSpan bytes = sectorBytes(container, sector);
        if (bytes.size() < container.sectorSize) return false;
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return true;
}

bool readFatStream(const Container& container, std::uint32_t start, std::uint64_t size,
                   ByteVector& out) {
    // A stream can be no larger than the file; checked first, so that no size a damaged
    // directory declares is ever allocated.
    if (size > static_cast<std::uint64_t>(container.sectorCount) * container.sectorSize)
        return false;
    // Sectors needed, rounded up: 5000 bytes in 512-byte sectors take 10.
    const std::size_t count =
        (static_cast<std::size_t>(size) + container.sectorSize - 1) / container.sectorSize;
    std::vector<std::uint32_t> chain;
    if (!followChain(container.fat, start, container.sectorCount, count, chain)) return false;
    out.reserve(static_cast<std::size_t>(size));
    for (const std::uint32_t sector : chain) {
        const ByteSpan bytes = sectorBytes(container, sector);
        // The last sector is only partly wanted: 5000 - 9 * 512 = 392 bytes.
        const std::size_t wanted =
            std::min(container.sectorSize, static_cast<std::size_t>(size) - out.size());
        // A sector cut short by the file's end is fine as long as it still holds the wanted bytes.
        if (bytes.size() < wanted) return false;
        out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(wanted));
    }
    return true;
}

// Trailing bytes short of four are dropped.
std::vector<std::uint32_t> tableEntries(const ByteVector& bytes) {
    std::vector<std::uint32_t> entries(bytes.size() / 4);
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i] = le32(bytes, i * 4);
    return entries;
}

// Classifies a file without the compound-file signature: a ZIP archive's opening bytes mean a
// newer workbook, an older bare-record start means an older one, anything else is no workbook.
WorkbookProblem sniffOtherFile(ByteSpan file) {
    if (file.size() >= 4 && file[0] == 'P' && file[1] == 'K' && file[2] == 3 && file[3] == 4)
        return WorkbookProblem::NewerFormat;
    // Excel 2.x to 4.0 wrote the records bare, beginning with their own BOF.
    if (file.size() >= 4 && file[0] == 0x09 &&
        (file[1] == 0x00 || file[1] == 0x02 || file[1] == 0x04) && le16(file, 2) <= 16)
        return WorkbookProblem::OlderFormat;
    return WorkbookProblem::NotAWorkbook;
}

// The header and the FAT, from the header's 109 slots and the chain of DIFAT sectors after it.
WorkbookProblem openContainer(ByteSpan file, Container& container) {
    static constexpr unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // Files that are no compound file get a more specific reason.
    if (file.size() < sizeof signature || !std::equal(signature, signature + 8, file.begin()))
        return sniffOtherFile(file);
    // The header must be whole and carry the value this format requires at 0x1C.
    if (file.size() < headerSize || le16(file, 0x1C) != 0xFFFE) return WorkbookProblem::Damaged;
    const std::uint16_t sectorShift = le16(file, 0x1E);
    // Only 512- or 4096-byte sectors are read, and the mini sector shift must be 6, matching the
    // 64 of miniSectorSize.
    if ((sectorShift != 9 && sectorShift != 12) || le16(file, 0x20) != 6)
        return WorkbookProblem::Damaged;
    container.file = file;
    container.sectorSize = std::size_t{1} << sectorShift;
    container.version4 = sectorShift == 12;
    // The header takes the place of sector -1.
    container.sectorCount =
        file.size() > container.sectorSize ? (file.size() - 1) / container.sectorSize : 0;

    const std::size_t fatSectorCount = le32(file, 0x2C);
    // Bounds the FAT sector list and the FAT's reservation by the file's real size.
    if (fatSectorCount > container.sectorCount) return WorkbookProblem::Damaged;
    std::vector<std::uint32_t> fatSectors;
    // The header holds the first up to 109 FAT sector numbers, from 0x4C on.
    for (std::size_t i = 0; i < headerFatSlots && fatSectors.size() < fatSectorCount; ++i)
        fatSectors.push_back(le32(file, 0x4C + i * 4));
    // A DIFAT sector holds sectorSize / 4 - 1 numbers (127 for 512 bytes); its last slot names the
    // next DIFAT sector.
    const std::size_t slotsPerDifat = container.sectorSize / 4 - 1;
    std::vector<bool> seen(container.sectorCount, false);
    std::uint32_t difat = le32(file, 0x44);
    // Runs only while FAT sectors are still missing, so the DIFAT chain's own end marker is never
    // needed.
    while (fatSectors.size() < fatSectorCount) {
        if (difat >= container.sectorCount || seen[difat]) return WorkbookProblem::Damaged;
        seen[difat] = true;
        const ByteSpan bytes = sectorBytes(container, difat);
        if (bytes.size() < container.sectorSize) return WorkbookProblem::Damaged;
        for (std::size_t i = 0; i < slotsPerDifat && fatSectors.size() < fatSectorCount; ++i)
            fatSectors.push_back(le32(bytes, i * 4));
        difat = le32(bytes, slotsPerDifat * 4);
    }

    container.fat.reserve(fatSectorCount * container.sectorSize / 4);
    for (const std::uint32_t sector : fatSectors) {
        // Each FAT sector must lie inside the file and be whole; the FAT is their entries in
        // order.
        if (sector >= container.sectorCount) return WorkbookProblem::Damaged;
        const ByteSpan bytes = sectorBytes(container, sector);
        if (bytes.size() < container.sectorSize) return WorkbookProblem::Damaged;
        for (std::size_t i = 0; i < container.sectorSize; i += 4)
            container.fat.push_back(le32(bytes, i));
    }
    return WorkbookProblem::None;
}

// One 128-byte directory entry: the UTF-16 name, its type, its two siblings and first child in the
// tree, and its stream's first sector and size.
struct DirectoryEntry {
    std::u16string name;
    std::uint8_t type = 0;  // 1 storage, 2 stream, 5 root
    std::uint32_t left = noStream;
    std::uint32_t right = noStream;
    std::uint32_t child = noStream;
    std::uint32_t start = endOfChain;
    std::uint64_t size = 0;
};

std::vector<DirectoryEntry> directoryEntries(const Container& container, const ByteVector& bytes) {
    std::vector<DirectoryEntry> entries(bytes.size() / directoryEntrySize);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ByteSpan raw = ByteSpan(bytes).subspan(i * directoryEntrySize, directoryEntrySize);
        DirectoryEntry& entry = entries[i];
        // The length counts the name's bytes and its terminating zero unit.
        const std::size_t nameBytes = le16(raw, 64);
        // A length that is odd, zero or over 64 bytes leaves the name empty, so the entry matches
        // no wanted name.
        if (nameBytes >= 2 && nameBytes <= 64 && nameBytes % 2 == 0) {
            // The terminating unit is left out: a length of 18 gives 8 units.
            for (std::size_t at = 0; at + 2 < nameBytes; at += 2)
                entry.name += static_cast<char16_t>(le16(raw, at));
        }
        entry.type = raw[66];
        entry.left = le32(raw, 68);
        entry.right = le32(raw, 72);
        entry.child = le32(raw, 76);
        entry.start = le32(raw, 116);
        entry.size = le32(raw, 120);
        // Files of 512-byte sectors may hold anything in the size's high half: old writers
        // left it uninitialised.
        if (container.version4) entry.size |= static_cast<std::uint64_t>(le32(raw, 124)) << 32;
    }
    return entries;
}

bool sameName(const std::u16string& name, std::u16string_view wanted) {
    // Case is folded for ASCII letters only; other units must match exactly.
    const auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c; };
    return name.size() == wanted.size() &&
           std::equal(name.begin(), name.end(), wanted.begin(),
                      [&](char16_t a, char16_t b) { return upper(a) == upper(b); });
}

// The stream "Workbook" among the root storage's children (a red-black tree of siblings).
WorkbookProblem readWorkbookStream(ByteSpan file, ByteVector& stream) {
    Container container;
    if (const WorkbookProblem problem = openContainer(file, container);
        problem != WorkbookProblem::None)
        return problem;

    ByteVector directory;
    // The directory's first sector is at 0x30 in the header; its chain is read whole.
    if (!readWholeSectors(container, le32(file, 0x30), directory)) return WorkbookProblem::Damaged;
    const std::vector<DirectoryEntry> entries = directoryEntries(container, directory);
    // Entry 0 must be the root storage (type 5).
    if (entries.empty() || entries[0].type != 5) return WorkbookProblem::Damaged;

    const DirectoryEntry* workbook = nullptr;
    bool olderWorkbook = false;
    std::vector<bool> seen(entries.size(), false);
    // Visits the root's children through their left and right links with a stack; a storage's own
    // children are not visited, and an entry reached twice is damage.
    std::vector<std::uint32_t> pending = {entries[0].child};
    while (!pending.empty()) {
        const std::uint32_t id = pending.back();
        pending.pop_back();
        if (id == noStream) continue;
        if (id >= entries.size() || seen[id]) return WorkbookProblem::Damaged;
        seen[id] = true;
        const DirectoryEntry& entry = entries[id];
        // Should several streams be named "Workbook", the last one visited is used.
        if (entry.type == 2 && sameName(entry.name, u"Workbook")) workbook = &entry;
        if (entry.type == 2 && sameName(entry.name, u"Book")) olderWorkbook = true;
        pending.push_back(entry.left);
        pending.push_back(entry.right);
    }
    if (workbook == nullptr) {
        return olderWorkbook ? WorkbookProblem::OlderFormat : WorkbookProblem::NotAWorkbook;
    }

    // Large streams are read straight from the FAT.
    if (workbook->size >= miniStreamCutoff) {
        return readFatStream(container, workbook->start, workbook->size, stream)
                   ? WorkbookProblem::None
                   : WorkbookProblem::Damaged;
    }
    // A small stream lives in 64-byte mini sectors inside the root entry's stream, chained
    // through the mini FAT.
    ByteVector miniStream;
    ByteVector miniFatBytes;
    // The mini stream is the root entry's stream; the mini FAT's chain starts at 0x3C and has no
    // size, so it is read whole.
    if (!readFatStream(container, entries[0].start, entries[0].size, miniStream) ||
        !readWholeSectors(container, le32(file, 0x3C), miniFatBytes))
        return WorkbookProblem::Damaged;
    const std::vector<std::uint32_t> miniFat = tableEntries(miniFatBytes);
    const auto size = static_cast<std::size_t>(workbook->size);
    std::vector<std::uint32_t> chain;
    // Units are the mini stream's 64-byte pieces, rounded up; count is the workbook size rounded
    // up, e.g. 1000 bytes take 16.
    if (!followChain(miniFat, workbook->start,
                     (miniStream.size() + miniSectorSize - 1) / miniSectorSize,
                     (size + miniSectorSize - 1) / miniSectorSize, chain))
        return WorkbookProblem::Damaged;
    for (const std::uint32_t sector : chain) {
        // Since sector is below the unit count, offset lies inside miniStream and the subtraction
        // below cannot wrap.
        const std::size_t offset = sector * miniSectorSize;
        // The last mini sector is only partly wanted: for 1000 bytes, 1000 - 15 * 64 = 40.
        const std::size_t wanted = std::min(miniSectorSize, size - stream.size());
        if (miniStream.size() - offset < wanted) return WorkbookProblem::Damaged;
        stream.insert(stream.end(), miniStream.begin() + static_cast<std::ptrdiff_t>(offset),
                      miniStream.begin() + static_cast<std::ptrdiff_t>(offset + wanted));
    }
    return WorkbookProblem::None;
}

// ---- The records ------------------------------------------------------------------------------

namespace id {
// Record ids read from this format; anything else is skipped.
constexpr std::uint16_t bof = 0x0809;
constexpr std::uint16_t eof = 0x000A;
constexpr std::uint16_t filePass = 0x002F;
constexpr std::uint16_t boundSheet = 0x0085;
constexpr std::uint16_t sst = 0x00FC;
constexpr std::uint16_t continued = 0x003C;
constexpr std::uint16_t labelSst = 0x00FD;
constexpr std::uint16_t rk = 0x027E;
constexpr std::uint16_t mulRk = 0x00BD;
constexpr std::uint16_t number = 0x0203;
constexpr std::uint16_t formula = 0x0006;
constexpr std::uint16_t string = 0x0207;
constexpr std::uint16_t boolErr = 0x0205;
constexpr std::uint16_t label = 0x0204;
constexpr std::uint16_t richString = 0x00D6;
}  // namespace id

// The BOF's version field and its substream types.
constexpr std::uint16_t biff8 = 0x0600;
constexpr std::uint16_t biff5 = 0x0500;
constexpr std::uint16_t globalsSubstream = 0x0005;
constexpr std::uint16_t worksheetSubstream = 0x0010;

struct Record {
    std::uint16_t id = 0;
    ByteSpan data;
};

// A cursor over records: a two-byte id, a two-byte length and that many bytes of payload.
class Records {
public:
    Records(ByteSpan stream, std::size_t at) : stream_(stream), at_(at) {}

    // False at the end of the stream, and for a record that runs past it (cutShort() then).
    bool next(Record& record) {
        // Comparing at_ first keeps the subtraction from wrapping.
        if (at_ > stream_.size() || stream_.size() - at_ < 4) return false;
        const std::size_t length = le16(stream_, at_ + 2);
        if (stream_.size() - at_ - 4 < length) {
            cutShort_ = true;
            return false;
        }
        record.id = le16(stream_, at_);
        record.data = stream_.subspan(at_ + 4, length);
        at_ += 4 + length;
        return true;
    }

    // Looks at the next record's id without moving past it.
    bool nextIs(std::uint16_t wanted) const {
        return at_ <= stream_.size() && stream_.size() - at_ >= 4 && le16(stream_, at_) == wanted;
    }

    // The record's payload and those of the CONTINUE records right after it.
    std::vector<ByteSpan> withContinues(ByteSpan first) {
        std::vector<ByteSpan> parts = {first};
        Record record;
        while (nextIs(id::continued) && next(record)) parts.push_back(record.data);
        return parts;
    }

    bool cutShort() const { return cutShort_; }
    std::size_t position() const { return at_; }

private:
    ByteSpan stream_;
    std::size_t at_;
    bool cutShort_ = false;
};

// Data that a record began and CONTINUE records carry on. A string's characters that go on into
// the next part are preceded there by a flags byte of their own (they may change between one and
// two bytes a character); anything else simply goes on.
class ContinuedData {
public:
    explicit ContinuedData(std::vector<ByteSpan> parts) : parts_(std::move(parts)) {}

    // Steps over parts that are used up; false only when none is left.
    bool byte(std::uint8_t& value) {
        if (!nextPartIfAtEnd()) return false;
        value = parts_[part_][at_++];
        return true;
    }

    bool u16(std::uint16_t& value) {
        std::uint8_t low = 0;
        std::uint8_t high = 0;
        if (!byte(low) || !byte(high)) return false;
        value = static_cast<std::uint16_t>(low | high << 8);
        return true;
    }

    bool u32(std::uint32_t& value) {
        std::uint16_t low = 0;
        std::uint16_t high = 0;
        if (!u16(low) || !u16(high)) return false;
        value = low | static_cast<std::uint32_t>(high) << 16;
        return true;
    }

    // Skips across parts; used for formatting runs and phonetic data.
    bool skip(std::uint64_t count) {
        while (count > 0) {
            if (!nextPartIfAtEnd()) return false;
            const std::size_t step = static_cast<std::size_t>(
                std::min<std::uint64_t>(count, parts_[part_].size() - at_));
            at_ += step;
            count -= step;
        }
        return true;
    }

    // Reads `count` characters; on entering the next part its first byte's bit 0 chooses one or
    // two bytes a character, and reading goes on after that byte.
    bool characters(std::size_t count, bool twoBytes, std::u16string& out) {
        out.reserve(out.size() + count);
        while (count > 0) {
            if (at_ == parts_[part_].size()) {
                if (part_ + 1 == parts_.size() || parts_[part_ + 1].empty()) return false;
                ++part_;
                twoBytes = (parts_[part_][0] & 0x01) != 0;
                at_ = 1;
            }
            const ByteSpan bytes = parts_[part_].subspan(at_);
            const std::size_t width = twoBytes ? 2 : 1;
            // With two-byte characters and 5 bytes left, 2 are taken; the last byte alone gives 0
            // on the next pass.
            const std::size_t taken = std::min(count, bytes.size() / width);
            // Half a character before the part's end.
            if (taken == 0) return false;
            for (std::size_t i = 0; i < taken; ++i)
                out += static_cast<char16_t>(twoBytes ? le16(bytes, i * 2) : bytes[i]);
            at_ += taken * width;
            count -= taken;
        }
        return true;
    }

    // A string of a shared-string table (rich text runs and phonetic data skipped) or, with
    // `plain`, of a LABEL or STRING record (no runs, no phonetic data, other flag bits ignored).
    bool unicodeString(bool plain, std::u16string& out) {
        // Layout: character count, flags, then a run count if bit 0x08 and a phonetic size if bit
        // 0x04, the characters, and last the 4-byte runs and phonetic bytes, which are skipped.
        std::uint16_t count = 0;
        std::uint8_t flags = 0;
        if (!u16(count) || !byte(flags)) return false;
        std::uint16_t runs = 0;
        std::uint32_t phoneticBytes = 0;
        if (!plain && (flags & 0x08) != 0 && !u16(runs)) return false;
        if (!plain && (flags & 0x04) != 0 && !u32(phoneticBytes)) return false;
        return characters(count, (flags & 0x01) != 0, out) &&
               skip(std::uint64_t{runs} * 4 + phoneticBytes);
    }

    // Bytes left in the current part; the shared-string table bounds its reservation by it.
    std::size_t remainingInPart() const { return parts_[part_].size() - at_; }

private:
    bool nextPartIfAtEnd() {
        while (at_ == parts_[part_].size()) {
            if (part_ + 1 == parts_.size()) return false;
            ++part_;
            at_ = 0;
        }
        return true;
    }

    std::vector<ByteSpan> parts_;
    std::size_t part_ = 0;
    std::size_t at_ = 0;
};

Text programText(const std::u16string& units) {
    // UTF-16 units as program text (GB18030).
    return gb18030::fromUtf16(units);
}

// Bit 1 set: the upper 30 bits are a signed integer, shifted arithmetically in C++20. Clear: they
// are the top of a double whose low 34 bits are zero. Bit 0 divides by 100: 0x193 gives 100 / 100
// = 1.
double rkNumber(std::uint32_t rk) {
    double value = 0;
    if ((rk & 0x02) != 0) {
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) != 0 ? value / 100 : value;
}

CellValue textCell(Text text) {
    // Sets only the text; kind keeps its default.
    CellValue value;
    value.text = std::move(text);
    return value;
}

CellValue numberCell(double number) {
    CellValue value;
    value.kind = CellValue::Kind::Number;
    value.number = number;
    return value;
}

// A Boolean is true for any nonzero code; an error keeps its code.
CellValue booleanOrErrorCell(bool isError, std::uint8_t code) {
    CellValue value;
    value.kind = isError ? CellValue::Kind::Error : CellValue::Kind::Boolean;
    value.boolean = !isError && code != 0;
    value.error = isError ? code : 0;
    return value;
}

// Every cell record begins with row and column; callers check the length first.
CellAt cellAt(ByteSpan data) {
    return CellAt{le16(data, 0), le16(data, 2)};
}

// A worksheet's name and where its BOF starts in the stream, as its BOUNDSHEET gives it.
struct SheetEntry {
    Text name;
    std::uint32_t offset = 0;
};

// The workbook globals up to their EOF: the worksheets and the shared strings.
WorkbookProblem readGlobals(Records& records, std::vector<SheetEntry>& sheets,
                            std::vector<Text>& strings) {
    Record record;
    // The first record must be a BOF of the globals; a BIFF5 version means an older format.
    if (!records.next(record) || record.id != id::bof || record.data.size() < 4)
        return WorkbookProblem::Damaged;
    if (le16(record.data, 0) == biff5) return WorkbookProblem::OlderFormat;
    if (le16(record.data, 0) != biff8 || le16(record.data, 2) != globalsSubstream)
        return WorkbookProblem::Damaged;
    // A stream that ends, or a record cut short, before the globals' EOF is damage.
    while (records.next(record)) {
        const ByteSpan data = record.data;
        switch (record.id) {
            case id::eof:
                return WorkbookProblem::None;
            case id::filePass:
                return WorkbookProblem::Encrypted;
            case id::boundSheet: {
                if (data.size() < 8) return WorkbookProblem::Damaged;
                // Name length at byte 6, its flags at byte 7; the characters are checked to fit
                // before they are read.
                const std::size_t count = data[6];
                const bool twoBytes = (data[7] & 0x01) != 0;
                if (data.size() - 8 < count * (twoBytes ? 2 : 1)) return WorkbookProblem::Damaged;
                // Charts, macro sheets and modules hold no cells to read.
                if (data[5] != 0) break;
                std::u16string name;
                ContinuedData(std::vector<ByteSpan>{data.subspan(8)})
                    .characters(count, twoBytes, name);
                // The sheet's stream offset is the record's first four bytes.
                sheets.push_back({programText(name), le32(data, 0)});
                break;
            }
            case id::sst: {
                // The table may run on into CONTINUE records, and a string may be split between
                // them.
                ContinuedData table(records.withContinues(data));
                std::uint32_t total = 0;
                std::uint32_t unique = 0;
                if (!table.u32(total) || !table.u32(unique)) return WorkbookProblem::Damaged;
                // Each string takes at least three bytes: no count a damaged table declares
                // reserves more than the record could hold.
                strings.reserve(std::min<std::size_t>(unique, table.remainingInPart() / 3 + 1));
                std::u16string units;
                for (std::uint32_t i = 0; i < unique; ++i) {
                    units.clear();
                    if (!table.unicodeString(false, units)) return WorkbookProblem::Damaged;
                    strings.push_back(programText(units));
                }
                break;
            }
            default:
                break;
        }
    }
    return WorkbookProblem::Damaged;
}

// One worksheet's substream from its BOF to its EOF (substreams nested in it, such as an
// embedded chart's, skipped); `end` is where its EOF ends.
bool readSheet(ByteSpan stream, std::size_t offset, const std::vector<Text>& strings,
               WorkbookSheet& sheet, std::size_t& end) {
    Records records(stream, offset);
    Record record;
    if (!records.next(record) || record.id != id::bof || record.data.size() < 4 ||
        le16(record.data, 2) != worksheetSubstream)
        return false;
    // Counts BOF records opened, so cells of nested substreams are ignored until their EOF.
    int depth = 1;
    // A formula whose result is text; the text follows in a STRING record.
    std::optional<CellAt> awaitingString;
    // A later record for the same cell replaces its value, and any value put ends the wait for a
    // STRING.
    const auto put = [&sheet, &awaitingString](CellAt at, CellValue value) {
        sheet.cells.insert_or_assign(at, std::move(value));
        awaitingString.reset();
    };
    while (records.next(record)) {
        const ByteSpan data = record.data;
        if (record.id == id::bof) {
            ++depth;
            continue;
        }
        if (record.id == id::eof) {
            if (--depth > 0) continue;
            end = records.position();
            return true;
        }
        if (depth > 1) continue;
        switch (record.id) {
            case id::labelSst: {
                // Row, column, XF, then the shared-string index at byte 6, which must exist.
                if (data.size() < 10) return false;
                const std::uint32_t index = le32(data, 6);
                if (index >= strings.size()) return false;
                put(cellAt(data), textCell(strings[index]));
                break;
            }
            case id::rk:
                if (data.size() < 10) return false;
                put(cellAt(data), numberCell(rkNumber(le32(data, 6))));
                break;
            case id::mulRk: {
                // Row, first column, six bytes (XF, RK) a cell, last column.
                if (data.size() < 12 || (data.size() - 6) % 6 != 0) return false;
                const std::size_t cells = (data.size() - 6) / 6;
                const CellAt first = cellAt(data);
                // No cell may go past the last column number.
                if (first.column + cells - 1 > 0xFFFF) return false;
                for (std::size_t i = 0; i < cells; ++i) {
                    put(CellAt{first.row, static_cast<std::uint16_t>(first.column + i)},
                        numberCell(rkNumber(le32(data, 6 + i * 6))));
                }
                break;
            }
            case id::number:
                if (data.size() < 14) return false;
                put(cellAt(data), numberCell(leDouble(data, 6)));
                break;
            case id::boolErr:
                if (data.size() < 8) return false;
                put(cellAt(data), booleanOrErrorCell(data[7] != 0, data[6]));
                break;
            case id::formula: {
                if (data.size() < 20) return false;
                const CellAt at = cellAt(data);
                // The result's eight bytes start at byte 6; with 0xFFFF in bytes 12-13 they are no
                // double and byte 6 gives the type.
                if (le16(data, 12) != 0xFFFF) {
                    put(at, numberCell(leDouble(data, 6)));
                } else if (data[6] == 0) {
                    // The text comes in the next STRING record; until then the cell has no value.
                    // Other result types leave the cell as it was.
                    sheet.cells.erase(at);
                    awaitingString = at;
                } else if (data[6] == 1 || data[6] == 2) {
                    put(at, booleanOrErrorCell(data[6] == 2, data[8]));
                } else if (data[6] == 3) {
                    put(at, textCell({}));
                }
                break;
            }
            case id::string: {
                ContinuedData text(records.withContinues(data));
                std::u16string units;
                if (!text.unicodeString(true, units)) return false;
                // A STRING not right after a text formula is dropped.
                if (awaitingString) put(*awaitingString, textCell(programText(units)));
                break;
            }
            // A text cell of its own (older writers), or one with formatting runs after its
            // characters (Gnumeric), which are skipped.
            case id::label:
            case id::richString: {
                // After row, column and XF, the text is a plain string that may run on into
                // CONTINUE records.
                if (data.size() < 6) return false;
                std::vector<ByteSpan> parts = records.withContinues(data.subspan(6));
                ContinuedData text(std::move(parts));
                std::u16string units;
                if (!text.unicodeString(true, units)) return false;
                put(cellAt(data), textCell(programText(units)));
                break;
            }
            default:
                break;
        }
    }
    // The stream ended before this sheet's EOF.
    return false;
}

}  // namespace

ReadWorkbook readWorkbook(std::string_view file) {
    ReadWorkbook result;
    ByteVector stream;
    // The file's bytes are viewed in place as unsigned bytes.
    const ByteSpan bytes(reinterpret_cast<const unsigned char*>(file.data()), file.size());
    result.problem = readWorkbookStream(bytes, stream);
    if (result.problem != WorkbookProblem::None) return result;

    Records records(stream, 0);
    std::vector<SheetEntry> entries;
    std::vector<Text> strings;
    result.problem = readGlobals(records, entries, strings);
    if (result.problem != WorkbookProblem::None) return result;

    // Read in the order of their places in the stream, each after the one before: sheets that
    // overlap are damage, and reading them again and again would take time without end.
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&entries](std::size_t a, std::size_t b) {
        return entries[a].offset < entries[b].offset;
    });
    std::vector<WorkbookSheet> sheets(entries.size());
    // Starts where the globals ended, so a sheet placed inside the globals is damage.
    std::size_t readUpTo = records.position();
    for (const std::size_t i : order) {
        sheets[i].name = entries[i].name;
        // Each sheet must start at or after where the one before ended; readSheet then moves
        // readUpTo to its EOF. Example: offsets 900 and 500 read 500 first, and 900 only if that
        // sheet ended by 900.
        if (entries[i].offset < readUpTo ||
            !readSheet(stream, entries[i].offset, strings, sheets[i], readUpTo)) {
            result.problem = WorkbookProblem::Damaged;
            return result;
        }
    }
    result.sheets = std::move(sheets);
    return result;
}

}  // namespace tavolin
