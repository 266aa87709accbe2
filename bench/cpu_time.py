"""Runs a command and appends the CPU time it used (user + system, all its threads, in
microseconds) to a file:   python3 bench/cpu_time.py FILE COMMAND...

The command's standard streams are its own; its exit status is passed on. The time comes from
wait4's resource usage, so it is the command's alone (not this wrapper's) at microsecond
resolution.
"""
import os
import subprocess
import sys


def main():
    out, command = sys.argv[1], sys.argv[2:]
    child = subprocess.Popen(command)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    with open(out, "a") as f:
        f.write(f"{round((usage.ru_utime + usage.ru_stime) * 1_000_000)}\n")
    sys.exit(child.returncode)


main()
