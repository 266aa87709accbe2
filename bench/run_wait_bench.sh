#!/usr/bin/env bash
# What waiting for a run costs: `velm run wait` of a run that lasts 60 s against the local
# service emulator (tests/e2e), and the live line's bytes on a terminal.
#   bench/run_wait_bench.sh [build-dir] [seconds]   (default: build-release-rel, Release; 60 s)
# Prints the CPU time velm used (user + system, all threads), the requests it made and the
# bytes its live line wrote to a pseudo-terminal per minute, beside `velm run show` (one look
# at the run) for scale.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release-rel}
seconds=${2:-60}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target velm >/dev/null

python3 - "$PWD/$build/velm" "$seconds" <<'PY'
import os, pty, select, shutil, subprocess, sys, tempfile, time
sys.path.insert(0, os.path.join(os.getcwd(), "tests", "e2e"))
from harness import EmulatorProcess

velm, seconds = sys.argv[1], int(sys.argv[2])
emulator = EmulatorProcess(https=True).start()
scratch = tempfile.mkdtemp(prefix="velm-wait-bench-")
try:
    user = emulator.create_user()
    workspace = user["workspaceId"]
    project = emulator.seed("projects", [{"name": "web"}], workspace_id=workspace)[0]
    pipeline = emulator.seed("pipelines", [{"name": "deploy", "projectId": project["id"]}],
                             workspace_id=workspace)[0]

    def seed_run(run_id):
        # Running at once, one log line every 5 s, done after `seconds`.
        timeline = [{"at": 0, "status": "RUNNING"}]
        timeline += [{"at": at, "log": {"message": "step %d" % at, "action_name": "build"}}
                     for at in range(5, seconds, 5)]
        timeline.append({"at": seconds, "status": "SUCCESS"})
        emulator.seed("executions", [{
            "id": run_id, "pipelineId": pipeline["id"], "pipelineName": "deploy",
            "executionNumber": 1, "status": "QUEUED", "startedAt": "", "completedAt": "",
            "errorMessage": "", "_logs": [], "_timeline": timeline}], workspace_id=workspace)

    env = dict(os.environ, HOME=scratch, XDG_CONFIG_HOME=scratch, TERM="xterm",
               VELMORA_SERVER_URL=emulator.origin, SSL_CERT_FILE=emulator.ca_file,
               VELMORA_ACCESS_TOKEN=user["token"])
    env.pop("VELM_DEBUG", None)

    def measured(args, **streams):
        """Wall seconds, CPU seconds and the run's requests of one velm command."""
        emulator.clear_requests()
        began = time.monotonic()
        child = subprocess.Popen([velm, *args, "--workspace", workspace], env=env, **streams)
        return child, began

    def finish(child, began):
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.monotonic() - began
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit("velm failed: %r" % os.waitstatus_to_exitcode(status))
        return wall, usage.ru_utime + usage.ru_stime, len(emulator.requests())

    seed_run("ex-pipe")
    wall, cpu, requests = finish(*measured(["run", "wait", "ex-pipe"],
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    show_cpu = []
    for _ in range(5):
        show_cpu.append(finish(*measured(["run", "show", "ex-pipe"], stdout=subprocess.DEVNULL))[1])
    one_look = sorted(show_cpu)[2]

    # On a terminal: everything read from it, less what the same command prints under a pipe.
    seed_run("ex-tty")
    master, slave = pty.openpty()
    child, began = measured(["run", "logs", "ex-tty", "--follow"], stdin=slave, stdout=slave,
                            stderr=slave)
    os.close(slave)
    on_terminal = b""
    while True:
        ready, _, _ = select.select([master], [], [], 0.2)
        if ready:
            try:
                data = os.read(master, 65536)
            except OSError:
                break
            if not data:
                break
            on_terminal += data
        elif child.poll() is not None:
            break
    os.close(master)
    tty_wall, tty_cpu, tty_requests = finish(child, began)
    printed = subprocess.run([velm, "run", "logs", "ex-tty", "--workspace", workspace], env=env,
                             stdout=subprocess.PIPE, check=True).stdout
    line_bytes = len(on_terminal.replace(b"\r\n", b"\n")) - len(printed)

    print("run wait of a %d s run: %.1f s wall, %.3f s CPU, %d requests "
          "(%.2f per 2 s interval)" % (seconds, wall, cpu, requests, requests / (wall / 2)))
    print("  run show (one look): %.3f s CPU; the whole wait costs %.1f times one look"
          % (one_look, cpu / one_look))
    print("  CPU per minute of waiting: %.3f s (%.2f%% of one core)"
          % (cpu * 60 / wall, 100 * cpu / wall))
    print("run logs --follow on a terminal: %.3f s CPU, %d requests; live line %d bytes in "
          "%.1f s = %.0f bytes per minute" % (tty_cpu, tty_requests, line_bytes, tty_wall,
                                              line_bytes * 60 / tty_wall))
finally:
    emulator.stop()
    shutil.rmtree(scratch, True)
PY
