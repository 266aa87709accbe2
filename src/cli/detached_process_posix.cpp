#include <fcntl.h>
#include <unistd.h>

#include "cli/detached_process.hpp"

namespace velmora::velm::platform {

void startDetachedProcess(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    static char program[] = "velm";
    argv.push_back(program);
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child != 0) {
        return;
    }
    // From here on only async-signal-safe calls: the parent may have had other threads.
    ::setsid();
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
    }
    ::execv("/proc/self/exe", argv.data());
    ::_exit(127);
}

}  // namespace velmora::velm::platform
