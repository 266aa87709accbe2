#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "loopback_server.hpp"
#include "process_probes.hpp"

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

/// Runs a shell-free command and answers its exit status.
int runCommand(const std::vector<std::string>& argv);
/// Whether `program` is found on PATH.
bool haveProgram(const std::string& program);
/// A fresh private directory under the temporary directory, removed by the caller.
std::string makeTempDirectory();
void removeDirectory(const std::string& path);

}  // namespace zephrin::test
