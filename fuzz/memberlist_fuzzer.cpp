// Reading a list of members from arbitrary file bytes: the decoded text holds no zero byte, every
// member's fields hold no control character and no blank at either end, a TAB after the last
// line changes nothing, a list written back from the members reads as the same members, and
// every class read matches itself exactly and, without its spaces, is never unknown.
//
// Input: the file's bytes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "roster/batch_checks.h"
#include "roster/member_list.h"
#include "web/text.h"

using namespace tavolin;
using namespace tavolin::fuzz;

namespace {

bool holdsControl(const Text& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return true;
    }
    return false;
}

bool beginsWithBlank(const Text& text) {
    return text.starts_with(' ') || text.starts_with("\xA1\xA1");
}

bool endsWithBlank(const Text& text) {
    // The last character, stepping from the front (a lead byte before a control byte stands
    // alone, but fields hold no control byte).
    std::size_t last = 0;
    for (std::size_t at = 0; at < text.size(); at += characterWidth(text, at)) last = at;
    return !text.empty() && (text.substr(last) == " " || text.substr(last) == "\xA1\xA1");
}

std::size_t lineCount(const Text& text) {
    std::size_t lines = 1;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\n' ||
            (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n')))
            ++lines;
    }
    return lines;
}

bool sameMembers(const ParsedList& a, const ParsedList& b) {
    if (a.headingSkipped != b.headingSkipped || a.members.size() != b.members.size()) return false;
    for (std::size_t i = 0; i < a.members.size(); ++i) {
        if (a.members[i].lineNumber != b.members[i].lineNumber ||
            a.members[i].name != b.members[i].name ||
            a.members[i].typedClass != b.members[i].typedClass)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const DecodedList decoded = decodeListFile(bytes);
    FUZZ_CHECK(decoded.text.find('\0') == Text::npos, {"text", decoded.text});

    const ParsedList parsed = parseMemberList(decoded.text);
    const std::size_t lines = lineCount(decoded.text);
    int previousLine = 0;
    TextList classes;
    bool quoted = false;
    for (const ListedMember& member : parsed.members) {
        const Text& name = member.name;
        const Text& typed = member.typedClass;
        FUZZ_CHECK(!name.empty() || !typed.empty(), {"text", decoded.text});
        FUZZ_CHECK(!holdsControl(name) && !holdsControl(typed), {"name", name}, {"class", typed});
        FUZZ_CHECK(!beginsWithBlank(name) && !endsWithBlank(name) && !beginsWithBlank(typed) &&
                       !endsWithBlank(typed),
                   {"name", name}, {"class", typed});
        FUZZ_CHECK(member.lineNumber > previousLine &&
                       static_cast<std::size_t>(member.lineNumber) <= lines,
                   {"text", decoded.text});
        previousLine = member.lineNumber;
        quoted = quoted || name.find('"') != Text::npos || typed.find('"') != Text::npos;
        if (!typed.empty()) classes.push_back(typed);
    }

    // A TAB after the last line (a stray key, a spreadsheet's empty last column) changes nothing.
    FUZZ_CHECK(sameMembers(parseMemberList(decoded.text + "\t"), parsed), {"text", decoded.text});

    // Written back one member a line as spreadsheet rows (TAB between name and class, and a third
    // column so that an empty class still leaves the TAB a separator), the list reads the same.
    // (A quote in a field may open a quoted field there, which is no longer the same list.)
    if (!quoted) {
        Text written;
        for (const ListedMember& member : parsed.members)
            written += member.name + "\t" + member.typedClass + "\t-\n";
        const ParsedList again = parseMemberList(written);
        // A heading kept as a member after the list's own heading is a heading when it comes
        // first.
        const std::size_t skipped = again.headingSkipped ? 1 : 0;
        FUZZ_CHECK(again.members.size() + skipped == parsed.members.size(), {"written", written});
        for (std::size_t i = 0; i < again.members.size(); ++i) {
            const ListedMember& first = parsed.members[i + skipped];
            FUZZ_CHECK(again.members[i].name == first.name &&
                           again.members[i].typedClass == first.typedClass,
                       {"name", first.name}, {"class", first.typedClass}, {"written", written});
        }
    }

    const ClassIndex index(classes);
    for (const Text& typed : classes) {
        const ClassMatch match = index.match(typed);
        FUZZ_CHECK(match.kind == ClassMatchKind::Exact && match.className == typed,
                   {"class", typed});
        // Without its spaces, for a class of whole characters only: taking a space out of a
        // damaged text can join its bytes into a character that was not there.
        if (utf16ToText(textToUtf16(typed)) != typed) continue;
        Text spaceless;
        for (std::size_t at = 0; at < typed.size(); at += characterWidth(typed, at)) {
            if (typed[at] != ' ') spaceless += typed.substr(at, characterWidth(typed, at));
        }
        if (looseClassKey(spaceless).empty()) continue;
        FUZZ_CHECK(index.match(spaceless).kind != ClassMatchKind::Unknown, {"class", typed},
                   {"without spaces", spaceless});
    }
    return 0;
}
