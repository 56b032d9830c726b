// Reading a saved workbook from arbitrary file bytes: no crash, hang or leak; a refused file gives
// no sheets and a roster refusal that begins as the window shows it; every text read converts to
// UTF-16 and back unchanged; the roster's rows come in sheet order with their fields trimmed; and
// the words of "调整" (in every row, and the input itself read as program text) that read as
// adjustments are written back to words that read as the same adjustments.
//
// Input: the file's bytes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "roster/hour_adjustments.h"
#include "roster/saved_roster.h"
#include "roster/workbook_reader.h"
#include "web/text.h"

using namespace tavolin;
using namespace tavolin::fuzz;

namespace {

bool trimmedAtBothEnds(const Text& text) {
    if (text.empty()) return true;
    const auto blank = [](std::string_view character) {
        return character == " " || character == "\t" || character == "\r" || character == "\n" ||
               character == "\xA1\xA1";
    };
    std::size_t last = 0;
    for (std::size_t at = 0; at < text.size(); at += characterWidth(text, at)) last = at;
    return !blank(std::string_view(text).substr(0, characterWidth(text, 0))) &&
           !blank(std::string_view(text).substr(last));
}

void checkAdjustments(const Text& words) {
    const ParsedHourAdjustments parsed = parseHourAdjustments(words);
    if (parsed.problem != AdjustmentProblem::None) {
        FUZZ_CHECK(!parsed.entry.empty() && words.find(parsed.entry) != Text::npos,
                   {"words", words}, {"entry", parsed.entry});
        return;
    }
    const Text written = formatHourAdjustments(parsed.adjustments);
    const ParsedHourAdjustments again = parseHourAdjustments(written);
    FUZZ_CHECK(again.problem == AdjustmentProblem::None && again.adjustments == parsed.adjustments,
               {"words", words}, {"written", written});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const ReadWorkbook workbook = readWorkbook(bytes);
    FUZZ_CHECK(workbook.problem == WorkbookProblem::None || workbook.sheets.empty(),
               {"first sheet", workbook.sheets.empty() ? Text() : workbook.sheets[0].name});
    for (const WorkbookSheet& sheet : workbook.sheets) {
        FUZZ_CHECK(utf16ToText(textToUtf16(sheet.name)) == sheet.name, {"sheet", sheet.name});
        for (const auto& [at, value] : sheet.cells) {
            if (value.kind != CellValue::Kind::Text) continue;
            FUZZ_CHECK(utf16ToText(textToUtf16(value.text)) == value.text, {"cell", value.text});
        }
    }

    const SavedRoster roster = savedRosterOf(workbook);
    FUZZ_CHECK(roster.failure.empty() ||
                   (roster.failure.starts_with("无法读取该表格：") && roster.members.empty()),
               {"failure", roster.failure});
    FUZZ_CHECK(roster.failure.empty() || workbook.problem != WorkbookProblem::None ||
                   !workbook.sheets.empty() || roster.failure.find("成员名单") != std::string::npos,
               {"failure", roster.failure});
    int previousRow = 0;
    for (const SavedMember& member : roster.members) {
        FUZZ_CHECK(member.row > previousRow, {"name", member.name});
        previousRow = member.row;
        for (const Text* field :
             {&member.name, &member.className, &member.termName, &member.adjustments}) {
            FUZZ_CHECK(trimmedAtBothEnds(*field), {"field", *field});
        }
        checkAdjustments(member.adjustments);
    }

    checkAdjustments(Text(bytes.substr(0, 1024)));
    return 0;
}
