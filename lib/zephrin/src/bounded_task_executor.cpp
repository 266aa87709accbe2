#include "zephrin/bounded_task_executor.hpp"

#include <stdexcept>
#include <system_error>

namespace zephrin {

BoundedTaskExecutor::BoundedTaskExecutor(std::size_t workerCount, std::size_t capacity)
    : capacity(capacity), workerCount(workerCount) {
    if (workerCount == 0 || capacity == 0) {
        throw std::invalid_argument("BoundedTaskExecutor requires non-zero workers and capacity");
    }
}

BoundedTaskExecutor::~BoundedTaskExecutor() {
    shutdown(true);
}

bool BoundedTaskExecutor::submit(Task task) {
    if (!task) {
        return false;
    }
    {
        std::lock_guard lock(mutex);
        if (!accepting || queue.size() >= capacity) {
            return false;
        }
        startWorkers();
        if (workers.empty()) {
            return false;
        }
        queue.push_back(std::move(task));
    }
    wakeUp.notify_one();
    return true;
}

void BoundedTaskExecutor::shutdown(bool discardPending) {
    std::deque<Task> discarded;
    {
        std::lock_guard lock(mutex);
        if (stopping) {
            return;
        }
        accepting = false;
        stopping = true;
        drainOnStop = !discardPending;
        if (discardPending) {
            discarded.swap(queue);
        }
    }
    wakeUp.notify_all();
    for (auto& worker : workers) {
        if (worker.get_id() == std::this_thread::get_id()) {
            throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
        }
        if (worker.joinable()) {
            worker.join();
        }
    }
    // Discarded tasks are destroyed here, outside the lock: their captures may
    // release objects whose destructors take other locks.
}

void BoundedTaskExecutor::startWorkers() {
    while (workers.size() < workerCount) {
        try {
            workers.emplace_back([this] { workerLoop(); });
        } catch (const std::system_error&) {
            return;  // the workers that did start serve; the next task tries again
        }
    }
}

void BoundedTaskExecutor::workerLoop() {
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex);
            wakeUp.wait(lock, [this] { return stopping || !queue.empty(); });
            if (stopping && (!drainOnStop || queue.empty())) {
                return;
            }
            task = std::move(queue.front());
            queue.pop_front();
        }
        try {
            task();
        } catch (...) {
            // A task's failure must not take the worker down with it.
        }
    }
}

}  // namespace zephrin
