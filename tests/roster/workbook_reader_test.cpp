// Reading a workbook's cells back: what our own writer writes, every cell record and string form
// other writers use, the compound-file layouts they use, and refusals, never a crash or a hang,
// for files that are no workbook or are damaged anywhere.

#include "roster/workbook_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "export/biff8_writer.h"
#include "xls_bytes.h"

namespace tavolin {
namespace {

using namespace testing;

using Cells = std::map<std::pair<int, int>, std::string>;

// Tests that readWorkbook turns workbook bytes back into cells, or refuses them with a
// WorkbookProblem and no sheets. Each test builds bytes in one of three ways: through the export
// writer, from hand-made records joined by workbookStream, or by wrapping a stream with
// buildCompound, sometimes damaged afterwards. It then checks read.problem and compares every
// sheet as one map. describe turns a sheet into that map, from (row, column) to describeCell's
// "kind:value" text. A cell read that was not expected, or an expected cell that was not read,
// therefore fails the whole comparison.
Cells describe(const WorkbookSheet& sheet) {
    Cells cells;
    for (const auto& [at, value] : sheet.cells) cells[{at.row, at.column}] = describeCell(value);
    return cells;
}

// Keeps the order of read.sheets, so the assertions check both which sheets survive and their
// order.
std::vector<std::string> sheetNames(const ReadWorkbook& workbook) {
    std::vector<std::string> names;
    for (const WorkbookSheet& sheet : workbook.sheets) names.push_back(textToUtf8(sheet.name));
    return names;
}

// Copies the writer's buffer byte for byte into a std::string, the form readWorkbook is handed
// here.
std::string asString(const xls::ByteBuffer& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// ---- What our writer writes --------------------------------------------------------------------

TEST(WorkbookReader, WhatOurWriterWritesReadsBackCellForCell) {
    // Centred and thin-lined on all four sides; the expected maps below carry only values, so
    // formatting must leave no trace in what is read.
    const xls::CellFormat framed{xls::HorizontalAlignment::Centre,
                                 true,
                                 xls::BorderLine::Thin,
                                 xls::BorderLine::Thin,
                                 xls::BorderLine::Thin,
                                 xls::BorderLine::Thin};
    std::vector<xls::SheetData> sheets(2);
    sheets[0].name = u"成员名单";
    // Includes characters beyond 16 bits, which take two UTF-16 units each, a letter with a
    // diaeresis, and leading, inner and trailing spaces. All of them must come back unchanged.
    const std::u16string texts[] = {u"姓名",    u"𠀀娜",         u"Zoë",
                                    u"欧阳-明", u"李\U0002B820", u" 空 格 "};
    for (std::uint16_t i = 0; i < 6; ++i) sheets[0].cells.push_back({{i, 0}, texts[i], framed});
    // Exact integers, a negative, a fraction, 0.1 (not exact in binary), a large value and a
    // ten-digit one; each is compared through describeNumber.
    const double numbers[] = {12, -3, 3.5, 1e20, 0.1, 2017012345};
    for (std::uint16_t i = 0; i < 6; ++i)
        sheets[0].cells.push_back({{i, 1}, u"", framed, numbers[i]});
    sheets[0].cells.push_back({{6, 2}, u"", framed});  // a formatted blank holds no value
    // Enough strings, and one long enough, for the shared strings to run over several CONTINUE
    // records, with strings split between them.
    sheets[1].name = u"Sheet2";
    std::u16string longText;
    // Cycles through 500 consecutive characters from 一. At two bytes a character that is about
    // 40000 bytes, so the string cannot fit one record and must be split.
    for (int i = 0; i < 20000; ++i) longText += static_cast<char16_t>(u'一' + i % 500);
    sheets[1].cells.push_back({{0, 0}, longText, {}});
    // Rows 1 to 600, with the column cycling through i % 7; for example row 8 lands in column 1.
    for (std::uint16_t i = 1; i <= 600; ++i) {
        sheets[1].cells.push_back(
            {{i, static_cast<std::uint16_t>(i % 7)}, u"成员" + textToUtf16(std::to_string(i)), {}});
    }

    // Round trip through the writer's actual bytes, not through any structure shared with the
    // reader.
    const ReadWorkbook read = readWorkbook(asString(xls::buildWorkbookFile(sheets).bytes));
    ASSERT_EQ(read.problem, WorkbookProblem::None);
    ASSERT_EQ(sheetNames(read), (std::vector<std::string>{"成员名单", "Sheet2"}));
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        Cells expected;
        // A number wins over text. A cell with neither, like the formatted blank at (6, 2), must
        // not appear in what is read.
        for (const xls::SheetCell& cell : sheets[s].cells) {
            if (cell.number) {
                expected[{cell.position.row, cell.position.column}] =
                    "number:" + describeNumber(*cell.number);
            } else if (!cell.text.empty()) {
                expected[{cell.position.row, cell.position.column}] =
                    "text:" + textToUtf8(utf16ToText(cell.text));
            }
        }
        EXPECT_EQ(describe(read.sheets[s]), expected) << "sheet " << s;
    }
}

// ---- The records and strings of other writers ---------------------------------------------------

// Shared strings in every form: one byte a character, rich text, phonetic data, a string whose
// characters change from one to two bytes at a CONTINUE, rich-text runs cut by a CONTINUE (no
// flags byte there), a string that begins a CONTINUE, an empty string.
std::string sharedStrings() {
    // Counts head the table, then seven strings follow. They are indexed 0 to 6 by the seven cells
    // of row 0 in everyCellRecord.
    std::string first = u32le(12) + u32le(7);
    first += u16le(3) + '\0' + compressed(u"Zoë");
    // Rich text: two runs, of four bytes each, give the 8 bytes that follow the characters and
    // must be skipped.
    first += u16le(3) + '\x09' + u16le(2) + utf16(u"欧阳明") + std::string(8, '\x01');
    // Phonetic data: the declared 10 bytes follow the characters and are skipped.
    first += u16le(2) + '\x05' + u32le(10) + utf16(u"张三") + std::string(10, '\x02');
    // Declares six characters but holds only "ABC"; the other three come from the CONTINUE in
    // two-byte form, giving "ABC计算机".
    first += u16le(6) + '\0' + compressed(u"ABC");
    // This CONTINUE opens with a flags byte because a string's characters carry on across it.
    std::string second = '\x01' + utf16(u"计算机");
    // Only 4 of the 8 run bytes for 李四 fit here; the remaining 4 open the third record, with no
    // flags byte.
    second += u16le(2) + '\x09' + u16le(2) + utf16(u"李四") + std::string(4, '\x03');
    std::string third = std::string(4, '\x03');
    third += u16le(2) + '\x01' + utf16(u"王五");
    // An empty string: length zero and a flags byte with no characters.
    third += u16le(0) + '\0';
    // One more record closes the globals' string data; the reader must pass it without reading it
    // as strings.
    return record(0x00FC, first) + record(0x003C, second) + record(0x003C, third) +
           record(0x00FF, u16le(8) + std::string(8, '\0'));
}

// Cell header plus a four-byte encoded number; its low two bits choose the form, as the calls
// below show.
std::string rkCell(std::uint16_t row, std::uint16_t column, std::uint32_t rk) {
    return record(0x027E, cellHeader(row, column) + u32le(rk));
}

// Bytes 4 to 7 of the little-endian double, its upper 32 bits. Values such as -2.5, 0.5 and 123
// have all-zero lower bits, so they survive being cut to this half.
std::uint32_t highHalf(double value) {
    const std::string bytes = f64le(value);
    return static_cast<std::uint32_t>(
        static_cast<unsigned char>(bytes[4]) | static_cast<unsigned char>(bytes[5]) << 8 |
        static_cast<unsigned char>(bytes[6]) << 16 | static_cast<unsigned char>(bytes[7]) << 24);
}

// value is the 8-byte result that follows the cell header; the token is never evaluated, only the
// stored result is read.
std::string formulaCell(std::uint16_t row, std::uint16_t column, const std::string& value) {
    // The result, flags, chn, and a formula of one token (a reference, whatever it is).
    return record(
        0x0006, cellHeader(row, column) + value + u16le(0) + u32le(0) + u16le(3) + "\x44\x00\x00");
}

// First byte picks the kind, third byte the value. Traced against the expected map: 0 takes its
// text from the following string record, 1 gives bool, 2 gives error, 3 gives empty text.
std::string specialResult(std::uint8_t type, std::uint8_t value) {
    return std::string{
        static_cast<char>(type), '\0', static_cast<char>(value), '\0', '\0', '\0', '\xFF', '\xFF'};
}

std::string everyCellRecord() {
    std::string r;
    r += record(0x0200, u32le(0) + u32le(10) + u16le(0) + u16le(7) + u16le(0));  // DIMENSIONS
    // Cells (0,0) to (0,6) point at string table entries 0 to 6, in order.
    for (std::uint16_t i = 0; i < 7; ++i) r += record(0x00FD, cellHeader(0, i) + u32le(i));
    r += rkCell(1, 0, 12 << 2 | 2);                              // an integer
    // 350 in hundredths reads as 3.5.
    r += rkCell(1, 1, 350 << 2 | 3);                             // an integer in hundredths
    r += rkCell(1, 2, highHalf(-2.5));                           // a double's high half
    // Setting bit 0 marks hundredths, so 123 reads as 1.23.
    r += rkCell(1, 3, highHalf(123) | 1);                        // the same in hundredths
    // The shift keeps the sign in the top bits, so the value reads back as -7.
    r += rkCell(1, 4, static_cast<std::uint32_t>(-7) << 2 | 2);  // a negative integer
    // Row 2, columns 1 to 3: three pairs of format and encoded number, then the last column,
    // giving 1, 2 and 0.5.
    r += record(0x00BD, u16le(2) + u16le(1) + u16le(15) + u32le(1 << 2 | 2) + u16le(15) +
                            u32le(2 << 2 | 2) + u16le(15) + u32le(highHalf(0.5)) + u16le(3));
    // A full 8-byte double, so 0.1 keeps every bit the encoded four-byte form would lose.
    r += record(0x0203, cellHeader(3, 0) + f64le(0.1));
    r += record(0x0203, cellHeader(3, 1) + f64le(2017012345));
    r += formulaCell(4, 0, f64le(42));
    r += formulaCell(4, 1, specialResult(0, 0));
    r += record(0x04BC, std::string(10, '\0'));  // a shared formula between FORMULA and STRING
    // Declares four characters, holds two, and takes "ok" one byte each from the CONTINUE, so (4,
    // 0) reads as "公式ok".
    r += record(0x0207, u16le(4) + '\x01' + utf16(u"公式")) +
         record(0x003C, '\0' + compressed(u"ok"));
    r += formulaCell(4, 2, specialResult(1, 1));
    r += formulaCell(4, 3, specialResult(2, 0x07));
    r += formulaCell(4, 4, specialResult(3, 0));
    // The byte after the value chooses bool (0) or error (1): (5, 0) is false and (5, 1) is error
    // 42.
    r += record(0x0205, cellHeader(5, 0) + '\0' + '\0');
    r += record(0x0205, cellHeader(5, 1) + '\x2A' + '\x01');
    // Blanks, single and across columns 1 to 3 of row 6, must give no cells; row 6 is absent from
    // the expected map.
    r += record(0x0201, cellHeader(6, 0));
    r += record(0x00BE, u16le(6) + u16le(1) + u16le(15) + u16le(15) + u16le(15) + u16le(3));
    r += record(0x0204, cellHeader(7, 0) + u16le(5) + '\0' + "plain");
    r += record(0x0204, cellHeader(7, 1) + u16le(2) + '\x01' + utf16(u"标签"));
    // A rich label with one run; the run is dropped and only "富文" is kept.
    r +=
        record(0x00D6, cellHeader(7, 2) + u16le(2) + '\x01' + utf16(u"富文") + u16le(1) + u32le(0));
    // An unknown record id must be skipped by its length.
    r += record(0x1234, "whatever this is");
    // A chart embedded in the sheet: its own substream, whose cells are not the sheet's.
    r += record(0x0809, u16le(0x0600) + u16le(0x0020) + std::string(12, '\0'));
    // (9, 9) is absent from the expected map: cells up to the substream's own EOF belong to it.
    r += record(0x0203, cellHeader(9, 9) + f64le(99));
    r += record(0x000A, "");
    // A later record for a cell wins.
    r += record(0x0203, cellHeader(8, 0) + f64le(1));
    r += record(0x0204, cellHeader(8, 0) + u16le(2) + '\x01' + utf16(u"覆盖"));
    return r;
}

// (1, 3) goes through describeNumber(123.0 / 100) because 1.23 cannot be written exactly; (4, 4)
// and (0, 6) are present as empty text.
const Cells everyCellRecordRead = {
    {{0, 0}, "text:Zoë"},
    {{0, 1}, "text:欧阳明"},
    {{0, 2}, "text:张三"},
    {{0, 3}, "text:ABC计算机"},
    {{0, 4}, "text:李四"},
    {{0, 5}, "text:王五"},
    {{0, 6}, "text:"},
    {{1, 0}, "number:12"},
    {{1, 1}, "number:3.5"},
    {{1, 2}, "number:-2.5"},
    {{1, 3}, "number:" + describeNumber(123.0 / 100)},
    {{1, 4}, "number:-7"},
    {{2, 1}, "number:1"},
    {{2, 2}, "number:2"},
    {{2, 3}, "number:0.5"},
    {{3, 0}, "number:" + describeNumber(0.1)},
    {{3, 1}, "number:2017012345"},
    {{4, 0}, "number:42"},
    {{4, 1}, "text:公式ok"},
    {{4, 2}, "bool:1"},
    {{4, 3}, "error:7"},
    {{4, 4}, "text:"},
    {{5, 0}, "bool:0"},
    {{5, 1}, "error:42"},
    {{7, 0}, "text:plain"},
    {{7, 1}, "text:标签"},
    {{7, 2}, "text:富文"},
    {{8, 0}, "text:覆盖"},
};

// Three sheets. Chart1 is built with the extra 2 and holds a number cell, yet it is the sheet the
// reader must leave out.
std::string otherWritersStream() {
    return workbookStream(record(0x0042, u16le(1200)) + sharedStrings(),
                          {{u"名单", everyCellRecord()},
                           {u"Chart1", record(0x0203, cellHeader(0, 0) + f64le(5)), 2},
                           {u"Sheet3", record(0x0203, cellHeader(0, 0) + f64le(5))}});
}

TEST(WorkbookReader, EveryCellRecordAndStringFormOfOtherWriters) {
    // The stream alone is wrapped in a compound file with default layout.
    const ReadWorkbook read =
        readWorkbook(buildCompound({{u"Workbook", otherWritersStream()}}).bytes);
    ASSERT_EQ(read.problem, WorkbookProblem::None);
    // The chart sheet holds no cells to read and is left out.
    ASSERT_EQ(sheetNames(read), (std::vector<std::string>{"名单", "Sheet3"}));
    EXPECT_EQ(describe(read.sheets[0]), everyCellRecordRead);
    EXPECT_EQ(describe(read.sheets[1]), (Cells{{{0, 0}, "number:5"}}));
}

// ---- Compound-file layouts --------------------------------------------------------------------

TEST(WorkbookReader, CompoundFileLayoutsOfOtherWriters) {
    // Padding past 4096 bytes keeps the workbook in regular sectors; small, checked just below,
    // fits the mini stream.
    const std::string big = otherWritersStream() + std::string(5000, '\0');
    const std::string small = otherWritersStream();
    ASSERT_LT(small.size(), 4096u);
    // 300 bytes makes a small stream and 5000 a big one, so both storage kinds sit beside the
    // workbook.
    const CompoundStream summary{u"\x05SummaryInformation", std::string(300, 'S')};
    // Split literal: written as one, "\x01C..." would read C as a further hex digit of the escape.
    const CompoundStream compObj{
        u"\x01"
        "CompObj",
        std::string(5000, 'C')};
    const struct {
        const char* label;
        std::vector<CompoundStream> streams;
        CompoundLayout layout;
    } cases[] = {
        {"512-byte sectors", {{u"Workbook", big}}, {}},
        {"4096-byte sectors", {{u"Workbook", big}}, {.sectorShift = 12}},
        {"chains running backwards", {{u"Workbook", big}}, {.chainsBackwards = true}},
        {"the FAT listed in DIFAT sectors",
         {{u"Workbook", big}},
         {.minimumFatSectors = 240, .chainsBackwards = true}},
        {"other streams beside, big and small", {summary, compObj, {u"Workbook", big}}, {}},
        {"a small workbook in the mini stream", {summary, {u"Workbook", small}}, {}},
        {"a small workbook in the mini stream, 4096-byte sectors",
         {{u"Workbook", small}, summary},
         {.sectorShift = 12, .chainsBackwards = true}},
        {"the name in other letter case", {{u"WORKBOOK", big}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const BuiltCompound file = buildCompound(c.streams, c.layout);
        if (c.layout.minimumFatSectors > 109) {
            ASSERT_FALSE(file.difatSectors.empty());
        }
        const ReadWorkbook read = readWorkbook(file.bytes);
        ASSERT_EQ(read.problem, WorkbookProblem::None);
        // Two sheets because Chart1 is left out; only the first is compared cell for cell.
        ASSERT_EQ(read.sheets.size(), 2u);
        EXPECT_EQ(describe(read.sheets[0]), everyCellRecordRead);
    }
}

// ---- Refusals ---------------------------------------------------------------------------------

TEST(WorkbookReader, FilesThatAreNoWorkbookOfOurKindAreRefused) {
    // A BOF with an older version word, reused by both Excel 95 cases whether the stream is named
    // Book or Workbook.
    const std::string biff5Bof =
        record(0x0809, u16le(0x0500) + u16le(0x0005) + std::string(4, '\0'));
    const struct {
        const char* label;
        std::string file;
        WorkbookProblem problem;
    } cases[] = {
        {"an empty file", "", WorkbookProblem::NotAWorkbook},
        {"a list of members", "张三\t计算机1701班\n", WorkbookProblem::NotAWorkbook},
        {"a zip archive (.xlsx)", std::string("PK\x03\x04", 4) + std::string(100, '\0'),
         WorkbookProblem::NewerFormat},
        {"bare records of Excel 4.0", record(0x0409, std::string(6, '\0')),
         WorkbookProblem::OlderFormat},
        {"a document", buildCompound({{u"WordDocument", std::string(5000, 'w')}}).bytes,
         WorkbookProblem::NotAWorkbook},
        {"an empty compound file", buildCompound({}).bytes, WorkbookProblem::NotAWorkbook},
        {"a workbook of Excel 95", buildCompound({{u"Book", biff5Bof + record(0x000A, "")}}).bytes,
         WorkbookProblem::OlderFormat},
        {"a workbook stream of Excel 95",
         buildCompound({{u"Workbook", biff5Bof + record(0x000A, "")}}).bytes,
         WorkbookProblem::OlderFormat},
        {"a workbook with a password",
         buildCompound({{u"Workbook", workbookStream(record(0x002F, std::string(54, '\x11')),
                                                     {{u"Sheet1", ""}})}})
             .bytes,
         WorkbookProblem::Encrypted},
        {"a signature alone", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8),
         WorkbookProblem::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ReadWorkbook read = readWorkbook(c.file);
        EXPECT_EQ(read.problem, c.problem);
        // Every refusal, whatever its kind, yields no sheets.
        EXPECT_TRUE(read.sheets.empty());
    }
}

TEST(WorkbookReader, DamagedContainersAreRefused) {
    const std::string big = otherWritersStream() + std::string(5000, '\0');
    // Directory entry 0 is the root, 1 the summary stream and 2 the workbook, so streamChains[1]
    // is the workbook's sector chain.
    const std::vector<CompoundStream> streams = {{u"\x05SummaryInformation", std::string(300, 'S')},
                                                 {u"Workbook", big}};
    const std::vector<CompoundStream> smallStreams = {{u"Workbook", otherWritersStream()}};
    using Damage = std::function<void(BuiltCompound&)>;
    // Byte offset of a field inside directory entry e: 66 is read as the entry type, 72 a sibling
    // link and 120 the stream size, as the case labels show.
    const auto entry = [](BuiltCompound& f, std::size_t e, std::size_t field) {
        return f.directoryEntryOffset(e) + field;
    };
    const struct {
        const char* label;
        std::vector<CompoundStream> streams;
        CompoundLayout layout;
        Damage damage;
    } cases[] = {
        {"byte order", streams, {}, [](BuiltCompound& f) { f.bytes[0x1C] = '\x00'; }},
        {"sector size", streams, {}, [](BuiltCompound& f) { f.bytes[0x1E] = 10; }},
        {"mini sector size", streams, {}, [](BuiltCompound& f) { f.bytes[0x20] = 7; }},
        {"FAT sector count beyond the file",
         streams,
         {},
         [](BuiltCompound& f) { f.put32(0x2C, 0x40000000); }},
        {"FAT sector beyond the file",
         streams,
         {},
         [](BuiltCompound& f) { f.put32(0x4C, 0x7FFFFF00); }},
        {"workbook chain loops back",
         streams,
         {},
         [](BuiltCompound& f) { f.setFatEntry(f.streamChains[1][3], f.streamChains[1][1]); }},
        {"workbook chain ends early",
         streams,
         {},
         [](BuiltCompound& f) { f.setFatEntry(f.streamChains[1][2], endOfChain); }},
        {"workbook chain leaves the file",
         streams,
         {},
         [](BuiltCompound& f) { f.setFatEntry(f.streamChains[1][0], 0x00FFFFFF); }},
        {"workbook chain into a free sector",
         streams,
         {},
         [](BuiltCompound& f) { f.setFatEntry(f.streamChains[1][0], freeSector); }},
        {"workbook larger than the file",
         streams,
         {},
         [&](BuiltCompound& f) { f.put32(entry(f, 2, 120), 0x7FFFFFFF); }},
        {"directory chain loops",
         streams,
         {},
         [](BuiltCompound& f) { f.setFatEntry(f.directorySectors[0], f.directorySectors[0]); }},
        {"directory beyond the file", streams, {}, [](BuiltCompound& f) { f.put32(0x30, 999999); }},
        {"a sibling that is itself",
         streams,
         {},
         [&](BuiltCompound& f) { f.put32(entry(f, 1, 72), 1); }},
        {"a sibling beyond the directory",
         streams,
         {},
         [&](BuiltCompound& f) { f.put32(entry(f, 1, 72), 500); }},
        {"no root entry", streams, {}, [&](BuiltCompound& f) { f.bytes[entry(f, 0, 66)] = 1; }},
        {"the file cut inside the workbook",
         streams,
         {},
         [](BuiltCompound& f) { f.bytes.resize(f.sectorOffset(f.streamChains[1][5]) + 100); }},
        {"DIFAT chain loops",
         streams,
         {.minimumFatSectors = 240},
         [](BuiltCompound& f) {
             // The last four bytes of a 512-byte DIFAT sector name the next one; pointing it at
             // itself makes a loop.
             f.put32(f.sectorOffset(f.difatSectors[0]) + 508, f.difatSectors[0]);
         }},
        {"DIFAT sector beyond the file",
         streams,
         {.minimumFatSectors = 240},
         [](BuiltCompound& f) { f.put32(0x44, 0x00FFFFFF); }},
        {"a small workbook outside the mini stream",
         smallStreams,
         {.smallStreamsInMiniStream = false},
         nullptr},
        {"mini chain loops",
         smallStreams,
         {},
         [](BuiltCompound& f) { f.setMiniFatEntry(f.streamChains[0][4], f.streamChains[0][2]); }},
        {"mini chain beyond the mini stream",
         smallStreams,
         {},
         [](BuiltCompound& f) { f.setMiniFatEntry(f.streamChains[0][0], 5000); }},
        {"mini FAT beyond the file",
         smallStreams,
         {},
         [](BuiltCompound& f) { f.put32(0x3C, 0x00FFFFFF); }},
        {"mini stream larger than the file",
         smallStreams,
         {},
         [&](BuiltCompound& f) { f.put32(entry(f, 0, 120), 0x7FFFFFFF); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        BuiltCompound file = buildCompound(c.streams, c.layout);
        // Damage done to a good file (else the layout is the damage).
        if (c.damage) {
            ASSERT_EQ(readWorkbook(file.bytes).problem, WorkbookProblem::None);
            c.damage(file);
        }
        const ReadWorkbook read = readWorkbook(file.bytes);
        EXPECT_EQ(read.problem, WorkbookProblem::Damaged);
        EXPECT_TRUE(read.sheets.empty());
    }
}

TEST(WorkbookReader, DamagedRecordsAreRefused) {
    // A one-entry string table; label points at entry 0, and the cases vary one part each.
    const std::string sst = record(0x00FC, u32le(1) + u32le(1) + u16le(2) + '\0' + "ab");
    const std::string label = record(0x00FD, cellHeader(0, 0) + u32le(0));
    // The type word tells globals from sheet: 0x0005 here, 0x0010 in sheetBof.
    const std::string bof = record(0x0809, u16le(0x0600) + u16le(0x0005) + std::string(12, '\0'));
    const std::string sheetBof =
        record(0x0809, u16le(0x0600) + u16le(0x0010) + std::string(12, '\0'));
    const std::string eof = record(0x000A, "");
    // Offset, two bytes, name length 1, a one-byte-form flag and "S": 13 bytes with the record
    // header.
    const auto boundSheet = [](std::uint32_t offset) {
        return record(0x0085, u32le(offset) + std::string(2, '\0') + '\x01' + '\0' + "S");
    };
    const struct {
        const char* label;
        std::string stream;
    } cases[] = {
        {"no BOF", eof},
        {"the globals of no workbook",
         record(0x0809, u16le(0x0600) + u16le(0x0010) + std::string(12, '\0')) + eof},
        {"no EOF after the globals", bof + sst},
        {"a record running past the stream", bof + u16le(0x0042) + u16le(200) + "xx"},
        {"more shared strings declared than held",
         bof + record(0x00FC, u32le(2) + u32le(2) + u16le(2) + '\0' + "ab") + eof},
        {"a shared string running past its records",
         bof + record(0x00FC, u32le(1) + u32le(1) + u16le(9) + '\x01' + "ab") + eof},
        {"phonetic data running past the records",
         bof + record(0x00FC, u32le(1) + u32le(1) + u16le(1) + '\x04' + u32le(0xFFFFFFFF) + "a") +
             eof},
        {"a CONTINUE without its flags byte",
         bof + record(0x00FC, u32le(1) + u32le(1) + u16le(3) + '\x01' + utf16(u"a")) +
             record(0x003C, "") + eof},
        {"half a character before a CONTINUE",
         bof + record(0x00FC, u32le(1) + u32le(1) + u16le(2) + '\x01' + "abc") +
             record(0x003C, '\x01' + utf16(u"b")) + eof},
        {"a sheet name longer than its record",
         bof + record(0x0085, u32le(0) + std::string(2, '\0') + '\x09' + '\x01' + "ab") + eof},
        {"a sheet beyond the stream", bof + boundSheet(100000) + eof},
        {"a sheet where no BOF is", bof + boundSheet(0) + eof},
        {"two sheets at one place", bof + boundSheet(0) + boundSheet(0) + eof + sheetBof + eof},
        {"a sheet without EOF", bof + sst + boundSheet(0) + eof + sheetBof + label},
        {"a shared string beyond the table", bof + sst + boundSheet(0) + eof + sheetBof +
                                                 record(0x00FD, cellHeader(0, 0) + u32le(1)) + eof},
        {"a number cut short",
         bof + boundSheet(0) + eof + sheetBof + record(0x0203, cellHeader(0, 0) + "1234") + eof},
        {"a MULRK of no whole cells",
         bof + boundSheet(0) + eof + sheetBof +
             record(0x00BD, u16le(0) + u16le(0) + std::string(5, '\0') + u16le(0)) + eof},
        {"a MULRK past the last column",
         bof + boundSheet(0) + eof + sheetBof +
             record(0x00BD, u16le(0) + u16le(0xFFFF) + std::string(12, '\0') + u16le(0)) + eof},
        {"a formula cut short",
         bof + boundSheet(0) + eof + sheetBof + record(0x0006, cellHeader(0, 0) + f64le(1)) + eof},
        {"a label running past its record",
         bof + boundSheet(0) + eof + sheetBof +
             record(0x0204, cellHeader(0, 0) + u16le(40) + '\0' + "abc") + eof},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string stream = c.stream;
        // The sheet's offset, where a case has one at 0: just after the globals' EOF.
        const std::size_t globalsEnd = stream.find(eof) + eof.size();
        for (std::size_t at = stream.find(boundSheet(0));
             at != std::string::npos && at < globalsEnd; at = stream.find(boundSheet(0), at + 1)) {
            // Past the 4-byte record header, the offset is overwritten. The patched record no
            // longer matches boundSheet(0), and both sheets of "two sheets at one place" get the
            // same offset.
            stream.replace(at + 4, 4, u32le(static_cast<std::uint32_t>(globalsEnd)));
        }
        const ReadWorkbook read = readWorkbook(buildCompound({{u"Workbook", stream}}).bytes);
        EXPECT_EQ(read.problem, WorkbookProblem::Damaged);
    }
}

// Every beginning of a file, as a download or a copy cut short leaves it: read or refused.
TEST(WorkbookReader, EveryCutOfAFileIsReadOrRefused) {
    // Chains run backwards, so a cut can remove sectors from the middle of a stream's chain, not
    // only from its end.
    const std::string file =
        buildCompound({{u"Workbook", otherWritersStream()}, {u"\x05Sum", std::string(100, 's')}},
                      {.chainsBackwards = true})
            .bytes;
    // Every prefix, from empty to one byte short; each must return, never crash or hang.
    for (std::size_t size = 0; size < file.size(); ++size) {
        // substr on a string_view gives each prefix without copying the file.
        const ReadWorkbook read = readWorkbook(std::string_view(file).substr(0, size));
        if (read.problem == WorkbookProblem::None) {
            // Only the unused end of the last sector may go.
            EXPECT_GT(size, file.size() - 512) << size;
        }
    }
}

}  // namespace
}  // namespace tavolin
