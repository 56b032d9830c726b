// Reading a list of members, pasted or from a file in any of its encodings.

#include "roster/member_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tavolin {
namespace {

// Converts a UTF-8 literal into program text. The encoding test decodes these same bytes as
// GB18030 back to themselves, so expectations are written in UTF-8 and compared in this form.
Text gbk(const char* utf8) {
    return utf8ToText(utf8);
}

// One expected member. line is the 1-based line in the pasted text, counting skipped lines, and
// both strings are UTF-8.
struct Row {
    int line;
    const char* name;
    const char* typedClass;
};

void expectMembers(const ParsedList& parsed, const std::vector<Row>& rows) {
    // The sizes are asserted first so that the loop below never indexes past parsed.members.
    ASSERT_EQ(parsed.members.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("member " + std::to_string(i));
        EXPECT_EQ(parsed.members[i].lineNumber, rows[i].line);
        EXPECT_EQ(textToUtf8(parsed.members[i].name), rows[i].name);
        EXPECT_EQ(textToUtf8(parsed.members[i].typedClass), rows[i].typedClass);
    }
}

TEST(MemberListParse, SeparatorsQuotesAndOddLines) {
    struct Case {
        const char* label;
        const char* text;  // UTF-8, made program text
        std::vector<Row> members;
    };
    const std::vector<Case> cases = {
        {"spreadsheet rows, CR LF",
         "张三\t计算机1701班\r\n李四\t英语 口译1701班\r\n",
         {{1, "张三", "计算机1701班"}, {2, "李四", "英语 口译1701班"}}},
        {"TAB wins over commas and spaces", "欧阳 明\t数学,1班", {{1, "欧阳 明", "数学,1班"}}},
        {"comma, full-width comma, blanks around",
         "张三, 计算机1701班\n 李四 ，软件工程1701班 ",
         {{1, "张三", "计算机1701班"}, {2, "李四", "软件工程1701班"}}},
        {"spaces: the first word is the name",
         "张三 英语 口译1701班\n李四\u3000\u3000计算机1701班\n  王五   计算机1702班",
         {{1, "张三", "英语 口译1701班"},
          {2, "李四", "计算机1701班"},
          {3, "王五", "计算机1702班"}}},
        {"empty lines and blank lines skipped, numbers kept",
         "\n\n张三\t1班\n \t \n\r\n\t\n李四\t2班\n\n",
         {{3, "张三", "1班"}, {7, "李四", "2班"}}},
        {"a name alone; a class alone",
         "张三\n\t1班\n李四\t",
         {{1, "张三", ""}, {2, "", "1班"}, {3, "李四", ""}}},
        {"a trailing empty field decides nothing",
         "张三,一班\t\n李四 二班\t \n王五,\t\n赵六\t三班\t\n孙七 四班,\n周八，五班\t\t",
         {{1, "张三", "一班"},
          {2, "李四", "二班"},
          {3, "王五", ""},
          {4, "赵六", "三班"},
          {5, "孙七", "四班"},
          {6, "周八", "五班"}}},
        {"an empty field before a filled one still counts",
         "吴九\t\t13800000000\n\"郑 十\",",
         {{1, "吴九", ""}, {2, "郑 十", ""}}},
        {"columns after the second ignored",
         "张三,1班,备注,\n李四\t2班\t\t13800000000",
         {{1, "张三", "1班"}, {2, "李四", "2班"}}},
        {"quoted cells with a TAB, a line break and a quote",
         "\"张\t三\"\t1班\n\"李\r\n四\"\t\"2\"\"班\"\n王五\t3班",
         {{1, "张 三", "1班"}, {2, "李 四", "2\"班"}, {4, "王五", "3班"}}},
        {"a quote inside a name is a character",
         "O\"Neil\t1班\n张\"三 2班",
         {{1, "O\"Neil", "1班"}, {2, "张\"三", "2班"}}},
        {"a quote after a space inside a name opens nothing",
         "张 \"小\t1班\n李四\t\"2班\"",
         {{1, "张 \"小", "1班"}, {2, "李四", "2班"}}},
        {"an unclosed quote stays a character", "\"张三\t1班", {{1, "\"张三", "1班"}}},
        {"lone CR line ends", "张三\t1班\r李四\t2班", {{1, "张三", "1班"}, {2, "李四", "2班"}}},
        // 埃珸 is B0A3 AC40: "，" (A3AC) across its characters; 啊、 is B0A1 A1A2: "　" (A1A1).
        {"no full-width comma or space across two characters",
         "埃珸 1班\n张啊、 2班",
         {{1, "埃珸", "1班"}, {2, "张啊、", "2班"}}},
        {"characters outside GBK", "𪚥明\t计算机𠀀班", {{1, "𪚥明", "计算机𠀀班"}}},
        {"heading row of a spreadsheet", "姓名\t班级\n张三\t1班", {{2, "张三", "1班"}}},
        {"a heading only on the first line",
         "张三\t1班\n姓名\t班级",
         {{1, "张三", "1班"}, {2, "姓名", "班级"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each text goes through gbk first, because parseMemberList takes program text, not UTF-8.
        expectMembers(parseMemberList(gbk(c.text)), c.members);
    }
    // A heading is recognised only on the first line ("a heading only on the first line" keeps it
    // as a member), and the flag reports the skip.
    EXPECT_TRUE(parseMemberList(gbk("姓名,班级\n张三,1班")).headingSkipped);
    EXPECT_FALSE(parseMemberList(gbk("张三,1班")).headingSkipped);
}

TEST(MemberListParse, ALeadByteBeforeALineBreakOrATabStandsAlone) {
    // A damaged GBK file: a character cut short at the end of a line or before a TAB.
    const ParsedList parsed = parseMemberList("ab\x81\nc\x81\t1\xB0\r\nd\t2\ne,3\xB0\t");
    ASSERT_EQ(parsed.members.size(), 4u);
    EXPECT_EQ(parsed.members[0].name, "ab\x81");
    EXPECT_EQ(parsed.members[0].typedClass, "");
    EXPECT_EQ(parsed.members[1].name, "c\x81");
    EXPECT_EQ(parsed.members[1].typedClass, "1\xB0");
    EXPECT_EQ(parsed.members[2].lineNumber, 3);
    // The TAB after it, a trailing empty field, is no part of the class either.
    EXPECT_EQ(parsed.members[3].typedClass, "3\xB0");
}

TEST(MemberListParse, TenThousandLines) {
    std::string utf8;
    for (int i = 1; i <= 10000; ++i)
        utf8 += "成员" + std::to_string(i) + "\t计算机170" + std::to_string(i % 3 + 1) + "班\r\n";
    const ParsedList parsed = parseMemberList(gbk(utf8.c_str()));
    ASSERT_EQ(parsed.members.size(), 10000u);
    // Line numbers must stay exact across 10000 CR LF lines. The last member has 10000 % 3 + 1 =
    // 2, hence class 1702.
    EXPECT_EQ(parsed.members.back().lineNumber, 10000);
    EXPECT_EQ(parsed.members.back().name, gbk("成员10000"));
    EXPECT_EQ(parsed.members.back().typedClass, gbk("计算机1702班"));
}

// Writes each UTF-16 code unit as two bytes, low byte first when littleEndian, after the matching
// byte-order mark if mark is set. For example, unit 0x1234 becomes 34 12 little-endian.
std::string utf16(const std::u16string& units, bool littleEndian, bool mark) {
    std::string bytes;
    if (mark) bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : units) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    }
    return bytes;
}

TEST(MemberListFile, EveryEncodingReadsToTheSameText) {
    // 𪚥 lies outside the BMP, so it takes a surrogate pair in UTF-16 and four bytes in GB18030.
    // Every decoder here must handle it.
    const std::string utf8 = "张三\t计算机1701班\r\n李四,𪚥班\r\n";
    const Text expected = gbk(utf8.c_str());
    const std::u16string units = textToUtf16(expected);
    struct Case {
        const char* label;
        std::string bytes;
        ListEncoding encoding;
    };
    const Case cases[] = {
        {"UTF-8", utf8, ListEncoding::Utf8},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + utf8, ListEncoding::Utf8},
        {"GB18030", expected, ListEncoding::Gb18030},
        {"UTF-16LE with BOM", utf16(units, true, true), ListEncoding::Utf16},
        {"UTF-16BE with BOM", utf16(units, false, true), ListEncoding::Utf16},
        {"UTF-16LE without BOM", utf16(units, true, false), ListEncoding::Utf16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const DecodedList decoded = decodeListFile(c.bytes);
        EXPECT_EQ(decoded.encoding, c.encoding);
        EXPECT_EQ(decoded.text, expected);
    }
    // GBK text that is ASCII but for one character, and a stray zero byte.
    const DecodedList mixed = decodeListFile(std::string("a\xD5\xC5,b\0c", 7));
    EXPECT_EQ(mixed.text, "a\xD5\xC5,bc");
}

TEST(MemberListFile, AChosenFileIsReadWholeUnlessItIsNoList) {
    // The steady_clock count in the folder name keeps separate runs from sharing files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("tavolin-list-file-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);
    const auto write = [&folder](const char* name, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before readListFile runs. Binary mode keeps the CR LF.
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return folder / name;
    };
    const std::filesystem::path tooLarge = folder / "large.csv";
    std::ofstream(tooLarge, std::ios::binary).put('x');
    // A one-byte file is extended to one byte past largestListFile, which reaches the limit
    // without writing that much data.
    std::filesystem::resize_file(tooLarge, largestListFile + 1);
    struct Case {
        const char* label;
        std::filesystem::path path;
        ListFileProblem problem;
        Text text;
    };
    const Case cases[] = {
        {"UTF-8 with BOM", write("list.csv", "\xEF\xBB\xBF张三,一班\r\n"), ListFileProblem::None,
         gbk("张三,一班\r\n")},
        {"empty", write("empty.txt", ""), ListFileProblem::None, Text()},
        {"missing", folder / "missing.csv", ListFileProblem::Unreadable, Text()},
        {"a folder", folder, ListFileProblem::Unreadable, Text()},
        {"beyond the limit", tooLarge, ListFileProblem::TooLarge, Text()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ListFile file = readListFile(c.path);
        EXPECT_EQ(file.problem, c.problem);
        EXPECT_EQ(file.text, c.text);
    }
    std::filesystem::remove_all(folder);
}

// The bytes with a zero byte put in before each offset of the original (npos: at the end).
std::string withStrayZeros(std::string bytes, std::vector<std::size_t> offsets) {
    // Inserting from the highest offset down keeps the lower offsets pointing into the original
    // bytes. npos is clamped to the current size, so it appends, and two equal offsets put two
    // zeros side by side.
    std::sort(offsets.rbegin(), offsets.rend());
    for (const std::size_t at : offsets) bytes.insert(std::min(at, bytes.size()), 1, '\0');
    return bytes;
}

TEST(MemberListFile, StrayZeroBytesAreDroppedAndUtf16WithoutAMarkIsTakenOnlyWhereItShows) {
    // One byte apart, so that GBK (30 and 29 bytes) and UTF-8 (40 and 39) have both parities.
    const char* const evenList = "张三\t计算机1701班\r\n李四,一班\r\n";
    const char* const oddList = "张三\t计算机1701班\r\n李四,一班\n";
    constexpr std::size_t end = std::string::npos;
    struct Case {
        std::string label;
        std::string bytes;
        ListEncoding encoding;
        const char* lines;  // UTF-8
    };
    std::vector<Case> cases;
    // For GBK and UTF-8 the zeros make the byte count both odd and even. An 8-bit list must never
    // be taken as UTF-16 just because its length is even and it holds zeros, and the zeros must be
    // dropped.
    for (const bool isUtf8 : {false, true}) {
        const std::string name = isUtf8 ? "UTF-8" : "GBK";
        const ListEncoding encoding = isUtf8 ? ListEncoding::Utf8 : ListEncoding::Gb18030;
        const std::string even = isUtf8 ? std::string(evenList) : gbk(evenList);
        const std::string odd = isUtf8 ? std::string(oddList) : gbk(oddList);
        const std::size_t secondLine = even.find('\n') + 1;
        const std::vector<Case> rows = {
            {name + ", even, no zero", even, encoding, evenList},
            {name + ", odd, no zero", odd, encoding, oddList},
            {name + ", one zero at the end, odd", withStrayZeros(even, {end}), encoding, evenList},
            {name + ", one zero at the end, even", withStrayZeros(odd, {end}), encoding, oddList},
            {name + ", one zero inside 李, even", withStrayZeros(odd, {secondLine + 1}), encoding,
             oddList},
            {name + ", two zeros at one parity (after line 1 and at the end), even",
             withStrayZeros(even, {secondLine, end}), encoding, evenList},
            {name + ", two zeros (inside 张 and at the end), odd", withStrayZeros(odd, {1, end}),
             encoding, oddList},
        };
        cases.insert(cases.end(), rows.begin(), rows.end());
    }
    for (const bool littleEndian : {true, false}) {
        const std::string name = littleEndian ? "UTF-16LE" : "UTF-16BE";
        const std::string bytes = utf16(textToUtf16(gbk(evenList)), littleEndian, false);
        const std::size_t secondLine = 2 * (textToUtf16(gbk(evenList)).find(u'\n') + 1);
        const std::vector<Case> rows = {
            {name + ", no zero", bytes, ListEncoding::Utf16, evenList},
            {name + ", one zero byte at the end, odd", withStrayZeros(bytes, {end}),
             ListEncoding::Utf16, evenList},
            {name + ", one zero byte between the lines, odd (every unit after it shifted)",
             withStrayZeros(bytes, {secondLine}), ListEncoding::Utf16, evenList},
            {name + ", a zero unit between the lines, even",
             withStrayZeros(bytes, {secondLine, secondLine}), ListEncoding::Utf16, evenList},
            {name + ", a zero unit at the end, even", withStrayZeros(bytes, {end, end}),
             ListEncoding::Utf16, evenList},
        };
        cases.insert(cases.end(), rows.begin(), rows.end());
    }
    // A list without one ASCII character but the TAB and the line break still shows as UTF-16.
    const char* const noDigits = "王小明\t软件工程一班\r\n";
    cases.push_back({"UTF-16LE, a class without digits",
                     utf16(textToUtf16(gbk(noDigits)), true, false), ListEncoding::Utf16,
                     noDigits});
    // Every line ended by a zero byte lines the zeros up, but read as UTF-16 the first unit, D6 DC
    // of 周, is a lone surrogate: GBK.
    const char* const terminated = "周一\t1\n吴二\t2\n郑三\t3\n王四\t4\n";
    std::string terminatedBytes;
    // Every non-empty piece gets its \n back plus one zero byte. An empty piece from splitText is
    // skipped, so no extra zero is added.
    for (const Text& line : splitText(gbk(terminated), "\n")) {
        if (!line.empty()) terminatedBytes += line + '\n' + '\0';
    }
    cases.push_back({"GBK, every line ended by a zero byte", terminatedBytes, ListEncoding::Gb18030,
                     terminated});

    for (const Case& c : cases) {
        // The byte count goes into the trace so that the parity of each failing case shows.
        SCOPED_TRACE(c.label + " (" + std::to_string(c.bytes.size()) + " bytes)");
        const DecodedList decoded = decodeListFile(c.bytes);
        EXPECT_EQ(decoded.encoding, c.encoding);
        EXPECT_EQ(textToUtf8(decoded.text), c.lines);
    }
}

}  // namespace
}  // namespace tavolin
