// The workbook writer: each record writer against its exact bytes, the container's layout, the
// shared-string table's CONTINUE records, whole files read back by xlrd and a spreadsheet
// program, and the same bytes on every platform.

#include "export/biff8_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <span>

#include "export/compound_file.h"
#include "export/file_output.h"
#include "export/sheet_layout.h"
#include "test_support.h"
#include "xls_check.h"

namespace tavolin::xls {
namespace {

using testing::hexBytes;
using testing::sampleGrid;
using testing::TempFolder;
using testing::toHex;

// Reads a little-endian 32-bit value at byte offset at. The top byte is cast first so that the
// shift into bit 24 is done in unsigned arithmetic, not int. The caller must keep at + 3 inside
// the buffer.
std::uint32_t read32(const ByteBuffer& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// Reads a little-endian 16-bit value: bytes 09 08 give 0x0809.
std::uint16_t read16(const ByteBuffer& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// One BIFF record as it sits in the stream: a 2-byte id, a 2-byte payload length, then the
// payload. Only the id and the payload are kept, since the length is payload.size().
struct Record {
    std::uint16_t id = 0;
    ByteBuffer payload;
};

// Walks the whole stream header by header from byte 0, yielding the globals and then every sheet
// substream in stream order. The walk stops once fewer than four bytes remain for a header.
std::vector<Record> splitRecords(const ByteBuffer& stream) {
    std::vector<Record> records;
    for (std::size_t at = 0; at + 4 <= stream.size();) {
        const std::uint16_t length = read16(stream, at + 2);
        records.push_back({read16(stream, at),
                           ByteBuffer(stream.begin() + at + 4, stream.begin() + at + 4 + length)});
        // The next header follows the 4-byte header and the payload, so a 16-byte payload moves at
        // on by 20.
        at += 4 + length;
    }
    return records;
}

// The cell format most tests reuse: centred, wrapped, and a thin line on each of the four sides.
const CellFormat framed{HorizontalAlignment::Centre,
                        true,
                        BorderLine::Thin,
                        BorderLine::Thin,
                        BorderLine::Thin,
                        BorderLine::Thin};

// Each record writer runs alone on an empty buffer and its output is compared as hex, so a failure
// shows exactly which bytes changed. Each expected string includes the 4-byte record header.
TEST(RecordWriters, WriteTheirExactBytes) {
    // name labels a failing case through SCOPED_TRACE, write fills a fresh buffer, and hex is the
    // whole expected record.
    struct Case {
        const char* name;
        std::function<void(ByteBuffer&)> write;
        const char* hex;
    };
    // Writers that take no arguments are passed as the function itself; the rest are wrapped in
    // lambdas that supply their arguments.
    const Case cases[] = {
        {"workbook BOF", [](ByteBuffer& out) { record::bof(out, 0x0005); },
         "09 08 10 00 00 06 05 00 BB 0D CC 07 00 00 00 00 06 00 00 00"},
        {"worksheet BOF", [](ByteBuffer& out) { record::bof(out, 0x0010); },
         "09 08 10 00 00 06 10 00 BB 0D CC 07 00 00 00 00 06 00 00 00"},
        {"CODEPAGE is UTF-16", record::codePage, "42 00 02 00 B0 04"},
        {"WINDOW1", record::window1,
         "3D 00 12 00 E0 01 5A 00 CF 3F 4E 2A 38 00 00 00 00 00 01 00 58 02"},
        {"DATEMODE 1900", record::dateMode, "22 00 02 00 00 00"},
        {"FONT Arial 10", [](ByteBuffer& out) { record::font(out, u"Arial", 200); },
         "31 00 15 00 C8 00 00 00 FF 7F 90 01 00 00 00 00 00 00 05 00 41 72 69 61 6C"},
        {"FONT in palette colour 9", [](ByteBuffer& out) { record::font(out, u"Arial", 200, 9); },
         "31 00 15 00 C8 00 00 00 09 00 90 01 00 00 00 00 00 00 05 00 41 72 69 61 6C"},
        {"FONT with a Chinese name is UTF-16",
         [](ByteBuffer& out) { record::font(out, u"宋体", 240); },
         "31 00 14 00 F0 00 00 00 FF 7F 90 01 00 00 00 00 00 00 02 01 8B 5B 53 4F"},
        {"style XF 0", [](ByteBuffer& out) { record::styleXf(out, 0); },
         "E0 00 14 00 00 00 00 00 F5 FF 20 00 00 00 00 00 00 00 00 00 00 00 C0 20"},
        {"style XF of font 1", [](ByteBuffer& out) { record::styleXf(out, 1); },
         "E0 00 14 00 01 00 00 00 F5 FF 20 00 00 F4 00 00 00 00 00 00 00 00 C0 20"},
        {"default cell XF", [](ByteBuffer& out) { record::cellXf(out, CellFormat{}, true); },
         "E0 00 14 00 00 00 00 00 01 00 20 00 00 00 00 00 00 00 00 00 00 00 C0 20"},
        {"centred, wrapped, thin borders",
         [](ByteBuffer& out) { record::cellXf(out, framed, false); },
         "E0 00 14 00 00 00 00 00 01 00 2A 00 00 F8 11 11 40 20 40 20 00 00 C0 20"},
        {"right-aligned, medium bottom line",
         [](ByteBuffer& out) {
             // Only the alignment and the bottom line differ from the default CellFormat, so the
             // expected bytes isolate those two settings.
             CellFormat format;
             format.horizontal = HorizontalAlignment::Right;
             format.bottom = BorderLine::Medium;
             record::cellXf(out, format, false);
         },
         "E0 00 14 00 00 00 00 00 01 00 23 00 00 F8 00 20 00 00 00 20 00 00 C0 20"},
        {"solid fill of palette colour 32, font 6",
         [](ByteBuffer& out) {
             // Starting from framed leaves the fill, the font colour and the explicit indices 6
             // and 32 as the only differences from the framed case.
             CellFormat format = framed;
             format.fill = Rgb{0xDE, 0xEB, 0xF7};
             format.fontColour = Rgb{0, 0, 0};
             record::cellXf(out, format, false, 6, 32);
         },
         "E0 00 14 00 06 00 00 00 01 00 2A 00 00 F8 11 11 40 20 40 20 00 04 A0 20"},
        {"STYLE Normal", record::normalStyle, "93 02 04 00 00 80 00 FF"},
        {"PALETTE: the default colours, entry 32 changed",
         [](ByteBuffer& out) {
             // The palette array starts at firstPaletteIndex, so colour index 32 lives at element
             // 32 - firstPaletteIndex.
             std::array<Rgb, paletteSize> colours = defaultPalette;
             colours[32 - firstPaletteIndex] = {0xDE, 0xEB, 0xF7};
             record::palette(out, colours);
         },
         // The default palette as xlrd knows it.
         "92 00 E2 00 38 00 "
         "00 00 00 00 FF FF FF 00 FF 00 00 00 00 FF 00 00 00 00 FF 00 FF FF 00 00 FF 00 FF 00 "
         "00 FF FF 00 80 00 00 00 00 80 00 00 00 00 80 00 80 80 00 00 80 00 80 00 00 80 80 00 "
         "C0 C0 C0 00 80 80 80 00 99 99 FF 00 99 33 66 00 FF FF CC 00 CC FF FF 00 66 00 66 00 "
         "FF 80 80 00 00 66 CC 00 CC CC FF 00 DE EB F7 00 FF 00 FF 00 FF FF 00 00 00 FF FF 00 "
         "80 00 80 00 80 00 00 00 00 80 80 00 00 00 FF 00 00 CC FF 00 CC FF FF 00 CC FF CC 00 "
         "FF FF 99 00 99 CC FF 00 FF 99 CC 00 CC 99 FF 00 FF CC 99 00 33 66 FF 00 33 CC CC 00 "
         "99 CC 00 00 FF CC 00 00 FF 99 00 00 FF 66 00 00 66 66 99 00 96 96 96 00 00 33 66 00 "
         "33 99 66 00 00 33 00 00 33 33 00 00 99 33 00 00 99 33 66 00 33 33 99 00 33 33 33 00"},
        {"BOUNDSHEET, offset patched later",
         [](ByteBuffer& out) { record::boundSheet(out, u"Sheet1"); },
         "85 00 0E 00 00 00 00 00 00 00 06 00 53 68 65 65 74 31"},
        {"BOUNDSHEET with a Chinese name is UTF-16",
         [](ByteBuffer& out) { record::boundSheet(out, u"成员名单"); },
         "85 00 10 00 00 00 00 00 00 00 04 01 10 62 58 54 0D 54 55 53"},
        {"BOUNDSHEET with a Latin-1 name stays 8-bit",
         [](ByteBuffer& out) { record::boundSheet(out, u"Übersicht"); },
         "85 00 11 00 00 00 00 00 00 00 09 00 DC 62 65 72 73 69 63 68 74"},
        {"SST of a Latin and a Chinese text",
         [](ByteBuffer& out) {
             const std::u16string strings[] = {u"ab", u"项目"};
             record::sst(out, strings, 3, 8);
         },
         "FC 00 14 00 03 00 00 00 02 00 00 00 02 00 00 61 62 02 00 01 79 98 EE 76"},
        {"EXTSST",
         [](ByteBuffer& out) {
             const record::SstBucket buckets[] = {{0x1234, 12}};
             record::extSst(out, buckets, 8);
         },
         "FF 00 0A 00 08 00 34 12 00 00 0C 00 00 00"},
        {"EOF", record::eof, "0A 00 00 00"},
        {"WSBOOL", record::wsBool, "81 00 02 00 C1 04"},
        {"COLINFO B:F", [](ByteBuffer& out) { record::colInfo(out, 1, 5, 4790); },
         "7D 00 0C 00 01 00 05 00 B6 12 0F 00 02 00 00 00"},
        {"DIMENSIONS A1:F8", [](ByteBuffer& out) { record::dimensions(out, 0, 8, 0, 6); },
         "00 02 0E 00 00 00 00 00 08 00 00 00 00 00 06 00 00 00"},
        {"ROW of 67 pt", [](ByteBuffer& out) { record::row(out, 1, 0, 6, 1340, true); },
         "08 02 10 00 01 00 00 00 06 00 3C 05 00 00 00 00 40 01 0F 00"},
        {"ROW of default height", [](ByteBuffer& out) { record::row(out, 9, 2, 3, 255, false); },
         "08 02 10 00 09 00 02 00 03 00 FF 00 00 00 00 00 00 01 0F 00"},
        {"LABELSST F8",
         [](ByteBuffer& out) {
             // Positions are {row, column}, zero-based, as in cellAddress, so {7, 5} is F8. The 16
             // sits where the NUMBER cases put the XF index.
             record::labelSst(out, {7, 5}, 16, 34);
         },
         "FD 00 0A 00 07 00 05 00 10 00 22 00 00 00"},
        {"BLANK D3",
         [](ByteBuffer& out) {
             // A blank carries a position and an XF index but no value, so its payload is the
             // shortest of the cell records.
             record::blank(out, {2, 3}, 16);
         },
         "01 02 06 00 02 00 03 00 10 00"},
        {"NUMBER 3 in C4",
         [](ByteBuffer& out) {
             // Position {3, 2} is row 4, column C. The value is written as an 8-byte IEEE 754
             // double, low byte first.
             record::number(out, {3, 2}, 16, 3);
         },
         "03 02 0E 00 03 00 02 00 10 00 00 00 00 00 00 00 08 40"},
        {"NUMBER 0 in B2",
         [](ByteBuffer& out) {
             // Zero is +0.0, eight zero bytes.
             record::number(out, {1, 1}, 17, 0);
         },
         "03 02 0E 00 01 00 01 00 11 00 00 00 00 00 00 00 00 00"},
        {"NUMBER -1.5 in IV65536",
         [](ByteBuffer& out) {
             // The farthest cell BIFF8 can address, row 65535 and column 255, holding a negative
             // fraction.
             record::number(out, {65535, 255}, 15, -1.5);
         },
         "03 02 0E 00 FF FF FF 00 0F 00 00 00 00 00 00 00 F8 BF"},
        {"WINDOW2 of the first sheet, selected and shown",
         [](ByteBuffer& out) { record::window2(out, true); },
         "3E 02 12 00 B6 06 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00"},
        {"WINDOW2 of a later sheet", [](ByteBuffer& out) { record::window2(out, false); },
         "3E 02 12 00 B6 00 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00"},
    };
    // SCOPED_TRACE attaches the case's name to every failure inside this iteration.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteBuffer out;
        c.write(out);
        // Sending the expected text through hexBytes and back through toHex formats both sides the
        // same way, so only the bytes can differ.
        EXPECT_EQ(toHex(out), toHex(hexBytes(c.hex)));
    }
}

// Checks the pure helpers with no stream involved: cell addresses, column width units, the cell
// text and sheet name limits with surrogate pairs, and the EXTSST bucket size.
TEST(CellRules, AddressesWidthsAndTheLengthLimit) {
    EXPECT_EQ(cellAddress({0, 0}), "A1");
    EXPECT_EQ(cellAddress({7, 5}), "F8");
    // Column 25 is the last single-letter column. Column 26 begins the two-letter names, and the
    // zero-based row 99 shows as 100.
    EXPECT_EQ(cellAddress({0, 25}), "Z1");
    EXPECT_EQ(cellAddress({99, 26}), "AA100");
    EXPECT_EQ(cellAddress({65535, 255}), "IV65536");

    // 13 and 18 characters of 7-pixel digits plus 5 pixels of padding, in 1/256 character.
    EXPECT_EQ(columnWidthUnits(13), 3510);
    // 18 characters give 18 * 7 + 5 = 131 pixels, and 131 * 256 / 7 is about 4790.9. The result is
    // cut down to 4790, as 13 characters give 96 pixels and 3510 from about 3510.9.
    EXPECT_EQ(columnWidthUnits(18), 4790);
    // 8.43 characters come to about 64 pixels, and 64 * 256 / 7 is about 2340.6, giving 2340.
    EXPECT_EQ(columnWidthUnits(8.43), 2340);  // the spreadsheet programs' default width
    // A zero width stays zero; the 5 pixels of padding are not added to it.
    EXPECT_EQ(columnWidthUnits(0), 0);

    // maxCellTextLength counts UTF-16 units. A text of exactly that length is kept whole.
    const std::u16string exact(maxCellTextLength, u'名');
    EXPECT_EQ(storableCellText(exact).size(), maxCellTextLength);
    // The five units past the limit are dropped, leaving exactly the limit.
    const std::u16string longer(maxCellTextLength + 5, u'名');
    EXPECT_EQ(storableCellText(longer).size(), maxCellTextLength);
    // A pair that would straddle the limit goes as a whole.
    std::u16string pairAtLimit(maxCellTextLength - 1, u'名');
    // U+20000 takes two UTF-16 units. The first pair would occupy units limit - 1 and limit,
    // crossing the end, so it is dropped whole along with everything after it, leaving limit - 1
    // units.
    pairAtLimit += u"\U00020000\U00020000";
    EXPECT_EQ(storableCellText(pairAtLimit).size(), maxCellTextLength - 1);
    // Here the pair fills the last two allowed units, limit - 2 and limit - 1, so it stays and
    // only the x is cut.
    std::u16string pairBeforeLimit(maxCellTextLength - 2, u'名');
    pairBeforeLimit += u"\U00020000x";
    EXPECT_EQ(storableCellText(pairBeforeLimit).size(), maxCellTextLength);

    // A name within the limit comes back unchanged.
    EXPECT_EQ(storableSheetName(u"成员名单"), u"成员名单");
    const std::u16string longestName(maxSheetNameLength, u'表');
    // One character past maxSheetNameLength is cut off.
    EXPECT_EQ(storableSheetName(longestName + u"x"), longestName);
    std::u16string pairAtNameLimit(maxSheetNameLength - 1, u'表');
    // Sheet names follow the same rule as cells: a pair that would end past the limit is left out
    // whole, so the name ends one unit short.
    pairAtNameLimit += u"\U00020000";
    EXPECT_EQ(storableSheetName(pairAtNameLimit), std::u16string(maxSheetNameLength - 1, u'表'));

    // The bucket size never drops below 8, even with no texts; 1100 texts need buckets of 9.
    EXPECT_EQ(extSstBucketSize(0), 8);
    EXPECT_EQ(extSstBucketSize(1100), 9);
}

TEST(CompoundFile, SmallWorkbookIsPaddedPastTheMiniStreamCutoff) {
    // 3195 bytes are below the 4096-byte mini-stream cutoff. The builder pads them to 4096 so they
    // stay in ordinary 512-byte sectors: 4096 / 512 = 8 sectors.
    const ByteBuffer stream(3195, 0xAB);
    const std::optional<ByteBuffer> file = buildCompoundFile(stream);
    ASSERT_TRUE(file.has_value());
    // Header, 8 stream sectors, 1 FAT sector, 1 directory sector.
    ASSERT_EQ(file->size(), 5632u);
    // The compound-file signature.
    EXPECT_EQ(toHex(ByteBuffer(file->begin(), file->begin() + 8)), "D0 CF 11 E0 A1 B1 1A E1");
    // These are the compound-file header fields: minor version 0x3E, major version 3, the
    // byte-order mark 0xFFFE, sector shift 9 (2^9 = 512) and mini-sector shift 6 (2^6 = 64).
    EXPECT_EQ(read16(*file, 0x18), 0x003E);
    EXPECT_EQ(read16(*file, 0x1A), 0x0003);
    EXPECT_EQ(read16(*file, 0x1C), 0xFFFE);
    EXPECT_EQ(read16(*file, 0x1E), 9);
    EXPECT_EQ(read16(*file, 0x20), 6);
    EXPECT_EQ(read32(*file, 0x2C), 1u);  // FAT sectors
    EXPECT_EQ(read32(*file, 0x30), 9u);  // first directory sector
    // The mini-stream cutoff, 4096.
    EXPECT_EQ(read32(*file, 0x38), 4096u);
    // There is no mini FAT, so its first sector is end-of-chain.
    EXPECT_EQ(read32(*file, 0x3C), 0xFFFFFFFEu);
    // There are no DIFAT sectors beyond the header either.
    EXPECT_EQ(read32(*file, 0x44), 0xFFFFFFFEu);
    // The header's first DIFAT slot places the single FAT in sector 8, right after the eight
    // stream sectors.
    EXPECT_EQ(read32(*file, 0x4C), 8u);
    // The second DIFAT slot is free, because one FAT sector is enough.
    EXPECT_EQ(read32(*file, 0x50), 0xFFFFFFFFu);

    // Sector n lies at byte (n + 1) * 512, because the header takes the first 512 bytes. FAT
    // sector 8 therefore starts at 4608.
    const std::size_t fat = 9 * 512;
    // The stream's chain: sectors 0 to 6 each point to the next one.
    for (std::uint32_t i = 0; i < 7; ++i) EXPECT_EQ(read32(*file, fat + 4 * i), i + 1);
    EXPECT_EQ(read32(*file, fat + 4 * 7), 0xFFFFFFFEu);  // end of the stream
    EXPECT_EQ(read32(*file, fat + 4 * 8), 0xFFFFFFFDu);  // the FAT itself
    EXPECT_EQ(read32(*file, fat + 4 * 9), 0xFFFFFFFEu);  // the directory
    // The remaining entries of the FAT sector's 512 / 4 = 128 are free.
    for (std::uint32_t i = 10; i < 128; ++i) EXPECT_EQ(read32(*file, fat + 4 * i), 0xFFFFFFFFu);

    // The directory sits in sector 9, at byte 10 * 512 = 5120. Each entry is 128 bytes: the name
    // occupies bytes 0 to 63 and its length 64, the type is at 66, the child at 76, the start
    // sector at 116 and the size at 120.
    const std::size_t directory = 10 * 512;
    EXPECT_EQ(read16(*file, directory + 64), 22);  // "Root Entry" and its NUL, in bytes
    // Type 5: the root storage.
    EXPECT_EQ((*file)[directory + 66], 5);
    // The root's child is entry 1, the workbook stream.
    EXPECT_EQ(read32(*file, directory + 76), 1u);
    // The root owns no mini stream, so its start sector is end-of-chain.
    EXPECT_EQ(read32(*file, directory + 116), 0xFFFFFFFEu);
    const std::size_t workbook = directory + 128;
    EXPECT_EQ(read16(*file, workbook), u'W');
    // The stream name "Workbook" is 8 UTF-16 units plus a NUL: 9 * 2 = 18 bytes.
    EXPECT_EQ(read16(*file, workbook + 64), 18);
    // Type 2: a stream.
    EXPECT_EQ((*file)[workbook + 66], 2);
    // It starts in sector 0, the first sector after the header.
    EXPECT_EQ(read32(*file, workbook + 116), 0u);
    EXPECT_EQ(read32(*file, workbook + 120), 4096u);  // the padded size is the declared size
    // A stream has no child.
    EXPECT_EQ(read32(*file, workbook + 76), 0xFFFFFFFFu);
    // The third directory slot has no left sibling.
    EXPECT_EQ(read32(*file, directory + 2 * 128 + 68), 0xFFFFFFFFu);
    // The stream, then zeros up to the declared size.
    EXPECT_EQ((*file)[512 + 3194], 0xAB);
    EXPECT_EQ((*file)[512 + 3195], 0);
}

TEST(CompoundFile, FatGrowsToCoverItself) {
    // 128 stream sectors exactly fill the 128 entries of one FAT sector. The FAT and the directory
    // need entries too, so a second FAT sector is required, which also needs an entry: 128 + 2 + 1
    // = 131 sectors.
    const ByteBuffer stream(128 * 512, 1);
    const std::optional<ByteBuffer> file = buildCompoundFile(stream);
    ASSERT_TRUE(file.has_value());
    // Two FAT sectors, listed by the header at 128 and 129, followed by the directory at 130.
    EXPECT_EQ(read32(*file, 0x2C), 2u);
    EXPECT_EQ(read32(*file, 0x4C), 128u);
    EXPECT_EQ(read32(*file, 0x50), 129u);
    EXPECT_EQ(read32(*file, 0x30), 130u);
    // The first FAT sector starts at byte 129 * 512. Its entry 128 is the first entry of the
    // second FAT sector, so the reads run on across both as one array.
    const std::size_t fat = 129 * 512;
    EXPECT_EQ(read32(*file, fat + 4 * 127), 0xFFFFFFFEu);
    EXPECT_EQ(read32(*file, fat + 4 * 128), 0xFFFFFFFDu);
    EXPECT_EQ(read32(*file, fat + 4 * 129), 0xFFFFFFFDu);
    EXPECT_EQ(read32(*file, fat + 4 * 130), 0xFFFFFFFEu);
    EXPECT_EQ(read32(*file, fat + 4 * 131), 0xFFFFFFFFu);
    // The header plus 131 sectors.
    EXPECT_EQ(file->size(), (1 + 131) * 512u);

    // 7 * 1024 * 1024 bytes is more than the 109 FAT sectors that the header's DIFAT slots can
    // list would map (109 * 128 * 512 = 7,143,424), and the builder returns no file at all.
    EXPECT_FALSE(buildCompoundFile(ByteBuffer(7 * 1024 * 1024)).has_value());
}

// Collects the SST record (0x00FC) and the CONTINUE records (0x003C) that follow it. A CONTINUE
// before the SST is skipped, and the first other record after the SST ends the search.
std::vector<Record> sstAndContinues(const ByteBuffer& stream) {
    std::vector<Record> found;
    for (Record& r : splitRecords(stream)) {
        if (r.id == 0x00FC || (r.id == 0x003C && !found.empty())) {
            found.push_back(std::move(r));
        } else if (!found.empty()) {
            break;
        }
    }
    return found;
}

// Row i holds texts[i] in column 0, unformatted, one cell per text.
SheetData sheetOfTexts(const std::vector<std::u16string>& texts) {
    SheetData sheet;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        sheet.cells.push_back({{static_cast<std::uint16_t>(i), 0}, texts[i], {}});
    }
    return sheet;
}

TEST(SharedStrings, ContinueRecordsFollowTheSplittingRules) {
    // Per record, the SST payload holds 8 bytes of counts, a 3-byte text header and 4106 two-byte
    // characters, 8223 bytes in all. That is one under the 8224 limit, because a character is
    // never split. Each CONTINUE repeats a flags byte and then takes 4111 characters.
    SCOPED_TRACE("32767 Chinese characters: SST, six full CONTINUEs and a last one");
    {
        const std::u16string longest(maxCellTextLength, u'名');
        const std::vector<Record> records =
            sstAndContinues(buildWorkbookStream(sheetOfTexts({longest}), nullptr));
        ASSERT_EQ(records.size(), 8u);
        EXPECT_EQ(records[0].payload.size(), 8u + 3 + 4106 * 2);
        for (std::size_t i = 1; i < 7; ++i) {
            EXPECT_EQ(records[i].payload.size(), 1u + 4111 * 2);
            EXPECT_EQ(records[i].payload[0], 0x01) << "flags byte of the text's next piece";
        }
        // What is left over: 32767 - 4106 - 6 * 4111 = 3995 characters.
        EXPECT_EQ(records[7].payload.size(), 1u + (32767 - 4106 - 6 * 4111) * 2);
        EXPECT_EQ(records[7].payload[0], 0x01);
    }
    SCOPED_TRACE("a header that does not fit starts the next text in a CONTINUE, no extra byte");
    {
        // 8 + 3 + 8211 = 8222 bytes leave only 2 of the 8224, too few for the next text's 3-byte
        // header. 项目 therefore opens the CONTINUE with its own header.
        const std::vector<Record> records = sstAndContinues(
            buildWorkbookStream(sheetOfTexts({std::u16string(8211, u'a'), u"项目"}), nullptr));
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].payload.size(), 8222u);
        EXPECT_EQ(toHex(records[1].payload), "02 00 01 79 98 EE 76");
    }
    SCOPED_TRACE("a Latin text continues with a flags byte of 0");
    {
        const std::vector<Record> records = sstAndContinues(
            buildWorkbookStream(sheetOfTexts({std::u16string(9000, u'x')}), nullptr));
        ASSERT_EQ(records.size(), 2u);
        // 8 + 3 + 8213 single-byte characters fill the SST to exactly 8224. The other 9000 - 8213
        // = 787 follow in the CONTINUE after one flags byte.
        EXPECT_EQ(records[0].payload.size(), 8224u);
        EXPECT_EQ(records[1].payload[0], 0x00);
        EXPECT_EQ(records[1].payload.size(), 1u + 9000 - 8213);
    }
    SCOPED_TRACE("a surrogate pair at the edge of the record moves to the CONTINUE whole");
    {
        // 8 + 3 + 4105 * 2 = 8221 bytes leave 3, room for one more unit but not for a pair's 4
        // bytes. The pair moves to the CONTINUE whole, after its flags byte.
        std::u16string text(4105, u'名');
        text += u"\U0002A6A5end";
        const std::vector<Record> records =
            sstAndContinues(buildWorkbookStream(sheetOfTexts({text}), nullptr));
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].payload.size(), 8u + 3 + 4105 * 2);
        EXPECT_EQ(toHex(records[1].payload), "01 69 D8 A5 DE 65 00 6E 00 64 00");
    }
}

TEST(WorkbookStream, BoundSheetPointsAtTheSheetAndExtSstAtItsStrings) {
    std::vector<std::u16string> texts;
    for (int i = 0; i < 40; ++i) texts.push_back(std::u16string(300 + i, u'甲'));
    // The 40 texts differ in length, 300 to 339, so each bucket's first text is recognisable by
    // its length.
    const ByteBuffer stream = buildWorkbookStream(sheetOfTexts(texts), nullptr);
    std::size_t at = 0;
    std::uint32_t sheetOffset = 0;
    ByteBuffer extSst;
    // at sums the records' sizes. Matching the stream's size means the records cover the stream
    // with no gap and no trailing bytes.
    for (const Record& r : splitRecords(stream)) {
        if (r.id == 0x0085) sheetOffset = read32(r.payload, 0);
        if (r.id == 0x00FF) extSst = r.payload;
        at += 4 + r.payload.size();
    }
    EXPECT_EQ(at, stream.size());
    ASSERT_LT(sheetOffset + 6u, stream.size());
    // The BOUNDSHEET offset must land on a BOF (0x0809) whose type word, 6 bytes in after the
    // header and the version, is 0x0010, the worksheet value of the BOF cases.
    EXPECT_EQ(read16(stream, sheetOffset), 0x0809);
    EXPECT_EQ(read16(stream, sheetOffset + 6), 0x0010);

    ASSERT_EQ(extSst.size(), 2u + 5 * 8);  // 40 texts in buckets of 8
    // The first word is the number of texts per bucket.
    EXPECT_EQ(read16(extSst, 0), 8);
    for (int bucket = 0; bucket < 5; ++bucket) {
        SCOPED_TRACE(bucket);
        // Each 8-byte bucket holds a 4-byte absolute stream position, then a 2-byte offset within
        // its record.
        const std::uint32_t position = read32(extSst, 2 + 8 * bucket);
        const std::uint16_t inRecord = read16(extSst, 6 + 8 * bucket);
        // The text's header: its length in characters, then UTF-16 flags.
        EXPECT_EQ(read16(stream, position), 300 + 8 * bucket);
        EXPECT_EQ(stream[position + 2], 0x01);
        // Stepping back by the in-record offset lands on the record's header, so that offset is
        // counted from the header: the record is the SST or a CONTINUE.
        const std::uint16_t recordId = read16(stream, position - inRecord);
        EXPECT_TRUE(recordId == 0x00FC || recordId == 0x003C);
    }
}

// A worksheet substream: the records from the BOF at `offset` to its EOF.
std::vector<Record> substreamAt(const ByteBuffer& stream, std::size_t offset) {
    // Like splitRecords, but it starts at offset and stops after the first EOF (0x000A),
    // inclusive. From offset 0 it returns the workbook globals, which end with their own EOF.
    std::vector<Record> records;
    for (std::size_t at = offset; at + 4 <= stream.size();) {
        const std::uint16_t length = read16(stream, at + 2);
        records.push_back({read16(stream, at),
                           ByteBuffer(stream.begin() + at + 4, stream.begin() + at + 4 + length)});
        at += 4 + length;
        if (records.back().id == 0x000A) break;
    }
    return records;
}

TEST(WorkbookStream, SeveralSheetsShareTheGlobalsAndKeepTheFirstSheetAsItWas) {
    SheetData table;
    // Each cell is {position, text, format}, with an optional number as a fourth field.
    table.cells = {{{0, 0}, u"项目", framed}, {{1, 0}, u"一", framed}, {{1, 1}, u"", framed}};
    table.columnWidths = {{0, 3510}};
    table.rowHeights = {{0, 560}};
    SheetData members;
    members.name = u"成员名单";
    members.cells = {{{0, 0}, u"姓名", {}},
                     {{1, 0}, u"项目", {}},             // a text of the first sheet again
                     {{1, 4}, u"ignored", framed, 12},  // a number, whatever its text
                     {{2, 4}, u"", framed, 0}};
    SheetData counts;
    // The name contains a surrogate pair, so the BOUNDSHEET must use UTF-16.
    counts.name = u"空闲人数 𠀀";
    counts.cells = {{{0, 0}, u"", {}, std::nan("")},  // no number: an empty cell, not stored
                    {{3, 2}, u"", {}, 7}};

    const SheetData sheets[] = {table, members, counts};
    const ByteBuffer stream = buildWorkbookStream(sheets, nullptr);
    std::vector<std::uint32_t> offsets;
    std::vector<std::u16string> names;
    std::uint32_t xfCount = 0;
    ByteBuffer sst;
    // Reads each BOUNDSHEET's offset at payload byte 0, its name length in UTF-16 units at 6, the
    // wide flag at 7 and the name from 8 on. XF (0x00E0) records are counted along the way.
    for (const Record& r : splitRecords(stream)) {
        if (r.id == 0x00E0) ++xfCount;
        if (r.id == 0x00FC) sst = r.payload;
        if (r.id != 0x0085) continue;
        offsets.push_back(read32(r.payload, 0));
        // A flag of 1 means two bytes per unit; anything else means one byte each, as in the
        // Latin-1 BOUNDSHEET case.
        const bool wide = r.payload[7] == 0x01;
        std::u16string name;
        for (std::size_t i = 0; i < r.payload[6]; ++i) {
            name += wide ? read16(r.payload, 8 + 2 * i) : r.payload[8 + i];
        }
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Sheet1", u"成员名单", u"空闲人数 𠀀"}));
    // 15 style XFs, the default cell XF and one for the framed cells of both sheets.
    EXPECT_EQ(xfCount, 17u);
    // 项目 (on both sheets), 一 and 姓名: four references to three texts; blanks and numbers
    // refer to none.
    ASSERT_GE(sst.size(), 8u);
    // The SST opens with the total number of references, then the number of distinct texts.
    EXPECT_EQ(read32(sst, 0), 4u);
    EXPECT_EQ(read32(sst, 4), 3u);

    ASSERT_EQ(offsets.size(), 3u);
    std::vector<std::vector<Record>> substreams;
    for (std::uint32_t offset : offsets) {
        SCOPED_TRACE(offset);
        // offset + 8 keeps the BOF's header and its version and type words inside the stream.
        ASSERT_LT(offset + 8u, stream.size());
        substreams.push_back(substreamAt(stream, offset));
        EXPECT_EQ(substreams.back().front().id, 0x0809);
        EXPECT_EQ(read16(substreams.back().front().payload, 2), 0x0010);
        EXPECT_EQ(substreams.back().back().id, 0x000A);
    }
    // The second sheet begins exactly where the first sheet's EOF ends, with nothing between the
    // substreams.
    EXPECT_EQ(
        offsets[1], offsets[0] + [&] {
            std::size_t size = 0;
            for (const Record& r : substreams[0]) size += 4 + r.payload.size();
            return size;
        }());
    // Returns a sheet's WINDOW2 (0x023E) options word, or 0 when the sheet has none.
    const auto window2Flags = [](const std::vector<Record>& records) {
        for (const Record& r : records) {
            if (r.id == 0x023E) return read16(r.payload, 0);
        }
        return std::uint16_t{0};
    };
    // Only the first sheet's word matches the selected-and-shown WINDOW2 case; later sheets match
    // the later-sheet case.
    EXPECT_EQ(window2Flags(substreams[0]), 0x06B6);
    EXPECT_EQ(window2Flags(substreams[1]), 0x00B6);
    EXPECT_EQ(window2Flags(substreams[2]), 0x00B6);

    // The first sheet's records are those of the table written alone.
    const ByteBuffer alone = buildWorkbookStream(table, nullptr);
    // The globals of the two streams differ in size, so the offsets differ and only the sheet
    // records are compared. Equal payloads show that the later sheets shifted none of the first
    // sheet's XF or shared-string indices.
    std::uint32_t aloneOffset = 0;
    for (const Record& r : splitRecords(alone)) {
        if (r.id == 0x0085) aloneOffset = read32(r.payload, 0);
    }
    const std::vector<Record> aloneSheet = substreamAt(alone, aloneOffset);
    ASSERT_EQ(aloneSheet.size(), substreams[0].size());
    for (std::size_t i = 0; i < aloneSheet.size(); ++i) {
        EXPECT_EQ(aloneSheet[i].id, substreams[0][i].id);
        EXPECT_EQ(toHex(aloneSheet[i].payload), toHex(substreams[0][i].payload));
    }

    // The second sheet: 姓名 and 项目 from the shared table, then the numbers, framed.
    std::vector<std::string> cells;
    // With the 15 style XFs at 0 to 14, the default cell XF is 15 and the framed XF is 16.
    // LABELSST (0x00FD) and NUMBER (0x0203) payloads are gathered in the order written.
    for (const Record& r : substreams[1]) {
        if (r.id == 0x00FD || r.id == 0x0203) cells.push_back(toHex(r.payload));
    }
    EXPECT_EQ(cells, (std::vector<std::string>{"00 00 00 00 0F 00 02 00 00 00",
                                               "01 00 00 00 0F 00 00 00 00 00",
                                               "01 00 04 00 10 00 00 00 00 00 00 00 28 40",
                                               "02 00 04 00 10 00 00 00 00 00 00 00 00 00"}));
    // The third: its one number; the cell whose number is not finite is not stored.
    std::size_t numbers = 0;
    // The third sheet may hold neither BLANK (0x0201) nor LABELSST. Its DIMENSIONS (0x0200) covers
    // only the stored cell, rows 3 to 4 and columns 2 to 3 with each end one past the last, so the
    // unstored cell at A1 does not widen it.
    for (const Record& r : substreams[2]) {
        if (r.id == 0x0203) ++numbers;
        EXPECT_NE(r.id, 0x0201);
        EXPECT_NE(r.id, 0x00FD);
        if (r.id == 0x0200) {
            EXPECT_EQ(toHex(r.payload), "03 00 00 00 04 00 00 00 02 00 03 00 00 00");
        }
    }
    EXPECT_EQ(numbers, 1u);

    // No sheet at all still makes a workbook: one empty "Sheet1".
    EXPECT_EQ(buildWorkbookStream(std::span<const SheetData>(), nullptr),
              buildWorkbookStream(SheetData{}, nullptr));
}

// The heat map's fills, light to dark, and the text colours that go with them.
const Rgb heatFills[] = {{0xDE, 0xEB, 0xF7},
                         {0x9E, 0xCA, 0xE1},
                         {0x42, 0x92, 0xC6},
                         {0x21, 0x71, 0xB5},
                         {0x08, 0x30, 0x6B}};
// Black and white already sit in the default palette.
const Rgb black{0x00, 0x00, 0x00};
const Rgb white{0xFF, 0xFF, 0xFF};

// Steps 0 to 2 get black text and steps 3 and 4 white, so the five fills need only two fonts.
CellFormat shaded(std::size_t step) {
    CellFormat format = framed;
    format.fill = heatFills[step];
    format.fontColour = step < 3 ? black : white;
    return format;
}

TEST(WorkbookStream, ColoursTakeSpareEntriesOfThePaletteAndFontsOfTheirOwn) {
    SheetData table;
    table.cells = {{{0, 0}, u"项目", framed}, {{1, 1}, u"", framed}};
    SheetData counts;
    counts.name = u"空闲人数";
    counts.cells.push_back({{1, 0}, u"一", framed});
    // Five cells, each with its own fill and a number equal to its step.
    for (std::uint16_t step = 0; step < 5; ++step) {
        counts.cells.push_back(
            {{1, static_cast<std::uint16_t>(step + 1)}, u"", shaded(step), step});
    }
    const SheetData sheets[] = {table, counts};
    const ByteBuffer stream = buildWorkbookStream(sheets, nullptr);
    // Offset 0 gives the globals substream, where the fonts, XFs, styles and palette live.
    const std::vector<Record> globals = substreamAt(stream, 0);

    std::vector<std::uint16_t> fontColours;
    std::vector<ByteBuffer> xfs;
    std::vector<ByteBuffer> palettes;
    std::size_t styleAt = 0;
    std::size_t paletteAt = 0;
    for (std::size_t i = 0; i < globals.size(); ++i) {
        const Record& r = globals[i];
        // The FONT colour index word at payload byte 4; 0x7FFF is the automatic colour.
        if (r.id == 0x0031) fontColours.push_back(read16(r.payload, 4));
        if (r.id == 0x00E0) xfs.push_back(r.payload);
        if (r.id == 0x0293) styleAt = i;
        if (r.id == 0x0092) {
            palettes.push_back(r.payload);
            paletteAt = i;
        }
    }
    // Black and white are in the palette already; a font of each follows the five standard ones.
    EXPECT_EQ(fontColours,
              (std::vector<std::uint16_t>{0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 8, 9}));
    // The blues go into entries 32 on, which only repeat colours found earlier; every other
    // entry keeps its colour.
    ASSERT_EQ(palettes.size(), 1u);
    // PALETTE comes after the STYLE record.
    EXPECT_GT(paletteAt, styleAt) << "PALETTE follows the styles";
    // The expected palette is the default one with the five blues in entries 32 to 36, in step
    // order.
    std::array<Rgb, paletteSize> expected = defaultPalette;
    for (std::size_t step = 0; step < 5; ++step)
        expected[32 + step - firstPaletteIndex] = heatFills[step];
    ByteBuffer expectedPalette;
    record::palette(expectedPalette, expected);
    // Only the payload is compared, because the first 4 bytes of the written record are its
    // header.
    EXPECT_EQ(toHex(palettes[0]),
              toHex(ByteBuffer(expectedPalette.begin() + 4, expectedPalette.end())));
    // 15 style XFs, the default cell XF, the framed one, then one per shade: its font (6 is the
    // first font after the standard five, as there is no font 4) and its fill.
    ASSERT_EQ(xfs.size(), 17u + 5);
    // The shaded XFs come after the first 17, in step order.
    for (std::size_t step = 0; step < 5; ++step) {
        SCOPED_TRACE(step);
        const ByteBuffer& xf = xfs[17 + step];
        // Steps 0 to 2 share the black-text font 6, steps 3 and 4 the white-text font 7.
        EXPECT_EQ(read16(xf, 0), step < 3 ? 6 : 7);
        // The fill pattern is the top 6 bits of the 32-bit word at payload byte 14; 1 means solid.
        EXPECT_EQ(read32(xf, 14) >> 26, 1u) << "solid";
        // The pattern colour is the low 7 bits of the word at byte 18: entries 32 to 36.
        EXPECT_EQ(read16(xf, 18) & 0x7F, 32 + step);
    }

    // The first sheet is written as it would be alone.
    const auto sheetRecords = [](const ByteBuffer& bytes) {
        // Follows the first BOUNDSHEET's offset to its sheet substream.
        for (const Record& r : splitRecords(bytes)) {
            if (r.id == 0x0085) return substreamAt(bytes, read32(r.payload, 0));
        }
        return std::vector<Record>{};
    };
    // The shaded cells of the later sheet must not shift the first sheet's XF indices.
    const std::vector<Record> alone = sheetRecords(buildWorkbookStream(table, nullptr));
    const std::vector<Record> first = sheetRecords(stream);
    ASSERT_EQ(alone.size(), first.size());
    for (std::size_t i = 0; i < alone.size(); ++i) {
        EXPECT_EQ(toHex(alone[i].payload), toHex(first[i].payload));
    }

    // Colours the palette holds already change nothing of it.
    SheetData plain;
    // Both colours are already in the default palette, so no PALETTE record is written.
    CellFormat whiteOnBlack = framed;
    whiteOnBlack.fill = black;
    whiteOnBlack.fontColour = white;
    plain.cells = {{{0, 0}, u"x", whiteOnBlack}};
    for (const Record& r : substreamAt(buildWorkbookStream(plain, nullptr), 0)) {
        EXPECT_NE(r.id, 0x0092);
    }

    // More colours than the palette has room for: the last ones take the nearest entry; black
    // and white stay.
    SheetData greys;
    // Sixty-four greys, 1, 5, up to 253, none exactly black or white. That is more colours than
    // the 56 entries from 8 to 63 can hold.
    for (std::uint16_t i = 0; i < 64; ++i) {
        CellFormat format;
        const auto grey = static_cast<std::uint8_t>(i * 4 + 1);
        format.fill = Rgb{grey, grey, grey};
        greys.cells.push_back({{i, 0}, u"x", format});
    }
    std::size_t palettesSeen = 0;
    std::size_t fills = 0;
    for (const Record& r : substreamAt(buildWorkbookStream(greys, nullptr), 0)) {
        if (r.id == 0x0092) {
            ++palettesSeen;
            // The first two entries after the 2-byte count, 8 and 9, must still be black and
            // white.
            EXPECT_EQ(toHex(ByteBuffer(r.payload.begin() + 2, r.payload.begin() + 10)),
                      "00 00 00 00 FF FF FF 00");
        }
        // Only XFs with a solid fill are counted; the other XFs written here have none.
        if (r.id != 0x00E0 || read32(r.payload, 14) >> 26 != 1) continue;
        ++fills;
        // Every fill index stays within the palette's entries 8 to 63.
        EXPECT_GE(read16(r.payload, 18) & 0x7F, 8);
        EXPECT_LE(read16(r.payload, 18) & 0x7F, 63);
    }
    EXPECT_EQ(palettesSeen, 1u);
    // One solid XF for each of the 64 grey cells, none merged, even where greys share a palette
    // entry.
    EXPECT_EQ(fills, 64u);
}

// The grid pasted row by row and laid out as the save does it.
SheetData formattedSheet(const std::vector<std::vector<std::u16string>>& grid) {
    // Each grid row is converted from UTF-16 and pasted at rowStartAddress(r + 1), so grid row 0
    // becomes sheet row 1. formatWorksheet then applies the layout, and sheetData() hands the
    // result to the writer.
    excel::Worksheet sheet;
    for (std::size_t r = 0; r < grid.size(); ++r) {
        TextList row;
        for (const std::u16string& cell : grid[r]) row.push_back(utf16ToText(cell));
        sheet.Range(rowStartAddress(static_cast<int>(r) + 1)).PasteSpecial(row);
    }
    formatWorksheet(sheet);
    return sheet.sheetData();
}

// The checks of the save's table: every cell centred at the bottom, wrapped and framed by thin
// lines, the columns and rows of the layout.
testing::XlsExpectations formattedTableExpectations(
    const std::vector<std::vector<std::u16string>>& grid, int sheets = 1) {
    // Assumes the grid is 8 rows by 6 columns. The two 2s are xlrd's codes for centred and bottom,
    // and an empty cell must read back as a blank.
    testing::XlsExpectations expected;
    expected.noWarnings().sheetCount(sheets).sheetName(u"Sheet1").size(8, 6);
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 6; ++c) {
            const std::u16string& text = grid[r][c];
            expected.text(r, c, text)
                .type(r, c, text.empty() ? "blank" : "text")
                .format(r, c, 2, 2, true, {1, 1, 1, 1});
        }
    }
    // Column A is 13 characters wide and B to F are 18, in the units worked out in CellRules.
    expected.columnWidth(0, 3510);
    for (int c = 1; c <= 5; ++c) expected.columnWidth(c, 4790);
    // Heights are in twips: the header row is 560 (28 pt) and the seven rows below it 1340 (67
    // pt).
    expected.rowHeight(0, 560, true);
    for (int r = 1; r <= 7; ++r) expected.rowHeight(r, 1340, true);
    return expected;
}

// Each test writes its workbook into its own temporary folder and hands the file to the external
// readers.
class ReadBack : public ::testing::Test {
protected:
    // Writes the sheets' workbook and has the readers check it.
    void writeAndCheck(std::span<const SheetData> sheets, testing::XlsExpectations expected,
                       std::vector<SheetCellPosition>* truncated = nullptr) {
        // buildWorkbookFile builds the stream inside its compound-file container; empty bytes mean
        // no file could be made.
        const WorkbookFile file = buildWorkbookFile(sheets);
        ASSERT_FALSE(file.bytes.empty());
        // truncatedCells lists the cells whose text the writer had to cut to fit.
        if (truncated != nullptr) *truncated = file.truncatedCells;
        const std::filesystem::path path = folder_.path() / "book.xls";
        testing::writeFileBytes(path, file.bytes);
        // noWarnings is added here, so any warning from a reader fails the read-back.
        testing::expectXls(path, expected.noWarnings());
    }
    // Passes a single sheet as a one-element span.
    void writeAndCheck(const SheetData& sheet, testing::XlsExpectations expected,
                       std::vector<SheetCellPosition>* truncated = nullptr) {
        writeAndCheck(std::span<const SheetData>(&sheet, 1), std::move(expected), truncated);
    }

    TempFolder folder_;
};

TEST_F(ReadBack, FormattedTableCellForCell) {
    writeAndCheck(formattedSheet(sampleGrid()), formattedTableExpectations(sampleGrid()));
}

TEST_F(ReadBack, LongAndManyTextsAcrossContinueRecords) {
    SheetData sheet;
    // Every slot of the table holds 300 names; no two slots hold the same text.
    for (std::uint16_t r = 1; r <= 7; ++r) {
        // Each slot holds 300 * 3 - 1 = 899 wide units, so the 35 slots span several CONTINUE
        // records.
        for (std::uint16_t c = 1; c <= 5; ++c) {
            std::u16string names;
            for (int n = 0; n < 300; ++n) {
                if (n > 0) names += u'-';
                names += u"成员" +
                         std::u16string(1, static_cast<char16_t>(u'甲' + (r * 5 + c + n) % 500));
            }
            sheet.cells.push_back({{r, c}, names, framed});
        }
    }
    // u"名𪚥x" is 4 UTF-16 units, because its middle character is a pair. 32767 = 8191 * 4 + 3, so
    // resize keeps 名 and the whole pair of the last group and drops its x.
    std::u16string longest;
    while (longest.size() < maxCellTextLength) longest += u"名𪚥x";
    longest.resize(maxCellTextLength);  // exactly the limit, ending after a whole pair
    sheet.cells.push_back({{8, 0}, longest, {}});
    // 40000 units, cut to 32767.
    sheet.cells.push_back({{8, 1}, std::u16string(40000, u'长'), {}});
    // The pair would occupy units 32766 and 32767, so it is dropped whole.
    std::u16string pairAtLimit(maxCellTextLength - 1, u'a');
    pairAtLimit += u"\U00020000";
    sheet.cells.push_back({{8, 2}, pairAtLimit, {}});
    // 20001 units, under the limit, so the text is kept whole.
    sheet.cells.push_back({{9, 0}, std::u16string(20000, u'x') + u"末", {}});

    testing::XlsExpectations expected;
    // Every cell expects whatever storableCellText makes of it; the two cut cells are then
    // restated with plain numbers.
    for (const SheetCell& cell : sheet.cells) {
        expected.text(cell.position.row, cell.position.column, storableCellText(cell.text));
    }
    // Cut at the limit, and before a pair that would straddle it.
    expected.text(8, 1, std::u16string(32767, u'长'));
    expected.text(8, 2, std::u16string(32767 - 1, u'a'));
    std::vector<SheetCellPosition> truncated;
    writeAndCheck(sheet, expected, &truncated);
    // Only B9 and C9 of sheet 0 are reported cut. The exact-limit text and the 20001-unit text are
    // not.
    EXPECT_EQ(truncated, (std::vector<SheetCellPosition>{{0, {8, 1}}, {0, {8, 2}}}));
}

TEST_F(ReadBack, EmptySheetAndUnformattedCellsStillOpen) {
    // An empty sheet still opens and reports no rows or columns.
    writeAndCheck(SheetData{}, testing::XlsExpectations().size(0, 0));

    SheetData sparse;
    sparse.cells.push_back({{40, 3}, u"远处", {}});
    // This empty, unformatted cell is not stored, so it reads as empty, not as a blank.
    sparse.cells.push_back({{2, 1}, u"", {}});  // empty and unformatted: not stored
    sparse.rowHeights.push_back({60, 400});
    // size(41, 4) is one past the far cell's row 40 and column 3. A row height set beyond the last
    // cell's row does not enlarge the size.
    writeAndCheck(sparse, testing::XlsExpectations()
                              .size(41, 4)
                              .text(40, 3, u"远处")
                              .type(2, 1, "empty")
                              .rowHeight(60, 400, true));
}

TEST_F(ReadBack, SeveralSheetsKeepTheirNamesTextsAndNumbers) {
    SheetData second;
    second.name = u"成员名单";
    // A text already on the first sheet reuses its shared string across sheets.
    second.cells = {
        {{0, 0}, u"姓名", framed},      {{0, 1}, u"空闲时段数", framed},
        {{1, 0}, u"欧阳-明𠀀", framed},  // outside GBK, and outside the BMP
        {{1, 1}, u"", framed, 35},      {{2, 0}, u"项目", framed},  // a text of the first sheet
        {{2, 1}, u"", framed},                                      // no count: a framed blank
        {{3, 1}, u"", {}, -2.5}};
    second.columnWidths = {{0, 3328}, {1, 4608}};
    SheetData third;
    // limit - 2 units, a pair and an x make limit + 1 units. Cutting before the x keeps the pair,
    // which ends exactly at the limit.
    third.name = std::u16string(maxSheetNameLength - 2, u'表') + u"𠀀x";  // cut before the x
    // "07" is stored as text, so it must read back as the text 07, not the number 7.
    third.cells = {{{0, 0}, u"", {}, 0}, {{0, 1}, u"", {}, 12345.25}, {{1, 0}, u"07", {}}};
    const SheetData sheets[] = {formattedSheet(sampleGrid()), second, third};

    // Checks for sheet 0 come first; onSheet moves the following checks to sheets 1 and 2.
    testing::XlsExpectations expected = formattedTableExpectations(sampleGrid(), 3);
    expected.shownAs(sampleGrid())
        .onSheet(1)
        .sheetName(u"成员名单")
        .size(4, 2)
        .text(1, 0, u"欧阳-明𠀀")
        .type(1, 1, "number")
        .number(1, 1, 35)
        .format(1, 1, 2, 2, true, {1, 1, 1, 1})
        .type(2, 1, "blank")
        .format(2, 1, 2, 2, true, {1, 1, 1, 1})
        .number(3, 1, -2.5)
        .format(3, 1, 0, 2, false, {0, 0, 0, 0})
        .columnWidth(0, 3328)
        .columnWidth(1, 4608)
        .shownAs({{u"姓名", u"空闲时段数"}, {u"欧阳-明𠀀", u"35"}, {u"项目", u""}, {u"", u"-2.5"}})
        .onSheet(2)
        .sheetName(std::u16string(maxSheetNameLength - 2, u'表') + u"𠀀")
        .number(0, 0, 0)
        .number(0, 1, 12345.25)
        .type(1, 0, "text")
        .text(1, 0, u"07")
        .shownAs({{u"0", u"12345.25"}, {u"07", u""}});
    writeAndCheck(sheets, expected);
}

TEST_F(ReadBack, SpreadsheetProgramShowsTheSameCells) {
    const auto grid = sampleGrid();
    // The non-ASCII file name also tests how the path reaches the spreadsheet program.
    const std::filesystem::path path = folder_.path() / "表格.xls";
    testing::writeFileBytes(path, buildWorkbookFile(formattedSheet(grid)).bytes);
    // Only the displayed cell texts are compared here.
    testing::expectXls(path, testing::XlsExpectations().shownAs(grid));
}

// The writer is plain byte arithmetic: the same grid gives the same bytes on every platform, down
// to the file that writeFileWhole puts on the disk. The reference is the Linux build's file for
// the sample grid; after a deliberate change of the writer, TAVOLIN_WRITE_REFERENCE=1 writes it
// anew (tests/export/reference/sample_table.xls).
TEST(WorkbookFile, SameBytesOnEveryPlatform) {
    // Builds the sample table exactly as the save does.
    const ByteBuffer bytes = buildWorkbookFile(formattedSheet(sampleGrid())).bytes;
    const std::filesystem::path reference =
        testing::sourceDir() / "tests/export/reference/sample_table.xls";
    // With the variable set, the reference is rewritten first, so the comparison then tests only
    // the disk write.
    if (std::getenv("TAVOLIN_WRITE_REFERENCE") != nullptr) {
        testing::writeFileBytes(reference, bytes);
    }
    const std::vector<std::uint8_t> expected = testing::readFileBytes(reference);
    // The failure message shows the reference path the test looked for.
    ASSERT_FALSE(expected.empty()) << "no reference file at " << testing::utf8Of(reference);

    TempFolder folder;
    // Chinese characters and a character outside the BMP in the name test the platform's path
    // conversion.
    const std::filesystem::path written = folder.path() / testing::utf8Path("空闲表 𠀀.xls");
    const FileWriteResult result = writeFileWhole(written, bytes);
    ASSERT_TRUE(result.ok) << result.reason;
    const std::vector<std::uint8_t> onDisk = testing::readFileBytes(written);
    // The built bytes and the bytes read back from disk go through the same checks; SCOPED_TRACE
    // names which one failed.
    for (const auto* actual : {&bytes, &onDisk}) {
        SCOPED_TRACE(actual == &bytes ? "built" : "written");
        ASSERT_EQ(actual->size(), expected.size());
        // The sizes were asserted equal just before, so mismatch compares every byte, and its
        // first iterator gives the offset of the first difference.
        const auto difference = std::mismatch(actual->begin(), actual->end(), expected.begin());
        EXPECT_TRUE(difference.first == actual->end())
            << "first difference at byte " << (difference.first - actual->begin());
    }
}

}  // namespace
}  // namespace tavolin::xls
