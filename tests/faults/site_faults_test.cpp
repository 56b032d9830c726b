// A faulty site, met through the real handlers on the real windows, driven as a user drives them
// (tests/support/driver.h): every
// fault of the fault server against every handler that asks the site for a page. A table is built
// first through the sample site; then one handler runs against the fault, and afterwards the
// table, the lists and the clipboard must be as the handlers' rules leave them after a failed
// page, one clear message must have been shown, and the window must still work against the
// sample site. Very long term and class lists are served as well.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fault_server.h"
#include "sample-site/sample_site.h"
#include "shell/controls.h"
#include "site/markers.h"
#include "site/pages.h"
#include "web/http.h"
#include "web/request.h"
#include "windows_test.h"

namespace tavolin {
namespace {

using testing::Button;
using testing::FaultReply;
using testing::FaultServer;
using testing::httpResponse;
using testing::noLength;

// The whole grid, headers included.
using Grid = std::array<std::array<Text, 6>, 8>;

const char* const connectFailed = "无法连接教务网站，请检查网络后重试";
const char* const timedOut = "教务网站响应超时，请稍后重试";
const char* const connectionCut = "与教务网站的连接中断，请重试";
const char* const endlessRedirects = "教务网站的网页不断跳转，无法打开";
const char* const tooLarge = "教务网站返回的网页过大";
const char* const blankPage = "教务网站返回了空白网页";
const char* const caption = "信息：";

// Each handler's page, named when it cannot be read, in handlerRows' order.
constexpr std::array<const char*, 4> shapeFailed = {
    "无法读取学期列表：网页格式与预期不符", "无法读取班级列表：网页格式与预期不符",
    "无法读取课表：网页格式与预期不符", "无法读取课表：网页格式与预期不符"};

constexpr std::array<const char*, 4> forEveryHandler(const char* message) {
    return {message, message, message, message};
}

// The term the tests work in (listed third) and the classes they use from it.
constexpr int termIndex = 2;
constexpr int firstMemberClass = 1;
constexpr int faultClass = 2;
constexpr int laterMemberClass = 3;

// The tests run the program's requests with one-second phases, so a handler waits at most four
// seconds (the deadline) for a misbehaving site; anything far beyond that is a hang.
constexpr int phaseSeconds = 1;
// A page over the cap that announces no length is only known to be too large once the cap's worth
// of bytes has crossed loopback, which takes seconds on a loaded machine under the sanitizers or
// Wine: those rows get the program's own phases, so that their verdict never races the deadline.
constexpr int wholeCapPhaseSeconds = 15;

std::chrono::seconds hangLimit(int phase) {
    return std::chrono::seconds(phase * RequestObject::deadlinePhases + 11);
}

const SampleTerm& workTerm() {
    return sampleTerms()[termIndex];
}

// The page a good site would have sent for each of the handlers' requests here.
Text goodTermListPage() {
    return sampleTermListPage();
}
Text goodClassListPage() {
    return sampleClassListPage(workTerm().code);
}
Text goodTimetablePage() {
    return sampleTimetablePage(workTerm().code, workTerm().classes[faultClass].name);
}

// The page cut right after the lead byte of the last two-byte character before `marker`'s last
// occurrence, so that what the handler needs is cut off in the middle of a character.
Text cutInsideLastCharacterBefore(const Text& page, const Text& marker) {
    const std::size_t limit = page.rfind(marker);
    std::size_t lead = Text::npos;
    for (std::size_t i = 0; i + 2 <= limit;) {
        if (static_cast<unsigned char>(page[i]) >= 0x81) {
            lead = i;
            i += 2;
        } else {
            ++i;
        }
    }
    return lead == Text::npos ? Text() : page.substr(0, lead + 1);
}

// Bytes no reader could take for anything: high bytes, zero bytes, stray CR LF, no HTTP anywhere.
std::string garbage(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 0x2545F491u;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    bytes[0] = '\xFE';  // neither 'H' nor the zero byte at which a page would end
    bytes[1] = '\xFF';
    return bytes;
}

enum class HandlerKind { LoadTermList, LoadClassLists, ShowClassTimetable, FillInMember };
constexpr int handlerCount = 4;

struct HandlerRow {
    HandlerKind kind;
    const char* name;
    Text (*goodPage)();
    // The marker whose loss makes the page unusable, and the path of the page's address.
    const Text* dataEnd;
    const Text* path;
};

const HandlerRow handlerRows[handlerCount] = {
    {HandlerKind::LoadTermList, "LoadTermList", goodTermListPage, &termNameEnd, &termListPath},
    {HandlerKind::LoadClassLists, "LoadClassLists", goodClassListPage, &classListEndHead,
     &classListPath},
    {HandlerKind::ShowClassTimetable, "ShowClassTimetable", goodTimetablePage, &timetableEnd,
     &classTimetablePath},
    {HandlerKind::FillInMember, "FillInMember", goodTimetablePage, &timetableEnd,
     &classTimetablePath},
};

struct FaultRow {
    const char* name;
    std::function<FaultReply(const Text& goodPage, const Text& dataEnd)> reply;
    // The message each handler must show, in handlerRows' order.
    std::array<const char*, handlerCount> messages;
    // Seconds in each phase of the handler's request.
    int phase = phaseSeconds;
};

constexpr std::size_t cap = RequestObject::maximumBodyBytes;

FaultReply send(std::string bytes, std::size_t fillerBytes = 0) {
    return {FaultReply::Kind::Send, std::move(bytes), fillerBytes};
}

FaultReply only(FaultReply::Kind kind) {
    return {kind, {}, 0};
}

const std::vector<FaultRow>& faultRows(){
    static const std::vector<FaultRow> rows = {
        {"Stalled", [](const Text&, const Text&) { return only(FaultReply::Kind::Stall); },
         forEveryHandler(timedOut)},
        // The good page, one byte every half second: never silent for a phase, but the whole
        // request runs into its deadline.
        {"Trickling",
         [](const Text& page, const Text&) {
             return FaultReply{FaultReply::Kind::Trickle, httpResponse("200 OK", page), 0, 500};
         },
         forEveryHandler(timedOut)},
        {"ClosedAtOnce",
         [](const Text&, const Text&) { return only(FaultReply::Kind::CloseAtOnce); },
         forEveryHandler(connectFailed)},
        // WinHTTP takes bytes that are no HTTP response for a connection closed before any
        // answer, where libcurl reads them as a page of no known shape.
        {"GarbageInsteadOfAResponse", [](const Text&, const Text&) { return send(garbage(3000)); },
#ifdef _WIN32
         forEveryHandler(connectFailed)},
#else
         shapeFailed},
#endif
        {"GarbageBody",
         [](const Text&, const Text&) { return send(httpResponse("200 OK", garbage(3000))); },
         shapeFailed},
        {"EmptyBody", [](const Text&, const Text&) { return send(httpResponse("200 OK", "")); },
         forEveryHandler(blankPage)},
        // The good page padded past the cap: taken whole, it would have worked.
        {"BodyOverTheCapLengthDeclared",
         [](const Text& page, const Text&) {
             return send(httpResponse("200 OK", page, cap + 1), cap + 1 - page.size());
         },
         forEveryHandler(tooLarge)},
        {"BodyOverTheCapUntilClose",
         [](const Text& page, const Text&) {
             return send(httpResponse("200 OK", page, noLength), cap + 1 - page.size());
         },
         forEveryHandler(tooLarge), wholeCapPhaseSeconds},
        {"RedirectLoop",
         [](const Text&, const Text&) { return only(FaultReply::Kind::RedirectToSelf); },
         forEveryHandler(endlessRedirects)},
        {"ServerError500",
         [](const Text&, const Text&) {
             return send(httpResponse(
                 "500 Internal Server Error",
                 utf8ToText("<html><head><title>500 - 内部服务器错误。</title></head>\r\n"
                            "<body><h2>服务器错误</h2></body></html>\r\n")));
         },
         shapeFailed},
        // The connection ends inside a character while more was announced: a failed transfer.
        {"CutInsideACharacterLengthDeclared",
         [](const Text& page, const Text& dataEnd) {
             return send(
                 httpResponse("200 OK", cutInsideLastCharacterBefore(page, dataEnd), page.size()));
         },
         forEveryHandler(connectionCut)},
        // Nothing announced: the transfer looks complete, the page is not. A term list that ends
        // inside its last row is as incomplete as a class list without its end: the terms loaded
        // before must stay rather than give way to the rows before the cut and a blank one.
        {"CutInsideACharacterUntilClose",
         [](const Text& page, const Text& dataEnd) {
             return send(
                 httpResponse("200 OK", cutInsideLastCharacterBefore(page, dataEnd), noLength));
         },
         shapeFailed},
    };
return rows;
}  // namespace

// Windows, handlers and both servers as the tests share them.
class SiteFaultWindows : public testing::WindowsTest {
protected:
    static void SetUpTestSuite() {
        site = std::make_unique<SampleSite>();
        faultServer = std::make_unique<FaultServer>();
        setTestDefaultTimeout(phaseSeconds);
    }
    static void TearDownTestSuite() {
        clearTestDefaultTimeout();
        faultServer.reset();
        site.reset();
    }

    void SetUp() override {
        ASSERT_NE(site->port(), 0);
        ASSERT_NE(faultServer->port(), 0);
        routeTo(site->port());
        WindowsTest::SetUp();
        testing::click(Button::AddMemberClicked);
        ASSERT_TRUE(testing::addMemberDialogShown());
    }

    void TearDown() override {
        WindowsTest::TearDown();
        clearTestRoute();
    }

    static void routeTo(int port) { setTestRoute(siteHost(), sitePort(), port); }

    // Every following request meets `reply`.
    static void routeToFault(FaultReply reply) {
        faultServer->setReply(std::move(reply));
        faultServer->clearCounts();
        routeTo(faultServer->port());
    }

    static void choose(ListRole list, int index) { testing::chooseItem(list, index); }

    static void clickLoadTerms() { testing::click(Button::LoadTermsClicked); }

    static void fillIn(const char* name, int classIndex) {
        testing::typeName(name);
        choose(ListRole::DialogClassList, classIndex);
        testing::click(Button::FillInClicked);
    }

    static Grid grid() {
        Grid cells;
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 6; ++column)
                cells[row][column] = testing::cell(row, column);
        return cells;
    }

    // `before` with the member's name filled into every free slot of the class.
    static Grid withMember(Grid before, const SampleClass& sampleClass, const char* name) {
        for (int day = 0; day < 7; ++day)
            for (int block = 0; block < 5; ++block)
                if (sampleClass.isFree(day, block)) {
                    Text& cell = before[day + 1][block + 1];
                    cell = cell.empty() ? utf8ToText(name) : cell + "-" + utf8ToText(name);
                }
        return before;
    }

    static void expectGrid(const Grid& actual, const Grid& expected) {
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 6; ++column) {
                SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(column));
                EXPECT_EQ(textToUtf8(actual[row][column]), textToUtf8(expected[row][column]));
            }
        }
    }

    static std::vector<Text> items(ListRole list) { return testing::items(list); }

    static void expectOnlyMessage(const char* text) {
        std::vector<testing::ShownMessage>& messages = testing::messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, text);
        EXPECT_EQ(messages[0].caption, caption);
        EXPECT_EQ(messages[0].icon, MessageIcon::Warning);
        messages.clear();
    }

    // A table of one member built through the sample site, and two cells typed by hand (a lesson
    // slot and a free one), so that a later change to any cell shows.
    static void buildTable() {
        clickLoadTerms();
        choose(ListRole::TermList, termIndex);
        fillIn("李明", firstMemberClass);
        setCellText(1, 1, utf8ToText("手写内容"));
        setCellText(7, 5, utf8ToText("周日晚上-张三"));
        ASSERT_TRUE(testing::messages().empty());
    }

    // The window still works: the sample site's terms and classes load and a member is filled in.
    static void expectUsableAfterwards(const Grid& before) {
        routeTo(site->port());
        clickLoadTerms();
        choose(ListRole::TermList, termIndex);
        ASSERT_EQ(items(ListRole::ClassList).size(), workTerm().classes.size());
        fillIn("Zhao", laterMemberClass);
        EXPECT_TRUE(testing::messages().empty());
        expectGrid(grid(), withMember(before, workTerm().classes[laterMemberClass], "Zhao"));
    }

    static inline std::unique_ptr<SampleSite> site;
    static inline std::unique_ptr<FaultServer> faultServer;
};

// What the lists and the clipboard hold.
struct ListState {
    std::vector<Text> terms;
    TextList codes;
    int chosenTerm;
    std::vector<Text> classes;
    std::vector<Text> dialogClasses;
    std::string clipboard;
};

class SiteFaults : public SiteFaultWindows,
                   public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    static ListState lists() {
        return {items(ListRole::TermList),           termCodes,
                testing::chosen(ListRole::TermList), items(ListRole::ClassList),
                items(ListRole::DialogClassList),    testing::clipboardText()};
    }

    static void runHandler(HandlerKind kind) {
        switch (kind) {
            case HandlerKind::LoadTermList:
                clickLoadTerms();
                break;
            case HandlerKind::LoadClassLists:
                choose(ListRole::TermList, termIndex);
                break;
            case HandlerKind::ShowClassTimetable:
                choose(ListRole::ClassList, faultClass);
                break;
            case HandlerKind::FillInMember:
                fillIn("王芳", faultClass);
                break;
        }
    }
};

TEST_P(SiteFaults, NothingChangesButTheMessage) {
    const FaultRow& fault = faultRows()[std::get<0>(GetParam())];
    const HandlerRow& handler = handlerRows[std::get<1>(GetParam())];
    const char* const message = fault.messages[std::get<1>(GetParam())];

    buildTable();
    const Grid before = grid();
    const ListState listsBefore = lists();
    ASSERT_EQ(listsBefore.classes.size(), workTerm().classes.size());

    const FaultReply reply = fault.reply(handler.goodPage(), *handler.dataEnd);
    routeToFault(reply);
    setTestDefaultTimeout(fault.phase);
    const auto started = std::chrono::steady_clock::now();
    runHandler(handler.kind);
    EXPECT_LT(std::chrono::steady_clock::now() - started, hangLimit(fault.phase))
        << "the handler hung";
    setTestDefaultTimeout(phaseSeconds);

    expectOnlyMessage(message);
    expectGrid(grid(), before);
    const ListState after = lists();
    EXPECT_EQ(after.terms, listsBefore.terms);
    EXPECT_EQ(after.codes, listsBefore.codes);
    EXPECT_EQ(after.chosenTerm, termIndex);
    if (handler.kind == HandlerKind::LoadClassLists) {
        // The classes of the term chosen before are gone, and the clipboard holds no options.
        EXPECT_TRUE(after.classes.empty());
        EXPECT_TRUE(after.dialogClasses.empty());
        EXPECT_EQ(after.clipboard, "");
    } else {
        EXPECT_EQ(after.classes, listsBefore.classes);
        EXPECT_EQ(after.dialogClasses, listsBefore.dialogClasses);
        EXPECT_EQ(after.clipboard, listsBefore.clipboard);
    }

    // The fault met the request the handler meant to make, and a loop of redirects is cut short.
    EXPECT_GE(faultServer->connections(), 1);
    const std::vector<std::string> targets = faultServer->receivedTargets();
    if (reply.kind != FaultReply::Kind::CloseAtOnce) {
        ASSERT_FALSE(targets.empty());
        for (const std::string& target : targets) EXPECT_TRUE(target.starts_with(*handler.path));
    }
    if (reply.kind == FaultReply::Kind::RedirectToSelf) {
        EXPECT_GT(targets.size(), 1u);
        EXPECT_LE(targets.size(), 1u + static_cast<std::size_t>(RequestObject::maximumRedirects));
    }

    expectUsableAfterwards(before);
}

std::vector<std::tuple<int, int>> faultPairs() {
    std::vector<std::tuple<int, int>> pairs;
    for (int fault = 0; fault < static_cast<int>(faultRows().size()); ++fault)
        for (int handler = 0; handler < handlerCount; ++handler) pairs.emplace_back(fault, handler);
    return pairs;
}

INSTANTIATE_TEST_SUITE_P(FaultsTimesHandlers, SiteFaults, ::testing::ValuesIn(faultPairs()),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::string(faultRows()[std::get<0>(info.param)].name) + "_" +
                                    handlerRows[std::get<1>(info.param)].name;
                         });

// --- Very long lists ---------------------------------------------------------------------------

Text termListPageOf(const std::vector<TermEntry>& terms) {
    Text page = "<html><body><table>";
    for (const TermEntry& term : terms)
        page += termRowMarker + termCodeStart + term.code + termNameStart + term.displayName +
                termNameEnd + "\r\n\t\t\t</tr>";
    return page + "\r\n</table></body></html>\r\n";
}

Text classListPageOf(const Text& termCode, const std::vector<Text>& classNames) {
    Text options;
    for (const Text& name : classNames) {
        if (!options.empty()) options += "</option>\r\n\t\t\t\t\t\t\t";
        options += "<option value='" + name + "'>" + name;
    }
    return "<html>" + classListStart + options + classListEndHead + termCode + classListEndTail +
           "</html>";
}

TEST_F(SiteFaultWindows, FiveThousandTermsAreListedAndTheLastOneWorks) {
    buildTable();
    const Grid before = grid();
    const std::vector<Text> classesBefore = items(ListRole::ClassList);

    std::vector<TermEntry> terms;
    for (int i = 0; i < 5000; ++i)
        terms.push_back(
            {utf8ToText("第" + std::to_string(i) + "学期"), std::to_string(300000 + i)});
    routeToFault(send(httpResponse("200 OK", termListPageOf(terms))));
    clickLoadTerms();
    // One request and no other; a handler that never came back ends in the test's own time
    // limit. How fast a long list goes in is the benchmarks' business.
    ASSERT_EQ(faultServer->receivedTargets().size(), 1u);
    EXPECT_TRUE(faultServer->receivedTargets()[0].starts_with(termListPath));

    EXPECT_TRUE(testing::messages().empty());
    ASSERT_EQ(items(ListRole::TermList).size(), 5000u);
    ASSERT_EQ(termCodes.size(), 5000u);
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(itemText(ListRole::TermList, i), terms[i].displayName) << "term " << i;
        ASSERT_EQ(termCodes[i], terms[i].code) << "term " << i;
    }
    EXPECT_EQ(testing::chosen(ListRole::TermList), -1);
    EXPECT_EQ(items(ListRole::ClassList), classesBefore);
    expectGrid(grid(), before);

    // The last term's code goes out with its class-list request, and a member is filled in
    // from one of its classes.
    const Text lastCode = terms.back().code;
    const std::vector<Text> names = {utf8ToText("末学期一班"), utf8ToText("末学期二班")};
    routeToFault(send(httpResponse("200 OK", classListPageOf(lastCode, names))));
    choose(ListRole::TermList, 4999);
    EXPECT_EQ(faultServer->receivedTargets(),
              std::vector<std::string>{classListPath + lastCode + classListSuffix});
    EXPECT_EQ(items(ListRole::ClassList), names);
    EXPECT_EQ(items(ListRole::DialogClassList), names);

    const SampleClass& served = workTerm().classes[faultClass];
    routeToFault(send(httpResponse("200 OK", sampleTimetablePage(workTerm().code, served.name))));
    fillIn("王芳", 1);
    ASSERT_EQ(faultServer->receivedTargets().size(), 1u);
    EXPECT_TRUE(faultServer->receivedTargets()[0].starts_with(classTimetablePath + lastCode +
                                                              classNameKey));
    EXPECT_TRUE(testing::messages().empty());
    expectGrid(grid(), withMember(before, served, "王芳"));
}

TEST_F(SiteFaultWindows, TenThousandClassesFillBothListsAndTheLastOneWorks) {
    buildTable();
    const Grid before = grid();

    std::vector<Text> names;
    for (int i = 0; i < 10000; ++i) names.push_back(utf8ToText("测试班" + std::to_string(i)));
    routeToFault(send(httpResponse("200 OK", classListPageOf(workTerm().code, names))));
    choose(ListRole::TermList, termIndex);
    // One request and no other; a handler that never came back ends in the test's own time
    // limit. How fast a long list goes in is the benchmarks' business.
    EXPECT_EQ(faultServer->receivedTargets(),
              std::vector<std::string>{classListPath + workTerm().code + classListSuffix});

    EXPECT_TRUE(testing::messages().empty());
    EXPECT_EQ(items(ListRole::ClassList), names);
    EXPECT_EQ(items(ListRole::DialogClassList), names);
    const std::string clipboard = testing::clipboardText();
    EXPECT_TRUE(clipboard.starts_with("<option value='测试班0'>测试班0</option>"));
    EXPECT_TRUE(clipboard.ends_with("<option value='测试班9999'>测试班9999"));
    expectGrid(grid(), before);

    const SampleClass& served = workTerm().classes[faultClass];
    routeToFault(send(httpResponse("200 OK", sampleTimetablePage(workTerm().code, served.name))));
    fillIn("王芳", 9999);
    ASSERT_EQ(faultServer->receivedTargets().size(), 1u);
    // 测试班9999 in GBK, percent-encoded.
    EXPECT_EQ(faultServer->receivedTargets()[0],
              classTimetablePath + workTerm().code + classNameKey + "%B2%E2%CA%D4%B0%E09999");
    EXPECT_TRUE(testing::messages().empty());
    expectGrid(grid(), withMember(before, served, "王芳"));

    expectUsableAfterwards(withMember(before, served, "王芳"));
}

}  // namespace tavolin
}  // namespace tavolin
