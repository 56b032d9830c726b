#pragma once
// Filling in many members at once: their timetables fetched and cut on worker threads, the
// results applied on the user-interface thread in list order, one member per step.
//
// The workers only fetch and cut, through the fill-in's own fetchClassTimetable (site/fetch.h):
// they never touch a window, the roster or the grid, and never run the event pump (they encode
// the class name quietly). Each distinct (term, class) page is fetched once per batch, with the
// request profile of every other request, and at most maxConcurrentRequests requests run at a time
// in the whole program, whichever batch they belong to. Complete pages are kept until the batch's
// last member of that class is applied, and nothing is kept after the batch; a failed page fails
// every member of its class in the batch, each with the reason.
//
// Results reach the user-interface thread through the front-end's "post to the UI thread". Each
// posted step applies one member and never pumps events, so a "填入" or a class view may run
// between two steps but never within one; the table ends as if the members had been filled in
// one by one in list order.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "roster/roster.h"
#include "roster/table_cells.h"

namespace tavolin {

// Hands a function to the user-interface thread's loop, to run there later. Called from worker
// threads; must not run the function before it returns.
using PostToUiThread = std::function<void(std::function<void()>)>;

// "已完成 12 / 50" (UTF-8).
std::string batchProgressText(int done, int total);

class BatchEngine {
public:
    static constexpr int maxConcurrentRequests = 4;

    // The roster and the grid outlive the engine; both are used on the user-interface thread
    // only, from the calls below and from the posted steps.
    BatchEngine(Roster& roster, TableCells& grid, PostToUiThread postToUiThread);
    // Cancels a running batch and returns at once, even while workers wait for an answer: they
    // end by themselves once their request does, and post nothing.
    ~BatchEngine();
    BatchEngine(const BatchEngine&) = delete;
    BatchEngine& operator=(const BatchEngine&) = delete;

    // Called on the user-interface thread after each member's turn (with its id, also for a
    // member removed from the roster meanwhile), and once after the last one. Taken over by
    // start(); not called for what cancel() does.
    std::function<void(int memberId)> onMemberApplied;
    std::function<void()> onFinished;

    // Fills in the members, which must be InProgress in the roster, in this order. False (and
    // nothing starts) while a batch runs, or for an empty list. Members removed from the roster
    // meanwhile are passed over.
    bool start(const std::vector<int>& memberIds);
    // Every member not applied yet becomes 已取消 now; late results are discarded.
    void cancel();

    bool running() const;
    int doneCount() const;
    int totalCount() const;
    std::string progressText() const { return batchProgressText(doneCount(), totalCount()); }

    // Worker threads of all engines that have not ended yet (their request still under way after
    // a cancel, for instance). For tests, which wait for none before the process ends.
    static int liveWorkerThreads();

private:
    struct Batch;
    Roster& roster_;
    TableCells& grid_;
    PostToUiThread post_;
    std::shared_ptr<Batch> batch_;
};

}  // namespace tavolin
