// The handlers of the lists, the class view and the fill-in through the real windows, bound as
// the executables bind them, driven as a user drives them (tests/support/driver.h), against the
// sample site served on loopback and reached through the web layer's test route.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "handlers/fill_in.h"
#include "handlers/lists.h"
#include "network.h"
#include "sample-site/sample_site.h"
#include "shell/controls.h"
#include "site/markers.h"
#include "site/pages.h"
#include "web/http.h"
#include "windows_test.h"

namespace tavolin {
namespace {

using testing::Button;

using Grid = std::array<std::array<Text, 5>, 7>;

struct Member {
    const char* name;  // UTF-8, as typed
    int classIndex;    // in the chosen term's class list
};

const char* const connectFailed = "无法连接教务网站，请检查网络后重试";
const char* const termListShape = "无法读取学期列表：网页格式与预期不符";
const char* const classListShape = "无法读取班级列表：网页格式与预期不符";
const char* const timetableShape = "无法读取课表：网页格式与预期不符";
const char* const noClasses = "该学期没有班级";
const char* const chooseTermFirst = "请先选择学期";
const char* const enterName = "请输入姓名";
const char* const chooseClass = "请选择班级";
const char* const caption = "信息：";

// The term the tests work in: 20170A, listed third, sharing its name with 20170C.
constexpr int termIndex = 2;

class SiteWindows : public testing::WindowsTest {
protected:
    static void SetUpTestSuite() { site = std::make_unique<SampleSite>(); }
    static void TearDownTestSuite() { site.reset(); }

    void SetUp() override {
        ASSERT_NE(site->port(), 0);
        site->setPageOverride(nullptr);
        routeTo(site->port());
        WindowsTest::SetUp();
        testing::click(Button::AddMemberClicked);
        ASSERT_TRUE(testing::addMemberDialogShown());
        site->clearReceivedTargets();
    }

    void TearDown() override {
        WindowsTest::TearDown();
        clearTestRoute();
    }

    static void routeTo(int port) { setTestRoute(siteHost(), sitePort(), port); }

    static void choose(ListRole list, int index) { testing::chooseItem(list, index); }

    static void clickLoadTerms() { testing::click(Button::LoadTermsClicked); }

    static void loadTermsAndChoose(int index) {
        clickLoadTerms();
        choose(ListRole::TermList, index);
    }

    static void typeName(const char* utf8) { testing::typeName(utf8); }

    static void fillIn(const Member& member) {
        typeName(member.name);
        choose(ListRole::DialogClassList, member.classIndex);
        testing::click(Button::FillInClicked);
    }

    static Grid body() {
        Grid grid;
        for (int day = 0; day < 7; ++day)
            for (int block = 0; block < 5; ++block)
                grid[day][block] = testing::cell(day + 1, block + 1);
        return grid;
    }

    // The free-period table from the sample site's own data, without the client's cutting.
    static Grid expectedTable(const Text& termCode, const std::vector<Member>& members) {
        const SampleTerm* term = findSampleTerm(termCode);
        Grid grid;
        for (const Member& member : members) {
            const SampleClass& sampleClass = term->classes.at(member.classIndex);
            for (int day = 0; day < 7; ++day) {
                for (int block = 0; block < 5; ++block) {
                    if (!sampleClass.isFree(day, block)) continue;
                    Text& cell = grid[day][block];
                    cell = cell.empty() ? utf8ToText(member.name)
                                        : cell + "-" + utf8ToText(member.name);
                }
            }
        }
        return grid;
    }

    static void expectGrid(const Grid& actual, const Grid& expected) {
        for (int day = 0; day < 7; ++day) {
            for (int block = 0; block < 5; ++block) {
                SCOPED_TRACE("row " + std::to_string(day + 1) + ", column " +
                             std::to_string(block + 1));
                EXPECT_EQ(textToUtf8(actual[day][block]), textToUtf8(expected[day][block]));
            }
        }
    }

    static void expectOnlyMessage(const char* text) {
        std::vector<testing::ShownMessage>& messages = testing::messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, text);
        EXPECT_EQ(messages[0].caption, caption);
        messages.clear();
    }

    static void expectOnlyMessage(const char* text, MessageIcon icon) {
        ASSERT_EQ(testing::messages().size(), 1u);
        EXPECT_EQ(testing::messages()[0].icon, icon);
        expectOnlyMessage(text);
    }

    static bool noMessages() { return testing::messages().empty(); }

    static const SampleTerm& workTerm() { return sampleTerms()[termIndex]; }

    static std::vector<Text> items(ListRole list) { return testing::items(list); }

    static std::vector<Text> classNames(const SampleTerm& term) {
        std::vector<Text> names;
        for (const SampleClass& sampleClass : term.classes) names.push_back(sampleClass.name);
        return names;
    }

    static inline std::unique_ptr<SampleSite> site;
};

TEST_F(SiteWindows, LoadTermListGivesTermsAndCodesInPageOrderOnEveryClick) {
    for (int click = 1; click <= 2; ++click) {
        SCOPED_TRACE("click " + std::to_string(click));
        clickLoadTerms();
        ASSERT_EQ(items(ListRole::TermList).size(), sampleTerms().size());
        ASSERT_EQ(termCodes.size(), sampleTerms().size());
        for (std::size_t i = 0; i < sampleTerms().size(); ++i) {
            EXPECT_EQ(itemText(ListRole::TermList, static_cast<int>(i)),
                      sampleTerms()[i].displayName);
            EXPECT_EQ(termCodes[i], sampleTerms()[i].code);
        }
        EXPECT_EQ(testing::chosen(ListRole::TermList), -1);
    }
    // The two terms of the same name are both listed, each with its own code.
    EXPECT_EQ(itemText(ListRole::TermList, 1), itemText(ListRole::TermList, 2));
    EXPECT_NE(termCodes[1], termCodes[2]);
    const std::string termListTarget = "/SSJWC/JWGL/SSPK8080GB/SBPKJH/PKList.ASP?XMXH=";
    EXPECT_EQ(site->receivedTargets(), (std::vector<std::string>{termListTarget, termListTarget}));
    EXPECT_TRUE(noMessages());
}

TEST_F(SiteWindows, ChoosingATermFillsBothClassListsAndTheClipboard) {
    testing::putOnClipboard("before");
    loadTermsAndChoose(termIndex);
    const std::vector<Text> expected = classNames(workTerm());
    EXPECT_EQ(items(ListRole::ClassList), expected);
    EXPECT_EQ(items(ListRole::DialogClassList), expected);
    EXPECT_EQ(testing::chosen(ListRole::ClassList), -1);
    EXPECT_EQ(testing::chosen(ListRole::DialogClassList), -1);

    // The clipboard holds the class chunk: the first option through the last class's label.
    const Text chunk = cutClassChunk(sampleClassListPage(workTerm().code), workTerm().code);
    EXPECT_TRUE(chunk.starts_with("<option value='" + workTerm().classes.front().name + "'>"));
    EXPECT_TRUE(chunk.ends_with(workTerm().classes.back().label));
    EXPECT_EQ(testing::clipboardText(), textToUtf8(chunk));

    // The code sent is the chosen item's own, not the other term of the same name.
    const std::vector<std::string> targets = site->receivedTargets();
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[1], "/SSJWC/JWGL/SSPK8080GB/SBPKJH/PKleft.asp?NwDR=PK&XMXH=" +
                              workTerm().code + "&ListPUT=");

    // Choosing the same term again fetches again and rebuilds, not appends.
    choose(ListRole::TermList, termIndex);
    EXPECT_EQ(items(ListRole::ClassList), expected);
    EXPECT_EQ(items(ListRole::DialogClassList), expected);
    EXPECT_EQ(site->receivedTargets().size(), 3u);

    // Another term replaces both lists.
    choose(ListRole::TermList, 1);
    EXPECT_EQ(items(ListRole::ClassList), classNames(sampleTerms()[1]));
    EXPECT_EQ(items(ListRole::DialogClassList), classNames(sampleTerms()[1]));
    EXPECT_TRUE(noMessages());
}

TEST_F(SiteWindows, ShowClassTimetableWritesNoLessonAndRawCellsIntoAll35Cells) {
    loadTermsAndChoose(termIndex);
    fillIn({"Li", 0});  // names filled in before are overwritten, once the user agrees
    testing::answerQuestions(true);
    const int classIndex = 5;  // 昇华实验班17-1
    choose(ListRole::ClassList, classIndex);
    EXPECT_EQ(testing::questions().size(), 1u);
    const SampleClass& sampleClass = workTerm().classes[classIndex];
    Grid expected;
    for (int day = 0; day < 7; ++day)
        for (int block = 0; block < 5; ++block)
            expected[day][block] = sampleClass.isFree(day, block)
                                       ? Text("\xCE\xDE")  // 无
                                       : sampleClass.lessons[day][block] + "</td>";
    expectGrid(body(), expected);
    EXPECT_EQ(site->receivedTargets().back(),
              "/SSJWC/JWGL/SSPK8080GB/SBPKJH/BRKB_BJ.ASP?NwDR=PK&XMXH=" + workTerm().code +
                  "&NwZC=%95N%BB%AA%CA%B5%D1%E9%B0%E017-1");
    EXPECT_TRUE(noMessages());

    // Fill-in after a shown timetable appends to "无" and to the lesson texts of free slots.
    fillIn({"Wang", classIndex});
    for (int day = 0; day < 7; ++day)
        for (int block = 0; block < 5; ++block)
            if (sampleClass.isFree(day, block)) expected[day][block] += "-Wang";
    expectGrid(body(), expected);
}

TEST_F(SiteWindows, FillInMemberBuildsTheTableMemberAfterMember) {
    loadTermsAndChoose(termIndex);
    // Class 4 is "英语 口译1701班": a space in the name, %20 on the wire.
    const std::vector<Member> members = {
        {"李明", 4}, {"Ann-Marie", 4}, {"李明", 4}, {"王芳", 3}, {" 赵 一 ", 0}};
    std::vector<Member> done;
    for (const Member& member : members) {
        SCOPED_TRACE(member.name);
        fillIn(member);
        done.push_back(member);
        expectGrid(body(), expectedTable(workTerm().code, done));
    }
    EXPECT_TRUE(noMessages());
    // The dialog stays open and keeps the name and the class.
    EXPECT_TRUE(testing::addMemberDialogShown());
    EXPECT_EQ(memberNameText(), utf8ToText(" 赵 一 "));
    EXPECT_EQ(testing::chosen(ListRole::DialogClassList), 0);

    // The slot that holds only a space is a lesson: nobody of class 4 was written there.
    const SampleClass& spaced = workTerm().classes[4];
    for (int day = 0; day < 7; ++day)
        for (int block = 0; block < 5; ++block)
            if (spaced.lessons[day][block] == " ") {
                EXPECT_EQ(body()[day][block].find(utf8ToText("李明")), Text::npos);
            }

    const std::vector<std::string> targets = site->receivedTargets();
    EXPECT_EQ(targets[2], "/SSJWC/JWGL/SSPK8080GB/SBPKJH/BRKB_BJ.ASP?NwDR=PK&XMXH=" +
                              workTerm().code + "&NwZC=%D3%A2%D3%EF%20%BF%DA%D2%EB1701%B0%E0");
    EXPECT_EQ(targets[5], "/SSJWC/JWGL/SSPK8080GB/SBPKJH/BRKB_BJ.ASP?NwDR=PK&XMXH=" +
                              workTerm().code + "&NwZC=%B5%E7%D7%D3%D0%C5%CF%A21701-2%B0%E0");
}

TEST_F(SiteWindows, TenMemberTableMatchesTheSiteData) {
    loadTermsAndChoose(termIndex);
    const std::vector<Member> members = {
        {"陈静", 0},   {"林晓", 5},      {"Zhou Wei", 2}, {"何平", 7},  {"苏昇", 23},
        {"赵一鸣", 3}, {"Ann-Marie", 4}, {"周卫国", 5},   {"李明", 11}, {"王芳", 16},
    };
    for (const Member& member : members) fillIn(member);
    expectGrid(body(), expectedTable(workTerm().code, members));
    EXPECT_TRUE(noMessages());
    EXPECT_EQ(site->receivedTargets().size(), 2u + members.size());
}

TEST_F(SiteWindows, NoTermChosenLeavesTheGridAndMakesNoRequest) {
    loadTermsAndChoose(termIndex);
    fillIn({"Li", 1});
    const Grid before = body();
    // A new term list leaves no term chosen while the class lists keep their items.
    clickLoadTerms();
    ASSERT_EQ(testing::chosen(ListRole::TermList), -1);
    ASSERT_EQ(items(ListRole::ClassList).size(), workTerm().classes.size());
    site->clearReceivedTargets();

    choose(ListRole::ClassList, 1);
    expectOnlyMessage(chooseTermFirst);
    testing::click(Button::FillInClicked);
    expectOnlyMessage(chooseTermFirst);

    expectGrid(body(), before);
    EXPECT_TRUE(site->receivedTargets().empty());
}

TEST_F(SiteWindows, EmptyNameWritesNothingAndAsksForAName) {
    loadTermsAndChoose(termIndex);
    fillIn({"Li", 1});
    const Grid before = body();
    site->clearReceivedTargets();
    // Empty, ASCII spaces, a full-width space.
    for (const char* name : {"", "   ", "\u3000", " \u3000 "}) {
        SCOPED_TRACE(std::string("name '") + name + "'");
        fillIn({name, 1});
        expectOnlyMessage(enterName);
        expectGrid(body(), before);
    }
    EXPECT_TRUE(site->receivedTargets().empty());
}

TEST_F(SiteWindows, FailedRequestsKeepWhatIsThereAndTellTheUser) {
    loadTermsAndChoose(termIndex);
    fillIn({"Li", 1});
    const Grid before = body();
    const std::vector<Text> terms = items(ListRole::TermList);
    routeTo(testing::closedLoopbackPort());

    // The terms loaded before stay usable, still in step with their codes.
    clickLoadTerms();
    expectOnlyMessage(connectFailed);
    EXPECT_EQ(items(ListRole::TermList), terms);
    EXPECT_EQ(termCodes.size(), terms.size());
    EXPECT_EQ(testing::chosen(ListRole::TermList), termIndex);

    fillIn({"Wang", 2});
    expectOnlyMessage(connectFailed);
    choose(ListRole::ClassList, 2);
    expectOnlyMessage(connectFailed);
    expectGrid(body(), before);

    // The class lists do not keep another term's classes.
    choose(ListRole::TermList, 0);
    expectOnlyMessage(connectFailed);
    EXPECT_EQ(items(ListRole::ClassList).size(), 0u);
    EXPECT_EQ(items(ListRole::DialogClassList).size(), 0u);
}

TEST_F(SiteWindows, PagesOfAnotherShapeKeepTheGridAndTellTheUser) {
    loadTermsAndChoose(termIndex);
    fillIn({"Li", 1});
    const Grid before = body();
    const Text code = workTerm().code;
    const Text goodPage = sampleTimetablePage(code, workTerm().classes[2].name);
    const auto lastRow = goodPage.rfind(dayRowMarker);
    const auto tableEnd = goodPage.find(timetableEnd);
    const auto secondCell = goodPage.find(periodCellMarker, goodPage.find(periodCellMarker) + 1);
    Text zeroByte = goodPage;
    zeroByte[goodPage.find(periodCellMarker) + 5] = '\0';  // the page is read up to it
    struct Row {
        const char* name;
        Text page;
    };
    const Row rows[] = {
        {"error page", sampleNotFoundPage()},
        {"six day rows", goodPage.substr(0, lastRow) + goodPage.substr(tableEnd)},
        {"a row with four cells",
         goodPage.substr(0, goodPage.find(periodCellMarker)) + goodPage.substr(secondCell)},
        {"page cut inside a two-byte character", goodPage.substr(0, goodPage.find("\xD0\xC7") + 1)},
        {"a zero byte inside the table", zeroByte},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Text page = row.page;
        site->setPageOverride([page](const std::string&) { return std::optional<Text>(page); });
        fillIn({"Wang", 2});
        expectOnlyMessage(timetableShape, MessageIcon::Warning);
        choose(ListRole::ClassList, 2);
        expectOnlyMessage(timetableShape, MessageIcon::Warning);
        expectGrid(body(), before);
    }

    // A term-list page without term rows keeps the terms; a class-list page of another term
    // code gives no classes.
    const std::vector<Text> terms = items(ListRole::TermList);
    site->setPageOverride(
        [](const std::string&) { return std::optional<Text>(sampleNotFoundPage()); });
    clickLoadTerms();
    expectOnlyMessage(termListShape, MessageIcon::Warning);
    EXPECT_EQ(items(ListRole::TermList), terms);
    const Text otherPage = sampleClassListPage(sampleTerms()[0].code);
    site->setPageOverride(
        [otherPage](const std::string&) { return std::optional<Text>(otherPage); });
    choose(ListRole::TermList, termIndex);
    expectOnlyMessage(classListShape, MessageIcon::Warning);
    EXPECT_EQ(items(ListRole::ClassList).size(), 0u);
    EXPECT_EQ(testing::clipboardText(), "");
}

// A term whose class-list page is whole but lists no class: no class in either list and a note
// that says so, not a complaint about the page.
TEST_F(SiteWindows, TermWithoutClassesSaysSo) {
    loadTermsAndChoose(termIndex);
    const Text code = workTerm().code;
    Text page = sampleClassListPage(code);
    const auto from = page.find(classListStart) + classListStart.size();
    const auto to = page.find(classListEndHead);
    page.replace(from, to - from + optionSeparator.size(), "");
    site->setPageOverride([page](const std::string&) { return std::optional<Text>(page); });

    choose(ListRole::TermList, termIndex);
    expectOnlyMessage(noClasses, MessageIcon::Information);
    EXPECT_EQ(items(ListRole::ClassList).size(), 0u);
    EXPECT_EQ(items(ListRole::DialogClassList).size(), 0u);
    EXPECT_EQ(testing::clipboardText(), "");
}

// "填入" with a name but no class chosen in the dialog asks for the class and sends nothing.
TEST_F(SiteWindows, FillInWithoutAClassAsksForOneAndMakesNoRequest) {
    loadTermsAndChoose(termIndex);
    fillIn({"Li", 1});
    // A new term's class lists have no class chosen.
    choose(ListRole::TermList, 1);
    ASSERT_EQ(testing::chosen(ListRole::DialogClassList), -1);
    ASSERT_GT(items(ListRole::DialogClassList).size(), 0u);
    const Grid before = body();
    site->clearReceivedTargets();

    typeName("Wang");
    testing::click(Button::FillInClicked);
    expectOnlyMessage(chooseClass, MessageIcon::Information);
    expectGrid(body(), before);
    EXPECT_TRUE(site->receivedTargets().empty());
}

// Term codes that hold URL characters reach the site escaped where they would break the query,
// while the class-list page is still cut at the code as the site wrote it.
TEST_F(SiteWindows, TermCodesWithUrlCharactersReachTheSiteWhole) {
    const Text oddCode = "2017 A#1&x%+" + utf8ToText("秋");
    const std::string oddQuery = "2017%20A%231%26x%25%2B%C7%EF";
    const SampleTerm& term = workTerm();
    Text termList = sampleTermListPage();
    const Text codeInPage = termCodeStart + term.code + termNameStart;
    ASSERT_NE(termList.find(codeInPage), Text::npos);
    termList.replace(termList.find(codeInPage), codeInPage.size(),
                     termCodeStart + oddCode + termNameStart);
    Text classList = sampleClassListPage(term.code);
    const Text endMarker = classListEndHead + term.code + classListEndTail;
    classList.replace(classList.find(endMarker), endMarker.size(),
                      classListEndHead + oddCode + classListEndTail);
    const std::string termListPath = "/SSJWC/JWGL/SSPK8080GB/SBPKJH/PKList.ASP";
    const std::string classListPath = "/SSJWC/JWGL/SSPK8080GB/SBPKJH/PKleft.asp";
    const std::string timetablePath = "/SSJWC/JWGL/SSPK8080GB/SBPKJH/BRKB_BJ.ASP";
    const int classIndex = 4;  // a space in the class name as well
    const Text timetable = sampleTimetablePage(term.code, term.classes[classIndex].name);
    site->setPageOverride([=](const std::string& target) -> std::optional<Text> {
        if (target.starts_with(termListPath)) return termList;
        if (target.starts_with(classListPath)) return classList;
        if (target.starts_with(timetablePath)) return timetable;
        return std::nullopt;
    });

    loadTermsAndChoose(termIndex);
    ASSERT_EQ(termCodes[termIndex], oddCode);
    EXPECT_EQ(items(ListRole::ClassList), classNames(term));
    fillIn({"Li", classIndex});
    EXPECT_TRUE(noMessages());
    expectGrid(body(), expectedTable(term.code, {{"Li", classIndex}}));

    const std::vector<std::string> targets = site->receivedTargets();
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[1], classListPath + "?NwDR=PK&XMXH=" + oddQuery + "&ListPUT=");
    EXPECT_EQ(targets[2], timetablePath + "?NwDR=PK&XMXH=" + oddQuery +
                              "&NwZC=%D3%A2%D3%EF%20%BF%DA%D2%EB1701%B0%E0");
}

TEST_F(SiteWindows, TenThousandOptionsFillBothLists) {
    clickLoadTerms();
    const Text code = workTerm().code;
    Text options;
    for (int i = 0; i < 10000; ++i) {
        if (i > 0) options += "</option>\r\n\t\t\t\t\t\t\t";
        options += "<option value='C" + std::to_string(i) + "'>C";
    }
    const Text page = "<html>" + classListStart + options + classListEndHead + code +
                      classListEndTail + "</html>";
    site->setPageOverride([page](const std::string&) { return std::optional<Text>(page); });
    choose(ListRole::TermList, termIndex);
    EXPECT_EQ(items(ListRole::ClassList).size(), 10000u);
    EXPECT_EQ(items(ListRole::DialogClassList).size(), 10000u);
    EXPECT_EQ(itemText(ListRole::DialogClassList, 9999), "C9999");
    EXPECT_TRUE(noMessages());
}

// Encoding the class name lets window events run; a handler run then must not change what the
// running one already read, and what it wrote must not be lost.
TEST_F(SiteWindows, HandlersRunDuringTheEncodingChangeNothingAlreadyRead) {
    loadTermsAndChoose(termIndex);
    typeName("Li");
    choose(ListRole::DialogClassList, 5);
    bool nestedRan = false;
    postToUiThread([&] {
        nestedRan = true;
        // Another member filled in, then the terms reloaded and the name box changed.
        setMemberNameText("Wang");
        chooseItem(ListRole::DialogClassList, 3);
        fillInMember();
        loadTermList();
        setMemberNameText("Zhao");
    });
    testing::click(Button::FillInClicked);
    ASSERT_TRUE(nestedRan);
    EXPECT_EQ(testing::chosen(ListRole::TermList), -1);
    expectGrid(body(), expectedTable(workTerm().code, {{"Wang", 3}, {"Li", 5}}));
    for (const std::string& target : site->receivedTargets())
        if (target.find("BRKB_BJ") != std::string::npos) {
            EXPECT_NE(target.find("XMXH=" + workTerm().code + "&"), std::string::npos);
        }
    EXPECT_TRUE(noMessages());
}

}  // namespace
}  // namespace tavolin
