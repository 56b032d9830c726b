// The batch fill-in as the user meets it in the Win32 front-end (windows shown): 50 members in 10
// classes pasted into the roster window, against a loopback site that answers every timetable
// after 300 ms, timed from the click on "开始" to the last name in the grid; beside it, the same 50
// members one at a time through "填入". During the batch a 5 ms timer of the user-interface thread
// records the longest gap between its ticks: the longest time the windows did not answer. The
// Qt front-end's twin is roster_window_bench.cpp.

#include <benchmark/benchmark.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/roster/batch_bench_common.h"
#include "shell/win32/app_windows.h"

namespace tavolin {
namespace {

using namespace batch_bench;

constexpr UINT tickMilliseconds = 5;

// A click on a button, as the system delivers it.
void press(HWND button) {
    SendMessageW(button, BM_CLICK, 0, 0);
}

HWND button(RosterCommand command) {
    return rosterWindow().buttons[static_cast<std::size_t>(command)];
}

void clickLoadTerms() {
    press(pushButton(layout::Control::LoadTermsButton));
}

// The user-interface thread's own processor time: what it spent between two ticks, whatever the
// other programs of the machine took from it meanwhile.
double threadCpuMilliseconds() {
    FILETIME created{}, ended{}, kernel{}, user{};
    GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
    const auto units = [](const FILETIME& time) {
        return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return static_cast<double>(units(kernel) + units(user)) / 1e4;
}

// What the ticks of one batch saw.
struct Ticks {
    std::chrono::steady_clock::time_point lastTick;
    double cpuAtTick = 0;
    double stall = 0;
    double busy = 0;
    bool done = false;
};
Ticks* ticks = nullptr;

void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    if (ticks == nullptr) return;
    const auto now = std::chrono::steady_clock::now();
    ticks->stall = std::max(
        ticks->stall, std::chrono::duration<double, std::milli>(now - ticks->lastTick).count());
    ticks->lastTick = now;
    const double cpu = threadCpuMilliseconds();
    ticks->busy = std::max(ticks->busy, cpu - ticks->cpuAtTick);
    ticks->cpuAtTick = cpu;
    if (allFilled()) ticks->done = true;
}

void BatchOf50MembersIn10ClassesInTheWindows(benchmark::State& state) {
    const std::vector<Listed> members = club();
    double longestStall = 0;
    double longestBusy = 0;
    // The click on "开始" itself, before the message loop runs again.
    double longestStartClick = 0;
    for (auto _ : state) {
        if (!freshWindows(&clickLoadTerms)) {
            state.SkipWithError("the sample site gave no term or classes");
            return;
        }
        const std::u16string list = pastedList(members);
        showRosterWindow();
        press(button(RosterCommand::ShowBatchPane));
        rosterWindowModel().listTyped(list);
        press(button(RosterCommand::ReadList));
        if (!IsWindowEnabled(button(RosterCommand::StartBatch))) {
            state.SkipWithError("the list did not check out");
            return;
        }
        const Text lastName = members.back().name;

        Ticks seen;
        ticks = &seen;
        const UINT_PTR timer = SetTimer(nullptr, 0, tickMilliseconds, &tick);
        const auto start = std::chrono::steady_clock::now();
        seen.lastTick = start;
        seen.cpuAtTick = threadCpuMilliseconds();
        press(button(RosterCommand::StartBatch));
        longestStartClick = std::max(
            longestStartClick,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        while (!seen.done) {
            MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            installedFrontEnd()->pumpEvents();
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        KillTimer(nullptr, timer);
        ticks = nullptr;
        longestStall = std::max(longestStall, seen.stall);
        longestBusy = std::max(longestBusy, seen.busy);
        if (!nameInGrid(lastName)) state.SkipWithError("the last name is not in the grid");
    }
    state.counters["longest_ui_stall_ms"] = longestStall;
    state.counters["longest_ui_busy_ms"] = longestBusy;
    state.counters["longest_start_click_ms"] = longestStartClick;
}

void Same50MembersOneAtATimeThroughFillIn(benchmark::State& state) {
    const std::vector<Listed> members = club();
    for (auto _ : state) {
        if (!freshWindows(&clickLoadTerms)) {
            state.SkipWithError("the sample site gave no term or classes");
            return;
        }
        showAddMemberDialog();
        const auto start = std::chrono::steady_clock::now();
        for (const Listed& member : members) {
            setMemberNameText(member.name);
            chooseItem(ListRole::DialogClassList, member.classIndex);
            press(pushButton(layout::Control::FillInButton));
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!allFilled()) state.SkipWithError("a member was not filled in");
    }
}

BENCHMARK(BatchOf50MembersIn10ClassesInTheWindows)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(Same50MembersOneAtATimeThroughFillIn)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
}  // namespace tavolin

int main(int argc, char** argv) {
    tavolin::installPlatformFrontEnd();
    if (tavolin::installedFrontEnd()->startUp(argc, argv) != 0) return 1;
    return tavolin::batch_bench::runAgainstSlowSite(argc, argv);
}
