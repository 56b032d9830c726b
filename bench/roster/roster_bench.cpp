// A club of 50 members in 10 classes filled in at once against a loopback site that answers
// every timetable after 300 ms, beside the same 50 members fetched one at a time as the
// single-member fill-in does; and the reading of a pasted list of 10 000 lines.
//
// The user-interface thread is played by the benchmark's thread running what the engine posts.
// longest_step_ms is the longest time one posted function (one member applied) kept that thread:
// the engine's own share of a stall. The front-ends' benchmark adds the real window loop with its
// 5 ms timer on top of the same run (runBatchOnUiThread is the hook it replaces).

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "roster/batch_checks.h"
#include "roster/batch_engine.h"
#include "sample-site/sample_site.h"
#include "site/markers.h"
#include "web/http.h"

namespace tavolin {
namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int memberCount = 50;
constexpr int classCount = 10;
constexpr auto answerDelay = std::chrono::milliseconds(300);

const SampleTerm& term() {
    return sampleTerms()[2];  // 20170A
}

// The sample site's timetables, each after answerDelay, on a loopback port.
class SlowSite {
public:
    SlowSite() {
        std::string pattern;
        for (const char c : sampleTimetablePath) {
            if (c == '.') pattern += '\\';
            pattern += c;
        }
        server_.Get(pattern, [](const httplib::Request& request, httplib::Response& response) {
            std::this_thread::sleep_for(answerDelay);
            response.set_content(sampleTimetablePage(request.get_param_value("XMXH"),
                                                     request.get_param_value("NwZC")),
                                 "text/html; charset=GBK");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~SlowSite() {
        server_.stop();
        thread_.join();
    }
    int port() const { return port_; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

class UiQueue {
public:
    PostToUiThread poster() {
        return [this](std::function<void()> function) {
            {
                const std::lock_guard lock(mutex_);
                queue_.push_back(std::move(function));
            }
            arrived_.notify_one();
        };
    }
    // Runs posted functions until the engine is done; answers the longest one, in ms.
    double runUntilDone(const BatchEngine& engine) {
        double longest = 0;
        while (engine.running()) {
            std::function<void()> function;
            {
                std::unique_lock lock(mutex_);
                arrived_.wait(lock, [this] { return !queue_.empty(); });
                function = std::move(queue_.front());
                queue_.pop_front();
            }
            const auto start = Clock::now();
            function();
            longest = std::max(longest, Milliseconds(Clock::now() - start).count());
        }
        return longest;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> queue_;
};

std::vector<int> addClub(Roster& roster) {
    std::vector<int> ids;
    for (int i = 0; i < memberCount; ++i) {
        ids.push_back(roster.add(utf8ToText("成员" + std::to_string(i + 1)),
                                 term().classes[i % classCount].name, term().code,
                                 term().displayName));
    }
    return ids;
}

bool allFilled(const Roster& roster) {
    for (const RosterMember& member : roster.members())
        if (member.state != MemberState::Filled) return false;
    return true;
}

double runBatchOnUiThread(Roster& roster, CellArray& grid, const std::vector<int>& ids) {
    UiQueue ui;
    BatchEngine engine(roster, grid, ui.poster());
    engine.start(ids);
    return ui.runUntilDone(engine);
}

void BatchOf50MembersIn10Classes(benchmark::State& state) {
    double longestStep = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Roster roster;
        CellArray grid;
        const std::vector<int> ids = addClub(roster);
        state.ResumeTiming();
        longestStep = std::max(longestStep, runBatchOnUiThread(roster, grid, ids));
        if (!allFilled(roster)) state.SkipWithError("a member was not filled in");
    }
    state.counters["longest_step_ms"] = longestStep;
}
BENCHMARK(BatchOf50MembersIn10Classes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// One request after the other, as fifty clicks on "填入" would make them.
void Same50MembersOneAtATime(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Roster roster;
        CellArray grid;
        const std::vector<int> ids = addClub(roster);
        state.ResumeTiming();
        for (const int id : ids) {
            const RosterMember& member = *roster.find(id);
            HttpRequestArgs args;
            args.url = classTimetableAddress(member.termCode,
                                             percentEncodeQuiet(member.className, true, false));
            args.method = "GET";
            ClassTimetable timetable = cutClassTimetable(httpFetchText(args));
            timetable.failure = args.failure;
            roster.applyTimetable(id, timetable, grid);
        }
        if (!allFilled(roster)) state.SkipWithError("a member was not filled in");
    }
}
BENCHMARK(Same50MembersOneAtATime)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void PasteOf10000Lines(benchmark::State& state) {
    TextList classNames;
    for (const SampleClass& sampleClass : term().classes) classNames.push_back(sampleClass.name);
    std::string utf8;
    for (int i = 0; i < 10000; ++i) {
        // Every fourth class written with its spaces left out, so it is matched loosely.
        std::string className = textToUtf8(classNames[i % classNames.size()]);
        if (i % 4 == 0) std::erase(className, ' ');
        utf8 += "成员" + std::to_string(i) + "\t" + className + "\r\n";
    }
    const Text pasted = utf8ToText(utf8);
    const Roster roster;
    for (auto _ : state) {
        const ClassIndex classes(classNames);
        benchmark::DoNotOptimize(prepareBatch(pasted, classes, roster, term().code));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pasted.size()));
}
BENCHMARK(PasteOf10000Lines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavolin

int main(int argc, char** argv) {
    tavolin::initialiseWebAccess();
    tavolin::SlowSite site;
    tavolin::setTestRoute(tavolin::siteHost(), tavolin::sitePort(), site.port());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tavolin::clearTestRoute();
    return 0;
}
