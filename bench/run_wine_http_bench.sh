#!/usr/bin/env bash
# The engine's two event backends side by side: fetch_bench on Linux (epoll) and the Windows
# fetch_bench.exe under wine (one completion port), against one local nginx over TLS.
#   bench/run_wine_http_bench.sh [linux-build-dir] [windows-build-dir]
# Wine adds its own cost to every system call, so the ratio describes the backend under wine,
# not on Windows; it is a figure to watch, not a target.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
linux=${1:-build-engine-rel}
windows=$(realpath -m "${2:-build-windows-bench}")
blocks=10
block_size=100   # blocks x block_size requests for each backend

cmake -S . -B "$linux" -DCMAKE_BUILD_TYPE=Release -DVELM_BUILD_BENCH=ON -DVELM_BUILD_TESTS=OFF >/dev/null
cmake --build "$linux" -j2 --target fetch_bench >/dev/null
bash scripts/build-windows.sh --deps >/dev/null
cache=${VELM_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velm-windows}
prefixes=$(cat "$cache/prefixes")
cmake -S . -B "$windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefixes" -DOPENSSL_ROOT_DIR="${prefixes%%;*}" \
  -DOPENSSL_USE_STATIC_LIBS=TRUE -DVELM_BUILD_TESTS=OFF -DVELM_BUILD_BENCH=ON >/dev/null
cmake --build "$windows" -j2 --target fetch_bench >/dev/null
wine=$(sed -n 's/^VELM_WINE64:FILEPATH=//p' "$windows/CMakeCache.txt")
[[ -x $wine ]] || { echo "wine64 is required (Debian's wine and wine64 packages)" >&2; exit 1; }

prefix=$(mktemp -d)
export WINEPREFIX=$windows/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  stop_nginx
  "$(dirname "$wine")/wineserver" -k 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT
source bench/nginx_tls.sh

serve_project_json "$prefix"
export SSL_CERT_FILE="$prefix/cert.pem"

# One wine server for the whole run, started away from any pipe, and the prefix made once.
mkdir -p "$WINEPREFIX"
"$(dirname "$wine")/wineserver" -p
"$wine" wineboot </dev/null >/dev/null 2>&1
epoll=("$linux/bench/fetch_bench" "$url")
iocp=("$wine" "$windows/bench/fetch_bench.exe" "$url")
"${epoll[@]}" 10 >/dev/null
"${iocp[@]}" 10 >/dev/null
# Alternating blocks, so that a change in the machine's load lands on both backends alike. The
# latencies are measured inside each process, so wine's start-up is not counted.
for block in $(seq "$blocks"); do
  "${epoll[@]}" "$block_size" | grep -v maxrss | sed "s/^/$block /" >>"$prefix/epoll.txt"
  "${iocp[@]}" "$block_size" | tr -d '\r' | grep -v maxrss | sed "s/^/$block /" >>"$prefix/iocp.txt"
done

# Peak memory after 1,000 requests on one connection.
rss() { "$@" 1000 | tr -d '\r' | awk '/maxrss_kb/ { print $2 }'; }
rss_epoll=$(rss "${epoll[@]}"); rss_iocp=$(rss "${iocp[@]}")

PYTHONPATH=bench python3 - "$prefix" "$rss_epoll" "$rss_iocp" <<'PY'
import statistics, sys
from block_ratios import block_ratios, load_blocks, steady
prefix, rss_epoll, rss_iocp = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
epoll, iocp = load_blocks(f"{prefix}/epoll.txt"), load_blocks(f"{prefix}/iocp.txt")
ratios = block_ratios(iocp, epoll)
print(f"keep-alive GET over TLS, median per request: epoll {statistics.median(steady(epoll))} us, "
      f"iocp under wine {statistics.median(steady(iocp))} us")
print(f"iocp under wine / epoll, median of {len(ratios)} block ratios: {statistics.median(ratios):.2f}x "
      f"(range {ratios[0]:.2f}x .. {ratios[-1]:.2f}x)")
print(f"peak memory after 1,000 requests: epoll {rss_epoll} KiB, iocp under wine {rss_iocp} KiB "
      "(the working set under wine counts wine's own libraries)")
PY
