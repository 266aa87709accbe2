#!/usr/bin/env bash
# Whole-process cost of a Tab: `velm __complete` against `velm version`, from a fresh cache, a
# stale one and none, against the local service emulator; and the whole bash round trip (the
# script's function and the hidden command) for `velm run logs <Tab>` against `git checkout
# <Tab>` in a small repository, both inside one bash.
#   bench/run_completion_bench.sh [build-dir] [runs]   (default: build-release-rel, Release; 200 runs)
# Runs alternate so that every case sees the same machine load; medians and ratios are printed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release-rel}
runs=${2:-200}
[[ -f /usr/share/bash-completion/completions/git ]] || {
  echo "needs bash-completion and git (scripts/deps.sh bash-completion git)" >&2
  exit 1
}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j8 --target velm >/dev/null
velm="$PWD/$build/velm"

prefix=$(mktemp -d)
emulator_pid=
cleanup() {
  [[ -n $emulator_pid ]] && kill "$emulator_pid" 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT

coproc EMULATOR { exec python3 tests/e2e/emulator.py --http --exit-on-stdin-eof; }
emulator_pid=$EMULATOR_PID
read -r ready <&"${EMULATOR[0]}"
origin=$(python3 -c 'import json, sys; print(json.loads(sys.argv[1])["http"]["origin"])' "$ready")
control() { curl -sf -X "$1" -H 'Content-Type: application/json' -d "$3" "$origin/__emulator$2"; }
user=$(control POST /users '{"name":"Ada","email":"ada@example.com","handle":"ada","password":"bench password"}')
token=$(python3 -c 'import json, sys; print(json.loads(sys.argv[1])["token"])' "$user")
workspace=$(python3 -c 'import json, sys; print(json.loads(sys.argv[1])["workspaceId"])' "$user")
runs_json=$(python3 -c '
import json, sys
print(json.dumps({"collection": "executions", "workspaceId": sys.argv[1], "records": [
    {"id": "ex-%03d" % n, "pipelineName": "build", "executionNumber": n, "status": "SUCCESS"}
    for n in range(40)]}))' "$workspace")
control POST /seed "$runs_json" >/dev/null

export HOME="$prefix/home" XDG_CONFIG_HOME="$prefix/config" XDG_CACHE_HOME="$prefix/cache"
export PATH="$(dirname "$velm"):$PATH" VELMORA_ALLOW_INSECURE_HTTP=1
unset VELMORA_SERVER_URL VELMORA_ACCESS_TOKEN VELMORA_HTTP_TIMEOUT_SECONDS VELM_COMPLETE_TIMEOUT_MS
mkdir -p "$HOME" "$XDG_CONFIG_HOME/Velm"
printf '{"activeProfile":"default","profiles":[{"name":"default","serverUrl":"%s","workspaceId":"%s"}]}\n' \
  "$origin" "$workspace" >"$XDG_CONFIG_HOME/Velm/profiles.json"
printf '{"default":"%s"}\n' "$token" >"$XDG_CONFIG_HOME/Velm/credentials.json"
chmod 600 "$XDG_CONFIG_HOME/Velm/credentials.json"
tab=("$velm" __complete bash -- run logs "")
[[ $("${tab[@]}" | wc -l) == 41 ]] || { echo "the Tab did not complete the 40 runs" >&2; exit 1; }

source bench/nginx_tls.sh  # timed FILE COMMAND...: appends the wall microseconds
age_cache() {
  python3 - "$XDG_CACHE_HOME/velm" <<'PY'
import json, os, sys
for name in os.listdir(sys.argv[1]):
    path = os.path.join(sys.argv[1], name)
    with open(path) as f:
        entry = json.load(f)
    entry["fetchedAt"] -= 120
    with open(path, "w") as f:
        json.dump(entry, f)
PY
}
# The stale Tab starts a detached refresh; the next case waits for it, so that it neither races
# the removal of the cache nor makes the machine busier for the next measurement.
wait_refreshed() {
  python3 - "$XDG_CACHE_HOME/velm" <<'PY'
import json, os, sys, time
deadline = time.time() + 20
while time.time() < deadline:
    try:
        entries = [json.load(open(os.path.join(sys.argv[1], n))) for n in os.listdir(sys.argv[1])
                   if n.endswith(".json")]
        if entries and all(e["fetchedAt"] > time.time() - 60 for e in entries):
            sys.exit(0)
    except (OSError, ValueError):
        pass
    time.sleep(0.005)
sys.exit("the stale cache was not refreshed")
PY
}
for _ in $(seq "$runs"); do
  timed "$prefix/version.txt" "$velm" version
  timed "$prefix/fresh.txt" "${tab[@]}"
  rm -rf "$XDG_CACHE_HOME/velm"
  timed "$prefix/empty.txt" "${tab[@]}"
  age_cache
  timed "$prefix/stale.txt" "${tab[@]}"
  wait_refreshed
done

# The bash round trips, inside one shell that has loaded both completions.
repo="$prefix/repo"
git init -q "$repo"
git -C "$repo" -c user.name=bench -c user.email=bench@example.com commit -q --allow-empty -m start
for branch in main-feature release-1 release-2 fix-login; do git -C "$repo" branch "$branch"; done
"$velm" completion bash >"$prefix/velm.bash"
"${tab[@]}" >/dev/null
(cd "$repo" && bash --norc --noprofile -c '
  source /usr/share/bash-completion/bash_completion
  source /usr/share/bash-completion/completions/git
  source "$1"
  for _ in $(seq "$2"); do
    COMP_WORDS=(velm run logs ""); COMP_CWORD=3; COMP_LINE="velm run logs "; COMP_POINT=14
    start=$EPOCHREALTIME; _velm_complete; end=$EPOCHREALTIME
    echo $((${end/./} - ${start/./})) >>"$3/velm-bash.txt"
    (( ${#COMPREPLY[@]} == 40 )) || { echo "velm completed ${#COMPREPLY[@]} runs" >&2; exit 1; }
    COMP_WORDS=(git checkout ""); COMP_CWORD=2; COMP_LINE="git checkout "; COMP_POINT=13
    start=$EPOCHREALTIME; __git_wrap__git_main; end=$EPOCHREALTIME
    echo $((${end/./} - ${start/./})) >>"$3/git-bash.txt"
    (( ${#COMPREPLY[@]} >= 5 )) || { echo "git completed ${#COMPREPLY[@]} branches" >&2; exit 1; }
  done' _ "$prefix/velm.bash" "$runs" "$prefix")

python3 - "$prefix" "$runs" <<'PY'
import statistics, sys
prefix, runs = sys.argv[1], int(sys.argv[2])
def load(name):
    return sorted(int(line) for line in open(f"{prefix}/{name}.txt") if line.strip())
def p90(values):
    return values[min(len(values) - 1, int(len(values) * 0.9))]
m = {name: load(name) for name in ("version", "fresh", "empty", "stale", "velm-bash", "git-bash")}
print(f"velm run logs <Tab>, {runs} alternating runs (wall microseconds, median / p90)")
for name, label in [("version", "velm version"), ("fresh", "Tab, fresh cache"),
                    ("stale", "Tab, stale cache"), ("empty", "Tab, no cache (emulator)")]:
    print(f"  {label:28} {statistics.median(m[name]):8.0f} {p90(m[name]):8d}")
print(f"  fresh Tab / velm version: median {statistics.median(m['fresh']) / statistics.median(m['version']):.2f}x"
      f"   (goal <= 3x and < 15 ms)")
print(f"bash round trip, one shell, {runs} alternating runs (wall microseconds, median / p90)")
for name, label in [("velm-bash", "velm run logs <Tab>, warm"), ("git-bash", "git checkout <Tab>")]:
    print(f"  {label:28} {statistics.median(m[name]):8.0f} {p90(m[name]):8d}")
print(f"  velm / git: median {statistics.median(m['velm-bash']) / statistics.median(m['git-bash']):.2f}x")
PY
