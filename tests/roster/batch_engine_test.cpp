// The batch fill-in against real loopback servers: the sample site, and a timetable server that
// answers after a delay, holds chosen classes until released, fails chosen classes, and counts
// the requests per class and at a time. The user-interface thread is played by the test thread,
// which runs what the engine posts, one function at a time.

#include "roster/batch_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sample-site/sample_site.h"
#include "site/markers.h"
#include "tests/web_access/test_servers.h"
#include "web/http.h"

namespace tavolin {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The user-interface thread's queue; the test thread runs it.
class UiThreadStandIn {
public:
    // Worker threads may call the returned function; it queues under the mutex and notifies after
    // unlocking, and posted_ counts every post, run or not.
    PostToUiThread poster() {
        return [this](std::function<void()> function) {
            {
                const std::lock_guard lock(mutex_);
                queue_.push_back(std::move(function));
                ++posted_;
            }
            arrived_.notify_all();
        };
    }

    // Runs posted functions until the condition holds (checked after each) or the limit passes.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
        const auto giveUp = Clock::now() + limit;
        while (!done()) {
            if (!runOne(giveUp)) return false;
        }
        return true;
    }

    // Runs whatever is posted for a while.
    void runFor(std::chrono::milliseconds span) {
        // Stops once nothing arrives before the span ends; a function that is already running is
        // never cut short.
        const auto until = Clock::now() + span;
        while (runOne(until)) {
        }
    }

    // The cancel test compares this count before and after a late answer to show nothing was
    // posted.
    int posted() const {
        const std::lock_guard lock(mutex_);
        return posted_;
    }

    // Members applied by the function running now, and the most any one function applied.
    int appliedInThisStep = 0;
    // The engine's onMemberApplied callback raises appliedInThisStep; a peak of 1 shows that each
    // posted function applied at most one member, which lets other handlers run between members.
    int mostAppliedInOneStep = 0;

private:
    bool runOne(Clock::time_point until) {
        std::function<void()> function;
        {
            std::unique_lock lock(mutex_);
            // The wait returns false only if the queue is still empty when the deadline passes.
            if (!arrived_.wait_until(lock, until, [this] { return !queue_.empty(); })) return false;
            function = std::move(queue_.front());
            queue_.pop_front();
        }
        // Reset per function so the peak is measured per posted step; the function runs outside
        // the lock, so it may post more without blocking itself.
        appliedInThisStep = 0;
        function();
        mostAppliedInOneStep = std::max(mostAppliedInOneStep, appliedInThisStep);
        return true;
    }

    // mutable so that posted() const can lock it.
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> queue_;
    int posted_ = 0;
};

// httplib route patterns are regular expressions, so each '.' is escaped to match only a literal
// dot: "a.b" becomes "a\.b".
std::string escapeDots(const std::string& path) {
    std::string pattern;
    for (const char c : path) {
        if (c == '.') pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// The sample site's timetables, served after a delay, held or failed per class.
class TimetableServer {
public:
    TimetableServer() {
        server_.routes.Get(escapeDots(sampleTimetablePath),
                           [this](const httplib::Request& request, httplib::Response& response) {
                               answer(request, response);
                           });
        server_.start();
    }
    // Wakes held answers so their threads can finish before server_, declared last and so
    // destroyed first, shuts down.
    ~TimetableServer() { release(); }

    int port() const { return server_.port(); }

    // A per-class delay takes precedence over delayEvery.
    void delay(const Text& className, std::chrono::milliseconds span) {
        const std::lock_guard lock(mutex_);
        delays_[className] = span;
    }
    void delayEvery(std::chrono::milliseconds span) {
        const std::lock_guard lock(mutex_);
        delayEvery_ = span;
    }
    void hold(const Text& className) {
        const std::lock_guard lock(mutex_);
        held_.insert(className);
    }
    void holdEvery() {
        const std::lock_guard lock(mutex_);
        holdEvery_ = true;
    }
    void release() {
        {
            const std::lock_guard lock(mutex_);
            held_.clear();
            holdEvery_ = false;
        }
        released_.notify_all();
    }
    // Checked after the hold and the delay, so it also affects answers already waiting.
    void fail(const Text& className, bool failing) {
        const std::lock_guard lock(mutex_);
        if (failing) {
            failing_.insert(className);
        } else {
            failing_.erase(className);
        }
    }

    // Counts every request for the class, held and failed ones included.
    int requestsFor(const Text& className) const {
        const std::lock_guard lock(mutex_);
        const auto at = requests_.find(className);
        return at == requests_.end() ? 0 : at->second;
    }
    int inFlight() const {
        const std::lock_guard lock(mutex_);
        return inFlight_;
    }
    int mostInFlight() const {
        const std::lock_guard lock(mutex_);
        return mostInFlight_;
    }

private:
    // The term comes from the XMXH parameter and the class from NwZC; each request counts as in
    // flight from arrival until its hold and delay end.
    void answer(const httplib::Request& request, httplib::Response& response) {
        const Text term = request.get_param_value("XMXH");
        const Text className = request.get_param_value("NwZC");
        bool failing = false;
        {
            std::unique_lock lock(mutex_);
            ++requests_[className];
            mostInFlight_ = std::max(mostInFlight_, ++inFlight_);
            const auto delay = delays_.contains(className) ? delays_[className] : delayEvery_;
            // Held answers wait for release; a test that forgets to release fails, not hangs.
            released_.wait_for(lock, 20s,
                               [&] { return !holdEvery_ && !held_.contains(className); });
            // The lock is dropped for the delay so other requests and the test's setters proceed
            // while this answer waits.
            lock.unlock();
            std::this_thread::sleep_for(delay);
            lock.lock();
            --inFlight_;
            failing = failing_.contains(className);
        }
        // The failing page lacks the expected timetable layout, which the failure test expects to
        // be reported as a page-format error.
        response.set_content(
            failing ? Text("<html>maintenance</html>") : sampleTimetablePage(term, className),
            "text/html; charset=GBK");
    }

    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::map<Text, std::chrono::milliseconds> delays_;
    std::chrono::milliseconds delayEvery_{0};
    std::set<Text> held_;
    bool holdEvery_ = false;
    std::set<Text> failing_;
    std::map<Text, int> requests_;
    // inFlight_ counts requests between arrival and the end of their delay; mostInFlight_ keeps
    // its peak.
    int inFlight_ = 0;
    int mostInFlight_ = 0;
    // Last, so that its threads stop before the state above goes.
    testing::HttplibServer server_;
};

const SampleTerm& term() {
    return sampleTerms()[2];  // 20170A, 24 classes
}

Text className(int index) {
    return term().classes[index].name;
}

// classIndex indexes term().classes.
struct Listed {
    const char* name;  // UTF-8
    int classIndex;
};

class BatchEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { initialiseWebAccess(); }

    // The route is cleared first so no later test reaches this test's server.
    void TearDown() override {
        clearTestRoute();
        // Workers left behind by a cancel end once their request does; none may outlive the test.
        const auto giveUp = Clock::now() + 30s;
        while (BatchEngine::liveWorkerThreads() > 0 && Clock::now() < giveUp)
            std::this_thread::sleep_for(5ms);
        EXPECT_EQ(BatchEngine::liveWorkerThreads(), 0);
    }

    static void routeTo(int port) { setTestRoute(siteHost(), sitePort(), port); }

    // Ids come back in list order; the tests expect members to be applied in exactly this order.
    std::vector<int> addToRoster(const std::vector<Listed>& list) {
        std::vector<int> ids;
        for (const Listed& member : list)
            ids.push_back(roster.add(utf8ToText(member.name), className(member.classIndex),
                                     term().code, term().displayName));
        return ids;
    }

    // Callbacks are expected on the test thread inside posted functions, so they touch applied and
    // the counters without locks.
    std::unique_ptr<BatchEngine> makeEngine() {
        auto engine = std::make_unique<BatchEngine>(roster, grid, ui.poster());
        engine->onMemberApplied = [this](int id) {
            applied.push_back(id);
            ++ui.appliedInThisStep;
        };
        engine->onFinished = [this] { ++finished; };
        return engine;
    }

    // False when the engine still runs after runUntil's 30 s limit.
    bool runToEnd(const BatchEngine& engine) {
        return ui.runUntil([&] { return !engine.running(); });
    }

    std::vector<MemberState> states(const std::vector<int>& ids) const {
        std::vector<MemberState> result;
        for (const int id : ids) result.push_back(roster.find(id)->state);
        return result;
    }

    Roster roster;
    CellArray grid;
    UiThreadStandIn ui;
    std::vector<int> applied;
    int finished = 0;
};

// The table the single-member fill-in makes of these members, one after another.
CellArray::Cells fillOneByOne(const std::vector<Listed>& list) {
    CellArray table;
    for (const Listed& member : list) {
        const ClassTimetable timetable =
            cutClassTimetable(sampleTimetablePage(term().code, className(member.classIndex)));
        for (int day = 0; day < dayCount; ++day) {
            for (int block = 0; block < periodBlockCount; ++block) {
                if (!isFreeSlot(timetable.cells[day][block])) continue;
                table.setCellText(
                    day + 1, block + 1,
                    appendMemberName(table.cellText(day + 1, block + 1), utf8ToText(member.name)));
            }
        }
    }
    return table.cells;
}

// Twelve members use classes 0, 3, 4, 5 and 11, so exactly five distinct requests show that each
// class was fetched once however many members share it.
TEST_F(BatchEngineTest, SampleSiteTableEqualsOneByOneWithEachClassFetchedOnce) {
    SampleSite site;
    ASSERT_NE(site.port(), 0);
    routeTo(site.port());
    // Twelve members in five classes; names with a hyphen, a prefix of another, one name twice,
    // and classes with a space and a hyphen in their names.
    const std::vector<Listed> list = {
        {"张三", 0},  {"欧阳-明", 4}, {"张三丰", 3}, {"李四", 0}, {"张三", 5},  {"王五", 4},
        {"赵六", 11}, {"孙七", 0},    {"周八", 3},   {"吴九", 5}, {"郑十", 11}, {"欧阳", 4},
    };
    const std::vector<int> ids = addToRoster(list);
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(ids));
    // start refuses a second batch while one runs.
    EXPECT_FALSE(engine->start(ids)) << "a second batch while one runs";
    ASSERT_TRUE(runToEnd(*engine));

    EXPECT_EQ(grid.cells, fillOneByOne(list));
    EXPECT_EQ(applied, ids);
    EXPECT_EQ(states(ids), std::vector<MemberState>(ids.size(), MemberState::Filled));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(engine->progressText(), "已完成 12 / 12");
    EXPECT_EQ(ui.mostAppliedInOneStep, 1);
    const std::vector<std::string> targets = site.receivedTargets();
    EXPECT_EQ(targets.size(), 5u);
    EXPECT_EQ(std::set<std::string>(targets.begin(), targets.end()).size(), 5u);
}

// Class 0 answers after 400 ms and class 1 after 200 ms, while class 2 answers at once; applied
// still equals the list order.
TEST_F(BatchEngineTest, ListOrderWhateverTheArrivalAndAFillInBetweenTwoSteps) {
    TimetableServer server;
    routeTo(server.port());
    server.delay(className(0), 400ms);
    server.delay(className(1), 200ms);
    const std::vector<Listed> list = {{"甲", 0}, {"乙", 1}, {"丙", 2}, {"丁", 1}, {"戊", 0}};
    const std::vector<int> ids = addToRoster(list);
    auto engine = makeEngine();
    // After the second member, a "填入" arrives: it runs between two steps, as a handler does.
    const ClassTimetable nested = cutClassTimetable(sampleTimetablePage(term().code, className(6)));
    PostToUiThread post = ui.poster();
    engine->onMemberApplied = [&](int id) {
        applied.push_back(id);
        ++ui.appliedInThisStep;
        if (applied.size() != 2) return;
        // Posted from within the second apply; the expected table puts 插队 between 乙 and 丙.
        post([&] {
            const int inserted = roster.add(utf8ToText("插队"), className(6), term().code, {});
            roster.applyTimetable(inserted, nested, grid);
        });
    };
    ASSERT_TRUE(engine->start(ids));
    ASSERT_TRUE(runToEnd(*engine));

    EXPECT_EQ(applied, ids);
    EXPECT_EQ(ui.mostAppliedInOneStep, 1);
    EXPECT_EQ(grid.cells,
              fillOneByOne({{"甲", 0}, {"乙", 1}, {"插队", 6}, {"丙", 2}, {"丁", 1}, {"戊", 0}}));
}

// Twenty members over ten classes, each class listed twice; the 150 ms delay keeps requests
// overlapping so the peak reaches maxConcurrentRequests, while each class is still requested once.
TEST_F(BatchEngineTest, AtMostFourRequestsAtATimeAndOnePerClass) {
    TimetableServer server;
    routeTo(server.port());
    server.delayEvery(150ms);
    std::vector<Listed> list;
    for (int i = 0; i < 20; ++i) list.push_back({i % 2 ? "双" : "单", i % 10});
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(addToRoster(list)));
    ASSERT_TRUE(runToEnd(*engine));

    EXPECT_EQ(server.mostInFlight(), BatchEngine::maxConcurrentRequests);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(server.requestsFor(className(i)), 1);
    }
    EXPECT_EQ(grid.cells, fillOneByOne(list));
}

TEST_F(BatchEngineTest, FailingClassesFailWithTheReasonAndRetryFetchesAgain) {
    TimetableServer server;
    routeTo(server.port());
    server.fail(className(1), true);
    const std::vector<Listed> list = {{"甲", 0}, {"乙", 1}, {"丙", 2}, {"丁", 1}};
    const std::vector<int> ids = addToRoster(list);
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(ids));
    ASSERT_TRUE(runToEnd(*engine));

    using enum MemberState;
    // Both members of class 1 fail from a single request, so one failed answer fails every member
    // that shares the class.
    EXPECT_EQ(states(ids), (std::vector<MemberState>{Filled, Failed, Filled, Failed}));
    EXPECT_EQ(roster.find(ids[1])->failureReason, "无法读取课表：网页格式与预期不符");
    EXPECT_EQ(grid.cells, fillOneByOne({{"甲", 0}, {"丙", 2}}));
    EXPECT_EQ(server.requestsFor(className(1)), 1);

    // The site is back: the retry fetches the page again and appends both names.
    server.fail(className(1), false);
    // Failed members are marked in progress again before the retry batch starts.
    ASSERT_TRUE(roster.markInProgress(ids[1]));
    ASSERT_TRUE(roster.markInProgress(ids[3]));
    ASSERT_TRUE(engine->start({ids[1], ids[3]}));
    ASSERT_TRUE(runToEnd(*engine));
    EXPECT_EQ(states(ids), std::vector<MemberState>(4, Filled));
    // The retry fetches class 1 again, but class 0 is not fetched again.
    EXPECT_EQ(server.requestsFor(className(1)), 2);
    EXPECT_EQ(server.requestsFor(className(0)), 1);
    EXPECT_EQ(grid.cells, fillOneByOne({{"甲", 0}, {"丙", 2}, {"乙", 1}, {"丁", 1}}));
    EXPECT_EQ(finished, 2);
}

TEST_F(BatchEngineTest, AnUnreachableSiteFailsEveryMemberWithTheReason) {
    // Nothing listens on this port, so every member fails with the connection reason, the table
    // stays empty, and failed members still count as done: 2 / 2.
    routeTo(testing::closedPort());
    const std::vector<int> ids = addToRoster({{"甲", 0}, {"乙", 1}});
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(ids));
    ASSERT_TRUE(runToEnd(*engine));
    for (const int id : ids) {
        EXPECT_EQ(roster.find(id)->state, MemberState::Failed);
        EXPECT_EQ(roster.find(id)->failureReason, "无法连接教务网站，请检查网络后重试");
    }
    EXPECT_EQ(grid.cells, CellArray().cells);
    EXPECT_EQ(engine->progressText(), "已完成 2 / 2");
}

// 丁 shares class 0 with the applied 甲, yet stays unapplied because list order puts it after the
// held 丙; cancel marks the rest at once and fires no onFinished.
TEST_F(BatchEngineTest, CancelMarksTheRestAtOnceAndDiscardsLateResults) {
    TimetableServer server;
    routeTo(server.port());
    server.hold(className(2));
    const std::vector<Listed> list = {{"甲", 0}, {"乙", 1}, {"丙", 2}, {"丁", 0}, {"戊", 3}};
    const std::vector<int> ids = addToRoster(list);
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(ids));
    // Waits until classes 0, 1 and 3 have answered and only the held class 2 is still in flight.
    ASSERT_TRUE(ui.runUntil([&] { return applied.size() == 2 && server.inFlight() == 1; }));

    engine->cancel();
    using enum MemberState;
    EXPECT_EQ(states(ids),
              (std::vector<MemberState>{Filled, Filled, Cancelled, Cancelled, Cancelled}));
    EXPECT_FALSE(engine->running());
    const int postedAtCancel = ui.posted();

    // The held answer comes after all; nothing of it reaches the table.
    server.release();
    const auto giveUp = Clock::now() + 30s;
    while (BatchEngine::liveWorkerThreads() > 0 && Clock::now() < giveUp) ui.runFor(10ms);
    ui.runFor(50ms);
    EXPECT_EQ(server.requestsFor(className(2)), 1);
    EXPECT_EQ(ui.posted(), postedAtCancel);
    EXPECT_EQ(grid.cells, fillOneByOne({{"甲", 0}, {"乙", 1}}));
    EXPECT_EQ(states(ids),
              (std::vector<MemberState>{Filled, Filled, Cancelled, Cancelled, Cancelled}));
    EXPECT_EQ(applied.size(), 2u);
    EXPECT_EQ(finished, 0);
}

// Five classes but only four requests in flight show the limit; the places are still held after
// the engine is destroyed, so the next engine's two requests must wait.
TEST_F(BatchEngineTest, DestroyedWhileRequestsWaitAndANewBatchKeepsToFour) {
    TimetableServer server;
    routeTo(server.port());
    server.holdEvery();
    std::vector<int> first = addToRoster({{"甲", 0}, {"乙", 1}, {"丙", 2}, {"丁", 3}, {"戊", 4}});
    auto engine = makeEngine();
    ASSERT_TRUE(engine->start(first));
    const auto giveUp = Clock::now() + 30s;
    while (server.inFlight() < 4 && Clock::now() < giveUp) std::this_thread::sleep_for(5ms);
    ASSERT_EQ(server.inFlight(), 4);

    // Destroying the running engine marks all five members Cancelled while four requests still
    // wait on the server.
    engine.reset();
    // The engine went while its requests still wait for their answers.
    EXPECT_EQ(server.inFlight(), 4);
    EXPECT_EQ(states(first), std::vector<MemberState>(5, MemberState::Cancelled));

    // A new batch waits for the places the old requests still hold.
    const std::vector<Listed> second = {{"己", 5}, {"庚", 6}};
    auto next = makeEngine();
    ASSERT_TRUE(next->start(addToRoster(second)));
    // For 300 ms no member completes and in-flight stays at four: the new engine waits for places
    // the old requests still hold.
    ui.runFor(300ms);
    EXPECT_EQ(next->doneCount(), 0);
    EXPECT_EQ(server.inFlight(), 4);

    server.release();
    ASSERT_TRUE(runToEnd(*next));
    // The peak over both batches stays at four.
    EXPECT_EQ(server.mostInFlight(), 4);
    EXPECT_EQ(grid.cells, fillOneByOne(second));
    // The first batch's answers came too, and were dropped.
    EXPECT_EQ(states(first), std::vector<MemberState>(5, MemberState::Cancelled));
}

}  // namespace
}  // namespace tavolin
