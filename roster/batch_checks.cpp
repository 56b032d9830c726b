/*
 * Checks a pasted member list before any fetch. ClassIndex matches each typed class against the
 * term's classes: first exactly, then by loose key, then by substring for suggestions.
 * prepareBatch pairs every parsed line with its match and marks repeats. correctLine and
 * markRepeats mark the whole list again, since a change to one line can make or end another's
 * repeat. lineProblem ranks a line's problems, and blocksBatch and fillsMember use it to decide
 * whether the batch waits and which lines are fetched.
 */
#include "roster/batch_checks.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "web/unicode.h"

namespace tavolin {

std::u16string looseClassKey(const Text& className) {
    std::u16string key;
    for (const char16_t unit : textToUtf16(className)) {
        if (unit == u' ' || unit == u'\t' || unit == u'\u3000' || unit == u'\u00A0') continue;
        // Full-width forms U+FF01-FF5E less 0xFEE0 land on ASCII 0x21-0x7E: "Ａ１" becomes "A1".
        // No-break spaces are removed too; line breaks stay.
        if (unit >= u'\uFF01' && unit <= u'\uFF5E') {
            key += static_cast<char16_t>(unit - 0xFEE0);
        } else {
            key += unit;
        }
    }
    return key;
}

ClassIndex::ClassIndex(const TextList& classNames) {
    for (const Text& name : classNames) {
        // Empty and repeated names are skipped, so each entry is a distinct name; names differing
        // only in spaces or width share one loose_ bucket, which match reports as Ambiguous.
        if (name.empty() || exact_.contains(name)) continue;
        exact_.emplace(name, entries_.size());
        entries_.push_back({name, looseClassKey(name)});
        loose_[entries_.back().loose].push_back(entries_.size() - 1);
    }
}

ClassMatch ClassIndex::match(const Text& typedClass) const {
    ClassMatch match;
    // An empty text stays Missing, and so does one of blanks only, whose loose key is empty.
    if (typedClass.empty()) return match;
    if (const auto exact = exact_.find(typedClass); exact != exact_.end()) {
        match.kind = ClassMatchKind::Exact;
        match.className = typedClass;
        return match;
    }
    const std::u16string key = looseClassKey(typedClass);
    if (key.empty()) return match;
    if (const auto loose = loose_.find(key); loose != loose_.end()) {
        // One class with the key is a Loose match under the list's own spelling; several are
        // Ambiguous, and all are given as candidates.
        if (loose->second.size() == 1) {
            match.kind = ClassMatchKind::Loose;
            match.className = entries_[loose->second.front()].name;
        } else {
            match.kind = ClassMatchKind::Ambiguous;
            for (const std::size_t entry : loose->second)
                match.candidates.push_back(entries_[entry].name);
        }
        return match;
    }
    // Classes whose key contains the typed key, or is contained in it, are suggested in list order
    // until maxSuggestions is reached; an empty entry key would be contained in every key, hence
    // the skip.
    match.kind = ClassMatchKind::Unknown;
    for (const Entry& entry : entries_) {
        if (match.candidates.size() >= maxSuggestions) break;
        if (entry.loose.empty()) continue;
        if (entry.loose.find(key) != std::u16string::npos ||
            key.find(entry.loose) != std::u16string::npos) {
            match.candidates.push_back(entry.name);
        }
    }
    return match;
}

namespace {

bool classMatched(const ClassMatch& match) {
    return match.kind == ClassMatchKind::Exact || match.kind == ClassMatchKind::Loose;
}

std::string memberKey(const Text& name, const Text& className) {
    // Program text holds no zero byte, so the pair cannot run together.
    std::string key = name;
    key += '\0';
    key += className;
    return key;
}

std::string joinedNames(const TextList& names) {
    std::string joined;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) joined += "、";
        joined += textToUtf8(names[i]);
    }
    return joined;
}

}  // namespace

void markRepeats(BatchList& list, const Roster& roster, const Text& termCode) {
    std::unordered_set<std::string> inRoster;
    for (const RosterMember& member : roster.members()) {
        // Only members of the list's term that are filled or being filled count as already in the
        // roster.
        if (member.termCode != termCode) continue;
        if (member.state == MemberState::Filled || member.state == MemberState::InProgress)
            inRoster.insert(memberKey(member.name, member.className));
    }
    std::unordered_map<std::string, int> firstLine;
    for (BatchLine& line : list.lines) {
        // Marks are cleared first, so a line dropped or corrected since the last pass loses its
        // old marks.
        line.repeatOfLine = 0;
        line.alreadyInRoster = false;
        // Dropped, nameless and unmatched lines are neither marked nor counted as the first of a
        // repeat.
        if (line.dropped || line.member.name.empty() || !classMatched(line.match)) continue;
        const std::string key = memberKey(line.member.name, line.match.className);
        line.alreadyInRoster = inRoster.contains(key);
        const auto [earlier, isFirst] = firstLine.emplace(key, line.member.lineNumber);
        if (!isFirst) line.repeatOfLine = earlier->second;
    }
}

BatchList prepareBatch(const Text& listText, const ClassIndex& classes, const Roster& roster,
                       const Text& termCode) {
    ParsedList parsed = parseMemberList(listText);
    BatchList list;
    list.headingSkipped = parsed.headingSkipped;
    list.lines.reserve(parsed.members.size());
    for (ListedMember& member : parsed.members) {
        BatchLine line;
        // The match is taken before member is moved from, since it reads typedClass.
        line.match = classes.match(member.typedClass);
        line.member = std::move(member);
        list.lines.push_back(std::move(line));
    }
    markRepeats(list, roster, termCode);
    return list;
}

void correctLine(BatchList& list, std::size_t index, Text name, Text typedClass,
                 const ClassIndex& classes, const Roster& roster, const Text& termCode) {
    // An index past the end changes nothing; dropped and keepRepeat stay as the user set them.
    if (index >= list.lines.size()) return;
    BatchLine& line = list.lines[index];
    line.member.name = cleanField(name);
    line.member.typedClass = cleanField(typedClass);
    line.match = classes.match(line.member.typedClass);
    markRepeats(list, roster, termCode);
}

LineProblem lineProblem(const BatchLine& line) {
    // The order decides which problem shows: a nameless line is NoName whatever its class, and a
    // repeat counts only once the class has matched.
    if (line.dropped) return LineProblem::None;
    if (line.member.name.empty()) return LineProblem::NoName;
    switch (line.match.kind) {
        case ClassMatchKind::Missing:
            return LineProblem::NoClass;
        case ClassMatchKind::Unknown:
            return LineProblem::UnknownClass;
        case ClassMatchKind::Ambiguous:
            return LineProblem::AmbiguousClass;
        case ClassMatchKind::Exact:
        case ClassMatchKind::Loose:
            break;
    }
    if (line.repeatOfLine != 0 || line.alreadyInRoster) return LineProblem::Repeated;
    return LineProblem::None;
}

std::string lineProblemText(const BatchLine& line) {
    const std::string typed = textToUtf8(line.member.typedClass);
    switch (lineProblem(line)) {
        case LineProblem::None:
            return {};
        case LineProblem::NoName:
            return "缺少姓名";
        case LineProblem::NoClass:
            return "缺少班级";
        case LineProblem::UnknownClass:
            if (line.match.candidates.empty()) return "本学期没有班级“" + typed + "”";
            return "本学期没有班级“" + typed + "”，可能是：" + joinedNames(line.match.candidates);
        case LineProblem::AmbiguousClass:
            return "班级“" + typed + "”不唯一：" + joinedNames(line.match.candidates);
        case LineProblem::Repeated:
            if (line.repeatOfLine != 0)
                return "与第 " + std::to_string(line.repeatOfLine) + " 行重复";
            return "已在成员名单中";
    }
    return {};
}

bool blocksBatch(const BatchLine& line) {
    const LineProblem problem = lineProblem(line);
    // A repeat does not block: fillsMember skips it unless keepRepeat is set.
    return problem != LineProblem::None && problem != LineProblem::Repeated;
}

bool fillsMember(const BatchLine& line) {
    if (line.dropped) return false;
    const LineProblem problem = lineProblem(line);
    return problem == LineProblem::None || (problem == LineProblem::Repeated && line.keepRepeat);
}

std::vector<std::size_t> blockingLines(const BatchList& list) {
    std::vector<std::size_t> blocking;
    // These are indexes into lines, not the list's line numbers.
    for (std::size_t i = 0; i < list.lines.size(); ++i) {
        if (blocksBatch(list.lines[i])) blocking.push_back(i);
    }
    return blocking;
}

}  // namespace tavolin
