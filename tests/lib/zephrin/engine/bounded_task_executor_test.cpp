#include <zephrin/bounded_task_executor.hpp>

#include <gtest/gtest.h>

#include "process_probes.hpp"

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

namespace zephrin {
namespace {

TEST(BoundedTaskExecutorTest, RefusesZeroWorkersOrCapacity) {
    for (auto [workers, capacity] : {std::pair{0, 1}, std::pair{1, 0}}) {
        try {
            BoundedTaskExecutor executor(workers, capacity);
            FAIL() << "accepted " << workers << " workers, capacity " << capacity;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(),
                         "BoundedTaskExecutor requires non-zero workers and capacity");
        }
    }
}

// A client that never hands a task over (synchronous calls only) never has the workers.
TEST(BoundedTaskExecutorTest, WorkersStartWithTheFirstTask) {
    // ThreadSanitizer starts a helper thread of its own with the process's first thread.
    std::thread([] {}).join();
    const int before = test::countThreads();
    BoundedTaskExecutor executor(2, 4);
    EXPECT_EQ(test::countThreads(), before);
    std::promise<std::thread::id> ranOn;
    ASSERT_TRUE(executor.submit([&ranOn] { ranOn.set_value(std::this_thread::get_id()); }));
    EXPECT_NE(ranOn.get_future().get(), std::this_thread::get_id());
    EXPECT_EQ(test::countThreads(), before + 2);
    executor.shutdown(false);
    EXPECT_EQ(test::countThreads(), before);
}

/// Keeps every worker busy until release() so the queue's bound can be observed.
struct BlockedWorkers {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<int> started{0};

    BoundedTaskExecutor::Task blocker() {
        return [this] {
            ++started;
            opened.wait();
        };
    }
    void waitUntilStarted(int count) {
        while (started.load() < count) {
            std::this_thread::yield();
        }
    }
    void release() { gate.set_value(); }
};

TEST(BoundedTaskExecutorTest, FullQueueRefusesWithoutBlocking) {
    BoundedTaskExecutor executor(2, 3);
    BlockedWorkers blocked;
    ASSERT_TRUE(executor.submit(blocked.blocker()));
    ASSERT_TRUE(executor.submit(blocked.blocker()));
    blocked.waitUntilStarted(2);
    std::atomic<int> ran{0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(executor.submit([&ran] { ++ran; })) << i;
    }
    EXPECT_FALSE(executor.submit([&ran] { ++ran; }));
    blocked.release();
    executor.shutdown(false);
    EXPECT_EQ(ran.load(), 3);
}

TEST(BoundedTaskExecutorTest, ShutdownDrainsOrDiscardsQueuedTasks) {
    for (bool discard : {false, true}) {
        BoundedTaskExecutor executor(1, 8);
        BlockedWorkers blocked;
        ASSERT_TRUE(executor.submit(blocked.blocker()));
        blocked.waitUntilStarted(1);
        std::atomic<int> ran{0};
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(executor.submit([&ran] { ++ran; }));
        }
        std::thread releaser([&blocked] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            blocked.release();
        });
        executor.shutdown(discard);
        releaser.join();
        EXPECT_EQ(ran.load(), discard ? 0 : 4) << "discard=" << discard;
        EXPECT_FALSE(executor.submit([] {}));
    }
}

TEST(BoundedTaskExecutorTest, EmptyTaskIsRefusedAndThrowingTaskKeepsWorkerAlive) {
    BoundedTaskExecutor executor(1, 4);
    EXPECT_FALSE(executor.submit(BoundedTaskExecutor::Task{}));
    std::promise<void> afterThrow;
    ASSERT_TRUE(executor.submit([] { throw std::runtime_error("task failure"); }));
    ASSERT_TRUE(executor.submit([&afterThrow] { afterThrow.set_value(); }));
    EXPECT_EQ(afterThrow.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

TEST(BoundedTaskExecutorTest, DestructionDiscardsPendingTasks) {
    std::atomic<int> ran{0};
    BlockedWorkers blocked;
    std::thread releaser;
    {
        BoundedTaskExecutor executor(1, 4);
        ASSERT_TRUE(executor.submit(blocked.blocker()));
        blocked.waitUntilStarted(1);
        ASSERT_TRUE(executor.submit([&ran] { ++ran; }));
        releaser = std::thread([&blocked] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            blocked.release();
        });
    }
    releaser.join();
    EXPECT_EQ(ran.load(), 0);
}

}  // namespace
}  // namespace zephrin
