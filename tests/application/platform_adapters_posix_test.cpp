#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "cli/browser_opener.hpp"
#include "cli/password_reader_posix.hpp"
#include "support/scoped_environment.hpp"

namespace velmora::velm::platform {
namespace {

namespace fs = std::filesystem;

/// Reads a file descriptor one byte at a time, as a terminal delivers keys.
class FdKeyBuffer : public std::streambuf {
  public:
    explicit FdKeyBuffer(int fd) : fd_(fd) {}

  protected:
    int_type underflow() override {
        if (::read(fd_, &key_, 1) != 1) {
            return traits_type::eof();
        }
        setg(&key_, &key_, &key_ + 1);
        return traits_type::to_int_type(key_);
    }

  private:
    int fd_;
    char key_ = 0;
};

/// A pseudo-terminal pair: keys typed into `master` arrive at `slave`.
struct PseudoTerminal {
    int master = -1;
    int slave = -1;

    PseudoTerminal() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) {
            slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
        }
    }
    ~PseudoTerminal() {
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
    bool echoOn() const {
        termios mode{};
        tcgetattr(slave, &mode);
        return (mode.c_lflag & ECHO) != 0;
    }
    std::string drainMaster() const {
        std::string seen;
        const int flags = fcntl(master, F_GETFL);
        fcntl(master, F_SETFL, flags | O_NONBLOCK);
        char buffer[256];
        ssize_t n = 0;
        while ((n = ::read(master, buffer, sizeof buffer)) > 0) {
            seen.append(buffer, static_cast<std::size_t>(n));
        }
        fcntl(master, F_SETFL, flags);
        return seen;
    }
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Waits for a file the spawned program writes; the launch itself does not wait for it.
std::string awaitFile(const fs::path& path) {
    for (int i = 0; i < 200 && !fs::exists(path); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return readFile(path);
}

class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "velm-app-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

    /// Writes an executable script that records its arguments, one per line, in `record`.
    fs::path recordingProgram(const std::string& name, const fs::path& record) const {
        const fs::path program = path_ / name;
        std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record.string()
                               << ".tmp'\nmv '" << record.string() << ".tmp' '" << record.string()
                               << "'\n";
        fs::permissions(program, fs::perms::owner_all);
        return program;
    }

  private:
    fs::path path_;
};

TEST(ReadPassword, ReadsOneLineUnchangedFromAPipe) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    std::istringstream in("pa\x7fss\r\nnext\n");
    std::ostringstream err;
    EXPECT_EQ(readPassword("Password: ", in, err, pipeFds[0]), "pa\x7fss\r");
    EXPECT_EQ(err.str(), "Password: ");
    std::istringstream partial("tail-without-newline");
    EXPECT_EQ(readPassword("", partial, err, pipeFds[0]), "tail-without-newline");
    std::istringstream empty("");
    try {
        readPassword("Password: ", empty, err, pipeFds[0]);
        ADD_FAILURE() << "empty input accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "cannot read password");
    }
    close(pipeFds[0]);
    close(pipeFds[1]);
}

TEST(ReadPassword, HidesTerminalKeysAndRestoresEcho) {
    PseudoTerminal tty;
    ASSERT_GE(tty.slave, 0);
    ASSERT_TRUE(tty.echoOn());
    // Keys typed before the prompt would be echoed by the terminal itself, so type them once
    // the reader has switched echo off.
    std::thread typist([&tty] {
        for (int i = 0; i < 500 && tty.echoOn(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const std::string typed =
            "s3\x7f"
            "cret\r";
        (void)!::write(tty.master, typed.data(), typed.size());
    });
    FdKeyBuffer keys(tty.slave);
    std::istream in(&keys);
    std::ostringstream err;
    const std::string password = readPassword("Password: ", in, err, tty.slave);
    typist.join();
    EXPECT_EQ(password, "scret");
    EXPECT_EQ(err.str(), "Password: \n");
    EXPECT_TRUE(tty.echoOn());
    EXPECT_EQ(tty.drainMaster().find("cret"), std::string::npos);
}

TEST(ReadPassword, InterruptAtAHiddenPromptRestoresEcho) {
    PseudoTerminal tty;
    ASSERT_GE(tty.slave, 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FdKeyBuffer keys(tty.slave);
        std::istream in(&keys);
        std::ostringstream err;
        try {
            readPassword("Password: ", in, err, tty.slave);
        } catch (...) {
        }
        _exit(0);
    }
    for (int i = 0; i < 500 && tty.echoOn(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(tty.echoOn()) << "the reader never turned echo off";
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
    EXPECT_TRUE(tty.echoOn());
}

TEST(PlatformBrowserOpener, StartsTheConfiguredProgramWithTheAddressAsOneArgument) {
    TempDir dir;
    const fs::path record = dir.path() / "args";
    const fs::path program = dir.recordingProgram("my browser", record);
    velm::testing::ScopedEnvironment browser("VELM_BROWSER", program.c_str());
    PlatformBrowserOpener opener;
    std::ostringstream progress;
    const std::string address =
        "https://velmora.example/#/cli-auth?authorizationCode=a b;$(x)&state=s";
    opener.open(address, progress);
    EXPECT_EQ(progress.str(), "Opening Velmora login in your browser...\n");
    EXPECT_EQ(awaitFile(record), "1\n" + address + "\n");
}

TEST(PlatformBrowserOpener, EmptySettingUsesTheDesktopHandler) {
    TempDir dir;
    const fs::path record = dir.path() / "args";
    dir.recordingProgram("xdg-open", record);
    velm::testing::ScopedEnvironment browser("VELM_BROWSER", "");
    const std::string searchPath = dir.path().string() + ":/usr/bin:/bin";
    velm::testing::ScopedEnvironment path("PATH", searchPath.c_str());
    PlatformBrowserOpener opener;
    std::ostringstream progress;
    opener.open("https://velmora.example/#/cli-auth", progress);
    EXPECT_EQ(awaitFile(record), "1\nhttps://velmora.example/#/cli-auth\n");
}

TEST(PlatformBrowserOpener, ReportsAProgramThatCannotBeStarted) {
    TempDir dir;
    const fs::path notExecutable = dir.path() / "plain-file";
    std::ofstream(notExecutable) << "not a program\n";
    for (const std::string& command : {std::string("velm-no-such-browser-xyz"),
                                       notExecutable.string(), (dir.path() / "missing").string()}) {
        velm::testing::ScopedEnvironment browser("VELM_BROWSER", command.c_str());
        PlatformBrowserOpener opener;
        std::ostringstream progress;
        try {
            opener.open("https://velmora.example/", progress);
            ADD_FAILURE() << command;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(),
                         "cannot open the browser; set VELM_BROWSER to a browser command");
        }
        EXPECT_EQ(progress.str(), "Opening Velmora login in your browser...\n");
    }
}

TEST(PlatformBrowserOpener, RefusesTextThatIsNotUtf8) {
    TempDir dir;
    const fs::path record = dir.path() / "args";
    const fs::path program = dir.recordingProgram("browser", record);
    struct Case {
        std::string command;
        std::string address;
    };
    const Case cases[] = {{program.string(), "https://velmora.example/\xff"},
                          {program.string() + "\xc3", "https://velmora.example/"}};
    for (const auto& c : cases) {
        velm::testing::ScopedEnvironment browser("VELM_BROWSER", c.command.c_str());
        PlatformBrowserOpener opener;
        std::ostringstream progress;
        try {
            opener.open(c.address, progress);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(),
                         "cannot open the browser; the login address is not valid UTF-8");
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(record));
}

}  // namespace
}  // namespace velmora::velm::platform
