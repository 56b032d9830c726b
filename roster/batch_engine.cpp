#include "roster/batch_engine.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "site/fetch.h"

namespace tavolin {

namespace {

std::atomic<int> liveWorkers{0};

// The program's requests to the site at a time, over every batch: a worker of a cancelled batch
// keeps its place until its request ends, so a new batch right after a cancel does not load the
// server with more.
class RequestSlots {
public:
    // False, without a place, once the batch is cancelled.
    bool acquire(const std::atomic<bool>& cancelled) {
        std::unique_lock lock(mutex_);
        free_.wait(lock, [&] { return placesLeft_ > 0 || cancelled.load(); });
        if (cancelled.load()) return false;
        --placesLeft_;
        return true;
    }
    void release() {
        {
            const std::lock_guard lock(mutex_);
            ++placesLeft_;
        }
        free_.notify_all();
    }
    // A batch was cancelled: its workers waiting for a place give up.
    void wake() {
        { const std::lock_guard lock(mutex_); }
        free_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable free_;
    int placesLeft_ = BatchEngine::maxConcurrentRequests;
};

RequestSlots& requestSlots() {
    // Never destroyed: a worker whose batch was cancelled may still return its place while the
    // program ends.
    static RequestSlots* const slots = new RequestSlots;
    return *slots;
}

// One distinct page of a batch.
struct PageToFetch {
    Text termCode;
    Text className;
};

// What the workers of one batch share with it.
struct WorkQueue {
    std::mutex mutex;
    std::vector<PageToFetch> pages;
    std::size_t nextPage = 0;
    std::atomic<bool> cancelled{false};
    // Posts a cut page to the user-interface thread; called with the mutex held, and never
    // once cancelled is set.
    std::function<void(std::size_t page, ClassTimetable timetable)> deliver;
};

void fetchPages(std::shared_ptr<WorkQueue> queue) {
    while (true) {
        std::size_t page = 0;
        PageToFetch toFetch;
        {
            const std::lock_guard lock(queue->mutex);
            if (queue->cancelled || queue->nextPage >= queue->pages.size()) break;
            page = queue->nextPage++;
            toFetch = queue->pages[page];
        }
        if (!requestSlots().acquire(queue->cancelled)) break;
        // Off the user-interface thread, the class name is encoded without letting window events
        // run.
        ClassTimetable timetable =
            fetchClassTimetable(toFetch.termCode, toFetch.className, WhileEncoding::Quiet);
        requestSlots().release();
        const std::lock_guard lock(queue->mutex);
        if (queue->cancelled) break;
        queue->deliver(page, std::move(timetable));
    }
    // Nothing of the batch may be left to this thread once it counts as ended.
    queue.reset();
    --liveWorkers;
}

}  // namespace

std::string batchProgressText(int done, int total) {
    return "已完成 " + std::to_string(done) + " / " + std::to_string(total);
}

struct BatchEngine::Batch {
    Batch(Roster& roster, TableCells& grid) : roster(roster), grid(grid) {}

    Roster& roster;
    TableCells& grid;
    PostToUiThread post;
    std::function<void(int)> onMemberApplied;
    std::function<void()> onFinished;

    std::vector<int> memberIds;
    std::vector<std::size_t> pageOf;  // per member
    std::vector<ClassTimetable> pages;
    std::vector<bool> arrived;
    std::vector<int> membersLeft;  // per page, not applied yet
    std::size_t next = 0;          // the member applied next
    bool stepPosted = false;
    bool over = false;  // finished or cancelled

    std::shared_ptr<WorkQueue> queue;
    std::vector<std::thread> workers;
    std::weak_ptr<Batch> self;

    void pageArrived(std::size_t page, ClassTimetable timetable);
    void advance();
    void cancel();
};

void BatchEngine::Batch::pageArrived(std::size_t page, ClassTimetable timetable) {
    if (over) return;
    pages[page] = std::move(timetable);
    arrived[page] = true;
    // A posted step applies it in turn.
    if (!stepPosted) advance();
}

// One step: the next member in list order, if its page is here; the member after it gets a step
// of its own, so whatever else waits for the user-interface thread runs in between.
void BatchEngine::Batch::advance() {
    if (over || next >= memberIds.size()) return;
    const std::size_t page = pageOf[next];
    if (!arrived[page]) return;
    // A callback may cancel the batch or destroy the engine.
    const std::shared_ptr<Batch> keepAlive = self.lock();
    const int id = memberIds[next];
    roster.applyTimetable(id, pages[page], grid);
    if (--membersLeft[page] == 0) pages[page] = ClassTimetable();
    ++next;
    if (next == memberIds.size()) {
        over = true;
        // Every page has arrived, so the workers are past their last request.
        for (std::thread& worker : workers) worker.join();
        workers.clear();
    }
    if (onMemberApplied) onMemberApplied(id);
    if (next == memberIds.size()) {
        if (onFinished) onFinished();
        return;
    }
    if (over || !arrived[pageOf[next]]) return;
    stepPosted = true;
    post([weak = self] {
        if (const std::shared_ptr<Batch> batch = weak.lock()) {
            batch->stepPosted = false;
            batch->advance();
        }
    });
}

void BatchEngine::Batch::cancel() {
    if (over) return;
    over = true;
    {
        const std::lock_guard lock(queue->mutex);
        queue->cancelled = true;
    }
    requestSlots().wake();
    for (std::size_t i = next; i < memberIds.size(); ++i) roster.markCancelled(memberIds[i]);
    // Workers still waiting for an answer end by themselves; nobody waits for them.
    for (std::thread& worker : workers) worker.detach();
    workers.clear();
    pages.clear();
}

BatchEngine::BatchEngine(Roster& roster, TableCells& grid, PostToUiThread postToUiThread)
    : roster_(roster), grid_(grid), post_(std::move(postToUiThread)) {}

BatchEngine::~BatchEngine() {
    if (batch_) batch_->cancel();
}

bool BatchEngine::start(const std::vector<int>& memberIds) {
    if (running()) return false;
    auto batch = std::make_shared<Batch>(roster_, grid_);
    batch->self = batch;
    batch->post = post_;
    batch->onMemberApplied = onMemberApplied;
    batch->onFinished = onFinished;
    batch->queue = std::make_shared<WorkQueue>();

    std::unordered_map<std::string, std::size_t> pageOfClass;
    for (const int id : memberIds) {
        const RosterMember* member = roster_.find(id);
        if (member == nullptr || member->state != MemberState::InProgress) continue;
        std::string key = member->termCode;
        key += '\0';
        key += member->className;
        const auto [known, added] = pageOfClass.emplace(key, batch->queue->pages.size());
        if (added) {
            batch->queue->pages.push_back({member->termCode, member->className});
            batch->membersLeft.push_back(0);
        }
        batch->memberIds.push_back(id);
        batch->pageOf.push_back(known->second);
        ++batch->membersLeft[known->second];
    }
    if (batch->memberIds.empty()) return false;
    const std::size_t pageCount = batch->queue->pages.size();
    batch->pages.resize(pageCount);
    batch->arrived.assign(pageCount, false);

    batch->queue->deliver = [weak = std::weak_ptr<Batch>(batch), post = post_](
                                std::size_t page, ClassTimetable timetable) {
        post([weak, page, timetable = std::move(timetable)]() mutable {
            if (const std::shared_ptr<Batch> batch = weak.lock()) {
                batch->pageArrived(page, std::move(timetable));
            }
        });
    };

    batch_ = batch;
    const std::size_t workerCount =
        std::min(pageCount, static_cast<std::size_t>(maxConcurrentRequests));
    for (std::size_t i = 0; i < workerCount; ++i) {
        ++liveWorkers;
        batch->workers.emplace_back(fetchPages, batch->queue);
    }
    return true;
}

void BatchEngine::cancel() {
    if (batch_) batch_->cancel();
}

bool BatchEngine::running() const {
    return batch_ && !batch_->over;
}

int BatchEngine::doneCount() const {
    return batch_ ? static_cast<int>(batch_->next) : 0;
}

int BatchEngine::totalCount() const {
    return batch_ ? static_cast<int>(batch_->memberIds.size()) : 0;
}

int BatchEngine::liveWorkerThreads() {
    return liveWorkers.load();
}

}  // namespace tavolin
