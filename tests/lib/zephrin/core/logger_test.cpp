/*
 * Checks what the console logger writes, where it goes, and that concurrent lines stay whole. The
 * fixture redirects both standard streams into buffers, a test logs through real adapters, and the
 * assertions read the buffers back as text. The streams are process-wide, so the redirection has
 * to be undone after each test.
 */
#include <gtest/gtest.h>
#include <zephrin/logger.hpp>

#include <iostream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace zephrin {
namespace {

// Swaps std::cout and std::cerr for string streams for the lifetime of the fixture.
class ConsoleCapture : public ::testing::Test {
  protected:
    void SetUp() override {
        // rdbuf returns the buffer it replaces, which is kept because TearDown has to put it back.
        oldOut_ = std::cout.rdbuf(out_.rdbuf());
        oldErr_ = std::cerr.rdbuf(err_.rdbuf());
    }
    void TearDown() override {
        // Runs before out_ and err_ are destroyed; std::cout would otherwise be left pointing at a
        // dead buffer.
        std::cout.rdbuf(oldOut_);
        std::cerr.rdbuf(oldErr_);
    }
    std::ostringstream out_;
    std::ostringstream err_;

  private:
    std::streambuf* oldOut_ = nullptr;
    std::streambuf* oldErr_ = nullptr;
};

TEST_F(ConsoleCapture, LevelsGoToTheirStreams) {
    ConsoleLoggerAdapter logger;
    logger.trace("t");
    logger.debug("d");
    logger.info("i");
    logger.warn("w");
    logger.error("e");
    logger.critical("c");
    // regex_match has to cover the whole text, so a trace or debug line on either stream would
    // fail the match.
    const std::regex outLines(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[INFO\] i\n)"
                              R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[WARN\] w\n)");
    const std::regex errLines(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[ERROR\] e\n)"
                              R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[CRITICAL\] c\n)");
    EXPECT_TRUE(std::regex_match(out_.str(), outLines)) << out_.str();
    EXPECT_TRUE(std::regex_match(err_.str(), errLines)) << err_.str();
    EXPECT_FALSE(logger.isEnabled(LogLevel::Debug));
    EXPECT_TRUE(logger.isEnabled(LogLevel::Info));
}

// The logging calls consult the virtual isEnabled, so overriding it alone is enough to show debug
// or silence error.
TEST_F(ConsoleCapture, SubclassMovesTheThreshold) {
    struct Verbose : ConsoleLoggerAdapter {
        bool isEnabled(LogLevel) const override { return true; }
    } verbose;
    struct Quiet : ConsoleLoggerAdapter {
        bool isEnabled(LogLevel) const override { return false; }
    } quiet;
    verbose.debug("visible");
    quiet.error("hidden");
    EXPECT_NE(out_.str().find("] [DEBUG] visible\n"), std::string::npos);
    EXPECT_EQ(err_.str(), "");
}

TEST_F(ConsoleCapture, LinesFromManyThreadsAndInstancesDoNotInterleave) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            ConsoleLoggerAdapter logger;  // a separate instance per thread
            for (int i = 0; i < 200; ++i)
                logger.info("thread " + std::to_string(t) + std::string(50, 'x'));
        });
    }
    for (auto& thread : threads) thread.join();
    // Read only after the joins, since the string stream has no locking of its own.
    std::istringstream lines(out_.str());
    const std::regex line(R"(\[[^\]]+\] \[INFO\] thread \dx{50})");
    int count = 0;
    for (std::string text; std::getline(lines, text); ++count) {
        ASSERT_TRUE(std::regex_match(text, line)) << text;
    }
    // 8 threads times 200 lines; a lost or split line changes the count or fails the pattern
    // above.
    EXPECT_EQ(count, 1600);
}

TEST(DefaultConsoleLogger, IsOneSharedInstance) {
    EXPECT_NE(defaultConsoleLogger(), nullptr);
    EXPECT_EQ(defaultConsoleLogger(), defaultConsoleLogger());
    EXPECT_NE(dynamic_cast<ConsoleLoggerAdapter*>(defaultConsoleLogger().get()), nullptr);
}

}  // namespace
}  // namespace zephrin
