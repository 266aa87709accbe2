#!/usr/bin/env bash
# A guided velm session against the local service emulator: signs up, shows the account, the
# profiles, the service status and an available update, then one failure.
#
# Everything happens in a temporary directory that is removed on exit: the emulator's throw-away
# certificate authority, and HOME and XDG_CONFIG_HOME for velm, so the real configuration is never
# touched. VELM_DEMO_BUILD_DIR (default build, relative to the repository) selects the build.
# Exit status: 0 when every step ended as expected, 1 otherwise or when the emulator cannot start.
set -euo pipefail
cd "$(dirname "$0")/.."
repository=$(pwd)
build_dir=${VELM_DEMO_BUILD_DIR:-build}

bash scripts/deps.sh
if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
  bash scripts/configure.sh "$build_dir"
fi
cmake --build "$build_dir" -j"$(nproc)" --target velm
build_dir=$(cd "$build_dir" && pwd)

workspace=$(mktemp -d "${TMPDIR:-/tmp}/velm-demo.XXXXXX")
emulator_pid=""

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

cleanup() {
  stop_emulator
  rm -rf "$workspace"
}
trap cleanup EXIT
# Signals end the script through exit, so that the EXIT trap runs.
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# --- the emulator ---------------------------------------------------------------------------

# A coprocess holds the emulator's standard input: should this script die without cleaning up,
# the pipe closes and --exit-on-stdin-eof stops the emulator anyway.
coproc EMULATOR {
  exec python3 "$repository/tests/e2e/emulator.py" --https --cert-dir "$workspace/ca" \
    --exit-on-stdin-eof 2>"$workspace/emulator.stderr"
}
emulator_pid=$!
# Bash forgets a coprocess's descriptors once it has ended, so the ready pipe gets its own.
ready_line=""
if [[ -n "${EMULATOR[0]:-}" ]]; then
  exec {emulator_out}<&"${EMULATOR[0]}"
  read -r -t 30 -u "$emulator_out" ready_line || true
fi
if [[ -z "$ready_line" ]]; then
  echo "demo: the emulator did not start" >&2
  cat "$workspace/emulator.stderr" >&2 || true
  exit 1
fi
{ read -r origin && read -r ca_file; } < <(python3 -c '
import json, sys
ready = json.loads(sys.argv[1])
print(ready["https"]["origin"])
print(ready["caFile"])' "$ready_line")

# Publishes a release newer than this build, so that the update check has something to report.
control() {
  curl --silent --show-error --fail --cacert "$ca_file" -X "$1" \
    -H "Content-Type: application/json" --data "$3" "$origin/__emulator$2" >/dev/null
}
digest=$(printf 'velm 0.2.0 for linux-amd64' | sha256sum | cut -d' ' -f1)
downloads="https://downloads.velmora.example/velm/0.2.0"
control PUT /release "$(python3 -c '
import json, sys
downloads, digest, published = sys.argv[1:]
artifact = lambda os_name, name: {"os": os_name, "arch": "amd64", "url": downloads + "/" + name,
                                  "sha256": digest}
print(json.dumps({"manifest": {"version": "0.2.0", "publishedAt": published, "artifacts": [
    artifact("linux", "velm-linux-amd64.tar.gz"), artifact("windows", "velm-windows-amd64.zip")]}}))
' "$downloads" "$digest" "$(date -u +%Y-%m-%d)")"

# --- velm's environment -----------------------------------------------------------------------

mkdir -p "$workspace/home" "$workspace/config"
export HOME="$workspace/home" XDG_CONFIG_HOME="$workspace/config"
export SSL_CERT_FILE="$ca_file"
export VELMORA_SERVER_URL="$origin" VELM_RELEASE_SERVER_URL="$origin"
export PATH="$build_dir:$PATH"
unset VELMORA_ACCESS_TOKEN VELMORA_HTTP_TIMEOUT_SECONDS VELMORA_ALLOW_INSECURE_HTTP VELM_BROWSER
# Made up for this run only; it is piped to velm and never shown.
password=$(python3 -c 'import secrets; print(secrets.token_urlsafe(18))')

cat <<EOF

velm demo
  service     $origin (local emulator, certificate authority made for this run)
  releases    $origin/velm/latest.json (0.2.0 published)
  velm        $build_dir/velm
  config dir  $XDG_CONFIG_HOME/Velm (removed at the end)
EOF

# --- the session ------------------------------------------------------------------------------

unexpected=()

# Quotes an argument for display only when the shell would need it.
shown() {
  local argument line=""
  for argument in "$@"; do
    if [[ "$argument" =~ ^[A-Za-z0-9@%+=:,./_-]+$ ]]; then
      line+=" $argument"
    else
      line+=" '${argument//\'/\'\\\'\'}'"
    fi
  done
  printf '%s' "${line# }"
}

# step EXPLANATION EXPECTED_STATUS STDIN COMMAND...: shows the command line, its output (both
# streams) and its exit status, and goes on whatever the status.
step() {
  local explanation=$1 expected=$2 input=$3 output status=0
  shift 3
  printf '\n# %s\n$ %s\n' "$explanation" "$(shown "$@")"
  # Input through a process substitution: a pipeline's status could be the writer's SIGPIPE.
  output=$("$@" 2>&1 < <(printf '%s' "$input")) || status=$?
  if [[ "$output" == *"$password"* ]]; then
    output="(output withheld: it contained the password)"
    unexpected+=("$(shown "$@"): printed the password")
  fi
  [[ -z "$output" ]] || printf '%s\n' "$output"
  printf '[exit status %s]\n' "$status"
  ((status == expected)) || unexpected+=("$(shown "$@"): exit status $status, expected $expected")
}

step "Create an account; the password is generated for this run and piped on standard input." \
  0 "$password"$'\n' \
  velm auth signup --name "Dana Demo" --email dana@example.com --handle dana.demo --password-stdin
step "Sign-up stored the access token; ask the service who we are." 0 "" velm auth whoami
step "The same as JSON, exactly as the service sent it." 0 "" velm auth whoami --output json
step "Sign-up created the profile \"default\" for this service and made it active." 0 "" \
  velm profile list
step "Is the service reachable?" 0 "" velm status
step "Ask the release server whether a newer velm exists." 0 "" velm update check
step "A failure: the report goes to standard error and the exit status says what kind it is." \
  2 "" velm profile use staging

# velm keeps no password, not even in its configuration files.
if grep -rqF --exclude=credentials.json -- "$password" "$HOME" "$XDG_CONFIG_HOME"; then
  unexpected+=("the password was written to a file")
fi

stop_emulator
echo
if ((${#unexpected[@]})); then
  echo "demo finished; ${#unexpected[@]} step(s) did not end as expected:"
  printf '  %s\n' "${unexpected[@]}"
  exit 1
fi
echo "demo finished: every step ended as expected"
