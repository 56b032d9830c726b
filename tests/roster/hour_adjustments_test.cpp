// The words of the column "调整": written from any adjustments and read back exactly, read the way
// a person types them into a spreadsheet cell, and refused, with the entry at fault, when they
// are not adjustments.

#include "roster/hour_adjustments.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tavolin {
namespace {

// day and block are zero-based indexes into HourAdjustments. The expected words show day 0 written
// as Monday and block 4 as the evening.
struct Slot {
    int day;
    int block;
    HourSetting setting;
};

// Starts from zero-initialised adjustments and sets each listed slot. A later entry for the same
// slot overwrites an earlier one.
HourAdjustments adjustmentsOf(const std::vector<Slot>& slots) {
    HourAdjustments adjustments{};
    for (const Slot& slot : slots) adjustments[slot.day][slot.block] = slot.setting;
    return adjustments;
}

constexpr HourSetting busy = HourSetting::Busy;
constexpr HourSetting free = HourSetting::Free;

TEST(HourAdjustments, WordsAreWrittenSlotBySlotMondayFirst) {
    const struct {
        const char* label;
        std::vector<Slot> slots;
        const char* words;
    } cases[] = {
        {"none", {}, ""},
        {"the example", {{4, 4, free}, {1, 3, busy}}, "周二第7、8节 忙；周五晚上 闲"},
        {"first and last slot", {{6, 4, busy}, {0, 0, free}}, "周一第1、2节 闲；周日晚上 忙"},
        {"blocks in order within a day",
         {{2, 2, busy}, {2, 0, busy}, {2, 1, free}},
         "周三第1、2节 忙；周三第3、4节 闲；周三第5、6节 忙"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(textToUtf8(formatHourAdjustments(adjustmentsOf(c.slots))), c.words);
    }
}

TEST(HourAdjustments, AnyAdjustmentsReadBackExactly) {
    // The fixed seed makes all 1000 rounds repeat on every run. The ASSERTs stop at the first
    // mismatch and print the words that failed.
    std::mt19937 random(20240611);
    for (int round = 0; round < 1000; ++round) {
        // From a few adjusted slots to nearly all of them.
        const int density = static_cast<int>(random() % 100);
        HourAdjustments adjustments{};
        for (auto& day : adjustments) {
            for (HourSetting& setting : day) {
                if (static_cast<int>(random() % 100) < density)
                    setting = random() % 2 == 0 ? busy : free;
            }
        }
        const Text words = formatHourAdjustments(adjustments);
        const ParsedHourAdjustments parsed = parseHourAdjustments(words);
        ASSERT_EQ(parsed.problem, AdjustmentProblem::None) << textToUtf8(words);
        ASSERT_EQ(parsed.adjustments, adjustments) << textToUtf8(words);
    }
}

TEST(HourAdjustments, WhatAPersonTypesIsRead) {
    const struct {
        const char* label;
        const char* typed;  // UTF-8
        std::vector<Slot> slots;
    } cases[] = {
        {"empty", "", {}},
        {"blanks only", " \u3000 \t", {}},
        {"ASCII semicolon", "周二第7、8节 忙;周五晚上 闲", {{1, 3, busy}, {4, 4, free}}},
        {"blanks around entries",
         "  周二第7、8节 忙 ；\u3000周五晚上 闲\u3000",
         {{1, 3, busy}, {4, 4, free}}},
        {"no blank before the setting", "周二第7、8节忙", {{1, 3, busy}}},
        {"many blanks between slot and setting", "周五晚上 \u3000\t 闲", {{4, 4, free}}},
        {"blanks inside the names",
         "周 二 第7、8节 忙；周五晚   上闲",
         {{1, 3, busy}, {4, 4, free}}},
        {"any order", "周日晚上 忙；周一第1、2节 闲", {{6, 4, busy}, {0, 0, free}}},
        {"one entry a line", "周二第7、8节 忙\r\n周五晚上 闲\n", {{1, 3, busy}, {4, 4, free}}},
        {"empty entries skipped", "；；周二第7、8节 忙;；  ;", {{1, 3, busy}}},
        {"the same slot twice alike", "周二晚上 忙；周二晚上 忙", {{1, 4, busy}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ParsedHourAdjustments parsed = parseHourAdjustments(utf8ToText(c.typed));
        EXPECT_EQ(parsed.problem, AdjustmentProblem::None) << textToUtf8(parsed.entry);
        EXPECT_EQ(parsed.adjustments, adjustmentsOf(c.slots));
    }
}

TEST(HourAdjustments, AnythingElseIsRefusedWithItsEntry) {
    const struct {
        const char* label;
        const char* typed;  // UTF-8
        AdjustmentProblem problem;
        const char* entry;
    } cases[] = {
        {"no setting", "周二第7、8节", AdjustmentProblem::Unknown, "周二第7、8节"},
        {"no slot", "忙", AdjustmentProblem::Unknown, "忙"},
        {"unknown day after a good entry", "周一晚上 忙；星期二晚上 忙；周三晚上 闲",
         AdjustmentProblem::Unknown, "星期二晚上 忙"},
        {"unknown block", " 周二第9、10节 忙 ", AdjustmentProblem::Unknown, "周二第9、10节 忙"},
        {"block without its day", "第7、8节 忙", AdjustmentProblem::Unknown, "第7、8节 忙"},
        {"unknown setting", "周五晚上 有课", AdjustmentProblem::Unknown, "周五晚上 有课"},
        {"something after the setting", "周五晚上 闲闲", AdjustmentProblem::Unknown,
         "周五晚上 闲闲"},
        {"a comma is no separator", "周二晚上 忙，周三晚上 忙", AdjustmentProblem::Unknown,
         "周二晚上 忙，周三晚上 忙"},
        {"a number", "12", AdjustmentProblem::Unknown, "12"},
        {"the other setting for a slot given before", "周二晚上 忙；周三晚上 闲；周二 晚上 闲",
         AdjustmentProblem::Contradicts, "周二 晚上 闲"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ParsedHourAdjustments parsed = parseHourAdjustments(utf8ToText(c.typed));
        EXPECT_EQ(parsed.problem, c.problem);
        EXPECT_EQ(textToUtf8(parsed.entry), c.entry);
        // Any problem leaves the adjustments empty, even when good entries came before the bad
        // one.
        EXPECT_EQ(parsed.adjustments, HourAdjustments{});
    }
    // A lead byte that ends the text stands alone and is kept in the entry as it was.
    const Text cut = utf8ToText("周二晚上 忙") + "\xE5";
    // The cut entry follows a good one, so the entry reported is the second, with its trailing
    // byte compared byte for byte.
    const ParsedHourAdjustments parsed = parseHourAdjustments(utf8ToText("周一晚上 闲；") + cut);
    EXPECT_EQ(parsed.problem, AdjustmentProblem::Unknown);
    EXPECT_EQ(parsed.entry, cut);
}

}  // namespace
}  // namespace tavolin
