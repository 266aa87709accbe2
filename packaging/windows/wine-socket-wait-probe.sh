#!/usr/bin/env bash
# Shows, outside velm, the fault of wine's server behind the Windows stage's stalls, and that
# the way velm.exe now waits does not trip it (see wine_socket_wait_probe.cpp):
#   packaging/windows/wine-socket-wait-probe.sh [seconds per way, default 60] [threads, default 4]
# Builds the probe with Debian's mingw-w64 compiler, starts tests/peers/http_server.py (whose
# /reset reads a request and resets the connection) and runs the probe in a fresh prefix of its
# own, once waiting with select and once with WSAPoll. For each way it prints whether wine's
# server aborted, with its assertion. The select run aborts within a minute on most runs here;
# a run that happens not to abort proves nothing, so it says so.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
threads=${2:-4}
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
[[ -x $wine && -x $wineserver ]] || {
  echo "wine64 not found: Debian's wine and wine64 packages are needed" >&2
  exit 1
}
work=$(mktemp -d)
peer_pid=
cleanup() {
  WINEPREFIX=$work/prefix "$wineserver" -k 2>/dev/null || true
  [[ -z $peer_pid ]] || kill "$peer_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -static -Wall -Wextra -Werror \
  packaging/windows/wine_socket_wait_probe.cpp -o "$work/probe.exe" -lws2_32
mkfifo "$work/peer-stdin"
python3 tests/peers/http_server.py <>"$work/peer-stdin" >"$work/peer.port" 2>"$work/peer.log" &
peer_pid=$!
for _ in $(seq 100); do [[ -s $work/peer.port ]] && break; sleep 0.05; done
port=$(cat "$work/peer.port")

export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
status=0
for way in select poll; do
  # A server of our own whose messages (the assertion) go to a file.
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  "$wineserver" -p 2>"$work/server-$way.log"
  "$wine" wineboot </dev/null >/dev/null 2>&1 || true
  # A server that aborted leaves the probe hanging: the timeout ends it.
  timeout $((seconds + 30)) "$wine" "$work/probe.exe" "$way" "$seconds" "$threads" "$port" \
    </dev/null >"$work/probe-$way.log" 2>&1 || true
  if grep -q 'Assertion' "$work/server-$way.log"; then
    echo "$way: wine's server aborted: $(grep -h 'Assertion' "$work/server-$way.log")"
    [[ $way == poll ]] && status=1
  else
    echo "$way: wine's server did not abort ($(tail -n1 "$work/probe-$way.log"))"
  fi
  "$wineserver" -k 2>/dev/null || true
done
exit "$status"
