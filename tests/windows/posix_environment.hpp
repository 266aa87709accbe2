#pragma once
// Included first into the Windows builds of the test suites: setenv and unsetenv for the test
// code that POSIX systems share, over the C runtime's environment.

#include <cstdlib>

inline int setenv(const char* name, const char* value, int /*overwrite*/) {
    return ::_putenv_s(name, value);
}

// Windows keeps no empty variables: setting one to "" removes it.
inline int unsetenv(const char* name) {
    return ::_putenv_s(name, "");
}
