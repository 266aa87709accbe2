#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zephrin::test {

/// A local peer process (test server, nginx, openssl s_server) started for one test and
/// stopped, with its whole process group, when the object goes away.
class PeerProcess {
  public:
    /// Starts `argv` with a pipe on stdin (closing it asks our own servers to stop) and stdout
    /// captured. Throws when the program cannot be started.
    explicit PeerProcess(const std::vector<std::string>& argv, bool captureStdout = true);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    /// Reads one line from the process's stdout (without the newline); empty at its end.
    std::string readLine();
    void stop();

  private:
    pid_t pid = -1;
    int stdinFd = -1;
    int stdoutFd = -1;
};

/// The loopback HTTP test server (tests/peers/http_server.py) and its port.
class TestServer {
  public:
    TestServer();
    int port() const { return port_; }
    std::string url(const std::string& path) const;

  private:
    PeerProcess process;
    int port_ = 0;
};

/// A port that was free a moment ago, for peers that cannot report the one they chose.
int freeLoopbackPort();
/// Waits (up to about 5 s) until something accepts connections on 127.0.0.1:`port`.
bool waitForListener(int port);
/// Open file descriptors of this process.
int countOpenDescriptors();
/// Threads of this process.
int countThreads();
/// Runs a shell-free command and answers its exit status.
int runCommand(const std::vector<std::string>& argv);
/// Whether `program` is found on PATH.
bool haveProgram(const std::string& program);
/// A fresh private directory under the temporary directory, removed by the caller.
std::string makeTempDirectory();
void removeDirectory(const std::string& path);

}  // namespace zephrin::test
