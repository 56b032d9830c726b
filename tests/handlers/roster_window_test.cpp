// The roster in the running program, through the real windows driven as a user drives them
// (tests/support/driver.h): "填入" and the roster, the slot inspector, the question before a class
// view, the roster window's actions, and a whole list read, corrected and filled in at once,
// against the sample site on loopback, with chosen classes held, failing or extra.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "roster/batch_engine.h"
#include "roster/heat_colours.h"
#include "roster/roster.h"
#include "sample-site/sample_site.h"
#include "shell/controls.h"
#include "site/markers.h"
#include "test_support.h"
#include "web/http.h"
#include "web/unicode.h"
#include "windows_test.h"
#include "xls_check.h"

namespace tavolin {
namespace {

using namespace std::chrono_literals;
using testing::Button;
using testing::RosterButton;
using testing::TableRow;

using Grid = std::array<std::array<Text, 5>, 7>;

constexpr int termIndex = 2;  // 20170A, 24 classes
const char* const termName = "2017-2018学年第一学期";
const char* const overwriteQuestion = "显示班级课表会覆盖已填入的空闲表，是否继续？";
const char* const pageShape = "无法读取课表：网页格式与预期不符";
const std::string timetablePath = "/SSJWC/JWGL/SSPK8080GB/SBPKJH/BRKB_BJ.ASP";
const std::string classListPath = "/SSJWC/JWGL/SSPK8080GB/SBPKJH/PKleft.asp";

const SampleTerm& workTerm() {
    return sampleTerms()[termIndex];
}

std::string className(int index) {
    return textToUtf8(workTerm().classes.at(index).name);
}

struct Member {
    const char* name;  // UTF-8
    int classIndex;
};

// The value of a query key in a request target, as sent.
std::string queryValue(const std::string& target, const std::string& key) {
    const std::size_t at = target.find(key + "=");
    if (at == std::string::npos) return {};
    const std::size_t start = at + key.size() + 1;
    return target.substr(start, target.find('&', start) - start);
}

// The sample site's timetables for chosen classes held until released, or failing; and extra
// classes in the term's class list. Lives beside the site for one test; a request still held
// when the test ends is let go.
class SiteControl {
public:
    explicit SiteControl(SampleSite& site) : site_(site), state_(std::make_shared<State>()) {
        site_.setPageOverride(
            [state = state_](const std::string& target) { return state->answer(target); });
    }
    ~SiteControl() {
        release();
        site_.setPageOverride(nullptr);
    }

    void hold(int classIndex) {
        const std::lock_guard lock(state_->mutex);
        state_->held.insert(key(classIndex));
    }
    void release() {
        {
            const std::lock_guard lock(state_->mutex);
            state_->held.clear();
        }
        state_->released.notify_all();
    }
    void fail(int classIndex, bool failing) {
        const std::lock_guard lock(state_->mutex);
        if (failing) {
            state_->failing.insert(key(classIndex));
        } else {
            state_->failing.erase(key(classIndex));
        }
    }
    void addClass(const std::string& utf8) {
        const std::lock_guard lock(state_->mutex);
        state_->extraClasses.push_back(utf8ToText(utf8));
    }
    // Timetable requests so far, per class as sent.
    int timetableRequests() const {
        const std::lock_guard lock(state_->mutex);
        int count = 0;
        for (const auto& [name, requests] : state_->requests) count += requests;
        return count;
    }
    int timetableRequestsFor(int classIndex) const {
        const std::lock_guard lock(state_->mutex);
        const auto at = state_->requests.find(key(classIndex));
        return at == state_->requests.end() ? 0 : at->second;
    }
    int requestsHeld() const {
        const std::lock_guard lock(state_->mutex);
        return state_->waiting;
    }

private:
    static std::string key(int classIndex) {
        return percentEncodeQuiet(workTerm().classes.at(classIndex).name, true, false);
    }

    struct State {
        std::mutex mutex;
        std::condition_variable released;
        std::set<std::string> held;
        std::set<std::string> failing;
        std::map<std::string, int> requests;
        TextList extraClasses;
        int waiting = 0;

        std::optional<Text> answer(const std::string& target) {
            std::unique_lock lock(mutex);
            if (target.starts_with(classListPath) && !extraClasses.empty()) {
                const Text code = queryValue(target, "XMXH");
                Text page = sampleClassListPage(code);
                const Text end = classListEndHead + code;
                const std::size_t at = page.find(end);
                if (at == Text::npos) return std::nullopt;
                Text options;
                for (const Text& name : extraClasses)
                    options += "</option>\r\n\t\t\t\t\t\t\t<option value='" + name + "'>" + name;
                page.insert(at, options);
                return page;
            }
            if (!target.starts_with(timetablePath)) return std::nullopt;
            const std::string name = queryValue(target, "NwZC");
            ++requests[name];
            ++waiting;
            // A test that forgets to release fails rather than hangs.
            released.wait_for(lock, 20s, [&] { return !held.contains(name); });
            --waiting;
            if (failing.contains(name)) return Text("<html>maintenance</html>");
            return std::nullopt;
        }
    };

    SampleSite& site_;
    std::shared_ptr<State> state_;
};

class RosterWindows : public testing::WindowsTest {
protected:
    static void SetUpTestSuite() { site = std::make_unique<SampleSite>(); }
    static void TearDownTestSuite() { site.reset(); }

    void SetUp() override {
        ASSERT_NE(site->port(), 0);
        control = std::make_unique<SiteControl>(*site);
        setTestRoute(siteHost(), sitePort(), site->port());
        WindowsTest::SetUp();
        testing::click(Button::LoadTermsClicked);
        testing::chooseItem(ListRole::TermList, termIndex);
        testing::click(Button::AddMemberClicked);
        testing::clipboardHistory().clear();
        site->clearReceivedTargets();
    }

    void TearDown() override {
        WindowsTest::TearDown();
        control.reset();
        clearTestRoute();
        // Workers of a cancelled batch end once their request does; none may outlive the test.
        EXPECT_TRUE(
            testing::waitUntil([] { return BatchEngine::liveWorkerThreads() == 0; }, 30000));
    }

    static void fillIn(const Member& member) {
        testing::typeName(member.name);
        testing::chooseItem(ListRole::DialogClassList, member.classIndex);
        testing::click(Button::FillInClicked);
    }

    static Grid body() {
        Grid grid;
        for (int day = 0; day < 7; ++day)
            for (int block = 0; block < 5; ++block)
                grid[day][block] = getCellText(day + 1, block + 1);
        return grid;
    }

    // The free-period table of the members filled in one by one, from the site's own data.
    static Grid expectedTable(const std::vector<Member>& members, Grid grid = {}) {
        for (const Member& member : members) {
            const SampleClass& sampleClass = workTerm().classes.at(member.classIndex);
            for (int day = 0; day < 7; ++day) {
                for (int block = 0; block < 5; ++block) {
                    if (sampleClass.isFree(day, block))
                        grid[day][block] =
                            appendMemberName(grid[day][block], utf8ToText(member.name));
                }
            }
        }
        return grid;
    }

    // The class view's grid, as a class choice writes it.
    static Grid classView(int classIndex) {
        const SampleClass& sampleClass = workTerm().classes.at(classIndex);
        Grid grid;
        for (int day = 0; day < 7; ++day)
            for (int block = 0; block < 5; ++block)
                grid[day][block] = sampleClass.isFree(day, block)
                                       ? utf8ToText("无")
                                       : sampleClass.lessons[day][block] + "</td>";
        return grid;
    }

    static void expectGrid(const Grid& expected) {
        const Grid actual = body();
        for (int day = 0; day < 7; ++day) {
            for (int block = 0; block < 5; ++block) {
                SCOPED_TRACE("cell " + std::to_string(day + 1) + "," + std::to_string(block + 1));
                EXPECT_EQ(textToUtf8(actual[day][block]), textToUtf8(expected[day][block]));
            }
        }
    }

    static int freeSlots(int classIndex) {
        int count = 0;
        for (int day = 0; day < 7; ++day)
            for (int block = 0; block < 5; ++block)
                count += workTerm().classes.at(classIndex).isFree(day, block) ? 1 : 0;
        return count;
    }

    // A slot (row, column) free for every class listed and taken for every other one listed.
    static std::pair<int, int> slotWhere(const std::vector<int>& free,
                                         const std::vector<int>& taken) {
        for (int day = 0; day < 7; ++day) {
            for (int block = 0; block < 5; ++block) {
                bool fits = true;
                for (const int c : free) fits = fits && workTerm().classes[c].isFree(day, block);
                for (const int c : taken) fits = fits && !workTerm().classes[c].isFree(day, block);
                if (fits) return {day + 1, block + 1};
            }
        }
        ADD_FAILURE() << "no such slot in the sample data";
        return {1, 1};
    }

    static TableRow filledRow(const Member& member) {
        return {member.name, className(member.classIndex), termName, "已填入",
                std::to_string(freeSlots(member.classIndex))};
    }

    // A list line: name TAB class.
    static std::string listLine(const Member& member) {
        return std::string(member.name) + "\t" + className(member.classIndex) + "\r\n";
    }

    static void openBatchPane() {
        if (!testing::rosterWindowShown()) testing::openRosterWindow();
        if (!testing::batchPaneShown()) testing::click(RosterButton::ShowBatchPane);
    }

    static void readList(const std::string& utf8) {
        openBatchPane();
        testing::pasteIntoListBox(utf8);
        testing::click(RosterButton::ReadList);
    }

    static bool batchDone(int total) {
        const testing::ProgressSeen seen = testing::progress();
        return !testing::isEnabled(RosterButton::CancelBatch) &&
               seen.text == "已完成 " + std::to_string(total) + " / " + std::to_string(total);
    }

    static void waitForBatch(int total) {
        ASSERT_TRUE(testing::waitUntil([total] { return batchDone(total); }, 20000))
            << testing::progress().text;
    }

    static std::vector<std::string> notes() {
        std::vector<std::string> shown;
        for (const testing::PreviewRow& row : testing::previewTable())
            shown.push_back(row.cells[3]);
        return shown;
    }

    static std::vector<std::string> states() {
        std::vector<std::string> shown;
        for (const TableRow& row : testing::memberTable()) shown.push_back(row[3]);
        return shown;
    }

    static inline std::unique_ptr<SampleSite> site;
    std::unique_ptr<SiteControl> control;
};

TEST_F(RosterWindows, FillInJoinsTheRosterAndTheCellsSayWhoIsFree) {
    // A name holding "-", a name inside a longer one, and one name in two classes.
    const std::vector<Member> members = {{"欧阳-明", 0}, {"张三", 0}, {"张三丰", 0}, {"张三", 5}};
    for (const Member& member : members) fillIn(member);
    expectGrid(expectedTable(members));
    EXPECT_TRUE(testing::messages().empty());

    testing::openRosterWindow();
    std::vector<TableRow> expectedRows;
    for (const Member& member : members) expectedRows.push_back(filledRow(member));
    EXPECT_EQ(testing::memberTable(), expectedRows);
    EXPECT_EQ(testing::rosterStatus(), "共 4 人：已填入 4 人");

    const auto [bothRow, bothColumn] = slotWhere({0, 5}, {});
    const auto [onlyRow, onlyColumn] = slotWhere({0}, {5});
    const auto [noneRow, noneColumn] = slotWhere({}, {0, 5});
    struct Case {
        const char* name;
        int row, column;
        std::string tip;
    };
    const Case cases[] = {
        {"both classes free", bothRow, bothColumn, "4 人空闲\n欧阳-明\n张三\n张三丰\n张三"},
        {"one class free", onlyRow, onlyColumn, "3 人空闲\n欧阳-明\n张三\n张三丰"},
        {"nobody free", noneRow, noneColumn, "0 人空闲"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(testing::hoverCell(c.row, c.column), c.tip);
        EXPECT_EQ(testing::moveToCellByKeys(c.row, c.column), c.tip);
    }
    // A cell edited by hand says what it holds, markup-like text and all.
    testing::editCell(bothRow, bothColumn, "张三-<b>开会</b>");
    EXPECT_EQ(testing::hoverCell(bothRow, bothColumn), "张三-<b>开会</b>");
    EXPECT_EQ(testing::moveToCellByKeys(bothRow, bothColumn), "张三-<b>开会</b>");

    // A timetable that cannot be had: the message as before, and the member listed as failed.
    control->fail(2, true);
    const Grid before = body();
    fillIn({"李四", 2});
    ASSERT_EQ(testing::messages().size(), 1u);
    EXPECT_EQ(testing::messages()[0].text, pageShape);
    EXPECT_EQ(testing::messages()[0].icon, MessageIcon::Warning);
    expectGrid(before);
    EXPECT_EQ(testing::memberTable().back(),
              (TableRow{"李四", className(2), termName, std::string("失败：") + pageShape, ""}));
    EXPECT_EQ(testing::rosterStatus(), "共 5 人：已填入 4 人，失败 1 人");
}

TEST_F(RosterWindows, AClassChoiceAsksBeforeItOverwritesTheTableAndRebuildBringsTheMembersBack) {
    // Nothing filled in: the class view needs no question.
    testing::answerQuestions(false);
    testing::chooseItem(ListRole::ClassList, 5);
    expectGrid(classView(5));
    EXPECT_TRUE(testing::questions().empty());

    // Names after the view: 否 leaves the grid and the list's choice as they were.
    fillIn({"Li", 0});
    const Grid filled = expectedTable({{"Li", 0}}, classView(5));
    expectGrid(filled);
    testing::pickItem(ListRole::ClassList, 6);
    ASSERT_EQ(testing::questions().size(), 1u);
    EXPECT_EQ(testing::questions()[0].text, overwriteQuestion);
    expectGrid(filled);
    EXPECT_EQ(testing::chosen(ListRole::ClassList), 5);

    // 是 shows the class; another class over a pure view needs no question.
    testing::answerQuestions(true);
    testing::chooseItem(ListRole::ClassList, 6);
    expectGrid(classView(6));
    testing::chooseItem(ListRole::ClassList, 7);
    expectGrid(classView(7));
    EXPECT_EQ(testing::questions().size(), 2u);

    // The members come back; the class view is the roster's to overwrite.
    testing::openRosterWindow();
    testing::click(RosterButton::Rebuild);
    expectGrid(expectedTable({{"Li", 0}}));
    EXPECT_EQ(testing::questions().size(), 2u);

    // A hand edit is text a class view would overwrite too.
    testing::chooseItem(ListRole::ClassList, 3);
    EXPECT_EQ(testing::questions().size(), 3u);
    testing::editCell(1, 1, "开会");
    testing::chooseItem(ListRole::ClassList, 4);
    EXPECT_EQ(testing::questions().size(), 4u);
    expectGrid(classView(4));
}

TEST_F(RosterWindows, RemovingMembersTakesTheirNamesOutOfExactlyTheirCells) {
    const std::vector<Member> members = {{"欧阳-明", 0}, {"张三", 0}, {"张三丰", 0}, {"张三", 5}};
    for (const Member& member : members) fillIn(member);
    // A hand edit in a cell of 张三 of the first class.
    const auto [editedRow, editedColumn] = slotWhere({0}, {});
    testing::editCell(editedRow, editedColumn, "开会");
    testing::openRosterWindow();

    testing::selectMembers({1});
    ASSERT_TRUE(testing::isEnabled(RosterButton::Remove));
    testing::click(RosterButton::Remove);
    Grid expected = expectedTable({{"欧阳-明", 0}, {"张三丰", 0}, {"张三", 5}});
    expected[editedRow - 1][editedColumn - 1] = utf8ToText("开会");
    expectGrid(expected);
    const std::string left =
        "以下单元格已被手动修改，未作改动：" + slotName({editedRow, editedColumn});
    ASSERT_EQ(testing::messages().size(), 1u);
    EXPECT_EQ(testing::messages()[0].text, left);
    EXPECT_EQ(testing::memberTable(),
              (std::vector<TableRow>{filledRow({"欧阳-明", 0}), filledRow({"张三丰", 0}),
                                     filledRow({"张三", 5})}));

    // Two at once; the hand-edited cell is named once.
    testing::messages().clear();
    testing::selectMembers({0, 2});
    testing::click(RosterButton::Remove);
    expected = expectedTable({{"张三丰", 0}});
    expected[editedRow - 1][editedColumn - 1] = utf8ToText("开会");
    expectGrid(expected);
    ASSERT_EQ(testing::messages().size(), 1u);
    EXPECT_EQ(testing::messages()[0].text, left);
    EXPECT_EQ(testing::memberTable(), std::vector<TableRow>{filledRow({"张三丰", 0})});
    EXPECT_FALSE(testing::isEnabled(RosterButton::Remove));
}

TEST_F(RosterWindows, AListIsReadCheckedAndFilledInAsOneByOneWould) {
    const std::string list =
        "姓名\t班级\r\n"
        "陈静\t" +
        className(0) +
        "\r\n"
        "林晓," +
        className(5) +
        "\r\n"
        "Zhou Wei\t" +
        className(2) +
        "\r\n"
        "\r\n   \r\n"
        "何平，" +
        className(7) +
        "\r\n"
        "苏昇 " +
        className(4) +
        "\r\n"                             // spaces: the name is the first word
        "赵一鸣\t英语口译1701班\r\n"       // the class without its space
        "Ann-Marie\t计算机１７０１班\r\n"  // full-width digits
        "\"王\t芳\"\t" +
        className(2) +
        "\r\n"  // a quoted name holding a TAB
        "𠀀丽\t" +
        className(1) + "\r\n";  // a name outside GBK
    const std::vector<Member> members = {
        {"陈静", 0},   {"林晓", 5},      {"Zhou Wei", 2}, {"何平", 7}, {"苏昇", 4},
        {"赵一鸣", 4}, {"Ann-Marie", 0}, {"王 芳", 2},    {"𠀀丽", 1},
    };
    readList(list);

    const std::vector<testing::PreviewRow> preview = testing::previewTable();
    ASSERT_EQ(preview.size(), members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        SCOPED_TRACE(members[i].name);
        EXPECT_EQ(preview[i].cells[1], members[i].name);
        EXPECT_EQ(preview[i].cells[2], className(members[i].classIndex));
        EXPECT_FALSE(preview[i].marked);
    }
    EXPECT_EQ(preview[0].cells[0], "2");
    EXPECT_EQ(preview[5].cells[3], "写作“英语口译1701班”");
    EXPECT_EQ(testing::batchSummary(), "共 9 行：9 人将填入（" + std::string(termName) + "）");
    EXPECT_EQ(testing::chosenPreviewLine(), -1);
    // Nothing is fetched before "开始".
    EXPECT_EQ(control->timetableRequests(), 0);
    ASSERT_TRUE(testing::isEnabled(RosterButton::StartBatch));

    testing::click(RosterButton::StartBatch);
    EXPECT_FALSE(testing::isEnabled(RosterButton::StartBatch));
    waitForBatch(static_cast<int>(members.size()));
    expectGrid(expectedTable(members));
    std::vector<TableRow> expectedRows;
    for (const Member& member : members) expectedRows.push_back(filledRow(member));
    EXPECT_EQ(testing::memberTable(), expectedRows);
    const testing::ProgressSeen seen = testing::progress();
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.value, seen.maximum);
    EXPECT_EQ(seen.maximum, 9);
    // Each class's page once.
    for (const int classIndex : {0, 1, 2, 4, 5, 7}) {
        SCOPED_TRACE(classIndex);
        EXPECT_EQ(control->timetableRequestsFor(classIndex), 1);
    }
    // The list was taken: nothing to start twice.
    EXPECT_EQ(testing::listBoxText(), "");
    EXPECT_TRUE(testing::previewTable().empty());
    EXPECT_TRUE(testing::messages().empty());
}

TEST_F(RosterWindows, LinesThatNeedTheUserAreShownBeforeAnythingIsFetched) {
    control->addClass("英语口译1701班");
    testing::chooseItem(ListRole::TermList, termIndex);  // the class lists with the extra class
    struct Case {
        const char* name;
        std::string list;
        std::vector<std::string> notes;
        std::vector<bool> marked;
        std::string summary;
        bool startable;
    };
    const Case cases[] = {
        {"a name only",
         "张三\r\n" + listLine({"李四", 1}),
         {"缺少班级", ""},
         {true, false},
         "共 2 行：1 人将填入；1 行需要修改",
         false},
        {"a class of another term",
         "张三\t" + textToUtf8(sampleTerms()[3].classes[0].name),
         {"本学期没有班级“" + textToUtf8(sampleTerms()[3].classes[0].name) + "”"},
         {true},
         "共 1 行：0 人将填入；1 行需要修改",
         false},
        {"an unknown class with suggestions",
         "张三\t计算机",
         {"本学期没有班级“计算机”，可能是：" + className(0) + "、" + className(8) + "、" +
          className(16)},
         {true},
         "共 1 行：0 人将填入；1 行需要修改",
         false},
        {"an ambiguous class",
         "张三\t英语　口译1701班",
         {"班级“英语　口译1701班”不唯一：" + className(4) + "、英语口译1701班"},
         {true},
         "共 1 行：0 人将填入；1 行需要修改",
         false},
        {"the same member twice",
         listLine({"张三", 1}) + listLine({"张三", 1}),
         {"", "与第 1 行重复，不填入"},
         {false, true},
         "共 2 行：1 人将填入；1 行重复，不填入",
         true},
        {"one name in two classes",
         listLine({"张三", 1}) + listLine({"张三", 2}),
         {"", ""},
         {false, false},
         "共 2 行：2 人将填入",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        readList(c.list);
        EXPECT_EQ(notes(), c.notes);
        std::vector<bool> marked;
        for (const testing::PreviewRow& row : testing::previewTable()) marked.push_back(row.marked);
        EXPECT_EQ(marked, c.marked);
        EXPECT_EQ(testing::batchSummary(), c.summary + "（" + termName + "）");
        EXPECT_EQ(testing::isEnabled(RosterButton::StartBatch), c.startable);
        EXPECT_TRUE(testing::messages().empty());
    }
    EXPECT_EQ(control->timetableRequests(), 0);
}

TEST_F(RosterWindows, LinesAreCorrectedDroppedAndKeptBeforeTheBatch) {
    readList("张三\t计算机\r\n李四\r\n" + listLine({"王五", 0}) + listLine({"王五", 0}) +
             listLine({"赵六", 6}));
    // The first line that needs the user is chosen, its suggestions offered.
    EXPECT_EQ(testing::chosenPreviewLine(), 0);
    EXPECT_EQ(testing::correctionName(), "张三");
    EXPECT_EQ(testing::correctionClass(), "计算机");
    EXPECT_EQ(testing::classSuggestions(),
              (std::vector<std::string>{className(0), className(8), className(16)}));
    EXPECT_FALSE(testing::isEnabled(RosterButton::StartBatch));

    testing::typeCorrection("张三", className(8));
    testing::click(RosterButton::ApplyCorrection);
    EXPECT_EQ(testing::previewTable()[0].cells, (TableRow{"1", "张三", className(8), ""}));

    // No class at all: the whole class list to choose from; full-width letters match loosely.
    testing::choosePreviewLine(1);
    EXPECT_EQ(testing::classSuggestions().size(), workTerm().classes.size());
    testing::typeCorrection("李四", "ＵＩ设计1701班");
    testing::click(RosterButton::ApplyCorrection);
    EXPECT_EQ(testing::previewTable()[1].cells,
              (TableRow{"2", "李四", className(2), "写作“ＵＩ设计1701班”"}));

    // The repeat filled in after all; a line taken out.
    testing::choosePreviewLine(3);
    EXPECT_EQ(testing::captionOf(RosterButton::KeepRepeat), "保留重复");
    testing::click(RosterButton::KeepRepeat);
    EXPECT_EQ(testing::captionOf(RosterButton::KeepRepeat), "不保留重复");
    EXPECT_EQ(testing::previewTable()[3].cells[3], "与第 3 行重复，仍将填入");
    EXPECT_FALSE(testing::previewTable()[3].marked);
    testing::choosePreviewLine(4);
    testing::click(RosterButton::DropLine);
    EXPECT_TRUE(testing::previewTable()[4].dropped);
    EXPECT_EQ(testing::captionOf(RosterButton::DropLine), "恢复此行");
    EXPECT_EQ(testing::batchSummary(),
              "共 5 行：4 人将填入；1 行已移除（" + std::string(termName) + "）");
    EXPECT_EQ(control->timetableRequests(), 0);

    ASSERT_TRUE(testing::isEnabled(RosterButton::StartBatch));
    testing::click(RosterButton::StartBatch);
    waitForBatch(4);
    expectGrid(expectedTable({{"张三", 8}, {"李四", 2}, {"王五", 0}, {"王五", 0}}));

    // Every line with a problem out at once.
    readList("张三\r\n李四\t无此班\r\n" + listLine({"王五", 3}));
    EXPECT_FALSE(testing::isEnabled(RosterButton::StartBatch));
    testing::click(RosterButton::DropProblemLines);
    EXPECT_EQ(testing::batchSummary(),
              "共 3 行：1 人将填入；2 行已移除（" + std::string(termName) + "）");
    EXPECT_TRUE(testing::isEnabled(RosterButton::StartBatch));
}

// What changed between reading the list and "开始" is not filled in blindly: the term chosen since,
// or the same member filled in meanwhile.
TEST_F(RosterWindows, StartChecksTheListAgainstTheTermAndTheRosterOfNow) {
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        std::string message;
    };
    const Case cases[] = {
        {"another term chosen", [] { testing::chooseItem(ListRole::TermList, 0); },
         "主窗口所选的学期已改变，请点“读取名单”按新学期重新检查"},
        {"the member filled in",
         [] {
             fillIn({"甲", 0});
         },
         "成员名单在读取名单后有了变化，请再核对一遍重复的成员"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::chooseItem(ListRole::TermList, termIndex);
        readList(listLine({"甲", 0}));
        ASSERT_TRUE(testing::isEnabled(RosterButton::StartBatch));
        c.meanwhile();
        testing::messages().clear();
        testing::click(RosterButton::StartBatch);
        ASSERT_EQ(testing::messages().size(), 1u);
        EXPECT_EQ(testing::messages()[0].text, c.message);
        EXPECT_FALSE(testing::progress().shown);
    }
    EXPECT_EQ(notes(), std::vector<std::string>{"已在成员名单中，不填入"});
    EXPECT_FALSE(testing::isEnabled(RosterButton::StartBatch));
}

TEST_F(RosterWindows, TenThousandLinesAreReadAndTheirProblemsDropped) {
    std::string list;
    for (int i = 0; i < 10000; ++i) {
        // Every hundredth line without a class.
        // Appended piece by piece: GCC 12 reports a false -Wrestrict for literal + string here.
        list += "成员";
        list += std::to_string(i);
        if (i % 100 != 0) {
            list += '\t';
            list += className(i % 24);
        }
        list += '\n';
    }
    readList(list);
    ASSERT_EQ(testing::previewTable().size(), 10000u);
    EXPECT_EQ(testing::batchSummary(),
              "共 10000 行：9900 人将填入；100 行需要修改（" + std::string(termName) + "）");
    testing::click(RosterButton::DropProblemLines);
    EXPECT_EQ(testing::batchSummary(),
              "共 10000 行：9900 人将填入；100 行已移除（" + std::string(termName) + "）");
    EXPECT_TRUE(testing::isEnabled(RosterButton::StartBatch));
    EXPECT_EQ(control->timetableRequests(), 0);
}

TEST_F(RosterWindows, CancellingMidwayKeepsTheFilledAndHalfWritesNone) {
    const std::vector<Member> members = {{"甲", 0}, {"乙", 1}, {"丙", 2}, {"丁", 3}, {"戊", 0}};
    control->hold(2);
    std::string list;
    for (const Member& member : members) list += listLine(member);
    readList(list);
    testing::click(RosterButton::StartBatch);
    // The list's order stops at the held class.
    ASSERT_TRUE(testing::waitUntil([] { return testing::progress().text == "已完成 2 / 5"; }));
    EXPECT_EQ(testing::rosterStatus(), "共 5 人：已填入 2 人，进行中 3 人");
    ASSERT_TRUE(testing::isEnabled(RosterButton::CancelBatch));

    testing::click(RosterButton::CancelBatch);
    EXPECT_EQ(states(),
              (std::vector<std::string>{"已填入", "已填入", "已取消", "已取消", "已取消"}));
    EXPECT_EQ(testing::progress().text, "已取消：已完成 2 / 5");
    EXPECT_FALSE(testing::isEnabled(RosterButton::CancelBatch));
    // The late answer changes nothing.
    control->release();
    ASSERT_TRUE(testing::waitUntil([] { return BatchEngine::liveWorkerThreads() == 0; }));
    testing::waitUntil([] { return false; }, 200);
    expectGrid(expectedTable({members[0], members[1]}));
    EXPECT_EQ(states(),
              (std::vector<std::string>{"已填入", "已填入", "已取消", "已取消", "已取消"}));

    // The cancelled ones are retried and take their places in the list's order.
    testing::selectMembers({2, 3, 4});
    ASSERT_TRUE(testing::isEnabled(RosterButton::Retry));
    testing::click(RosterButton::Retry);
    waitForBatch(3);
    expectGrid(expectedTable(members));
    EXPECT_EQ(testing::rosterStatus(), "共 5 人：已填入 5 人");
}

TEST_F(RosterWindows, MembersOfAFailingClassFailWithTheReasonAndARetryFillsThem) {
    const std::vector<Member> members = {{"甲", 0}, {"乙", 1}, {"丙", 2}, {"丁", 1}};
    control->fail(1, true);
    std::string list;
    for (const Member& member : members) list += listLine(member);
    readList(list);
    testing::click(RosterButton::StartBatch);
    waitForBatch(4);
    const std::string failed = std::string("失败：") + pageShape;
    EXPECT_EQ(states(), (std::vector<std::string>{"已填入", failed, "已填入", failed}));
    EXPECT_EQ(testing::rosterStatus(), "共 4 人：已填入 2 人，失败 2 人");
    expectGrid(expectedTable({members[0], members[2]}));
    // The batch tells its failures in the list, not in a box per member.
    EXPECT_TRUE(testing::messages().empty());

    // The site is back: the retried members are appended, and the rebuild puts them in order.
    control->fail(1, false);
    testing::selectMembers({1, 3});
    testing::click(RosterButton::Retry);
    waitForBatch(2);
    EXPECT_EQ(testing::rosterStatus(), "共 4 人：已填入 4 人");
    expectGrid(expectedTable({members[0], members[2], members[1], members[3]}));
    testing::click(RosterButton::Rebuild);
    expectGrid(expectedTable(members));
    EXPECT_EQ(control->timetableRequestsFor(1), 2);
}

TEST_F(RosterWindows, FillInAndAClassChoiceWhileABatchRunsKeepEveryName) {
    control->hold(0);
    readList(listLine({"甲", 0}) + listLine({"乙", 1}));
    testing::click(RosterButton::StartBatch);
    ASSERT_TRUE(testing::waitUntil([this] { return control->requestsHeld() == 1; }));
    // The windows answer while the batch waits.
    testing::click(RosterButton::ShowBatchPane);
    testing::click(RosterButton::ShowMemberPane);

    fillIn({"丙", 2});
    expectGrid(expectedTable({{"丙", 2}}));
    EXPECT_EQ(states(), (std::vector<std::string>{"进行中", "进行中", "已填入"}));
    testing::answerQuestions(true);
    testing::chooseItem(ListRole::ClassList, 4);
    EXPECT_EQ(testing::questions().size(), 1u);
    expectGrid(classView(4));

    control->release();
    waitForBatch(2);
    // Filled in after the view, as "填入" would have; the rebuild gives the table of the roster.
    expectGrid(expectedTable({{"甲", 0}, {"乙", 1}}, classView(4)));
    testing::click(RosterButton::Rebuild);
    EXPECT_EQ(testing::questions().size(), 1u);
    expectGrid(expectedTable({{"甲", 0}, {"乙", 1}, {"丙", 2}}));
}

// A name the batch fills into the cell being edited goes in when the edit ends, as if it had come
// just after: behind what was typed when the edit is kept, into the cell as it was when it is
// dropped.
TEST_F(RosterWindows, ANameFilledIntoTheCellBeingEditedGoesInWhenTheEditEnds) {
    using testing::EditEnd;
    const auto [row, column] = slotWhere({0}, {});
    struct Case {
        const char* member;
        const char* typed;
        EditEnd end;
        const char* cell;
        const char* tip;
    };
    const Case cases[] = {
        {"甲", "meeting", EditEnd::Escape, "甲", "1 人空闲\n甲"},
        {"乙", "meeting", EditEnd::Return, "meeting-乙", "meeting-乙"},
        {"丙", "开会", EditEnd::ClickElsewhere, "开会-丙", "开会-丙"},
    };
    int filled = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        control->hold(0);
        readList(listLine({c.member, 0}));
        testing::click(RosterButton::StartBatch);
        ASSERT_TRUE(testing::waitUntil([this] { return control->requestsHeld() == 1; }));
        const Text before = getCellText(row, column);
        testing::beginCellEdit(row, column, c.typed);
        control->release();
        waitForBatch(1);
        // The name is in while the editor is still open over the cell.
        ASSERT_TRUE(testing::cellEditorOpen());
        EXPECT_EQ(getCellText(row, column), appendMemberName(before, utf8ToText(c.member)));
        testing::endCellEdit(c.end);
        EXPECT_EQ(textToUtf8(getCellText(row, column)), c.cell);
        ++filled;
        EXPECT_EQ(testing::rosterStatus(),
                  "共 " + std::to_string(filled) + " 人：已填入 " + std::to_string(filled) + " 人");
        // Kept, the edit makes the cell one the user edited, which says what it holds.
        EXPECT_EQ(testing::hoverCell(row, column), c.tip);
    }
    EXPECT_TRUE(testing::messages().empty());
}

// A command that writes the whole table from the roster takes what is being typed into the cell
// first, so that it is asked about (or left alone) like any text the user wrote.
TEST_F(RosterWindows, TheRostersTableCommandsTakeWhatIsBeingTypedFirst) {
    const auto [row, column] = slotWhere({0}, {});
    fillIn({"甲", 0});
    testing::openRosterWindow();
    const std::string slot = slotName({row, column});
    struct Case {
        const char* name;
        std::function<void()> command;
        std::string asked;  // a piece of the question asked, if one must be
        std::string told;   // the message shown, if one must be
        bool memberRemoved;
    };
    const Case cases[] = {
        {"重建表格", [] { testing::click(RosterButton::Rebuild); }, slot, "", false},
        {"全部重新填入", [] { testing::click(RosterButton::RefillAll); }, slot, "", false},
        {"删除",
         [] {
             testing::selectMembers({0});
             testing::click(RosterButton::Remove);
         },
         "", "以下单元格已被手动修改，未作改动：" + slot, true},
    };
    testing::answerQuestions(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::questions().clear();
        testing::messages().clear();
        const int requestsBefore = control->timetableRequests();
        testing::beginCellEdit(row, column, "开会");
        c.command();
        EXPECT_FALSE(testing::cellEditorOpen());
        EXPECT_EQ(textToUtf8(getCellText(row, column)), "开会");
        if (c.asked.empty()) {
            EXPECT_TRUE(testing::questions().empty());
        } else {
            ASSERT_EQ(testing::questions().size(), 1u);
            EXPECT_NE(testing::questions()[0].text.find(c.asked), std::string::npos);
        }
        if (c.told.empty()) {
            EXPECT_TRUE(testing::messages().empty());
        } else {
            ASSERT_EQ(testing::messages().size(), 1u);
            EXPECT_EQ(testing::messages()[0].text, c.told);
        }
        EXPECT_EQ(testing::memberTable().empty(), c.memberRemoved);
        EXPECT_EQ(control->timetableRequests(), requestsBefore);
        // Back to the member's own cell for the next command.
        if (!c.memberRemoved) testing::editCell(row, column, "甲");
    }
}

TEST_F(RosterWindows, RefillAllAsksBeforeItLosesHandEditsAndFetchesEveryPageAgain) {
    fillIn({"甲", 0});
    fillIn({"乙", 1});
    testing::editCell(1, 1, "开会");
    testing::openRosterWindow();
    const int requestsBefore = control->timetableRequests();

    testing::answerQuestions(false);
    testing::click(RosterButton::RefillAll);
    ASSERT_EQ(testing::questions().size(), 1u);
    EXPECT_NE(testing::questions()[0].text.find(slotName({1, 1})), std::string::npos);
    EXPECT_EQ(getCellText(1, 1), utf8ToText("开会"));
    EXPECT_EQ(control->timetableRequests(), requestsBefore);

    testing::answerQuestions(true);
    testing::click(RosterButton::RefillAll);
    waitForBatch(2);
    expectGrid(expectedTable({{"甲", 0}, {"乙", 1}}));
    EXPECT_EQ(control->timetableRequests(), requestsBefore + 2);
}

TEST_F(RosterWindows, ListFilesAreReadInTheirEncoding) {
    const std::filesystem::path folder = testing::testHomeFolder() / "lists";
    std::filesystem::create_directories(folder);
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return folder / name;
    };
    struct Case {
        const char* name;
        std::filesystem::path file;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"GBK, commas, a heading",
         write("gbk.csv", utf8ToText("姓名,班级\r\n张三," + className(0) + "\r\n李四," +
                                     className(1) + "\r\n")),
         {"张三", "李四"}},
        {"UTF-8 with a mark",
         write("bom.txt", "\xEF\xBB\xBF王五\t" + className(2) + "\n"),
         {"王五"}},
        {"UTF-8 beyond GBK", write("utf8.txt", "𠀀丽\t" + className(3) + "\n"), {"𠀀丽"}},
    };
    openBatchPane();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testing::openListFileViaDialog(c.file));
        std::vector<std::string> names;
        for (const testing::PreviewRow& row : testing::previewTable()) {
            names.push_back(row.cells[1]);
            EXPECT_FALSE(row.marked);
        }
        EXPECT_EQ(names, c.names);
        EXPECT_TRUE(testing::messages().empty());
    }

    // A file far too big for a list is refused with a message.
    const std::filesystem::path big = folder / "big.txt";
    std::ofstream(big, std::ios::binary).put('x');
    std::filesystem::resize_file(big, 9 * 1024 * 1024);
    ASSERT_TRUE(testing::openListFileViaDialog(big));
    ASSERT_EQ(testing::messages().size(), 1u);
    EXPECT_EQ(testing::messages()[0].text, "文件“big.txt”太大（超过 8 MB），不是成员名单");
    EXPECT_EQ(testing::previewTable().size(), 1u);
}

TEST_F(RosterWindows, TheSavedWorkbookKeepsTheRosterInSheetsTwoAndThree) {
    const std::vector<Member> filled = {{"欧阳-明", 0}, {"𠀀丽", 5}};
    for (const Member& member : filled) fillIn(member);
    control->fail(2, true);
    fillIn({"李四", 2});
    testing::messages().clear();

    const testing::TempFolder folder;
    const std::filesystem::path file = folder.path() / "空闲表.xls";
    const testing::SaveDialogSeen seen =
        testing::saveViaDialog({{testing::SaveStep::Type, testing::utf8Of(file)}});
    ASSERT_TRUE(seen.opened);
    ASSERT_EQ(testing::messages().size(), 1u);
    EXPECT_EQ(testing::messages()[0].text, "保存完毕");

    const auto u16 = [](const std::string& utf8) { return unicode::utf8ToUtf16(utf8); };
    testing::XlsExpectations expected;
    expected.noWarnings().sheetCount(3);
    // The table as the grid holds it.
    const Grid table = expectedTable(filled);
    for (int day = 0; day < 7; ++day)
        for (int block = 0; block < 5; ++block)
            expected.text(day + 1, block + 1, u16(textToUtf8(table[day][block])))
                .colours(day + 1, block + 1, "none", "auto");
    // The members in roster order, the failed one with its reason and no count.
    expected.onSheet(1).sheetName(u"成员名单").size(4, 6).text(0, 5, u"调整");
    const std::vector<TableRow> rows = {
        filledRow(filled[0]),
        filledRow(filled[1]),
        {"李四", className(2), termName, std::string("失败：") + pageShape, ""}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column)
            expected.text(row + 1, column, u16(rows[row][column]));
    }
    expected.type(1, 4, "number").number(1, 4, freeSlots(0));
    expected.type(2, 4, "number").number(2, 4, freeSlots(5));
    expected.type(3, 4, "blank");
    // Nobody has adjusted hours.
    for (int row = 1; row <= 3; ++row) expected.type(row, 5, "blank");
    // How many are free in each slot, as numbers, shaded by the share of the two filled members
    // (the failed one counts in neither).
    const auto hex = [](Rgb colour) {
        char digits[7];
        std::snprintf(digits, sizeof digits, "%02X%02X%02X", colour.red, colour.green, colour.blue);
        return std::string(digits);
    };
    expected.onSheet(2).sheetName(u"空闲人数").size(8, 6).text(0, 0, u"项目").text(1, 0, u"一");
    for (int day = 0; day < 7; ++day) {
        for (int block = 0; block < 5; ++block) {
            const int count = (workTerm().classes[0].isFree(day, block) ? 1 : 0) +
                              (workTerm().classes[5].isFree(day, block) ? 1 : 0);
            expected.type(day + 1, block + 1, "number").number(day + 1, block + 1, count);
            // One of two free is step 3, both step 5.
            const int step = count == 0 ? 0 : count == 1 ? 3 : 5;
            expected.colours(day + 1, block + 1, step == 0 ? "none" : hex(heatBackground(step)),
                             step == 0 ? "auto" : hex(heatText(step)));
        }
    }
    testing::expectXls(file, expected);
}

TEST_F(RosterWindows, TheRosterWindowHidesOnCloseAndKeepsWhatItShows) {
    fillIn({"甲", 0});
    testing::openRosterWindow();
    testing::click(RosterButton::ShowBatchPane);
    testing::pasteIntoListBox("乙\t" + className(1));
    testing::closeRosterWindow();
    EXPECT_FALSE(testing::rosterWindowShown());
    testing::openRosterWindow();
    EXPECT_EQ(testing::listBoxText(), "乙\t" + className(1));
    testing::click(RosterButton::ShowMemberPane);
    EXPECT_EQ(testing::memberTable(), std::vector<TableRow>{filledRow({"甲", 0})});

    // "粘贴" takes the clipboard into the box and reads it at once; an empty clipboard is said so.
    testing::click(RosterButton::ShowBatchPane);
    testing::putOnClipboard("丙\t" + className(2));
    testing::click(RosterButton::PasteList);
    EXPECT_EQ(testing::listBoxText(), "丙\t" + className(2));
    ASSERT_EQ(testing::previewTable().size(), 1u);
    EXPECT_EQ(testing::previewTable()[0].cells[1], "丙");
    testing::putOnClipboard(" \n");
    testing::click(RosterButton::PasteList);
    ASSERT_EQ(testing::messages().size(), 1u);
    EXPECT_EQ(testing::messages()[0].text, "剪贴板中没有文字");
    EXPECT_EQ(testing::listBoxText(), "丙\t" + className(2));
}

}  // namespace
}  // namespace tavolin
