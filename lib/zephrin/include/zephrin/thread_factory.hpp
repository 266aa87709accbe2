#pragma once

#include <cstddef>
#include <functional>
#include <thread>

namespace zephrin {

/// Creates the engine's long-lived threads, so an embedder can control how they start.
class ThreadFactory {
  public:
    virtual ~ThreadFactory() = default;
    /// Starts a joinable thread running `task` once. Throws std::system_error when no thread
    /// can be started.
    virtual std::thread createThread(std::function<void()> task) = 0;
    /// The size value the factory was built with; the engine does not consult it.
    virtual std::size_t threadCount() const = 0;
};

/// Starts plain operating-system threads with the default stack size.
class ZephrinThreadFactory : public ThreadFactory {
  public:
    explicit ZephrinThreadFactory(std::size_t threadCount = 2) : threadCount_(threadCount) {}
    std::thread createThread(std::function<void()> task) override;
    std::size_t threadCount() const override { return threadCount_; }

  private:
    std::size_t threadCount_;
};

}  // namespace zephrin
