// Building a free-period table of 50 members through the real fillInMember handler (offscreen
// windows, main window not shown, so nothing is painted) against the sample site on loopback: per
// member one request on a new connection, the cut, the grid's reads and writes and the member's
// row in the roster. And the cut of one timetable page alone.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "app/platform_front_end.h"
#include "handlers/fill_in.h"
#include "handlers/lists.h"
#include "handlers/roster.h"
#include "sample-site/sample_site.h"
#include "shell/controls.h"
#include "shell/front_end.h"
#include "shell/test_hooks.h"
#include "site/markers.h"
#include "site/pages.h"
#include "web/http.h"

namespace tavolin {
namespace {

constexpr int memberCount = 50;
constexpr int termIndex = 2;  // 20170A, 24 classes

void clearBody() {
    for (int row = 1; row <= 7; ++row)
        for (int column = 1; column <= 5; ++column) setCellText(row, column, Text());
}

void FreePeriodTableOf50Members(benchmark::State& state) {
    loadTermList();
    chooseItem(ListRole::TermList, termIndex);
    loadClassLists();
    const int classCount = itemCount(ListRole::DialogClassList);
    if (classCount == 0) {
        state.SkipWithError("the sample site gave no classes");
        return;
    }
    std::vector<Text> names;
    for (int i = 1; i <= memberCount; ++i) names.push_back(utf8ToText("成员" + std::to_string(i)));

    std::vector<double> perMember;
    for (auto _ : state) {
        state.PauseTiming();
        clearBody();
        // "填入" keeps every member in the run's roster: each table starts with an empty one.
        startRosterSession();
        state.ResumeTiming();
        for (int i = 0; i < memberCount; ++i) {
            setMemberNameText(names[i]);
            chooseItem(ListRole::DialogClassList, i % classCount);
            const auto start = std::chrono::steady_clock::now();
            fillInMember();
            perMember.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
    }
    std::sort(perMember.begin(), perMember.end());
    state.counters["member_median_ms"] = perMember[perMember.size() / 2];
    state.counters["member_p90_ms"] = perMember[perMember.size() * 9 / 10];
    state.counters["members"] = static_cast<double>(perMember.size());
}
BENCHMARK(FreePeriodTableOf50Members)->Unit(benchmark::kMillisecond)->UseRealTime();

void CutOneTimetablePage(benchmark::State& state) {
    const SampleTerm& term = sampleTerms()[termIndex];
    const Text page = sampleTimetablePage(term.code, term.classes[5].name);
    for (auto _ : state) benchmark::DoNotOptimize(cutClassTimetable(page));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(CutOneTimetablePage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavolin

int main(int argc, char** argv) {
#ifndef _WIN32
    // Qt's windows need no display here.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
#endif
    // The front-end's platform, up for the rest of the process as in the program.
    tavolin::installPlatformFrontEnd();
    if (tavolin::installedFrontEnd()->startUp(argc, argv) != 0) return 1;
    tavolin::initialiseWebAccess();
    tavolin::SampleSite site;
    tavolin::setTestRoute(tavolin::siteHost(), tavolin::sitePort(), site.port());
    tavolin::createWindows();
    // Answer messages without a box, should the site fail during the run.
    tavolin::setMessageHook([](std::string_view text, std::string_view, tavolin::MessageIcon) {
        std::fprintf(stderr, "message: %.*s\n", static_cast<int>(text.size()), text.data());
    });

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tavolin::setMessageHook(nullptr);
    tavolin::endRosterSession();
    tavolin::destroyWindowsForTest();
    return 0;
}
