// What the batch benchmark shares between the front-ends (roster_window_bench.cpp for Qt,
// roster_window_bench_win32.cpp for Win32): the club, the slow loopback site, the checks of the
// result and the program's start and end around the benchmarks. Only the clicks and the
// user-interface thread's timer are the toolkit's own.

#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/bind_handlers.h"
#include "app/platform_front_end.h"
#include "handlers/session.h"
#include "sample-site/sample_site.h"
#include "shell/controls.h"
#include "shell/front_end.h"
#include "shell/test_hooks.h"
#include "site/markers.h"
#include "web/http.h"

namespace tavolin::batch_bench {

inline constexpr int memberCount = 50;
inline constexpr int classCount = 10;
inline constexpr int termIndex = 2;  // 20170A, 24 classes
inline constexpr auto answerDelay = std::chrono::milliseconds(300);

struct Listed {
    Text name;
    int classIndex = 0;
};

inline std::vector<Listed> club() {
    std::vector<Listed> members;
    for (int i = 0; i < memberCount; ++i)
        members.push_back({utf8ToText("成员" + std::to_string(i + 1)), i % classCount});
    return members;
}

// Fresh windows and an empty roster, the term chosen and its classes loaded; clickLoadTerms is the
// toolkit's click on "加载学期".
inline bool freshWindows(const std::function<void()>& clickLoadTerms) {
    releaseHandlers();
    destroyWindowsForTest();
    createWindows();
    bindHandlers();
    showMainWindow();
    clickLoadTerms();
    if (itemCount(ListRole::TermList) <= termIndex) return false;
    listModel(ListRole::TermList).choose(termIndex);
    return itemCount(ListRole::ClassList) >= classCount;
}

// What a spreadsheet program puts on the clipboard: name TAB class, a line each.
inline std::u16string pastedList(const std::vector<Listed>& members) {
    std::u16string list;
    for (const Listed& member : members) {
        list += textToUtf16(member.name) + u"\t" +
                textToUtf16(itemText(ListRole::ClassList, member.classIndex)) + u"\n";
    }
    return list;
}

inline bool allFilled() {
    const Roster& roster = sessionRoster();
    if (static_cast<int>(roster.members().size()) != memberCount) return false;
    return std::all_of(
        roster.members().begin(), roster.members().end(),
        [](const RosterMember& member) { return member.state == MemberState::Filled; });
}

inline bool nameInGrid(const Text& name) {
    for (int row = 1; row <= 7; ++row)
        for (int column = 1; column <= 5; ++column)
            if (getCellText(row, column).find(name) != Text::npos) return true;
    return false;
}

// Runs the registered benchmarks in the started front-end against the sample site on loopback,
// whose timetables come after the delay (the term and class lists at once).
inline int runAgainstSlowSite(int& argc, char** argv) {
    initialiseWebAccess();
    SampleSite site;
    site.setPageOverride([](const std::string& target) -> std::optional<Text> {
        if (target.find("BRKB_BJ") != std::string::npos) std::this_thread::sleep_for(answerDelay);
        return std::nullopt;
    });
    setTestRoute(siteHost(), sitePort(), site.port());
    createWindows();
    // Messages without a box, should the site fail during the run.
    setMessageHook([](std::string_view text, std::string_view, MessageIcon) {
        std::fprintf(stderr, "message: %.*s\n", static_cast<int>(text.size()), text.data());
    });

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setMessageHook(nullptr);
    releaseHandlers();
    destroyWindowsForTest();
    clearTestRoute();
    return 0;
}

}  // namespace tavolin::batch_bench
