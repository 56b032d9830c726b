// The site's constants must match the pages byte for byte. Each is checked against its spelling
// in UTF-8, converted to GBK here by the system directly (iconv, or Windows' code page 936; not
// through the program's own conversion), and the GBK bytes of the Chinese parts against their
// known hex values.

#include "site/markers.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <string>

namespace tavolin {
namespace {

#ifdef _WIN32
// Converts with the Windows code pages: UTF-8 to UTF-16 first, then UTF-16 to code page 936. It
// fails the current test, without stopping it, when the input is not valid UTF-8 or holds a
// character that page 936 cannot hold.
std::string gbkFromUtf8(const std::string& utf8) {
    // UTF-8 never gives more UTF-16 units than it has bytes, so the input's size plus one unit is
    // enough room.
    std::wstring wide(utf8.size() + 1, L'\0');
    // MB_ERR_INVALID_CHARS makes malformed UTF-8 return 0 instead of being quietly replaced. The
    // result is the number of UTF-16 units written, which becomes the length for the second step.
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                          static_cast<int>(utf8.size()), wide.data(),
                                          static_cast<int>(wide.size()));
    // A GBK character takes one or two bytes, while its UTF-8 form takes one to three bytes. Twice
    // the input plus 16 bytes is therefore more than the output can need.
    std::string out(utf8.size() * 2 + 16, '\0');
    // WideCharToMultiByte sets lossy when it had to substitute its default character, so an
    // unmappable character shows up here instead of as a silent '?'.
    BOOL lossy = FALSE;
    // An empty input skips both conversions and gives 0 bytes, so the empty case becomes an empty
    // string with no error.
    const int bytes = utf8.empty() ? 0
                                   : WideCharToMultiByte(
                                         936, WC_NO_BEST_FIT_CHARS, wide.data(), units, out.data(),
                                         static_cast<int>(out.size()), nullptr, &lossy);
    // All three conditions must hold for a real conversion: both steps wrote something and nothing
    // was substituted. The message names the offending UTF-8 text.
    EXPECT_TRUE(utf8.empty() || (units > 0 && bytes > 0 && !lossy)) << "not convertible: " << utf8;
    // On failure bytes is 0 and the result is empty, so the byte comparison that follows also
    // fails and shows what was expected.
    out.resize(static_cast<std::size_t>(bytes > 0 ? bytes : 0));
    return out;
}
#else
// Same contract as the Windows version, through iconv from UTF-8 to GBK.
std::string gbkFromUtf8(const std::string& utf8) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // iconv advances non-const char pointers through its input, so it works on a copy of the
    // input.
    std::string in = utf8;
    // As on Windows, twice the input plus slack covers any GBK output.
    std::string out(in.size() * 2 + 16, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    size_t inLeft = in.size();
    size_t outLeft = out.size();
    // The call converts the whole input in one go. It returns (size_t)-1 on an invalid sequence, a
    // character that cannot be converted, a truncated input or a full output buffer.
    const size_t converted = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    EXPECT_NE(converted, static_cast<size_t>(-1)) << "not convertible: " << utf8;
    // outLeft is the unused room, so the size minus outLeft is the number of bytes written. After
    // a failure this keeps only the bytes converted before the error.
    out.resize(out.size() - outLeft);
    return out;
}
#endif

// Renders bytes as upper-case two-digit hex pairs separated by single spaces, e.g. the bytes 0x26
// 0xC5 become "26 C5". Comparing these strings makes a failed check print a readable byte dump,
// and it matches the format of the literals in the second test.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string result;
    // The loop variable is an unsigned char, so bytes at 0x80 and above index digits by their
    // unsigned value. For 0xC5, c >> 4 is 12 ('C') and c & 15 is 5.
    for (unsigned char c : bytes) {
        if (!result.empty()) result += ' ';
        result += digits[c >> 4];
        result += digits[c & 15];
    }
    return result;
}

// One row per site constant: the name for the trace, the constant itself, its expected GBK length
// and its spelling in UTF-8.
struct MarkerRow {
    const char* name;
    // A reference to the constant under test, not a copy, so the check reads the program's own
    // bytes.
    const Text& marker;
    // A fixed byte count that does not depend on either conversion. If both the constant and the
    // system conversion drifted the same way, the length would still catch it.
    std::size_t gbkLength;
    const char* utf8;
};

// Each utf8 string must reproduce its constant exactly, down to tabs, CRLF pairs and trailing
// spaces; adjacent literals are concatenated, so line splits carry no meaning.
const MarkerRow markerRows[] = {
    {"termRowMarker", termRowMarker, 176,
     "\r\n"
     "\t\t\t<tr>\r\n"
     "\t\t\t\t<td width=\"49\" height=\"36\"><div align=\"center\"><font face=Wingdings co"
     "lor=#42a5f7 ><span class=\"style2\">v</span></font></div></td>\r\n"
     "\t\t\t\t<td width=\"624\"><a href=\""},
    {"termCodeStart", termCodeStart, 47, "/SSJWC/JWGL/SSPK8080GB/SBPKJH/PKindex.ASP?XMXH="},
    {"termNameStart", termNameStart, 91,
     "&XT=排课管理\" target=\"_self\"><span class=\"style2\">欢迎进入<font color='#2F2FFF'>Orsenva"
     "le（"},
    {"termNameEnd", termNameEnd, 37, "）</font>排课管理系统</span></a></td>"},
    {"classListStart", classListStart, 1012,
     "\t\t<input name=\"NwDR\" type=\"hidden\" value=\"PK\">\r\n"
     "\t\t<tr>\r\n"
     "\t\t\t<td valign=\"bottom\">\r\n"
     "\t\t\t\t<table width=\"167\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\r\n"
     "\t\t\t\t\t<tr>\r\n"
     "\t\t\t\t\t\t<td width=\"3\" background=\"images/admin_left_n.gif\"></td>\r\n"
     "\t\t\t\t\t\t<td height=\"25\" background=\"images/admin_left_n.gif\"><select name=\""
     "selected\" style=\"width:74;\">\r\n"
     "\t\t\t\t\t\t\t\r\n"
     "\t\t\t\t\t\t\t\t<option value=\"执行计划（BJ）\">执行计划</option>\r\n"
     "\t\t\t\t\t\t\t\t<option value=\"教学日历（BJ）\">教学日历</option>\r\n"
     "\t\t\t\t\t\t\t\t<option value=\"评教表格（BJ）\">评教表格</option>\r\n"
     "\t\t\t\t\t\t\t\r\n"
     "\t\t\t\t\t\t\t</select>&nbsp;&nbsp;&nbsp;&nbsp;\r\n"
     "\t\t\t\t\t\t</td> \r\n"
     "\t\t\t\t\t</tr>\r\n"
     "\t\t\t\t</table>\r\n"
     "\t\t\t</td>\r\n"
     "\t\t</tr>\r\n"
     "\t\t<tr>\r\n"
     "\t\t\t<td>\r\n"
     "\t\t\t\t<table width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\" bgcol"
     "or=\"#9cb6de\">\r\n"
     "\t\t\t\t\t<tr>\r\n"
     "\t\t\t\t\t\t<td width=\"168\" align=\"center\" valign=\"top\" bgcolor=\"#D6DFF7\" st"
     "yle=\"border-bottom:1px solid #ffffff; border-right:1px solid #ffffff; border-left:1"
     "px solid #ffffff; \">\r\n"
     "\t\t\t\t\t\t\t<select name=\"NwZC\" size=\"8\" id=\"NwZC\" style=\"width:160;\" oncl"
     "ick=\"openit(this.form)\">\r\n"
     "\t\t\t\t\t\t\t"},
    {"classListEndHead", classListEndHead, 194,
     "</option>\r\n"
     "\t\t\t\t\t\t\t</select>\r\n"
     "\t\t\t\t\t\t</td>\r\n"
     "\t\t\t\t\t</tr>\r\n"
     "\t\t\t\t</table>\r\n"
     "\t\t\t</td>\r\n"
     "\t\t</form>\r\n"
     "\t</tr>\r\n"
     "\t<tr>\r\n"
     "\t\t<td height=\"8\"></td>\r\n"
     "\t</tr>\r\n"
     "\t<form name=\"form1\" method=\"post\" action=\"change.asp?XMXH="},
    {"classListEndTail", classListEndTail, 675,
     "\" id='JX_list'>\r\n"
     "\t\t<input name=\"NwDR\" type=\"hidden\" value=\"PK\">\r\n"
     "\t\t<tr>\r\n"
     "\t\t\t<td>\r\n"
     "\t\t\t\t<table width=\"167\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\r\n"
     "\t\t\t\t\t<tr>\r\n"
     "\t\t\t\t\t\t<td width=\"3\" background=\"images/admin_left_n.gif\"></td>\r\n"
     "\t\t\t\t\t    <td width=\"83\" height=\"25\" background=\"images/admin_left_n.gif\" "
     "><select name=\"Selected\" style=\"width:74;\">\r\n"
     "\t\t\t\t\t\t\t\t\r\n"
     "\t\t\t\t\t\t\t\t<option value=\"教师课表（JS）\">教师课表</option>\r\n"
     "\t\t\t\t\t\t\t\t\r\n"
     "\t\t\t\t\t\t\t</select>&nbsp</td>\r\n"
     "\t\t\t\t\t  <td width=\"81\" background=\"images/admin_left_n.gif\"><input name=\"JS"
     "XM_AJAX\" type=\"input\" value=\"\" style=\"width:70px;\" onchange=\"getJS_info(this"
     ".value,'JSXM_AJAX_Text')\"></td>\r\n"
     "\t\t\t\t\t</tr>\r\n"
     "\t\t\t\t</table>\r\n"
     "\t\t\t</td>\r\n"
     "\t\t</tr>"},
    {"optionSeparator", optionSeparator, 9, "</option>"},
    {"optionValueStart", optionValueStart, 15, "<option value='"},
    {"optionValueEnd", optionValueEnd, 2, "'>"},
    {"timetableStart", timetableStart, 1378,
     "    <table width=\"635\" border=\"1\" align=\"center\" cellspacing=\"0\" bordercolor"
     "=\"#000000\" style=\"border-collapse:collapse;\">\r\n"
     "      <tr bgcolor=\"#9cb6de\">\r\n"
     "\t\t<td width=\"1\"><div align=\"center\"><input type='text' style='font-size:9pt;co"
     "lor:#000000;background-color:#9CB6DE;width: 40;border: 0 double;text-align: center' "
     "value='项目' readonly></div></td>\r\n"
     "\t\t<td width=\"1\"><div align=\"center\"><input type='text' style='font-size:9pt;co"
     "lor:#000000;background-color:#9CB6DE;width: 110;border: 0 double;text-align: center'"
     " value='第1、2节' readonly></div></td>\r\n"
     "\t\t<td width=\"1\"><div align=\"center\"><input type='text' style='font-size:9pt;co"
     "lor:#000000;background-color:#9CB6DE;width: 110;border: 0 double;text-align: center'"
     " value='第3、4节' readonly></div></td>\r\n"
     "\t\t<td width=\"1\"><div align=\"center\"><input type='text' style='font-size:9pt;co"
     "lor:#000000;background-color:#9CB6DE;width: 110;border: 0 double;text-align: center'"
     " value='第5、6节' readonly></div></td>\r\n"
     "\t\t<td width=\"1\"><div align=\"center\"><input type='text' style='font-size:9pt;co"
     "lor:#000000;background-color:#9CB6DE;width: 110;border: 0 double;text-align: center'"
     " value='第7、8节' readonly></div></td>\r\n"
     "\t\t<td width=\"1\"><div align=\"center\"><input type='text' style='font-size:9pt;co"
     "lor:#000000;background-color:#9CB6DE;width: 110;border: 0 double;text-align: center'"
     " value='晚   上' readonly></div></td>\r\n"
     "      </tr>\r\n"
     "      "},
    {"timetableEnd", timetableEnd, 799,
     "\r\n"
     "\t\t  </tr>\r\n"
     "      \r\n"
     "    </table>\r\n"
     "\t<br>\r\n"
     "\t</div>\r\n"
     "<script language=javascript>\r\n"
     "\tfunction makeedit(targetform,num){ \r\n"
     "   var i,srcElement, targetElemen;\r\n"
     "\tsrcElement = window.event.srcElement;\r\n"
     "    targetElement = srcElement.id;\r\n"
     "    targetElement = document.all(targetElement);\r\n"
     "   for(i=0;i<=(num*3+12);i++){\r\n"
     "\t\t   targetElement[i].style.color=\"#FF0000\";\r\n"
     "   }\r\n"
     "   }\r\n"
     "function makeedit2(targetform,num){ \r\n"
     "   var i,srcElement, targetElemen;\r\n"
     "\tsrcElement = window.event.srcElement;\r\n"
     "    targetElement = srcElement.id;\r\n"
     "    targetElement = document.all(targetElement);\r\n"
     "   for(i=0;i<=(num*3+12);i++){\r\n"
     "\t   targetElement[i].style.color=\"#000000\";\r\n"
     "   }\r\n"
     "   }\r\n"
     " \r\n"
     "\r\n"
     "function Print(){\r\n"
     "window.print1.stlye.display=\"none\"\r\n"
     "window.print()\r\n"
     "window.pirnt1.stlye.display=\"\"\r\n"
     "}\r\n"
     "</script>\r\n"
     "\t</BODY>\r\n"
     "</html>"},
    {"dayRowMarker", dayRowMarker, 47,
     "\r\n"
     "\t\t  </tr>\r\n"
     "      \r\n"
     "\t\t  <tr bgcolor=\"#FFFFFF\">"},
    {"periodCellMarker", periodCellMarker, 22,
     "\r\n"
     "\t\t\t<td valign=\"top\">"},
    {"emptyCellText", emptyCellText, 5, "</td>"},
    {"termListPath", termListPath, 46, "/SSJWC/JWGL/SSPK8080GB/SBPKJH/PKList.ASP?XMXH="},
    {"classListPath", classListPath, 54, "/SSJWC/JWGL/SSPK8080GB/SBPKJH/PKleft.asp?NwDR=PK&XMXH="},
    {"classListSuffix", classListSuffix, 9, "&ListPUT="},
    {"classTimetablePath", classTimetablePath, 55,
     "/SSJWC/JWGL/SSPK8080GB/SBPKJH/BRKB_BJ.ASP?NwDR=PK&XMXH="},
    {"classNameKey", classNameKey, 6, "&NwZC="},
};

// SCOPED_TRACE tags every failure with the row's name. Otherwise a failing row in the loop could
// not be told apart from the others.
TEST(SiteMarkers, EveryConstantHasTheSiteBytes) {
    for (const MarkerRow& row : markerRows) {
        SCOPED_TRACE(row.name);
        const std::string expected = gbkFromUtf8(row.utf8);
        // Checks the length against the fixed count first, then the bytes against the system's
        // conversion of the UTF-8 spelling; a row passes only when both agree.
        EXPECT_EQ(row.marker.size(), row.gbkLength);
        // The bytes are compared through hex, so a mismatch shows where the bytes differ and not
        // raw GBK on the console.
        EXPECT_EQ(hex(row.marker), hex(expected));
    }
}

// The Chinese parts, byte for byte, so that a wrong conversion on either side would show.
TEST(SiteMarkers, ChinesePartsAreTheseGbkBytes) {
    // Each row names a constant and a fragment of it, with the fragment's GBK bytes written out by
    // hand.
    struct Row {
        const char* name;
        const Text& marker;
        const char* utf8;
        const char* gbkHex;
    };
    // Each fragment is converted and its hex compared with the literal, which checks the
    // conversion itself. The second check then requires those bytes to occur in the constant. For
    // example, "晚   上" must give "CD ED 20 20 20 C9 CF", three plain 0x20 spaces between the two
    // characters.
    const Row rows[] = {
        {"排课管理 after &XT=", termNameStart, "&XT=排课管理",
         "26 58 54 3D C5 C5 BF CE B9 DC C0 ED"},
        {"欢迎进入", termNameStart, "欢迎进入", "BB B6 D3 AD BD F8 C8 EB"},
        {"full-width ( ends the name start", termNameStart, "Orsenvale（",
         "4F 72 73 65 6E 76 61 6C 65 A3 A8"},
        {"full-width ) begins the name end", termNameEnd, "）</font>",
         "A3 A9 3C 2F 66 6F 6E 74 3E"},
        {"排课管理系统", termNameEnd, "排课管理系统", "C5 C5 BF CE B9 DC C0 ED CF B5 CD B3"},
        {"执行计划（BJ）", classListStart, "执行计划（BJ）",
         "D6 B4 D0 D0 BC C6 BB AE A3 A8 42 4A A3 A9"},
        {"教学日历", classListStart, "教学日历", "BD CC D1 A7 C8 D5 C0 FA"},
        {"评教表格", classListStart, "评教表格", "C6 C0 BD CC B1 ED B8 F1"},
        {"教师课表（JS）", classListEndTail, "教师课表（JS）",
         "BD CC CA A6 BF CE B1 ED A3 A8 4A 53 A3 A9"},
        {"项目", timetableStart, "value='项目'", "76 61 6C 75 65 3D 27 CF EE C4 BF 27"},
        {"第1、2节", timetableStart, "第1、2节", "B5 DA 31 A1 A2 32 BD DA"},
        {"第7、8节", timetableStart, "第7、8节", "B5 DA 37 A1 A2 38 BD DA"},
        {"晚, three spaces, 上", timetableStart, "晚   上", "CD ED 20 20 20 C9 CF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string part = gbkFromUtf8(row.utf8);
        EXPECT_EQ(hex(part), row.gbkHex);
        // find confirms the converted bytes sit somewhere inside the constant, so a constant and a
        // conversion that are wrong in the same way cannot both pass.
        EXPECT_NE(row.marker.find(part), Text::npos);
    }
}

TEST(SiteMarkers, AddressIsSchemeAndHostWithoutTrailingSlash) {
    EXPECT_EQ(siteBaseAddress.rfind("http://", 0), 0u);
    EXPECT_NE(siteBaseAddress.back(), '/');
    EXPECT_FALSE(siteHost().empty());
    EXPECT_EQ(siteBaseAddress.find(siteHost()), 7u);
}

}  // namespace
}  // namespace tavolin
