// The roster model on a table in memory: the fill-in against the single-member rule, removal of
// exactly a member's names (never by splitting or searching a cell), hand edits left alone and
// reported, class views, rebuild, re-fill, the slot inspector and the failure states.

#include "roster/roster.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "sample-site/sample_site.h"

namespace tavolin {
namespace {

// The text showClassView writes into a free slot.
const Text noLesson = "\xCE\xDE";  // 无

// Converts a UTF-8 literal into program text, the form the roster and CellArray hold.
Text gbk(const char* utf8) {
    return utf8ToText(utf8);
}

// A complete timetable free exactly at the given slots.
ClassTimetable freeAt(std::initializer_list<SlotPosition> slots) {
    ClassTimetable timetable;
    timetable.reading = PageReading::Complete;
    for (auto& day : timetable.cells) {
        // Every cell gets lesson markup first, so a slot is free only where the markup is replaced
        // below.
        for (Text& cell : day) cell = "<b>lesson</b></td>";
    }
    // SlotPosition is 1-based (row = day, column = block), while cells is 0-based. For example,
    // {3, 5} sets cells[2][4].
    for (const SlotPosition slot : slots) timetable.cells[slot.row - 1][slot.column - 1] = "</td>";
    return timetable;
}

// The single-member fill-in as the system does it, on a plain array.
void fillInOneByOne(CellArray& grid, const Text& name, const ClassTimetable& timetable) {
    for (int day = 0; day < dayCount; ++day) {
        for (int block = 0; block < periodBlockCount; ++block) {
            // Slots are visited day by day, block by block, and appendMemberName adds the name to
            // whatever the cell already holds. The roster's fill-in must match this cell for cell.
            if (!isFreeSlot(timetable.cells[day][block])) continue;
            grid.setCellText(day + 1, block + 1,
                             appendMemberName(grid.cellText(day + 1, block + 1), name));
        }
    }
}

// A class view as showClassTimetable writes it.
void showClassView(CellArray& grid, const ClassTimetable& timetable) {
    for (int day = 0; day < dayCount; ++day) {
        for (int block = 0; block < periodBlockCount; ++block) {
            const Text& cell = timetable.cells[day][block];
            // Free slots show the noLesson text, and any other cell copies the timetable's markup
            // as it is.
            grid.setCellText(day + 1, block + 1, isFreeSlot(cell) ? noLesson : cell);
        }
    }
}

int addFilled(Roster& roster, CellArray& grid, const Text& name, const ClassTimetable& timetable,
              const Text& className = "c") {
    // The class code and term are fixed because these tests only look at names and slots. EXPECT
    // rather than ASSERT lets the id be returned even when applyTimetable refuses.
    const int id = roster.add(name, className, "20170A", gbk("第一学期"));
    EXPECT_TRUE(roster.applyTimetable(id, timetable, grid));
    return id;
}

TEST(RosterFillIn, EqualsTheSingleMemberFillInOnSamplePages) {
    // Members of four classes, one name twice, one with a hyphen, one a prefix of another, an
    // empty name; part of them after a class view, so cells begin with "无" or lesson text.
    const SampleTerm& term = sampleTerms()[2];
    struct Step {
        const char* name;
        int classIndex;
    };
    // The second 张三 goes into cells already holding 张三 and 张三丰, so appending must not merge or
    // match them.
    const std::vector<Step> before = {{"张三", 0}, {"欧阳-明", 1}, {"张三丰", 2}, {"张三", 0}};
    const std::vector<Step> after = {{"李四", 3}, {"", 1}, {"王五", 0}};

    Roster roster;
    CellArray grid;
    CellArray reference;
    auto fill = [&](const Step& step) {
        const ClassTimetable timetable =
            cutClassTimetable(sampleTimetablePage(term.code, term.classes[step.classIndex].name));
        // Inside the lambda an ASSERT returns only from the lambda, so the fill for that step is
        // skipped.
        ASSERT_EQ(timetable.reading, PageReading::Complete);
        addFilled(roster, grid, gbk(step.name), timetable);
        fillInOneByOne(reference, gbk(step.name), timetable);
    };
    for (const Step& step : before) fill(step);
    EXPECT_EQ(grid.cells, reference.cells);

    const ClassTimetable view =
        cutClassTimetable(sampleTimetablePage(term.code, term.classes[5].name));
    showClassView(grid, view);
    // The roster is told about the view only after the grid holds it. Names filled in afterwards
    // are then appended to the view's text, as in the reference.
    roster.classViewShown(grid);
    showClassView(reference, view);
    for (const Step& step : after) fill(step);
    EXPECT_EQ(grid.cells, reference.cells);
}

TEST(RosterFillIn, RecordsExactlyTheFreeSlotsAndCounts) {
    Roster roster;
    CellArray grid;
    const int a = addFilled(roster, grid, gbk("甲"), freeAt({{1, 1}, {3, 5}, {7, 2}}));
    const int b = addFilled(roster, grid, gbk("乙"), freeAt({{3, 5}}));
    // Cells are recorded in day-then-block order, and the count is their number.
    EXPECT_EQ(roster.find(a)->cells, (std::vector<SlotPosition>{{1, 1}, {3, 5}, {7, 2}}));
    EXPECT_EQ(roster.freeSlotCount(a), 3);
    EXPECT_EQ(roster.freeSlotCount(b), 1);
    // Members free at a slot come back in the order they were added. An empty vector means nobody
    // is free there.
    EXPECT_EQ(roster.freeMembersAt(3, 5), (std::vector<int>{a, b}));
    EXPECT_EQ(roster.freeMembersAt(2, 2), std::vector<int>{});
    EXPECT_EQ(roster.find(a)->state, MemberState::Filled);
}

// Removal, each case from a fresh table: who goes in, who leaves, what the cells hold after.
TEST(RosterRemove, TakesOutExactlyTheMembersNames) {
    struct Member {
        const char* name;
        std::vector<SlotPosition> free;
    };
    struct Case {
        const char* label;
        std::vector<Member> members;
        int removed;  // index into members
        std::vector<std::pair<SlotPosition, const char*>> expected;
    };
    // Each case expects the exact names to be taken out, not a text search. For example, in the
    // second case slot (1,1) reads "明-欧阳-明-欧阳". Removing "欧阳-明" leaves "明-欧阳", where a search for
    // the text would cut across two names and leave "明--欧阳".
    const std::vector<Case> cases = {
        {"hyphenated name stays whole when the shorter one leaves",
         {{"欧阳-明", {{1, 1}}}, {"明", {{1, 1}}}},
         1,
         {{{1, 1}, "欧阳-明"}}},
        {"hyphenated name leaves whole",
         {{"明", {{1, 1}}}, {"欧阳-明", {{1, 1}}}, {"欧阳", {{1, 1}}}},
         1,
         {{{1, 1}, "明-欧阳"}}},
        {"a name is not found inside a longer one",
         {{"张三丰", {{2, 3}}}, {"张三", {{2, 3}, {2, 4}}}},
         1,
         {{{2, 3}, "张三丰"}, {{2, 4}, ""}}},
        {"the first of two equal names leaves, the second stays",
         {{"张三", {{1, 1}, {1, 2}}}, {"李四", {{1, 1}}}, {"张三", {{1, 1}, {5, 5}}}},
         0,
         {{{1, 1}, "李四-张三"}, {{1, 2}, ""}, {{5, 5}, "张三"}}},
        {"the last member of a cell leaves it empty", {{"甲", {{4, 4}}}}, 0, {{{4, 4}, ""}}},
        {"an empty name leaves without touching the others' separators",
         {{"甲", {{1, 1}}}, {"", {{1, 1}}}, {"乙", {{1, 1}}}},
         1,
         {{{1, 1}, "甲-乙"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Roster roster;
        CellArray grid;
        std::vector<int> ids;
        for (const Member& member : c.members) {
            ClassTimetable timetable = freeAt({});
            for (const SlotPosition slot : member.free)
                timetable.cells[slot.row - 1][slot.column - 1] = "</td>";
            ids.push_back(addFilled(roster, grid, gbk(member.name), timetable));
        }
        // A clean removal sets removed and reports no cell, and find returns nullptr for the
        // removed id afterwards.
        const RemovalResult result = roster.remove(ids[c.removed], grid);
        EXPECT_TRUE(result.removed);
        EXPECT_TRUE(result.cellsLeftAsTheyWere.empty());
        EXPECT_EQ(roster.find(ids[c.removed]), nullptr);
        for (const auto& [slot, text] : c.expected) {
            EXPECT_EQ(grid.cellText(slot.row, slot.column), gbk(text))
                << "cell " << slot.row << "," << slot.column;
        }
    }
}

TEST(RosterRemove, LeavesHandEditedCellsAndReportsThem) {
    Roster roster;
    CellArray grid;
    const int a = addFilled(roster, grid, gbk("甲"), freeAt({{1, 1}, {1, 2}, {1, 3}}));
    addFilled(roster, grid, gbk("乙"), freeAt({{1, 1}, {1, 2}}));
    // (1,1) no longer reads as the roster wrote it. (1,2) is left untouched, so only that cell
    // gets 甲 taken out.
    grid.setCellText(1, 1, gbk("甲-乙（已请假）"));
    // Edited before the third member went in: its name is appended to the edited text.
    grid.setCellText(1, 3, gbk("甲?"));
    addFilled(roster, grid, gbk("丙"), freeAt({{1, 3}}));
    EXPECT_EQ(grid.cellText(1, 3), gbk("甲?-丙"));

    const RemovalResult result = roster.remove(a, grid);
    // Both altered cells are kept as they are and reported in slot order. cellsLeftMessage names
    // them, and column 3 reads as the third block.
    EXPECT_EQ(result.cellsLeftAsTheyWere, (std::vector<SlotPosition>{{1, 1}, {1, 3}}));
    EXPECT_EQ(grid.cellText(1, 1), gbk("甲-乙（已请假）"));
    EXPECT_EQ(grid.cellText(1, 2), gbk("乙"));
    EXPECT_EQ(grid.cellText(1, 3), gbk("甲?-丙"));
    EXPECT_EQ(cellsLeftMessage(result.cellsLeftAsTheyWere),
              "以下单元格已被手动修改，未作改动：周一 第1、2节、周一 第5、6节");
}

TEST(RosterRemove, KeepsTheTextACellHeldBeforeTheFirstName) {
    Roster roster;
    CellArray grid;
    grid.setCellText(2, 2, gbk("社团例会"));
    const int a = addFilled(roster, grid, gbk("甲"), freeAt({{2, 2}}));
    // Text already in the cell stays ahead of the first name and comes back whole when that name
    // leaves.
    EXPECT_EQ(grid.cellText(2, 2), gbk("社团例会-甲"));
    EXPECT_TRUE(roster.remove(a, grid).cellsLeftAsTheyWere.empty());
    EXPECT_EQ(grid.cellText(2, 2), gbk("社团例会"));
}

TEST(RosterClassView, NamesLeaveTheTableAndRebuildBringsThemBack) {
    Roster roster;
    CellArray grid;
    const int a = addFilled(roster, grid, gbk("甲"), freeAt({{1, 1}, {2, 2}}));
    addFilled(roster, grid, gbk("乙"), freeAt({{1, 1}}));
    const ClassTimetable view = freeAt({{1, 1}});
    showClassView(grid, view);
    roster.classViewShown(grid);
    addFilled(roster, grid, gbk("丙"), freeAt({{1, 1}}));
    // After the view the cell holds the view's text, so 丙 is appended to it.
    EXPECT_EQ(grid.cellText(1, 1), gbk("无-丙"));

    // 甲's names went with the class view: nothing of the view is taken out, nothing reported.
    EXPECT_TRUE(roster.remove(a, grid).cellsLeftAsTheyWere.empty());
    EXPECT_EQ(grid.cellText(1, 1), gbk("无-丙"));
    EXPECT_EQ(grid.cellText(2, 2), "<b>lesson</b></td>");

    grid.setCellText(3, 3, gbk("手写"));
    // The rebuild writes names only, in roster order. The view's text, the hand-written (3,3) and
    // the removed 甲 are gone, and (1,1) is the only cell left.
    roster.rebuild(grid);
    CellArray expected;
    expected.setCellText(1, 1, gbk("乙-丙"));
    EXPECT_EQ(grid.cells, expected.cells);
}

TEST(RosterClassView, AsksOnlyWhenTheGridHoldsMoreThanTheLastView) {
    Roster roster;
    CellArray grid;
    // Before any view, any text at all counts.
    EXPECT_FALSE(roster.holdsTextBeyondClassView(grid)) << "empty table";
    grid.setCellText(4, 1, gbk("备注"));
    EXPECT_TRUE(roster.holdsTextBeyondClassView(grid)) << "hand-typed text";

    showClassView(grid, freeAt({{1, 1}}));
    roster.classViewShown(grid);
    EXPECT_FALSE(roster.holdsTextBeyondClassView(grid)) << "just the class view";
    grid.setCellText(7, 5, "");
    // Emptying a cell adds no text, so the grid still equals the view as far as this check goes.
    EXPECT_FALSE(roster.holdsTextBeyondClassView(grid)) << "a cell emptied is no text";
    addFilled(roster, grid, gbk("甲"), freeAt({{1, 1}}));
    EXPECT_TRUE(roster.holdsTextBeyondClassView(grid)) << "a name after the view";
    roster.rebuild(grid);
    // The rebuilt grid holds names, which lie beyond any view, so the check stays true.
    EXPECT_TRUE(roster.holdsTextBeyondClassView(grid)) << "the rebuilt table";
}

// A rebuild writes the roster's names alone: it loses hand edits and text a cell held before its
// first name went in, while a class view's text (with names filled in after it) is the view's.
TEST(RosterClassView, ARebuildLosesOnlyWhatNeitherTheRosterNorTheLastViewWrote) {
    struct Case {
        const char* name;
        std::function<void(Roster&, CellArray&)> steps;
        std::vector<SlotPosition> lost;
    };
    const ClassTimetable free11 = freeAt({{1, 1}, {2, 2}});
    const ClassTimetable view = freeAt({{1, 1}});
    // lost lists the slots whose text a rebuild would drop: hand edits and text typed before a
    // name. Names, the last view's text and a clean removal are not among them.
    const Case cases[] = {
        {"names only", [&](Roster& r, CellArray& g) { addFilled(r, g, gbk("张三"), free11); }, {}},
        {"names after a class view",
         [&](Roster& r, CellArray& g) {
             showClassView(g, view);
             r.classViewShown(g);
             addFilled(r, g, gbk("张三"), free11);
         },
         {}},
        {"a hand edit over names",
         [&](Roster& r, CellArray& g) {
             addFilled(r, g, gbk("张三"), free11);
             g.setCellText(2, 2, gbk("开会"));
         },
         {{2, 2}}},
        {"a hand edit in an empty cell",
         [&](Roster& r, CellArray& g) {
             addFilled(r, g, gbk("张三"), free11);
             g.setCellText(7, 5, gbk("开会"));
         },
         {{7, 5}}},
        {"text typed before the first name",
         [&](Roster& r, CellArray& g) {
             g.setCellText(1, 1, gbk("开会"));
             addFilled(r, g, gbk("张三"), free11);
         },
         {{1, 1}}},
        {"a hand edit in a class view",
         [&](Roster& r, CellArray& g) {
             showClassView(g, view);
             r.classViewShown(g);
             g.setCellText(3, 3, gbk("开会"));
         },
         {{3, 3}}},
        {"a removed member's cells",
         [&](Roster& r, CellArray& g) {
             const int id = addFilled(r, g, gbk("张三"), free11);
             addFilled(r, g, gbk("李四"), free11);
             r.remove(id, g);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Roster roster;
        CellArray grid;
        c.steps(roster, grid);
        // Checked before rebuilding, so the list reflects the steps alone.
        EXPECT_EQ(roster.cellsLostByRebuild(grid), c.lost);
        // Whatever was lost, a rebuild leaves nothing more to lose.
        roster.rebuild(grid);
        EXPECT_EQ(roster.cellsLostByRebuild(grid), std::vector<SlotPosition>{});
    }
}

TEST(RosterInspector, NamesFromTheRosterOrTheCellAsItIs) {
    Roster roster;
    CellArray grid;
    addFilled(roster, grid, gbk("欧阳-明"), freeAt({{1, 1}, {1, 2}}));
    addFilled(roster, grid, gbk("张三"), freeAt({{1, 1}}), "c1");
    addFilled(roster, grid, gbk("张三"), freeAt({{1, 1}}), "c2");
    grid.setCellText(1, 2, gbk("欧阳-明-王五"));
    grid.setCellText(2, 1, gbk("开会"));

    struct Case {
        const char* label;
        SlotPosition slot;
        const char* shown;
    };
    const Case cases[] = {
        {"three members, two of one name", {1, 1}, "3 人空闲\n欧阳-明\n张三\n张三"},
        {"edited by hand", {1, 2}, "欧阳-明-王五"},
        {"text but no member", {2, 1}, "开会"},
        {"empty", {3, 3}, "0 人空闲"},
        {"a header cell", {0, 1}, ""},
        {"past the last block", {1, 6}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(roster.slotInspectorText(c.slot.row, c.slot.column, grid), gbk(c.shown));
    }
}

TEST(RosterStates, FailuresCancelsAndRetryAppendInTheOrderTheNamesGoIn) {
    Roster roster;
    CellArray grid;
    const int a = roster.add(gbk("甲"), "c", "t", "T");
    const int b = roster.add(gbk("乙"), "c", "t", "T");
    const int c = roster.add(gbk("丙"), "c", "t", "T");

    // An empty page cut short, with the failure set afterwards to choose the state.
    ClassTimetable cutShort = cutClassTimetable("");
    cutShort.failure = RequestFailure::TimedOut;
    EXPECT_TRUE(roster.applyTimetable(a, cutShort, grid));
    EXPECT_EQ(roster.find(a)->state, MemberState::Failed);
    // A timed-out request makes the member Failed, with the reason kept as text.
    EXPECT_EQ(roster.find(a)->failureReason, "教务网站响应超时，请稍后重试");

    ClassTimetable interrupted = cutShort;
    interrupted.failure = RequestFailure::Interrupted;
    EXPECT_TRUE(roster.applyTimetable(c, interrupted, grid));
    // An interrupted request makes the member Cancelled rather than Failed.
    EXPECT_EQ(roster.find(c)->state, MemberState::Cancelled);

    EXPECT_TRUE(roster.applyTimetable(b, freeAt({{1, 1}}), grid));
    // applyTimetable refuses a member that is already Filled and returns false.
    EXPECT_FALSE(roster.applyTimetable(b, freeAt({{1, 1}}), grid)) << "filled twice";
    EXPECT_FALSE(roster.markInProgress(b)) << "only a failed or cancelled member is retried";

    ASSERT_TRUE(roster.markInProgress(a));
    // Marking a member in progress clears its old failure reason.
    EXPECT_TRUE(roster.find(a)->failureReason.empty());
    EXPECT_TRUE(roster.applyTimetable(a, freeAt({{1, 1}}), grid));
    // The retried 甲 goes in after 乙, so cells follow fill order, not roster order.
    EXPECT_EQ(grid.cellText(1, 1), gbk("乙-甲"));
    EXPECT_EQ(roster.slotInspectorText(1, 1, grid), gbk("2 人空闲\n乙\n甲"));
    EXPECT_TRUE(roster.remove(b, grid).cellsLeftAsTheyWere.empty());
    EXPECT_EQ(grid.cellText(1, 1), gbk("甲"));

    // A rebuild puts the names into roster order.
    ASSERT_TRUE(roster.markInProgress(c));
    const int d = roster.add(gbk("丁"), "c", "t", "T");
    EXPECT_TRUE(roster.applyTimetable(d, freeAt({{1, 1}}), grid));
    EXPECT_TRUE(roster.applyTimetable(c, freeAt({{1, 1}}), grid));
    // 丁 was filled before the retried 丙, so 丙 comes last here.
    EXPECT_EQ(grid.cellText(1, 1), gbk("甲-丁-丙"));
    roster.rebuild(grid);
    // The rebuild reorders the names into roster order: 甲, 丙, 丁. 乙 was removed.
    EXPECT_EQ(grid.cellText(1, 1), gbk("甲-丙-丁"));
}

TEST(RosterStates, RefillStartsFromAnEmptyTableInRosterOrder) {
    Roster roster;
    CellArray grid;
    const int a = addFilled(roster, grid, gbk("甲"), freeAt({{1, 1}}));
    const int b = roster.add(gbk("乙"), "c", "t", "T");
    roster.markFailed(b, "x");
    grid.setCellText(6, 5, gbk("手写"));

    // Every member is returned in roster order, filled and failed alike. Their ids are what a
    // caller would fetch again.
    EXPECT_EQ(roster.clearForRefill(grid), (std::vector<int>{a, b}));
    // The grid is emptied entirely, hand-written (6,5) included.
    EXPECT_EQ(grid.cells, CellArray().cells);
    for (const RosterMember& member : roster.members()) {
        EXPECT_EQ(member.state, MemberState::InProgress);
        EXPECT_TRUE(member.cells.empty());
    }
    roster.applyTimetable(a, freeAt({{1, 1}, {2, 2}}), grid);
    roster.applyTimetable(b, freeAt({{1, 1}}), grid);
    // Filling in roster order after the clear gives 甲 before 乙 in the shared cell.
    EXPECT_EQ(grid.cellText(1, 1), gbk("甲-乙"));
    EXPECT_EQ(grid.cellText(2, 2), gbk("甲"));
}

TEST(RosterFailureText, NamesTheCauseOrThePage) {
    struct Case {
        const char* label;
        const char* page;
        RequestFailure failure;
        const char* message;
    };
    const Case cases[] = {
        {"complete page", nullptr, RequestFailure::None, ""},
        {"refused", "", RequestFailure::CannotConnect, "无法连接教务网站，请检查网络后重试"},
        {"time-out", "", RequestFailure::TimedOut, "教务网站响应超时，请稍后重试"},
        {"cut off", "", RequestFailure::ConnectionCut, "与教务网站的连接中断，请重试"},
        {"redirects", "", RequestFailure::TooManyRedirects, "教务网站的网页不断跳转，无法打开"},
        {"too large", "", RequestFailure::TooLarge, "教务网站返回的网页过大"},
        {"empty body", "", RequestFailure::None, "教务网站返回了空白网页"},
        {"other page", "<html>404</html>", RequestFailure::None,
         "无法读取课表：网页格式与预期不符"},
        {"no HTTP", "", RequestFailure::NotHttp, "无法读取课表：网页格式与预期不符"},
        {"program ending", "", RequestFailure::Interrupted, ""},
    };
    const SampleTerm& term = sampleTerms()[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ClassTimetable timetable = cutClassTimetable(
            c.page ? Text(c.page) : sampleTimetablePage(term.code, term.classes[0].name));
        timetable.failure = c.failure;
        EXPECT_EQ(timetableFailureMessage(timetable), c.message);
    }
}

TEST(RosterTexts, StatesAndSlots) {
    EXPECT_STREQ(memberStateText(MemberState::InProgress), "进行中");
    EXPECT_STREQ(memberStateText(MemberState::Filled), "已填入");
    EXPECT_STREQ(memberStateText(MemberState::Failed), "失败");
    EXPECT_STREQ(memberStateText(MemberState::Cancelled), "已取消");
    // slotName takes the 1-based slot, giving day then block. Row 0, a header row, has no name.
    EXPECT_EQ(slotName({1, 1}), "周一 第1、2节");
    EXPECT_EQ(slotName({7, 5}), "周日 晚上");
    EXPECT_EQ(slotName({0, 1}), "");
}

}  // namespace
}  // namespace tavolin
