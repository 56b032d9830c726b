#pragma once
// A member's own hours: slot by slot, whether the member is busy or free whatever the timetable
// says, and the words that carry them in the saved workbook's column "调整".
//
// The words, as written:
//
//   adjustments := "" | entry { "；" entry }
//   entry       := day block " " setting
//   day         := "周一" | "周二" | "周三" | "周四" | "周五" | "周六" | "周日"
//   block       := "第1、2节" | "第3、4节" | "第5、6节" | "第7、8节" | "晚上"
//   setting     := "忙" | "闲"
//
// one entry per adjusted slot, Monday first and block by block, e.g. "周二第7、8节 忙；周五晚上
// 闲".
//
// As read, for what a person types into a spreadsheet cell: entries are separated by "；", ";" or
// a line break; blanks (spaces, full-width spaces, TABs) anywhere in an entry are ignored, so
// " 周二 第7、8节忙 " and "周五晚   上 闲" are entries; empty entries are skipped. An entry that is
// not a day, a block and a setting, or that gives a slot the other setting than an earlier entry,
// makes the whole text unreadable.

#include <array>
#include <cstdint>

#include "site/pages.h"
#include "web/text.h"

namespace tavolin {

enum class HourSetting : std::uint8_t {
    Timetable,  // as the timetable says
    Busy,       // "忙": busy whatever the timetable says
    Free,       // "闲": free whatever the timetable says
};

// [day][block]: Monday and the first block first.
using HourAdjustments = std::array<std::array<HourSetting, periodBlockCount>, dayCount>;

// The words of the adjustments (program text); empty when every slot follows the timetable.
Text formatHourAdjustments(const HourAdjustments& adjustments);

enum class AdjustmentProblem {
    None,
    Unknown,      // the entry is not a day, a block and "忙" or "闲"
    Contradicts,  // the entry's slot was given the other setting by an earlier entry
};

struct ParsedHourAdjustments {
    AdjustmentProblem problem = AdjustmentProblem::None;
    HourAdjustments adjustments{};  // when there is no problem
    Text entry;                     // the entry at fault, as typed, blanks at both ends trimmed
};

ParsedHourAdjustments parseHourAdjustments(const Text& text);

}  // namespace tavolin
