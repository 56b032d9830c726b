/*
 * Converts a member's per-slot busy/free adjustments into the words of the "调整" column and back.
 * Words holds the day, block, setting and separator words, converted once to program text.
 * formatHourAdjustments writes them slot by slot. parseHourAdjustments cuts the text into entries,
 * stepping one or two bytes per character, drops the blanks, and has readEntry match each entry by
 * prefix. Blanks are dropped before matching, so the space written between block and setting reads
 * back and formatted text parses to the same adjustments.
 */
#include "roster/hour_adjustments.h"

#include <string_view>

namespace tavolin {

namespace {

struct Words {
    std::array<Text, dayCount> days;
    std::array<Text, periodBlockCount> blocks;
    Text busy = utf8ToText("忙");
    Text free = utf8ToText("闲");
    Text separator = utf8ToText("；");

    Words() {
        const char* const dayNames[dayCount] = {"周一", "周二", "周三", "周四",
                                                "周五", "周六", "周日"};
        const char* const blockNames[periodBlockCount] = {"第1、2节", "第3、4节", "第5、6节",
                                                          "第7、8节", "晚上"};
        for (int day = 0; day < dayCount; ++day) days[day] = utf8ToText(dayNames[day]);
        for (int block = 0; block < periodBlockCount; ++block)
            blocks[block] = utf8ToText(blockNames[block]);
    }
};

const Words& words() {
    // Built on first use and shared by every format and parse call.
    static const Words instance;
    return instance;
}

// A byte of 0x80 or above begins a two-byte character, unless it is the last byte.
std::size_t characterWidth(const Text& text, std::size_t at) {
    // A lead byte at the very end has no second byte, so it counts alone and the view never reads
    // past the text.
    return static_cast<unsigned char>(text[at]) >= 0x80 && at + 1 < text.size() ? 2 : 1;
}

// "；" and "\u3000" (the full-width space) in GBK.
bool isSeparator(std::string_view character) {
    if (character.size() == 2) return character[0] == '\xA3' && character[1] == '\xBB';
    return character[0] == ';' || character[0] == '\n' || character[0] == '\r';
}

bool isBlank(std::string_view character) {
    if (character.size() == 2) return character[0] == '\xA1' && character[1] == '\xA1';
    return character[0] == ' ' || character[0] == '\t';
}

// The slot and setting of an entry whose blanks are taken out; false for anything else.
bool readEntry(std::string_view key, int& day, int& block, HourSetting& setting) {
    const Words& w = words();
    // Days and blocks are matched as prefixes in table order; when nothing matches, the loop
    // leaves day at dayCount.
    for (day = 0; day < dayCount; ++day) {
        if (key.starts_with(w.days[day])) break;
    }
    if (day == dayCount) return false;
    key.remove_prefix(w.days[day].size());
    for (block = 0; block < periodBlockCount; ++block) {
        if (key.starts_with(w.blocks[block])) break;
    }
    if (block == periodBlockCount) return false;
    key.remove_prefix(w.blocks[block].size());
    // The setting must be all that is left, so "周二第7、8节忙忙" leaves "忙忙" and is refused.
    if (key == w.busy) {
        setting = HourSetting::Busy;
    } else if (key == w.free) {
        setting = HourSetting::Free;
    } else {
        return false;
    }
    return true;
}

}  // namespace

Text formatHourAdjustments(const HourAdjustments& adjustments) {
    const Words& w = words();
    Text text;
    for (int day = 0; day < dayCount; ++day) {
        for (int block = 0; block < periodBlockCount; ++block) {
            const HourSetting setting = adjustments[day][block];
            // Slots that follow the timetable write nothing, so adjustments that are all Timetable
            // give empty text.
            if (setting == HourSetting::Timetable) continue;
            if (!text.empty()) text += w.separator;
            text += w.days[day];
            text += w.blocks[block];
            text += ' ';
            text += setting == HourSetting::Busy ? w.busy : w.free;
        }
    }
    return text;
}

ParsedHourAdjustments parseHourAdjustments(const Text& text) {
    ParsedHourAdjustments parsed;
    std::size_t at = 0;
    // "<=" lets the entry after the last separator run. Stepping one past the end below then ends
    // the loop, and an empty text passes once with an empty key.
    while (at <= text.size()) {
        // One entry: up to the next separator, its blanks left out of the key; the entry as
        // typed runs from its first to its last character that is not a blank.
        Text key;
        std::size_t first = Text::npos;
        std::size_t end = at;
        while (at < text.size()) {
            const std::string_view character(text.data() + at, characterWidth(text, at));
            if (isSeparator(character)) break;
            if (!isBlank(character)) {
                key += character;
                if (first == Text::npos) first = at;
                end = at + character.size();
            }
            at += character.size();
        }
        // Past the separator (or the end).
        at += at < text.size() ? characterWidth(text, at) : 1;
        // Empty entries, as in "；；" or after a trailing separator, are skipped.
        if (key.empty()) continue;

        int day = 0;
        int block = 0;
        HourSetting setting = HourSetting::Timetable;
        if (!readEntry(key, day, block, setting)) {
            parsed.problem = AdjustmentProblem::Unknown;
        } else if (parsed.adjustments[day][block] != HourSetting::Timetable &&
                   parsed.adjustments[day][block] != setting) {
            parsed.problem = AdjustmentProblem::Contradicts;
        } else {
            parsed.adjustments[day][block] = setting;
            continue;
        }
        // first is set whenever key is non-empty, so this runs from the entry's first to its last
        // non-blank character.
        parsed.entry = text.substr(first, end - first);
        // On any problem no adjustments are returned, not even those read before the bad entry.
        parsed.adjustments = {};
        return parsed;
    }
    return parsed;
}

}  // namespace tavolin
