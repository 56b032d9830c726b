#pragma once
// The week the free-period table lays out: the seven days down, the five period blocks across,
// and the names the user reads for them. The grid, the site's timetable page, the roster and the
// saved sheets all have this shape; nothing else of the program is needed to know it.

#include <array>
#include <string_view>

namespace tavolin {

inline constexpr int dayCount = 7;
inline constexpr int periodBlockCount = 5;

// The table as the grid shows it and the workbook holds it: a header row above the days and a
// header column before the blocks.
inline constexpr int tableRowCount = dayCount + 1;
inline constexpr int tableColumnCount = periodBlockCount + 1;

// The table's headers as the grid shows them (UTF-8): its corner, the header row's block texts and
// the weekday column's texts. The last block is spelt with three spaces, as the site's own
// timetable heads it.
inline constexpr std::string_view tableCornerText = "项目";
inline constexpr std::array<std::string_view, periodBlockCount> blockHeaderTexts = {
    "第1、2节", "第3、4节", "第5、6节", "第7、8节", "晚   上"};
inline constexpr std::array<std::string_view, dayCount> dayHeaderTexts = {"一", "二", "三", "四",
                                                                          "五", "六", "日"};

// The days and blocks as a sentence names them (UTF-8): "周一 第1、2节" ... "周日 晚上".
inline constexpr std::array<std::string_view, dayCount> dayNames = {"周一", "周二", "周三", "周四",
                                                                    "周五", "周六", "周日"};
inline constexpr std::array<std::string_view, periodBlockCount> blockNames = {
    "第1、2节", "第3、4节", "第5、6节", "第7、8节", "晚上"};

}  // namespace tavolin
