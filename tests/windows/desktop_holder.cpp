// Holds wine's desktop for the whole Windows test run. Wine runs the desktop as a process of its
// own (explorer.exe /desktop), started by the first program that needs it and ended a moment
// after the last one has left. Started from a test's program, it inherits that program's
// standard handles: a test that reads velm.exe's output to its end (the browser sign-in opens a
// browser through the shell, which needs the desktop) then waits until the desktop process ends
// too, seconds or, under load, past the test's timeout. Started from here, away from any pipe,
// the desktop stays up until the run's wine server is stopped.
#include <windows.h>

int main() {
    if (::GetDesktopWindow() == nullptr) {
        return 1;
    }
    ::Sleep(INFINITE);
    return 0;
}
