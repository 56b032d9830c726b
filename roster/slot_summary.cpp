#include "roster/slot_summary.h"

#include <algorithm>

#include "roster/heat_colours.h"

namespace tavolin {

namespace {

constexpr int minTipLines = 4;
constexpr int minTipLineCharacters = 8;

int slotIndex(SlotPosition slot) {
    return (slot.row - 1) * periodBlockCount + slot.column - 1;
}

SlotPosition slotAt(int index) {
    return {index / periodBlockCount + 1, index % periodBlockCount + 1};
}

// Length in bytes of the character that starts at `at`: GB18030 has one-, two- and four-byte
// characters; a lead byte without its trail is a character of its own.
std::size_t characterLength(const Text& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (byte(at) < 0x80 || at + 1 >= text.size()) return 1;
    if (byte(at + 1) >= 0x30 && byte(at + 1) <= 0x39) return at + 3 < text.size() ? 4 : 1;
    return 2;
}

std::string joinedNames(const Roster& roster, const std::vector<int>& ids) {
    std::string joined;
    for (const int id : ids) {
        if (!joined.empty()) joined += "、";
        joined += textToUtf8(roster.find(id)->name);
    }
    return joined;
}

TextList namesOf(const Roster& roster, const std::vector<int>& ids) {
    TextList names;
    for (const int id : ids) names.push_back(roster.find(id)->name);
    return names;
}

// Names grouped into lines of at most `width` characters once joined with "、", counting the
// "、" that ends a line that goes on.
std::vector<TextList> groupNames(const TextList& names, int width) {
    std::vector<TextList> lines;
    int used = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int needed = characterCount(names[i]) + (i + 1 < names.size() ? 1 : 0);
        if (lines.empty() || used + needed > width) {
            lines.emplace_back();
            used = 0;
        }
        lines.back().push_back(names[i]);
        used += needed;
    }
    return lines;
}

// The lines as shown: names joined with "、", and a line followed by more names ending in "、".
// `tail` goes after the last line.
TextList renderLines(const std::vector<TextList>& lines, const Text& tail = {}) {
    const Text comma = utf8ToText("、");
    TextList rendered;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Text line;
        for (std::size_t k = 0; k < lines[i].size(); ++k) {
            if (k > 0) line += comma;
            line += lines[i][k];
        }
        if (i + 1 < lines.size() && !lines[i + 1].empty()) line += comma;
        rendered.push_back(line);
    }
    if (!tail.empty()) rendered.back() += tail;
    return rendered;
}

// The first `budget` lines of a run-on list, the last one ending in "等 N 人", with as many of its
// names as leave room for that.
TextList cutLines(std::vector<TextList> lines, std::size_t budget, std::size_t total, int width) {
    if (lines.size() <= budget) return renderLines(lines);
    lines.resize(budget);
    const Text tail = utf8ToText("等 " + std::to_string(total) + " 人");
    TextList& last = lines.back();
    const auto lastWidth = [&] {
        int used = characterCount(tail);
        for (const Text& name : last) used += characterCount(name) + 1;
        return used - (last.empty() ? 0 : 1);
    };
    while (!last.empty() && lastWidth() > width) last.pop_back();
    return renderLines(lines, tail);
}

// A text that is not the roster's, broken into lines of the limits' width and cut after their
// number of lines, the last line then ending in "…"; as it is when it fits.
Text fittedText(const Text& text, int maxLines, int width) {
    TextList lines;
    bool changed = false;
    Text line;
    int used = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '\n') {
            lines.push_back(line);
            line.clear();
            used = 0;
            ++at;
            continue;
        }
        const std::size_t length = characterLength(text, at);
        if (used == width) {
            lines.push_back(line);
            line.clear();
            used = 0;
            changed = true;
        }
        line.append(text, at, length);
        ++used;
        at += length;
    }
    lines.push_back(line);
    if (!changed && lines.size() <= static_cast<std::size_t>(maxLines)) return text;

    if (lines.size() > static_cast<std::size_t>(maxLines)) {
        lines.resize(maxLines);
        Text& last = lines.back();
        // Room for the "…" that says that more follows.
        while (!last.empty() && characterCount(last) + 1 > width) {
            std::size_t at = 0;
            std::size_t lastStart = 0;
            while (at < last.size()) {
                lastStart = at;
                at += characterLength(last, at);
            }
            last.resize(lastStart);
        }
        last += utf8ToText("…");
    }
    Text fitted;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) fitted += '\n';
        fitted += lines[i];
    }
    return fitted;
}

SlotSummary summariseSlot(const Roster& roster, SlotPosition slot) {
    SlotSummary summary;
    summary.slot = slot;
    for (const RosterMember& member : roster.members()) {
        if (member.state != MemberState::Filled) continue;
        const bool free =
            std::find(member.cells.begin(), member.cells.end(), slot) != member.cells.end();
        (free ? summary.free : summary.busy).push_back(member.id);
    }
    return summary;
}

}  // namespace

double SlotSummary::share() const {
    return counted() == 0 ? 0.0 : static_cast<double>(free.size()) / counted();
}

int SlotSummary::heatStep() const {
    return tavolin::heatStep(static_cast<int>(free.size()), counted());
}

int heatStep(int free, int counted) {
    if (free <= 0 || counted <= 0) return 0;
    if (free >= counted) return heatStepCount;
    // Whole numbers, so that a share of exactly 2/5 is step 2 whatever the rounding.
    const long long scaled = static_cast<long long>(free) * heatStepCount;
    return static_cast<int>((scaled + counted - 1) / counted);
}

std::array<SlotSummary, slotCount> summariseSlots(const Roster& roster) {
    std::array<SlotSummary, slotCount> summaries;
    for (int i = 0; i < slotCount; ++i) summaries[i].slot = slotAt(i);
    // One pass over the members: a roster of hundreds is summarised after every batch step.
    for (const RosterMember& member : roster.members()) {
        if (member.state != MemberState::Filled) continue;
        std::array<bool, slotCount> free{};
        for (const SlotPosition slot : member.cells) free[slotIndex(slot)] = true;
        for (int i = 0; i < slotCount; ++i) {
            (free[i] ? summaries[i].free : summaries[i].busy).push_back(member.id);
        }
    }
    return summaries;
}

std::vector<BestTime> bestTimes(const Roster& roster) {
    std::vector<BestTime> times;
    const std::array<SlotSummary, slotCount> summaries = summariseSlots(roster);
    if (summaries[0].counted() == 0) return times;
    for (const SlotSummary& summary : summaries) {
        BestTime time;
        time.slot = summary.slot;
        time.freeCount = static_cast<int>(summary.free.size());
        time.counted = summary.counted();
        time.line = slotName(summary.slot) + "\u3000" + std::to_string(time.freeCount) + " / " +
                    std::to_string(time.counted) + " 人空闲";
        time.absent =
            summary.busy.empty() ? "全员空闲" : "不能参加：" + joinedNames(roster, summary.busy);
        std::vector<int> missing;
        for (const int id : summary.busy) {
            if (roster.find(id)->required) missing.push_back(id);
        }
        time.requiredFree = missing.empty();
        if (!missing.empty()) time.missingRequired = "缺必到：" + joinedNames(roster, missing);
        times.push_back(std::move(time));
    }
    // Stable: equal lines stay in the order of the week.
    std::stable_sort(times.begin(), times.end(), [](const BestTime& a, const BestTime& b) {
        if (a.requiredFree != b.requiredFree) return a.requiredFree;
        return a.freeCount > b.freeCount;
    });
    return times;
}

TextList runOnNames(const TextList& names, int maxLineCharacters) {
    return renderLines(groupNames(names, maxLineCharacters));
}

int characterCount(const Text& text) {
    int count = 0;
    for (std::size_t at = 0; at < text.size(); at += characterLength(text, at)) ++count;
    return count;
}

Text slotTipText(const Roster& roster, int row, int column, const TableCells& grid,
                 TipLimits limits) {
    if (row < 1 || row > dayCount || column < 1 || column > periodBlockCount) return {};
    const int maxLines = std::max(limits.maxLines, minTipLines);
    const int width = std::max(limits.maxLineCharacters, minTipLineCharacters);
    const std::optional<std::vector<int>> named = roster.membersNamedIn(row, column, grid);
    if (!named) return fittedText(grid.cellText(row, column), maxLines, width);

    const TextList free = namesOf(roster, *named);
    const TextList busy = namesOf(roster, summariseSlot(roster, {row, column}).busy);
    const Text freeTitle = utf8ToText(std::to_string(free.size()) + " 人空闲");
    const Text busyTitle = utf8ToText("有课：");
    const std::size_t titles = busy.empty() ? 1 : 2;
    const std::size_t room = static_cast<std::size_t>(maxLines) - titles;

    TextList lines{freeTitle};
    if (free.size() + busy.size() <= room) {
        lines.insert(lines.end(), free.begin(), free.end());
        if (!busy.empty()) lines.push_back(busyTitle);
        lines.insert(lines.end(), busy.begin(), busy.end());
    } else {
        const std::vector<TextList> freeLines = groupNames(free, width);
        const std::vector<TextList> busyLines = groupNames(busy, width);
        // Half the room each, and what one list does not need to the other.
        std::size_t freeRoom = busy.empty() ? room : (room + 1) / 2;
        std::size_t busyRoom = room - freeRoom;
        if (freeLines.size() < freeRoom) {
            busyRoom += freeRoom - freeLines.size();
            freeRoom = freeLines.size();
        } else if (busyLines.size() < busyRoom) {
            freeRoom += busyRoom - busyLines.size();
            busyRoom = busyLines.size();
        }
        const TextList freeShown = cutLines(freeLines, freeRoom, free.size(), width);
        lines.insert(lines.end(), freeShown.begin(), freeShown.end());
        if (!busy.empty()) {
            lines.push_back(busyTitle);
            const TextList busyShown = cutLines(busyLines, busyRoom, busy.size(), width);
            lines.insert(lines.end(), busyShown.begin(), busyShown.end());
        }
    }
    Text tip;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) tip += '\n';
        tip += lines[i];
    }
    return tip;
}

}  // namespace tavolin
