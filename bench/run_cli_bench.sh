#!/usr/bin/env bash
# Whole-process comparisons of the velm program against curl and /bin/true on a local nginx.
#   bench/run_cli_bench.sh [build-dir] [runs]   (default: build-release-rel, Release; 300 runs)
# Starts nginx on 127.0.0.1 over TLS with a throw-away certificate in its own temporary prefix,
# runs each pair of commands alternately so both see the same machine load, prints ratios, and
# stops nginx again.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release-rel}
runs=${2:-300}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target velm >/dev/null
velm="$PWD/$build/velm"

source bench/nginx_tls.sh
scratch_prefix

self_signed_cert "$prefix"
port=$(free_port)
start_nginx_tls "$prefix" "$port" "" "
    location = / {
      default_type text/html;
      return 200 '<!doctype html><title>Velmora</title><p>ok</p>';
    }
    location = /api/v1/user/me {
      default_type application/json;
      return 200 '{\"id\":\"u-1\",\"name\":\"Ada Lovelace\",\"email\":\"ada@example.com\",\"handle\":\"ada\"}';
    }"

origin="https://127.0.0.1:$port"
mkdir -p "$prefix/home" "$prefix/config"
# velm sees no profile, trusts exactly the certificate curl gets with --cacert.
export HOME="$prefix/home" XDG_CONFIG_HOME="$prefix/config" VELMORA_SERVER_URL="$origin"
export SSL_CERT_FILE="$prefix/cert.pem"
unset VELMORA_ACCESS_TOKEN VELMORA_HTTP_TIMEOUT_SECONDS VELMORA_ALLOW_INSECURE_HTTP

"$velm" status >/dev/null || { echo "velm status failed against $origin" >&2; exit 1; }
curl -sf --cacert "$prefix/cert.pem" -o /dev/null "$origin/" || { echo "curl failed" >&2; exit 1; }

for _ in $(seq "$runs"); do
  timed "$prefix/status.txt" "$velm" status
  timed "$prefix/curl.txt" curl -s --cacert "$prefix/cert.pem" -o /dev/null "$origin/"
done
for _ in $(seq "$runs"); do
  timed "$prefix/version.txt" "$velm" version
  timed "$prefix/true.txt" /bin/true
done

peak_rss() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1; }
whoami_rss=$(VELMORA_ACCESS_TOKEN=bench-token-0123456789 peak_rss "$velm" auth whoami)
VELMORA_ACCESS_TOKEN=bench-token-0123456789 "$velm" auth whoami >/dev/null \
  || { echo "velm auth whoami failed" >&2; exit 1; }
curl_rss=$(peak_rss curl -s --cacert "$prefix/cert.pem" -o /dev/null "$origin/api/v1/user/me")
version_rss=$(peak_rss "$velm" version)

python3 - "$prefix" "$runs" "$whoami_rss" "$curl_rss" "$version_rss" <<'PY'
import statistics, sys
prefix, runs = sys.argv[1], int(sys.argv[2])
whoami_rss, curl_rss, version_rss = (int(v) for v in sys.argv[3:6])
def load(name):
    return sorted(int(line) for line in open(f"{prefix}/{name}") if line.strip())
def p90(values):
    return values[min(len(values) - 1, int(len(values) * 0.9))]
def compare(title, ours_name, theirs_name, other, target):
    ours, theirs = load(ours_name), load(theirs_name)
    print(f"{title}, {runs} alternating runs (wall microseconds)")
    print(f"  velm   median {statistics.median(ours):8.0f}  p90 {p90(ours):8d}")
    print(f"  {other:6} median {statistics.median(theirs):8.0f}  p90 {p90(theirs):8d}")
    print(f"  ratio velm/{other}: median {statistics.median(ours)/statistics.median(theirs):.2f}x"
          f"  p90 {p90(ours)/p90(theirs):.2f}x  total {sum(ours)/sum(theirs):.2f}x   (target {target})")
compare("velm status vs curl -s -o /dev/null, one GET / over TLS", "status.txt", "curl.txt",
        "curl", "<= 1.0x")
compare("velm version vs /bin/true", "version.txt", "true.txt", "true", "<= 2.0x")
print(f"peak RSS: velm auth whoami {whoami_rss} KiB, curl of the same URL {curl_rss} KiB"
      f" (ratio {whoami_rss/curl_rss:.2f}x), velm version {version_rss} KiB")
PY
