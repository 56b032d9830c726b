// The check at once: tests/export/check_xls.py run by the build machine's Python.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "test_support.h"
#include "xls_check.h"

// Passed to posix_spawn so that the child gets this process's environment.
extern char** environ;

namespace tavolin::testing {

namespace {

// exitCode stays -1 when the pipe cannot be made or the child does not exit normally; checkXls
// then reports it as a failure with "(exit -1)".
struct ProgramRun {
    int exitCode = -1;
    std::string out;
};

// Runs a program (no shell) and collects its standard output; standard error passes through.
ProgramRun runAndCollect(const std::vector<std::string>& argv) {
    ProgramRun run;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, and both original pipe descriptors
    // are closed in the child, so only that copy stays open there.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    std::vector<char*> args;
    // posix_spawn takes non-const char pointers; the strings in argv outlive the call.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so args[0] must be a full path.
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned == 0) {
        char buffer[65536];
        ssize_t n = 0;
        while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) run.out.append(buffer, n);
    }
    ::close(pipeFds[0]);
    if (spawned != 0) {
        // A spawn failure is reported as exit 127, which checkXls reads as python3 not installed.
        run.exitCode = 127;  // as a shell says it
        return run;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

XlsCheck checkXls(const std::filesystem::path& workbook, const XlsExpectations& expectations) {
    // The expectations go into a folder of their own: the workbook's folder stays as the test
    // made it.
    const TempFolder folder;
    const std::filesystem::path expectationsFile = folder.path() / "expectations.txt";
    // The temporary stream is closed, and so flushed, at the end of this statement, before the
    // script runs; binary mode keeps each line ending a bare newline.
    std::ofstream(expectationsFile, std::ios::binary) << expectations.lines();
    const std::string script = (sourceDir() / "tests/export/check_xls.py").string();
    const ProgramRun run =
        runAndCollect({"/usr/bin/python3", script, workbook.string(), expectationsFile.string()});
    XlsCheck check;
    check.report = run.out;
    switch (run.exitCode) {
        case 0:
            check.outcome = XlsCheckOutcome::Passed;
            break;
        case 77:
            // The script's exit code 77 means a skip; the script's own output is kept as the
            // reason.
            check.outcome = XlsCheckOutcome::Skipped;
            break;
        case 127:
            check.outcome = XlsCheckOutcome::Skipped;
            check.report = "/usr/bin/python3 is not installed";
            break;
        default:
            // Any other code is a failure, its report naming the script, the workbook and the code
            // before the script's output.
            check.outcome = XlsCheckOutcome::Failed;
            check.report = "check_xls.py " + workbook.string() + " (exit " +
                           std::to_string(run.exitCode) + "):\n" + run.out;
    }
    return check;
}

}  // namespace tavolin::testing
