// What the roster window says about the roster and about a list being checked: the words of every
// state and problem, and the counts of the two summary lines.

#include "roster/roster_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavolin {
namespace {

// Wraps utf8ToText so the Chinese literals, written here in UTF-8, become the Text values that
// Roster and the view functions take.
Text gbk(const char* utf8) {
    return utf8ToText(utf8);
}

// Builds a fully read timetable in which the first `slots` cells, taken in row-major order, hold
// the free marker and all others hold a lesson.
ClassTimetable freeAt(int slots) {
    ClassTimetable timetable;
    timetable.reading = PageReading::Complete;
    for (auto& day : timetable.cells) {
        // Every cell starts busy, so only the cells opened by the next loop count as free.
        for (Text& cell : day) cell = "<b>lesson</b></td>";
    }
    for (int i = 0; i < slots; ++i)
        timetable.cells[i / periodBlockCount][i % periodBlockCount] = "</td>";
    return timetable;
}

// One member per state, plus a filled member with no free slot, checks each row's five texts and
// that the status line counts that member as filled.
TEST(RosterView, MemberRowsAndTheStatusLineCountEveryState) {
    Roster roster;
    CellArray grid;
    // An empty roster gets a hint on how to add members instead of a line of zero counts.
    EXPECT_EQ(rosterStatusText(roster),
              "名单为空：用“添加数据”逐个填入成员，或用“批量添加…”一次填入多人");
    const int filled = roster.add(gbk("欧阳-明"), gbk("计算机1701班"), "20170A", gbk("第一学期"));
    roster.applyTimetable(filled, freeAt(7), grid);
    const int failed = roster.add(gbk("张三"), gbk("UI设计1701班"), "20170A", gbk("第一学期"));
    roster.markFailed(failed, "无法连接教务网站，请检查网络后重试");
    const int cancelled = roster.add(gbk("李四"), gbk("UI设计1701班"), "20170A", gbk("第一学期"));
    roster.markCancelled(cancelled);
    // A member given no timetable and no failure stays 进行中 with an empty count column.
    roster.add(gbk("王五"), gbk("UI设计1701班"), "20170A", gbk("第一学期"));
    // A filled member without a free slot still has a count.
    const int busy = roster.add(gbk("赵六"), gbk("计算机1701班"), "20170A", gbk("第一学期"));
    roster.applyTimetable(busy, freeAt(0), grid);

    // Columns are name, class, term, state and free count; only filled members show a count, and a
    // failure shows its reason after "失败：".
    const std::vector<std::array<std::string, 5>> expected = {
        {"欧阳-明", "计算机1701班", "第一学期", "已填入", "7"},
        {"张三", "UI设计1701班", "第一学期", "失败：无法连接教务网站，请检查网络后重试", ""},
        {"李四", "UI设计1701班", "第一学期", "已取消", ""},
        {"王五", "UI设计1701班", "第一学期", "进行中", ""},
        {"赵六", "计算机1701班", "第一学期", "已填入", "0"},
    };
    // ASSERT rather than EXPECT, so the loop never indexes past a shorter member list.
    ASSERT_EQ(roster.members().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i][0]);
        EXPECT_EQ(memberRowTexts(roster.members()[i]), expected[i]);
    }
    // Five members: 2 filled (欧阳-明 and 赵六 with 0 free), 1 failed, 1 in progress and 1 cancelled.
    EXPECT_EQ(rosterStatusText(roster),
              "共 5 人：已填入 2 人，失败 1 人，进行中 1 人，已取消 1 人");
}

TEST(RosterView, PreviewLinesSayWhatIsWrongAndTheSummaryCountsIt) {
    const ClassIndex classes(
        {gbk("计算机1701班"), gbk("计算机1702班"), gbk("英语 口译1701班"), gbk("英语口译1701班")});
    Roster roster;
    CellArray grid;
    const int inRoster = roster.add(gbk("钱七"), gbk("计算机1702班"), "20170A", gbk("第一学期"));
    roster.applyTimetable(inRoster, freeAt(1), grid);
    BatchList list = prepareBatch(gbk("张三\t计算机1701班\n"
                                      "李四\n"
                                      "王五\t计算机\n"
                                      "赵六\t英语　口译1701班\n"
                                      "张三\t计算机1701班\n"
                                      "钱七\t计算机1702班\n"
                                      "孙八\t计算机１７０１班\n"
                                      "周九\t无此班\n"),
                                  classes, roster, "20170A");
    list.lines[7].dropped = true;
    markRepeats(list, roster, "20170A");

    struct Row {
        std::array<std::string, 4> texts;
        bool marked;
    };
    const std::vector<Row> expected = {
        {{"1", "张三", "计算机1701班", ""}, false},
        {{"2", "李四", "", "缺少班级"}, true},
        {{"3", "王五", "计算机", "本学期没有班级“计算机”，可能是：计算机1701班、计算机1702班"},
         true},
        {{"4", "赵六", "英语　口译1701班",
          "班级“英语　口译1701班”不唯一：英语 口译1701班、英语口译1701班"},
         true},
        {{"5", "张三", "计算机1701班", "与第 1 行重复，不填入"}, true},
        {{"6", "钱七", "计算机1702班", "已在成员名单中，不填入"}, true},
        {{"7", "孙八", "计算机1701班", "写作“计算机１７０１班”"}, false},
        {{"8", "周九", "无此班", "已移除"}, false},
    };
    ASSERT_EQ(list.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].texts[0]);
        EXPECT_EQ(previewLineTexts(list.lines[i]), expected[i].texts);
        EXPECT_EQ(previewLineMarked(list.lines[i]), expected[i].marked);
    }
    EXPECT_EQ(batchSummaryText(list),
              "共 8 行：2 人将填入；3 行需要修改；2 行重复，不填入；1 行已移除");
    EXPECT_EQ(membersToFill(list), 2);

    // A repeat kept is filled in, and no longer waits for the user.
    list.lines[4].keepRepeat = true;
    // After keepRepeat the same line reports that it will be filled anyway.
    EXPECT_EQ(previewLineTexts(list.lines[4])[3], "与第 1 行重复，仍将填入");
    EXPECT_FALSE(previewLineMarked(list.lines[4]));
    EXPECT_EQ(batchSummaryText(list),
              "共 8 行：3 人将填入；3 行需要修改；1 行重复，不填入；1 行已移除");
    // A list with no lines gets its own sentence rather than zero counts.
    EXPECT_EQ(batchSummaryText(BatchList()), "名单中没有成员");
}

}  // namespace
}  // namespace tavolin
