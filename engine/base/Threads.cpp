#include "engine/base/Threads.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace ze {
namespace {

std::atomic<std::thread::id>& renderThreadId() {
    static std::atomic<std::thread::id> id{};
    return id;
}

struct TaskQueue {
    std::mutex mutex;
    std::vector<std::function<void()>> tasks;
};

// Never destroyed: worker threads of process-wide loaders (the document
// preloader's) may still hand over a result while the process exits, after
// the static objects are gone.
TaskQueue& taskQueue() {
    static TaskQueue* q = new TaskQueue;
    return *q;
}

} // namespace

void setRenderThread() { renderThreadId().store(std::this_thread::get_id()); }

bool isRenderThread() { return renderThreadId().load() == std::this_thread::get_id(); }

void runOnRenderThread(std::function<void()> fn) {
    if (!fn) return;
    TaskQueue& q = taskQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.tasks.push_back(std::move(fn));
}

int drainRenderThreadTasks() {
    TaskQueue& q = taskQueue();
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        batch.swap(q.tasks);
    }
    for (auto& fn : batch) fn();
    return static_cast<int>(batch.size());
}

void discardRenderThreadTasks() {
    TaskQueue& q = taskQueue();
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        batch.swap(q.tasks);
    }
}

} // namespace ze
