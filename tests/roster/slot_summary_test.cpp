// What the roster says about each slot: counts and heat steps, the heat colours, the best times
// with "必到" members, and the slot's tooltip within its limits. One small roster shows the
// cases that matter: a name twice, a member who failed, "必到" members, a cell edited by hand.

#include "roster/slot_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

#include "roster/heat_colours.h"

namespace tavolin {
namespace {

Text gbk(const char* utf8) {
    return utf8ToText(utf8);
}

// SlotPosition counts rows and columns from 1, so {7, 5} opens cells[6][4]; every other cell holds
// a lesson.
ClassTimetable freeAt(const std::vector<SlotPosition>& slots) {
    ClassTimetable timetable;
    timetable.reading = PageReading::Complete;
    for (auto& day : timetable.cells) {
        for (Text& cell : day) cell = "<b>lesson</b></td>";
    }
    for (const SlotPosition slot : slots) timetable.cells[slot.row - 1][slot.column - 1] = "</td>";
    return timetable;
}

// Adds a member under class "c" and the shared term key, applies the timetable and checks that it
// was accepted; returns the member's id.
int addFilled(Roster& roster, CellArray& grid, const Text& name,
              const std::vector<SlotPosition>& slots) {
    const int id = roster.add(name, "c", "20170A", gbk("第一学期"));
    EXPECT_TRUE(roster.applyTimetable(id, freeAt(slots), grid));
    return id;
}

// 张三 twice (two members), 李四, 王五 who failed and 赵六; four counted. Free at 周一 第1、2节:
// 张三 李四 张三; 周一 第3、4节: 张三 赵六; 周二 第7、8节: all four; 周三 第1、2节: 张三
// 赵六; 周日 晚上: the second 张三; nobody elsewhere.
struct KnownRoster {
    Roster roster;
    CellArray grid;
    int zhang = 0, li = 0, zhang2 = 0, wang = 0, zhao = 0;

    // The order of adds fixes the id order, which is the order names appear in every list below:
    // 张三, 李四, 张三, 王五, 赵六.
    KnownRoster() {
        zhang = addFilled(roster, grid, gbk("张三"), {{1, 1}, {1, 2}, {2, 4}, {3, 1}});
        li = addFilled(roster, grid, gbk("李四"), {{1, 1}, {2, 4}});
        zhang2 = addFilled(roster, grid, gbk("张三"), {{1, 1}, {2, 4}, {7, 5}});
        // 王五 is marked failed and never given a timetable, so he is neither free nor busy
        // anywhere.
        wang = roster.add(gbk("王五"), "c", "20170A", gbk("第一学期"));
        roster.markFailed(wang, "x");
        zhao = addFilled(roster, grid, gbk("赵六"), {{1, 2}, {2, 4}, {3, 1}});
    }
};

TEST(SlotSummary, CountsFilledMembersByTheRosterNotByTheCell) {
    KnownRoster known;
    // A hand edit changes what the cell says, not who is free there.
    known.grid.setCellText(1, 1, gbk("开会"));
    // summariseSlots takes only the roster, which is why the hand edit to the grid cannot change
    // these counts.
    const auto summaries = summariseSlots(known.roster);
    struct Case {
        SlotPosition slot;
        std::vector<int> free;
        std::vector<int> busy;
        int step;
    };
    // Steps for 3, 2, 4, 1 and 0 of 4 free are 4, 3, 5, 2 and 0, as the heat-step cases below
    // predict.
    const Case cases[] = {
        {{1, 1}, {known.zhang, known.li, known.zhang2}, {known.zhao}, 4},
        {{1, 2}, {known.zhang, known.zhao}, {known.li, known.zhang2}, 3},
        {{2, 4}, {known.zhang, known.li, known.zhang2, known.zhao}, {}, 5},
        {{7, 5}, {known.zhang2}, {known.zhang, known.li, known.zhao}, 2},
        {{4, 3}, {}, {known.zhang, known.li, known.zhang2, known.zhao}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(slotName(c.slot));
        // Summaries are stored row by row: (row − 1) × periodBlockCount + column − 1, so {1, 1} is
        // index 0.
        const SlotSummary& summary =
            summaries[(c.slot.row - 1) * periodBlockCount + c.slot.column - 1];
        EXPECT_EQ(summary.slot, c.slot);
        EXPECT_EQ(summary.free, c.free);
        EXPECT_EQ(summary.busy, c.busy);
        EXPECT_EQ(summary.counted(), 4) << "王五 failed: his hours are unknown";
        EXPECT_EQ(summary.heatStep(), c.step);
    }
    // Slot {1, 1} has 3 of 4 counted members free: 0.75.
    EXPECT_DOUBLE_EQ(summaries[0].share(), 0.75);
    // Nobody filled in: nothing counted, nothing shaded.
    Roster empty;
    empty.add(gbk("甲"), "c", "t", "T");
    for (const SlotSummary& summary : summariseSlots(empty)) {
        EXPECT_EQ(summary.counted(), 0);
        EXPECT_EQ(summary.share(), 0.0);
        EXPECT_EQ(summary.heatStep(), 0);
    }
}

TEST(SlotSummary, HeatStepsAreFifthsOfTheCountedMembers) {
    struct Case {
        int free;
        int counted;
        int step;
    };
    // Every case fits step = ceil(5 × free / counted), with 0 free giving 0: 61 of 100 gives
    // ceil(3.05) = 4, 60 of 100 gives 3, 1 of 300 gives 1.
    const Case cases[] = {
        {0, 0, 0}, {0, 7, 0},   {1, 300, 1}, {2, 10, 1}, {3, 10, 2},   {2, 5, 2},    {3, 5, 3},
        {4, 5, 4}, {41, 50, 5}, {5, 5, 5},   {1, 1, 5},  {61, 100, 4}, {60, 100, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.free) + " of " + std::to_string(c.counted));
        EXPECT_EQ(heatStep(c.free, c.counted), c.step);
    }
}

// Hue angle in degrees from RGB by the usual atan2 approximation; grey and white give atan2(0, 0),
// which has no meaningful hue.
double hueOf(Rgb colour) {
    const double r = colour.red, g = colour.green, b = colour.blue;
    return std::atan2(std::sqrt(3.0) * (g - b), 2 * r - g - b) * 180 / std::numbers::pi;
}

TEST(HeatColours, OneHueDarkeningStepByStepWithLegibleText) {
    EXPECT_EQ(heatBackground(0), (Rgb{0xFF, 0xFF, 0xFF})) << "nobody free: the plain table";
    bool lightText = false;
    // Runs from 0 through heatStepCount inclusive, so the plain white step is checked too.
    for (int step = 0; step <= heatStepCount; ++step) {
        SCOPED_TRACE(step);
        const Rgb background = heatBackground(step);
        const Rgb text = heatText(step);
        // 4.5 is the least contrast accepted between a step's text and its background.
        EXPECT_GE(contrastRatio(text, background), 4.5);
        if (step > 0) {
            // Told apart by lightness alone: every step clearly darker than the one before.
            EXPECT_LT(relativeLuminance(background),
                      relativeLuminance(heatBackground(step - 1)) - 0.05);
            // Compared with step 1 rather than step 0, because white has no hue to compare with.
            EXPECT_NEAR(hueOf(background), hueOf(heatBackground(1)), 15.0);
        }
        // Dark text on the light steps, light text on the dark ones, and never back.
        const bool light = relativeLuminance(text) > 0.5;
        // Once a step takes light text, no darker step may switch back to dark text.
        EXPECT_FALSE(lightText && !light);
        lightText = light;
    }
    EXPECT_TRUE(lightText) << "the darkest step takes light text";
    EXPECT_FALSE(relativeLuminance(heatText(1)) > 0.5) << "the lightest step takes dark text";
    // A step past heatStepCount gives the same colour as the darkest step.
    EXPECT_EQ(heatBackground(9), heatBackground(heatStepCount));
    // Black on white must give 21, the top of the contrast scale, which checks contrastRatio
    // itself.
    EXPECT_NEAR(contrastRatio({0, 0, 0}, {0xFF, 0xFF, 0xFF}), 21.0, 1e-9);
    EXPECT_STREQ(heatLegendText(), "颜色越深，空闲的人越多");
}

TEST(BestTimes, MostFreeFirstThenTheWeeksOrderAndRequiredMembersAhead) {
    KnownRoster known;
    // bestTimes reads only the roster, so this edit leaves slot {2, 4} counted as before.
    known.grid.setCellText(2, 4, gbk("开会"));  // counted all the same

    struct Line {
        const char* line;
        const char* absent;
        const char* missing;
    };
    const auto expectLines = [](const std::vector<BestTime>& times,
                                std::initializer_list<Line> leading, const Line& last) {
        // One line per slot, 35 in all, even for slots where nobody is free.
        ASSERT_EQ(times.size(), 35u);
        std::size_t i = 0;
        for (const Line& expected : leading) {
            SCOPED_TRACE(i);
            EXPECT_EQ(times[i].line, expected.line);
            EXPECT_EQ(times[i].absent, expected.absent);
            EXPECT_EQ(times[i].missingRequired, expected.missing);
            // requiredFree must be true exactly when no required member is missing.
            EXPECT_EQ(times[i].requiredFree, std::string(expected.missing).empty());
            ++i;
        }
        EXPECT_EQ(times.back().line, last.line);
        EXPECT_EQ(times.back().absent, last.absent);
        EXPECT_EQ(times.back().missingRequired, last.missing);
    };

    {
        SCOPED_TRACE("no member is 必到");
        // Most free first; ties keep week order, so 周一 第3、4节 precedes 周三 第1、2节, and the zero-free
        // slots run from 周一 第5、6节 to 周日 第7、8节.
        expectLines(bestTimes(known.roster),
                    {
                        {"周二 第7、8节\u30004 / 4 人空闲", "全员空闲", ""},
                        {"周一 第1、2节\u30003 / 4 人空闲", "不能参加：赵六", ""},
                        {"周一 第3、4节\u30002 / 4 人空闲", "不能参加：李四、张三", ""},
                        {"周三 第1、2节\u30002 / 4 人空闲", "不能参加：李四、张三", ""},
                        {"周日 晚上\u30001 / 4 人空闲", "不能参加：张三、李四、赵六", ""},
                        {"周一 第5、6节\u30000 / 4 人空闲", "不能参加：张三、李四、张三、赵六", ""},
                    },
                    {"周日 第7、8节\u30000 / 4 人空闲", "不能参加：张三、李四、张三、赵六", ""});
    }
    {
        SCOPED_TRACE("李四 and 赵六 必到; 王五 too, but his hours are unknown");
        ASSERT_TRUE(known.roster.setRequired(known.li, true));
        ASSERT_TRUE(known.roster.setRequired(known.zhao, true));
        // 王五 can be made required, but his hours are unknown, so he never appears under 缺必到.
        ASSERT_TRUE(known.roster.setRequired(known.wang, true));
        // An id not in the roster is refused with false.
        EXPECT_FALSE(known.roster.setRequired(999, true));
        expectLines(
            bestTimes(known.roster),
            {
                {"周二 第7、8节\u30004 / 4 人空闲", "全员空闲", ""},
                {"周一 第1、2节\u30003 / 4 人空闲", "不能参加：赵六", "缺必到：赵六"},
                {"周一 第3、4节\u30002 / 4 人空闲", "不能参加：李四、张三", "缺必到：李四"},
                {"周三 第1、2节\u30002 / 4 人空闲", "不能参加：李四、张三", "缺必到：李四"},
                {"周日 晚上\u30001 / 4 人空闲", "不能参加：张三、李四、赵六", "缺必到：李四、赵六"},
            },
            {"周日 第7、8节\u30000 / 4 人空闲", "不能参加：张三、李四、张三、赵六",
             "缺必到：李四、赵六"});
    }
    {
        SCOPED_TRACE("only 赵六 必到: his free slots first, fewer free members among them");
        ASSERT_TRUE(known.roster.setRequired(known.li, false));
        const std::vector<BestTime> times = bestTimes(known.roster);
        std::vector<std::string> leading;
        for (std::size_t i = 0; i < 5; ++i) leading.push_back(times[i].line);
        // Slots where 赵六 is free come first, so 周一 第1、2节 with 3 free falls behind two slots with
        // only 2.
        EXPECT_EQ(leading, (std::vector<std::string>{
                               "周二 第7、8节\u30004 / 4 人空闲", "周一 第3、4节\u30002 / 4 人空闲",
                               "周三 第1、2节\u30002 / 4 人空闲", "周一 第1、2节\u30003 / 4 人空闲",
                               "周日 晚上\u30001 / 4 人空闲"}));
        EXPECT_EQ(times[3].slot, (SlotPosition{1, 1}));
    }
    {
        SCOPED_TRACE("nobody filled in yet");
        Roster waiting;
        waiting.add(gbk("甲"), "c", "t", "T");
        // With no filled member the list is empty instead of 35 lines of 0 / 0.
        EXPECT_TRUE(bestTimes(waiting).empty());
    }
}

TEST(SlotTip, NamesOfBothKindsOnePerLineWhileTheyFit) {
    KnownRoster known;
    known.grid.setCellText(3, 1, gbk("开会"));
    // The first limit is the most lines and the second the most characters per line, as the {6,
    // 30} and {5, 30} cases show.
    const TipLimits roomy{40, 30};
    struct Case {
        const char* label;
        SlotPosition slot;
        TipLimits limits;
        const char* tip;
    };
    // With one line too few, the free names run on into one line joined by 、, giving 5 lines;
    // header cells and columns past the last block give no tip.
    const Case cases[] = {
        {"free and busy", {1, 1}, roomy, "3 人空闲\n张三\n李四\n张三\n有课：\n赵六"},
        {"everybody free: no 有课", {2, 4}, roomy, "4 人空闲\n张三\n李四\n张三\n赵六"},
        {"an empty cell", {4, 3}, roomy, "0 人空闲\n有课：\n张三\n李四\n张三\n赵六"},
        {"edited by hand: its own text", {3, 1}, roomy, "开会"},
        {"exactly the lines it has", {1, 1}, {6, 30}, "3 人空闲\n张三\n李四\n张三\n有课：\n赵六"},
        {"a line short: run on", {1, 1}, {5, 30}, "3 人空闲\n张三、李四、张三\n有课：\n赵六"},
        {"a header cell", {0, 1}, roomy, ""},
        {"past the last block", {1, 6}, roomy, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(slotTipText(known.roster, c.slot.row, c.slot.column, known.grid, c.limits),
                  gbk(c.tip));
    }
    // The inspector's own text stays as it was.
    EXPECT_EQ(known.roster.slotInspectorText(1, 1, known.grid), gbk("3 人空闲\n张三\n李四\n张三"));
}

// Splits on '\n' and keeps the part after the last one, so an empty text gives one empty line.
TextList linesOf(const Text& text) {
    TextList lines;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find('\n', start)) != Text::npos; start = at + 1) {
        lines.push_back(text.substr(start, at - start));
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Concatenates lines [first, end) with no separator, so run-on lines join back into the
// 、-separated text.
Text joined(const TextList& lines, std::size_t first, std::size_t end) {
    Text all;
    for (std::size_t i = first; i < end; ++i) all += lines[i];
    return all;
}

TEST(SlotTip, FortyFourNamesNeverOutgrowTheLimits) {
    Roster roster;
    CellArray grid;
    TextList free;
    for (int i = 1; i <= 44; ++i) {
        free.push_back(gbk(("成员" + std::to_string(i)).c_str()));
        // Each of the 44 is free only at {1, 1}; the three added next are free only at {2, 2}, so
        // they are the busy ones there, 李四 twice.
        addFilled(roster, grid, free.back(), {{1, 1}});
    }
    const TextList busy = {gbk("欧阳-明"), gbk("李四"), gbk("李四")};
    for (const Text& name : busy) addFilled(roster, grid, name, {{2, 2}});
    Text freeJoined, busyJoined;
    // Joins the names with 、 the way the tip does, to compare against the tip's lines joined back.
    for (const Text& name : free) freeJoined += (freeJoined.empty() ? "" : gbk("、")) + name;
    for (const Text& name : busy) busyJoined += (busyJoined.empty() ? "" : gbk("、")) + name;

    struct Case {
        const char* label;
        TipLimits limits;
        bool allNames;
    };
    const Case cases[] = {
        {"room for every name run on", {14, 20}, true},
        {"a small line budget", {7, 20}, false},
        {"a budget under the least", {1, 20}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TextList lines = linesOf(slotTipText(roster, 1, 1, grid, c.limits));
        // Even with a budget of 1 line, four lines are allowed: the count, free names, the 有课：
        // title and busy names.
        EXPECT_LE(lines.size(), static_cast<std::size_t>(std::max(c.limits.maxLines, 4)));
        for (const Text& line : lines) {
            EXPECT_LE(characterCount(line), c.limits.maxLineCharacters) << textToUtf8(line);
        }
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0], gbk("44 人空闲"));
        const auto busyTitle = std::find(lines.begin(), lines.end(), gbk("有课："));
        ASSERT_NE(busyTitle, lines.end());
        const std::size_t title = busyTitle - lines.begin();
        const Text freeShown = joined(lines, 1, title);
        const Text busyShown = joined(lines, title + 1, lines.size());
        // The busy names appear in full in every case; only the free names are shortened.
        EXPECT_EQ(busyShown, busyJoined) << "three names fit into what the free names left";
        if (c.allNames) {
            EXPECT_EQ(freeShown, freeJoined);
        } else {
            // The first names as they are, then how many there are in all.
            const Text more = gbk("等 44 人");
            ASSERT_GT(freeShown.size(), more.size());
            EXPECT_EQ(freeShown.substr(freeShown.size() - more.size()), more);
            const Text shown = freeShown.substr(0, freeShown.size() - more.size());
            EXPECT_EQ(freeJoined.substr(0, shown.size()), shown);
            // The text right after the shown part is 、, so the cut falls between names.
            EXPECT_EQ(freeJoined.substr(shown.size(), 2), gbk("、")) << "a name is never cut";
        }
    }

    // The same names typed into a cell by hand: its own text, broken and cut to the limits.
    Text typed;
    // Names joined with "-" form a long hand-typed cell, so the tip must break and cut plain text
    // rather than a name list.
    for (const Text& name : free) typed += (typed.empty() ? "" : "-") + name;
    grid.setCellText(3, 3, typed);
    const TextList lines = linesOf(slotTipText(roster, 3, 3, grid, {6, 20}));
    ASSERT_EQ(lines.size(), 6u);
    for (const Text& line : lines) EXPECT_LE(characterCount(line), 20);
    // The first five lines joined again are a prefix of the typed text: breaking adds and drops
    // nothing before the cut.
    EXPECT_EQ(typed.substr(0, joined(lines, 0, 5).size()), joined(lines, 0, 5));
    const Text ellipsis = gbk("…");
    // The sixth line ends in … to show the text was cut.
    EXPECT_EQ(lines.back().substr(lines.back().size() - ellipsis.size()), ellipsis);
}

TEST(SlotTip, RunOnLines) {
    struct Case {
        const char* label;
        std::vector<const char*> names;
        int width;
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        {"a line ending in 、 goes on", {"张三", "李四", "王五"}, 6, {"张三、李四、", "王五"}},
        {"the last name needs no 、", {"张三", "李四", "王五"}, 8, {"张三、李四、王五"}},
        {"a name longer than a line stands alone",
         {"甲", "乙乙乙乙乙乙乙乙乙乙", "丙"},
         8,
         {"甲、", "乙乙乙乙乙乙乙乙乙乙、", "丙"}},
        {"none", {}, 8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TextList names, expected;
        for (const char* name : c.names) names.push_back(gbk(name));
        for (const char* line : c.lines) expected.push_back(gbk(line));
        // Each name but the last carries its 、, and lines break only between names: "张三、李四、" is 6
        // characters, so at width 6 王五 starts a new line.
        EXPECT_EQ(runOnNames(names, c.width), expected);
    }
    // Counts characters, not bytes: "a", 张, 三 and U+20000 make 4.
    EXPECT_EQ(characterCount(gbk("a张三\U00020000")), 4)
        << "four bytes of GB18030 are one character";
}

}  // namespace
}  // namespace tavolin
