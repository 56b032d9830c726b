// The batch fill-in as the user meets it in the Qt front-end (offscreen, windows shown): 50
// members in 10 classes pasted into the roster window, against a loopback site that answers every
// timetable after 300 ms, timed from the click on "开始" to the last name in the grid; beside it,
// the same 50 members one at a time through "填入". During the batch a 5 ms timer of the
// user-interface thread records the longest gap between its ticks: the longest time the windows
// did not answer.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "bench/roster/batch_bench_common.h"
#include "shell/qt/app_windows.h"
#include "shell/qt/roster_window.h"

namespace tavolin {
namespace {

using namespace batch_bench;

constexpr int tickMilliseconds = 5;

void clickLoadTerms() {
    pushButton(layout::Control::LoadTermsButton)->click();
}

// The user-interface thread's own processor time: what it spent between two ticks, whatever the
// other programs of the machine took from it meanwhile.
double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

QPushButton* button(RosterCommand command) {
    return rosterWindow().buttons[static_cast<std::size_t>(command)];
}

void BatchOf50MembersIn10ClassesInTheWindows(benchmark::State& state) {
    const std::vector<Listed> members = club();
    double longestStall = 0;
    double longestBusy = 0;
    for (auto _ : state) {
        if (!freshWindows(&clickLoadTerms)) {
            state.SkipWithError("the sample site gave no term or classes");
            return;
        }
        const std::u16string list = pastedList(members);
        showRosterWindow();
        button(RosterCommand::ShowBatchPane)->click();
        rosterWindowModel().listTyped(list);
        button(RosterCommand::ReadList)->click();
        if (!button(RosterCommand::StartBatch)->isEnabled()) {
            state.SkipWithError("the list did not check out");
            return;
        }
        const Text lastName = members.back().name;

        QEventLoop loop;
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        ticks.setInterval(tickMilliseconds);
        QElapsedTimer sinceTick;
        double stall = 0;
        double busy = 0;
        double cpuAtTick = threadCpuMilliseconds();
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            stall = std::max(stall, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.start();
            const double cpu = threadCpuMilliseconds();
            busy = std::max(busy, cpu - cpuAtTick);
            cpuAtTick = cpu;
            if (allFilled()) loop.quit();
        });
        const auto start = std::chrono::steady_clock::now();
        ticks.start();
        sinceTick.start();
        cpuAtTick = threadCpuMilliseconds();
        button(RosterCommand::StartBatch)->click();
        loop.exec();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        ticks.stop();
        longestStall = std::max(longestStall, stall);
        longestBusy = std::max(longestBusy, busy);
        if (!nameInGrid(lastName)) state.SkipWithError("the last name is not in the grid");
    }
    state.counters["longest_ui_stall_ms"] = longestStall;
    state.counters["longest_ui_busy_ms"] = longestBusy;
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
            pushButton(layout::Control::FillInButton)->click();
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    tavolin::installPlatformFrontEnd();
    return tavolin::batch_bench::runAgainstSlowSite(argc, argv);
}
