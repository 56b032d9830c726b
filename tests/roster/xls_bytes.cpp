/*
 * Builds workbook test files byte by byte. Little-endian integer helpers feed BIFF8 records, and
 * workbookStream joins those records into a workbook stream, filling in each BOUNDSHEET's sheet
 * position only after the globals are complete. buildCompound wraps named streams in a compound
 * file in several steps: it packs small streams into the mini stream, gives every blob a
 * consecutive run of sectors followed by the FAT and DIFAT sectors, then writes the directory,
 * FAT, DIFAT and header. The returned BuiltCompound keeps each structure's sector list, so a test
 * can later find and overwrite FAT, mini FAT and directory fields through put32. The describe
 * functions turn the cells read back into text lines for comparison.
 */
#include "xls_bytes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tavolin::testing {

// Low byte first, so 0x0809 becomes the bytes 09 08.
std::string u16le(std::uint16_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// Low half first, so 0x12345678 becomes the bytes 78 56 34 12.
std::string u32le(std::uint32_t value) {
    return u16le(static_cast<std::uint16_t>(value & 0xFFFF)) +
           u16le(static_cast<std::uint16_t>(value >> 16));
}

// Copies the double's bit pattern into an integer, then writes the low 32 bits before the high 32
// bits.
std::string f64le(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return u32le(static_cast<std::uint32_t>(bits)) + u32le(static_cast<std::uint32_t>(bits >> 32));
}

// The length field is payload.size() cast to 16 bits and comes after the id.
std::string record(std::uint16_t id, const std::string& payload) {
    return u16le(id) + u16le(static_cast<std::uint16_t>(payload.size())) + payload;
}

// The last field is XF index 15.
std::string cellHeader(std::uint16_t row, std::uint16_t column) {
    return u16le(row) + u16le(column) + u16le(15);
}

// Keeps only the low byte of each unit; workbookStream calls this only when every unit is at most
// 0xFF.
std::string compressed(const std::u16string& text) {
    std::string bytes;
    for (const char16_t unit : text) bytes += static_cast<char>(unit);
    return bytes;
}

std::string utf16(const std::u16string& text) {
    std::string bytes;
    for (const char16_t unit : text) bytes += u16le(unit);
    return bytes;
}

namespace {

// The substream code is 0x0005 for the globals here, and 0x0010 or 0x0020 for a sheet, depending
// on its type.
std::string bof(std::uint16_t substream) {
    return record(0x0809, u16le(0x0600) + u16le(substream) + u16le(0x0DBB) + u16le(0x07CC) +
                              u32le(0) + u32le(6));
}

// The id and a zero length with no payload: four bytes in all.
const std::string eof = record(0x000A, "");

}  // namespace

// Needs two passes, because each BOUNDSHEET holds the stream offset of its sheet's BOF, and that
// offset is unknown until every BOUNDSHEET and the globals' EOF are written.
std::string workbookStream(const std::string& globals, const std::vector<SheetRecords>& sheets) {
    std::string stream = bof(0x0005) + globals;
    std::vector<std::size_t> offsetAt;
    for (const SheetRecords& sheet : sheets) {
        // The +4 skips the record's id and length, so the saved offset points at the 32-bit
        // position field, which is written as 0 for now.
        offsetAt.push_back(stream.size() + 4);
        // A name of Latin-1 characters only is stored a byte a character, as writers do.
        const bool narrow = std::all_of(sheet.name.begin(), sheet.name.end(),
                                        [](char16_t unit) { return unit <= 0xFF; });
        // The payload is the position, a zero byte, the sheet type, the character count, the flags
        // byte (0 or 1), then the characters.
        stream +=
            record(0x0085, u32le(0) + '\0' + static_cast<char>(sheet.type) +
                               static_cast<char>(sheet.name.size()) + (narrow ? '\0' : '\x01') +
                               (narrow ? compressed(sheet.name) : utf16(sheet.name)));
    }
    stream += eof;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        // Each sheet's BOF starts at the current end of the stream, so that offset is patched in
        // before the sheet is appended; replacing exactly 4 bytes keeps every earlier offset
        // valid.
        stream.replace(offsetAt[i], 4, u32le(static_cast<std::uint32_t>(stream.size())));
        stream += bof(sheets[i].type == 2 ? 0x0020 : 0x0010) + sheets[i].records + eof;
    }
    return stream;
}

// Each entry is 128 bytes; with 512-byte sectors a sector holds 4 entries, so entry 5 lies 128
// bytes into directorySectors[1].
std::size_t BuiltCompound::directoryEntryOffset(std::size_t entry) const {
    const std::size_t perSector = sectorSize / 128;
    return sectorOffset(directorySectors[entry / perSector]) + entry % perSector * 128;
}

void BuiltCompound::put32(std::size_t offset, std::uint32_t value) {
    // Overwrites the bytes in place; offset + 4 must not run past the end of bytes.
    bytes.replace(offset, 4, u32le(value));
}

void BuiltCompound::setFatEntry(std::uint32_t sector, std::uint32_t next) {
    // A FAT sector holds sectorSize / 4 entries; with 512-byte sectors, sector 130's entry is
    // entry 2 of fatSectors[1].
    const std::size_t perSector = sectorSize / 4;
    put32(sectorOffset(fatSectors[sector / perSector]) + sector % perSector * 4, next);
}

void BuiltCompound::setMiniFatEntry(std::uint32_t miniSector, std::uint32_t next) {
    const std::size_t perSector = sectorSize / 4;
    put32(sectorOffset(miniFatSectors[miniSector / perSector]) + miniSector % perSector * 4, next);
}

BuiltCompound buildCompound(const std::vector<CompoundStream>& streams,
                            const CompoundLayout& layout) {
    BuiltCompound built;
    // A shift of 9 gives 512-byte sectors and 12 gives 4096.
    const std::size_t sectorSize = std::size_t{1} << layout.sectorShift;
    const std::size_t perFat = sectorSize / 4;
    built.sectorSize = sectorSize;
    built.streamChains.resize(streams.size());

    // The mini stream and its FAT.
    std::string miniStream;
    std::vector<std::uint32_t> miniFat;
    std::vector<bool> inMini(streams.size(), false);
    std::vector<std::uint32_t> starts(streams.size(), endOfChain);
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const std::string& bytes = streams[i].bytes;
        // Streams of 4096 bytes or more, or every stream when smallStreamsInMiniStream is false,
        // are left for ordinary sectors. An empty stream takes no mini sectors and keeps
        // endOfChain as its start.
        if (!layout.smallStreamsInMiniStream || bytes.size() >= 4096) continue;
        inMini[i] = true;
        // Uses 64-byte mini sectors; a 100-byte stream takes 2, and the second is padded with
        // zeros.
        const std::size_t count = (bytes.size() + 63) / 64;
        for (std::size_t k = 0; k < count; ++k) {
            // A mini sector's number is its position in the mini stream, so each small stream's
            // chain is consecutive.
            const auto sector = static_cast<std::uint32_t>(miniStream.size() / 64);
            built.streamChains[i].push_back(sector);
            miniFat.push_back(k + 1 < count ? sector + 1 : endOfChain);
            std::string piece = bytes.substr(k * 64, 64);
            piece.resize(64, '\0');
            miniStream += piece;
        }
        if (count > 0) starts[i] = built.streamChains[i].front();
    }
    std::string miniFatBytes;
    for (const std::uint32_t next : miniFat) miniFatBytes += u32le(next);
    // Pads the mini FAT to whole sectors with 0xFF bytes, so the unused entries read as
    // freeSector.
    if (!miniFatBytes.empty())
        miniFatBytes.resize((miniFatBytes.size() + sectorSize - 1) / sectorSize * sectorSize,
                            '\xFF');

    // Everything in ordinary sectors, one chain each: the big streams, the mini stream, the
    // mini FAT and the directory (written once the chains are known).
    const std::size_t entrySectors =
        (streams.size() + 1 + sectorSize / 128 - 1) / (sectorSize / 128);
    // Pairs each run of bytes with the chain vector that receives its sector numbers.
    struct Blob {
        std::string bytes;
        std::vector<std::uint32_t>* chain;
    };
    std::vector<Blob> blobs;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        if (!inMini[i] && !streams[i].bytes.empty())
            blobs.push_back({streams[i].bytes, &built.streamChains[i]});
    }
    if (!miniStream.empty()) blobs.push_back({miniStream, &built.miniStreamSectors});
    if (!miniFatBytes.empty()) blobs.push_back({miniFatBytes, &built.miniFatSectors});
    // The directory reserves one entry for the root and one per stream, rounded up to whole
    // sectors; for example, 3 streams with 512-byte sectors need 4 entries, which is 1 sector.
    blobs.push_back({std::string(entrySectors * sectorSize, '\0'), &built.directorySectors});

    std::size_t dataSectors = 0;
    for (const Blob& blob : blobs) dataSectors += (blob.bytes.size() + sectorSize - 1) / sectorSize;
    std::size_t fatCount = layout.minimumFatSectors;
    std::size_t difatCount = 0;
    // Iterates to a fixed point, because the FAT must also cover the FAT and DIFAT sectors
    // themselves. For example, 200 data sectors with 128 entries per FAT sector need 2 FAT
    // sectors; the total of 202 still needs 2, so the loop stops.
    for (;;) {
        const std::size_t total = dataSectors + fatCount + difatCount;
        const std::size_t neededFat =
            std::max((total + perFat - 1) / perFat, layout.minimumFatSectors);
        const std::size_t neededDifat =
            neededFat > 109 ? (neededFat - 109 + perFat - 2) / (perFat - 1) : 0;
        if (neededFat == fatCount && neededDifat == difatCount) break;
        fatCount = neededFat;
        difatCount = neededDifat;
    }
    // Entries past the last used sector stay freeSector.
    std::vector<std::uint32_t> fat(fatCount * perFat, freeSector);
    std::vector<std::string> sectors(dataSectors + fatCount + difatCount,
                                     std::string(sectorSize, '\0'));

    // Sectors are handed out in blob order (big streams, mini stream, mini FAT, directory),
    // followed by the FAT sectors and then the DIFAT sectors.
    std::uint32_t next = 0;
    for (Blob& blob : blobs) {
        const std::size_t count = (blob.bytes.size() + sectorSize - 1) / sectorSize;
        for (std::size_t k = 0; k < count; ++k) {
            // A backwards chain uses the same run of sectors listed from the top down, so the run
            // 4 to 6 becomes 6, 5, 4.
            blob.chain->push_back(layout.chainsBackwards
                                      ? next + static_cast<std::uint32_t>(count - 1 - k)
                                      : next + static_cast<std::uint32_t>(k));
        }
        for (std::size_t k = 0; k < count; ++k) {
            // Each sector's FAT entry names the next sector in chain order, and the last names
            // endOfChain.
            fat[(*blob.chain)[k]] = k + 1 < count ? (*blob.chain)[k + 1] : endOfChain;
            std::string piece = blob.bytes.substr(k * sectorSize, sectorSize);
            piece.resize(sectorSize, '\0');
            sectors[(*blob.chain)[k]] = piece;
        }
        next += static_cast<std::uint32_t>(count);
    }
    for (std::size_t k = 0; k < fatCount; ++k) {
        built.fatSectors.push_back(next);
        // Each FAT sector and each DIFAT sector gets its own marker value in its FAT entry, not a
        // chain link.
        fat[next++] = 0xFFFFFFFD;
    }
    for (std::size_t k = 0; k < difatCount; ++k) {
        built.difatSectors.push_back(next);
        fat[next++] = 0xFFFFFFFC;
    }
    // Only now are the big streams' first sectors known; streams in the mini stream keep their
    // mini start.
    for (std::size_t i = 0; i < streams.size(); ++i) {
        if (!inMini[i] && !built.streamChains[i].empty()) starts[i] = built.streamChains[i].front();
    }

    // The directory: the root, then the streams as a chain of right siblings.
    std::string directory;
    // Writes one 128-byte entry: the UTF-16 name padded to 64 bytes, the name's byte length
    // including a terminator (0 for an empty name), the type, a byte 1, no left sibling, the right
    // sibling and the child, zeros up to byte 116, the start, and the 64-bit size.
    const auto entry = [&directory](const std::u16string& name, std::uint8_t type,
                                    std::uint32_t right, std::uint32_t child, std::uint32_t start,
                                    std::uint64_t size) {
        std::string raw = utf16(name);
        raw.resize(64, '\0');
        raw += u16le(static_cast<std::uint16_t>(name.empty() ? 0 : (name.size() + 1) * 2));
        raw += static_cast<char>(type);
        raw += '\x01';
        raw += u32le(0xFFFFFFFF) + u32le(right) + u32le(child);
        raw.resize(116, '\0');
        raw += u32le(start) + u32le(static_cast<std::uint32_t>(size)) +
               u32le(static_cast<std::uint32_t>(size >> 32));
        directory += raw;
    };
    // The root (type 5) has entry 1 as its child when there are streams. Its chain and size are
    // those of the mini stream.
    entry(u"Root Entry", 5, 0xFFFFFFFF, streams.empty() ? 0xFFFFFFFF : 1,
          built.miniStreamSectors.empty() ? endOfChain : built.miniStreamSectors.front(),
          miniStream.size());
    // Stream i becomes entry i + 1, with entry i + 2 as its right sibling, so the tree is a single
    // chain to the right.
    for (std::size_t i = 0; i < streams.size(); ++i) {
        entry(streams[i].name, 2,
              i + 1 < streams.size() ? static_cast<std::uint32_t>(i + 2) : 0xFFFFFFFF, 0xFFFFFFFF,
              starts[i], streams[i].bytes.size());
    }
    // Fills the remaining directory sectors with empty entries of type 0.
    while (directory.size() < entrySectors * sectorSize)
        entry(u"", 0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0);
    for (std::size_t k = 0; k < built.directorySectors.size(); ++k)
        sectors[built.directorySectors[k]] = directory.substr(k * sectorSize, sectorSize);

    for (std::size_t k = 0; k < fatCount; ++k) {
        std::string bytes;
        for (std::size_t e = 0; e < perFat; ++e) bytes += u32le(fat[k * perFat + e]);
        sectors[built.fatSectors[k]] = bytes;
    }
    // Only the FAT sectors beyond the header's 109 slots go into the DIFAT sectors.
    std::vector<std::uint32_t> difatList(
        built.fatSectors.begin() +
            static_cast<std::ptrdiff_t>(std::min<std::size_t>(fatCount, 109)),
        built.fatSectors.end());
    for (std::size_t k = 0; k < difatCount; ++k) {
        std::string bytes;
        for (std::size_t e = 0; e < perFat - 1; ++e) {
            const std::size_t index = k * (perFat - 1) + e;
            bytes += u32le(index < difatList.size() ? difatList[index] : freeSector);
        }
        bytes += u32le(k + 1 < difatCount ? built.difatSectors[k + 1] : endOfChain);
        sectors[built.difatSectors[k]] = bytes;
    }

    // The header is the eight-byte signature and a zero class id, then the version fields (major 4
    // with 4096-byte sectors, else 3), the sector shift and the mini sector shift of 6. It
    // continues with the directory sector count (version 4 only), the FAT count, the first
    // directory sector, the cutoff of 4096, the mini FAT and DIFAT starts and counts, and 109 FAT
    // slots.
    std::string header = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    header += std::string(16, '\0');
    header += u16le(0x003E) + u16le(layout.sectorShift == 12 ? 4 : 3) + u16le(0xFFFE);
    header += u16le(static_cast<std::uint16_t>(layout.sectorShift)) + u16le(6);
    header += std::string(6, '\0');
    header += u32le(layout.sectorShift == 12 ? static_cast<std::uint32_t>(entrySectors) : 0);
    header += u32le(static_cast<std::uint32_t>(fatCount));
    header += u32le(built.directorySectors.front()) + u32le(0) + u32le(4096);
    header += u32le(built.miniFatSectors.empty() ? endOfChain : built.miniFatSectors.front());
    header += u32le(static_cast<std::uint32_t>(built.miniFatSectors.size()));
    header += u32le(built.difatSectors.empty() ? endOfChain : built.difatSectors.front());
    header += u32le(static_cast<std::uint32_t>(difatCount));
    for (std::size_t k = 0; k < 109; ++k)
        header += u32le(k < fatCount ? built.fatSectors[k] : freeSector);
    // Padded to one sector, so sector n begins at (n + 1) * sectorSize, which matches
    // sectorOffset.
    header.resize(sectorSize, '\0');

    built.bytes = header;
    for (const std::string& sector : sectors) built.bytes += sector;
    return built;
}

std::string describeNumber(double number) {
    char digits[40];
    // %.17g gives enough digits to tell any two doubles apart; for example, 0.1 prints as
    // 0.10000000000000001.
    std::snprintf(digits, sizeof digits, "%.17g", number);
    return digits;
}

namespace {

// Converts to UTF-8 first and then escapes only the four control characters; every other byte
// passes through unchanged.
std::string escaped(const Text& text) {
    std::string utf8;
    for (const char c : textToUtf8(text)) {
        switch (c) {
            case '\\':
                utf8 += "\\\\";
                break;
            case '\t':
                utf8 += "\\t";
                break;
            case '\r':
                utf8 += "\\r";
                break;
            case '\n':
                utf8 += "\\n";
                break;
            default:
                utf8 += c;
        }
    }
    return utf8;
}

}  // namespace

std::string describeCell(const CellValue& value) {
    switch (value.kind) {
        case CellValue::Kind::Text:
            return "text:" + escaped(value.text);
        case CellValue::Kind::Number:
            return "number:" + describeNumber(value.number);
        case CellValue::Kind::Boolean:
            return value.boolean ? "bool:1" : "bool:0";
        case CellValue::Kind::Error:
            return "error:" + std::to_string(value.error);
    }
    // Reached only for a kind value outside the four cases.
    return {};
}

std::string describeWorkbook(const ReadWorkbook& workbook) {
    std::string text;
    for (const WorkbookSheet& sheet : workbook.sheets) {
        text += "sheet\t" + escaped(sheet.name) + "\n";
        // Cells are listed in the order sheet.cells iterates them.
        for (const auto& [at, value] : sheet.cells) {
            text += std::to_string(at.row) + "\t" + std::to_string(at.column) + "\t" +
                    describeCell(value) + "\n";
        }
    }
    return text;
}

}  // namespace tavolin::testing
