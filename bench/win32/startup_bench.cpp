// Start-up of the program's windows under Wine (or Windows) beside a minimal window program, each
// taken inside the process from its creation to its first idle moment, the part of it from the
// program's own first instruction ("own"), and the whole process from CreateProcess to its end;
// the means and medians of many runs, alternating, and the ratios.
//   startup_bench [RUNS]

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One executable under measure. Its three lists grow in step, one entry per successful run, all in
// milliseconds.
struct Program {
    const char* name;
    std::filesystem::path file;
    std::vector<double> idleMs;
    std::vector<double> ownMs;
    std::vector<double> wholeMs;
};

bool runOnce(Program& program, const std::filesystem::path& figure) {
    // Both paths are quoted so spaces in them survive; the figure file becomes the child's
    // argv[1].
    std::wstring command = L"\"" + program.file.wstring() + L"\" \"" + figure.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Taken just before CreateProcessW, so `whole` covers creation, the child's whole run and its
    // exit.
    const auto start = std::chrono::steady_clock::now();
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return false;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    const double whole =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Starts at 1, so a GetExitCodeProcess that fails counts as a failed run.
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The child writes two integers in microseconds: the idle figure, then its own part.
    std::ifstream in(figure);
    unsigned long long micros = 0;
    unsigned long long ownMicros = 0;
    // A nonzero exit or an unreadable figure returns false before anything is recorded, so the
    // three lists stay the same length.
    if (code != 0 || !(in >> micros >> ownMicros)) return false;
    // Microseconds to milliseconds: 123456 becomes 123.456.
    program.idleMs.push_back(static_cast<double>(micros) / 1000.0);
    program.ownMs.push_back(static_cast<double>(ownMicros) / 1000.0);
    program.wholeMs.push_back(whole);
    return true;
}

double mean(const std::vector<double>& values) {
    double sum = 0;
    for (double value : values) sum += value;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // For an even count this takes the upper middle value: with 30 runs, index 15, the 16th
    // smallest.
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for an argument that is not a number, and then no run is measured.
    const int runs = argc > 1 ? std::atoi(argv[1]) : 30;
    wchar_t self[MAX_PATH] = {};
    // The four programs are looked up in the folder of this executable.
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::filesystem::path folder = std::filesystem::path(self).parent_path();
    // The order matters: the minimal program must stay last, because it is taken as the yardstick
    // through programs.back().
    std::vector<Program> programs = {
        {"windows", folder / "startup_windows.exe", {}, {}, {}},
        {"windows+web", folder / "startup_program.exe", {}, {}, {}},
        {"minimal+man.", folder / "startup_minimal_manifest.exe", {}, {}, {}},
        {"minimal", folder / "startup_minimal.exe", {}, {}, {}},
    };
    // One figure file per bench process; each child overwrites it in turn.
    const std::filesystem::path figure =
        std::filesystem::temp_directory_path() /
        ("tavolin-startup-" + std::to_string(GetCurrentProcessId()) + ".txt");
    // One unmeasured start each: the first start of a program loads what later starts find ready.
    for (Program& program : programs) {
        // The warm-up's result is ignored, and its figures are cleared just below.
        runOnce(program, figure);
        program.idleMs.clear();
        program.ownMs.clear();
        program.wholeMs.clear();
    }
    for (int run = 0; run < runs; ++run) {
        // Each round starts every program once in turn, so slow drift in the machine falls on all
        // of them alike.
        for (Program& program : programs) {
            if (!runOnce(program, figure)) {
                std::fprintf(stderr, "%s did not start or did not end with 0\n", program.name);
                // A single failure ends the whole bench with exit code 1, and no table is printed.
                return 1;
            }
        }
    }
    std::filesystem::remove(figure);
    std::printf("%-12s %12s %12s %12s %12s %12s\n", "program", "idle mean", "idle median",
                "own median", "whole mean", "whole median");
    for (const Program& program : programs) {
        std::printf("%-12s %9.1f ms %9.1f ms %9.1f ms %9.1f ms %9.1f ms\n", program.name,
                    mean(program.idleMs), median(program.idleMs), median(program.ownMs),
                    mean(program.wholeMs), median(program.wholeMs));
    }
    const Program& minimal = programs.back();
    // The condition i + 1 < size leaves out the last entry, the minimal program itself.
    for (std::size_t i = 0; i + 1 < programs.size(); ++i) {
        // Each figure is divided by the minimal program's figure of the same kind: an idle mean of
        // 150 ms against 50 ms prints 3.00x.
        std::printf(
            "ratio %s / minimal: idle %.2fx (median %.2fx), own median %.2fx, whole %.2fx\n",
            programs[i].name, mean(programs[i].idleMs) / mean(minimal.idleMs),
            median(programs[i].idleMs) / median(minimal.idleMs),
            median(programs[i].ownMs) / median(minimal.ownMs),
            mean(programs[i].wholeMs) / mean(minimal.wholeMs));
    }
    return 0;
}
