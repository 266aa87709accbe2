# Starts and stops the local service emulator for the scripts that source this file.
#   start_emulator DIRECTORY [EMULATOR_OPTIONS...]
# starts it over HTTPS with a throw-away certificate authority made in DIRECTORY/ca and sets
# emulator_pid, emulator_ready (its JSON ready line), emulator_origin and emulator_ca_file; on
# failure it prints the emulator's own words on stderr and returns 1. stop_emulator ends it.

emulator_pid=""

start_emulator() {
  local directory=$1 repository
  shift
  repository=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  # A coprocess holds the emulator's standard input: should the script die without cleaning up,
  # the pipe closes and --exit-on-stdin-eof stops the emulator anyway.
  coproc EMULATOR {
    exec python3 "$repository/tests/e2e/emulator.py" --https --cert-dir "$directory/ca" \
      --exit-on-stdin-eof "$@" 2>"$directory/emulator.stderr"
  }
  emulator_pid=$!
  # Bash forgets a coprocess's descriptors once it has ended, so the ready pipe gets its own.
  emulator_ready=""
  if [[ -n "${EMULATOR[0]:-}" ]]; then
    exec {emulator_out}<&"${EMULATOR[0]}"
    read -r -t 30 -u "$emulator_out" emulator_ready || true
  fi
  if [[ -z "$emulator_ready" ]]; then
    cat "$directory/emulator.stderr" >&2 || true
    stop_emulator
    return 1
  fi
  { read -r emulator_origin && read -r emulator_ca_file; } < <(python3 -c '
import json, sys
ready = json.loads(sys.argv[1])
print(ready["https"]["origin"])
print(ready["caFile"])' "$emulator_ready")
}

stop_emulator() {
  [[ -n "$emulator_pid" ]] || return 0
  kill -TERM "$emulator_pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$emulator_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$emulator_pid" 2>/dev/null || true
  wait "$emulator_pid" 2>/dev/null || true
  emulator_pid=""
}

# make_scratch_directory NAME: a new temporary directory in $workspace, removed together with
# the emulator when the script exits.
make_scratch_directory() {
  workspace=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
  trap 'stop_emulator; rm -rf "$workspace"' EXIT
}
