#!/usr/bin/env bash
# Whole-process comparison of the engine with curl against a local nginx over TLS.
#   bench/run_http_bench.sh [build-dir]     (default: build-engine-rel, Release, benchmarks on)
# Starts nginx on 127.0.0.1 with a throw-away certificate under its own temporary prefix,
# measures, prints ratios, and stops nginx again.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-engine-rel}
blocks=10
block_size=100   # blocks x block_size requests for each program
fresh_runs=60
cpu_blocks=5
cpu_block_size=1000
fresh_cpu_runs=30

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELM_BUILD_BENCH=ON -DVELM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target fetch_bench engine_bench >/dev/null

source bench/nginx_tls.sh
scratch_prefix

serve_project_json "$prefix"

export SSL_CERT_FILE="$prefix/cert.pem"   # the engine trusts exactly what curl gets with --cacert
fetch="$build/bench/fetch_bench"

# 1. Sequential GETs on one keep-alive connection, per-request latency in microseconds. The
# requests run in alternating blocks (engine, curl, engine, curl ...), so that a change in the
# machine's load lands on both programs alike; each block is one process on one connection.
"$fetch" "$url" 10 >/dev/null   # warm the page cache for both programs
curl -s --cacert "$prefix/cert.pem" -o /dev/null "$url"
for _ in $(seq "$block_size"); do printf 'url = "%s"\noutput = "/dev/null"\n' "$url"; done >"$prefix/curl.cfg"
for block in $(seq "$blocks"); do
  "$fetch" "$url" "$block_size" | grep -v maxrss | sed "s/^/$block /" >>"$prefix/ours.txt"
  curl -s --cacert "$prefix/cert.pem" -w '%{time_total}\n' --config "$prefix/curl.cfg" \
    | awk -v b="$block" '{ printf "%d %d\n", b, $1 * 1000000 }' >>"$prefix/curl.txt"
done

# 2. CPU time (user + system, every thread) per keep-alive request: alternating blocks of
# cpu_block_size requests, each one process; the median CPU time of a one-request process
# (start-up, handshake, first request) is taken from each block's, the rest divided among the
# block's other requests. The blocks are long so that the start-up's spread is small beside
# the requests' time.
cpu() { python3 bench/cpu_time.py "$@"; }
for _ in $(seq "$cpu_block_size"); do printf 'url = "%s"\noutput = "/dev/null"\n' "$url"; done >"$prefix/curl_cpu.cfg"
for _ in $(seq "$cpu_blocks"); do
  cpu "$prefix/ours_cpu.txt" "$fetch" "$url" "$cpu_block_size" >/dev/null
  cpu "$prefix/curl_cpu.txt" curl -s --cacert "$prefix/cert.pem" --config "$prefix/curl_cpu.cfg"
done
for _ in $(seq "$fresh_cpu_runs"); do
  cpu "$prefix/ours_fresh_cpu.txt" "$fetch" "$url" 1 >/dev/null
  cpu "$prefix/curl_fresh_cpu.txt" curl -s --cacert "$prefix/cert.pem" -o /dev/null "$url"
done

# 3. One fresh request in a new process, wall time in microseconds.
wall() { local s e; s=$(date +%s%N); "$@" >/dev/null; e=$(date +%s%N); echo $(((e - s) / 1000)); }
# Interleaved, so that a change in the machine's load hits both programs alike.
for _ in $(seq "$fresh_runs"); do
  wall "$fetch" "$url" 1 >>"$prefix/ours_fresh.txt"
  wall curl -s --cacert "$prefix/cert.pem" -o /dev/null "$url" >>"$prefix/curl_fresh.txt"
done

# 4. Peak resident set against the number of requests.
rss() { "$fetch" "$url" "$1" | awk '/maxrss_kb/ { print $2 }'; }
rss_100=$(rss 100); rss_1000=$(rss 1000); rss_5000=$(rss 5000)

PYTHONPATH=bench python3 - "$prefix" "$rss_100" "$rss_1000" "$rss_5000" "$cpu_block_size" <<'PY'
import statistics, sys
from block_ratios import block_ratios, load_blocks, steady
prefix = sys.argv[1]
def load(name):
    return sorted(int(line) for line in open(f"{prefix}/{name}") if line.strip())
def p99(values):
    return values[min(len(values) - 1, int(len(values) * 0.99))]
ours_blocks, curl_blocks = load_blocks(f"{prefix}/ours.txt"), load_blocks(f"{prefix}/curl.txt")
ratios = block_ratios(ours_blocks, curl_blocks)
ours, curl = steady(ours_blocks), steady(curl_blocks)
print(f"sequential keep-alive GET over TLS, {len(ratios)} alternating blocks of"
      f" {len(ours_blocks[1])} requests per program (microseconds per request)")
print(f"  engine  median {statistics.median(ours):8.1f}  p99 {p99(ours):8d}  total {sum(ours)/1000:8.1f} ms")
print(f"  curl    median {statistics.median(curl):8.1f}  p99 {p99(curl):8d}  total {sum(curl)/1000:8.1f} ms")
print(f"  ratio engine/curl per request: median of block ratios {statistics.median(ratios):.2f}x"
      f"  (blocks {ratios[0]:.2f}x .. {ratios[-1]:.2f}x)   (target <= 1.0x)")
size = int(sys.argv[5])
def cpu_per_request(name):
    fresh = statistics.median(load(f"{name}_fresh_cpu.txt"))
    return [(int(line) - fresh) / (size - 1) for line in open(f"{prefix}/{name}_cpu.txt") if line.strip()]
ours_cpu, curl_cpu = cpu_per_request("ours"), cpu_per_request("curl")
cpu_ratios = sorted(o / c for o, c in zip(ours_cpu, curl_cpu))
print(f"CPU per keep-alive request over TLS, {len(cpu_ratios)} alternating blocks of {size} requests"
      f" per program (user + system microseconds)")
print(f"  engine median {statistics.median(ours_cpu):.1f}   curl median {statistics.median(curl_cpu):.1f}")
print(f"  ratio engine/curl CPU per request: median of block ratios"
      f" {statistics.median(cpu_ratios):.2f}x  (blocks {cpu_ratios[0]:.2f}x .. {cpu_ratios[-1]:.2f}x)"
      f"   (target <= 1.5x)")
of, cf = load("ours_fresh.txt"), load("curl_fresh.txt")
print(f"one fresh request in a new process, {len(of)} runs (wall microseconds)")
print(f"  engine median {statistics.median(of):.0f}   curl median {statistics.median(cf):.0f}"
      f"   ratio {statistics.median(of)/statistics.median(cf):.2f}x   (target <= 1.0x)")
r100, r1000, r5000 = (int(v) for v in sys.argv[2:5])
print(f"peak RSS: 100 requests {r100} KiB, 1000 requests {r1000} KiB, 5000 requests {r5000} KiB"
      f"   ratio 5000/100 {r5000/r100:.2f}x")
PY

echo "in-process benchmarks (Google Benchmark)"
ZEPHRIN_BENCH_TLS_URL="$url" "$build/bench/engine_bench" --benchmark_min_time=0.5 2>/dev/null | grep '^BM_'
