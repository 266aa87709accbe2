#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zephrin {

/// A fixed pool of worker threads fed by a bounded first-in-first-out queue.
/// `submit` never blocks: a full queue or a stopped executor refuses the task.
class BoundedTaskExecutor {
  public:
    using Task = std::function<void()>;

    /// Starts `workers` threads at once; both arguments must be non-zero.
    BoundedTaskExecutor(std::size_t workers, std::size_t capacity);
    ~BoundedTaskExecutor();

    BoundedTaskExecutor(const BoundedTaskExecutor&) = delete;
    BoundedTaskExecutor& operator=(const BoundedTaskExecutor&) = delete;

    bool submit(Task task);

    /// Stops accepting tasks and joins the workers. With `discardPending` false the
    /// queued tasks still run first. Only the first call has an effect.
    void shutdown(bool discardPending);

  private:
    void workerLoop();

    std::size_t capacity;
    std::mutex mutex;
    std::condition_variable wakeUp;
    std::deque<Task> queue;
    std::vector<std::thread> workers;
    bool accepting = true;
    bool stopping = false;
    bool drainOnStop = false;
};

}  // namespace zephrin
