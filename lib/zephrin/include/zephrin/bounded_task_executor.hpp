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
///
/// The workers start with the first task, not before. Threads that start and go to sleep still
/// weigh on the core they slept on for a while, and the scheduler then keeps a waiting caller
/// away from that core even when the server it talks to runs there: a client that never needs
/// its workers (synchronous calls only) is better off without them.
class BoundedTaskExecutor {
  public:
    using Task = std::function<void()>;

    /// Makes room for `workers` threads, started by the first `submit`; both arguments must be
    /// non-zero.
    BoundedTaskExecutor(std::size_t workers, std::size_t capacity);
    ~BoundedTaskExecutor();

    BoundedTaskExecutor(const BoundedTaskExecutor&) = delete;
    BoundedTaskExecutor& operator=(const BoundedTaskExecutor&) = delete;

    bool submit(Task task);

    /// Stops accepting tasks and joins the workers. With `discardPending` false the
    /// queued tasks still run first. Only the first call has an effect.
    void shutdown(bool discardPending);

  private:
    /// Starts the workers not yet running, with `mutex` held. A thread that cannot be started
    /// leaves the task to those that could; with none, `submit` refuses it.
    void startWorkers();
    void workerLoop();

    std::size_t capacity;
    std::size_t workerCount;
    std::mutex mutex;
    std::condition_variable wakeUp;
    std::deque<Task> queue;
    std::vector<std::thread> workers;
    bool accepting = true;
    bool stopping = false;
    bool drainOnStop = false;
};

}  // namespace zephrin
