#!/usr/bin/env bash
# Whole-process network comparisons, each pair run alternately so both see the same load:
#   1. velm status vs curl against a local nginx whose throw-away CA is in the system trust
#      store (no SSL_CERT_FILE), the cost of trusting the system's certificates;
#   2. the same through tinyproxy, velm vs curl through the same proxy;
#   3. in a network namespace of its own (unshare -rnm), velm status to a name whose first
#      address (::1) refuses, and one whose first address stays silent, vs 127.0.0.1 directly.
#   bench/run_network_bench.sh [build-dir] [runs]   (root on Debian 12; default 100 runs)
# VELM_BINARY names an already built velm to measure instead of building one.
# Part 1 adds the CA to /usr/local/share/ca-certificates and removes it again on exit.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release-rel}
runs=${2:-100}

if [ -n "${VELM_BINARY:-}" ]; then
  velm=$(realpath "$VELM_BINARY")
else
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELM_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j2 --target velm >/dev/null
  velm="$PWD/$build/velm"
fi

prefix=$(mktemp -d)
nginx_pid= proxy_pid=
ca_link=/usr/local/share/ca-certificates/velm-bench-$$.crt
cleanup() {
  for pid in $nginx_pid $proxy_pid; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  if [ -e "$ca_link" ]; then rm -f "$ca_link"; update-ca-certificates --fresh >/dev/null 2>&1 || true; fi
  rm -rf "$prefix"
}
trap cleanup EXIT
source bench/nginx_tls.sh

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$prefix/ca.key" \
  -out "$prefix/ca.pem" -days 1 -subj "/CN=velm bench CA $$" 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$prefix/key.pem" \
  -out "$prefix/server.csr" -subj /CN=localhost 2>/dev/null
openssl x509 -req -in "$prefix/server.csr" -CA "$prefix/ca.pem" -CAkey "$prefix/ca.key" \
  -CAcreateserial -out "$prefix/cert.pem" -days 1 \
  -extfile <(printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n') 2>/dev/null
cp "$prefix/ca.pem" "$ca_link"
update-ca-certificates >/dev/null 2>&1

port=$(free_port)
start_nginx_tls "$prefix" "$port" "" "location = / { default_type text/html; return 200 'ok'; }"
proxy_port=$(free_port)
printf 'Port %s\nListen 127.0.0.1\nTimeout 30\nMaxClients 50\nLogLevel Error\nLogFile "%s/tp.log"\n' \
  "$proxy_port" "$prefix" >"$prefix/tinyproxy.conf"
tinyproxy -d -c "$prefix/tinyproxy.conf" &
proxy_pid=$!
wait_port "$proxy_port"

origin="https://127.0.0.1:$port"
mkdir -p "$prefix/home"
export HOME="$prefix/home" XDG_CONFIG_HOME="$prefix/home"
unset SSL_CERT_FILE SSL_CERT_DIR VELMORA_ACCESS_TOKEN VELMORA_SERVER_URL https_proxy HTTPS_PROXY \
  all_proxy ALL_PROXY no_proxy NO_PROXY VELM_DEBUG
"$velm" status --server "$origin" >/dev/null || { echo "velm status failed" >&2; exit 1; }
curl -sf -o /dev/null "$origin/" || { echo "curl failed" >&2; exit 1; }

for _ in $(seq "$runs"); do
  timed "$prefix/status.txt" "$velm" status --server "$origin"
  timed "$prefix/curl.txt" curl -s -o /dev/null "$origin/"
  timed "$prefix/status_proxy.txt" env https_proxy="http://127.0.0.1:$proxy_port" "$velm" status --server "$origin"
  timed "$prefix/curl_proxy.txt" curl -s -x "http://127.0.0.1:$proxy_port" -o /dev/null "$origin/"
done

# Dual-stack fallback, in a namespace where dual.test is ::1 first; only 127.0.0.1 serves.
cat >"$prefix/fallback.py" <<'PY'
import os, socket, subprocess, sys, threading, time
velm, runs, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
def serve(listener):
    def answer(conn):
        with conn:
            conn.recv(65536)
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok")
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=answer, args=(conn,), daemon=True).start()
def listener_on(port):
    listener = socket.create_server(("127.0.0.1", port))
    threading.Thread(target=serve, args=(listener,), daemon=True).start()
refused_port, silent_port = 18080, 18081
listener_on(refused_port); listener_on(silent_port)
silent = socket.socket(socket.AF_INET6); silent.bind(("::1", silent_port)); silent.listen(0)
fillers = []
for _ in range(4):
    f = socket.socket(socket.AF_INET6); f.setblocking(False)
    try: f.connect(("::1", silent_port))
    except BlockingIOError: pass
    fillers.append(f)
env = dict(os.environ, VELMORA_ALLOW_INSECURE_HTTP="1")
def timed(url):
    start = time.perf_counter()
    subprocess.run([velm, "status", "--server", url], env=env, stdout=subprocess.DEVNULL, check=True)
    return int((time.perf_counter() - start) * 1e6)
with open(out, "w") as results:
    for _ in range(runs):
        results.write("direct %d\n" % timed("http://v4.test:%d" % refused_port))
        results.write("refused %d\n" % timed("http://dual.test:%d" % refused_port))
        results.write("silent %d\n" % timed("http://dual.test:%d" % silent_port))
PY
# v4.test resolves to 127.0.0.1 alone: the baseline pays the same name lookup.
printf '::1 dual.test\n127.0.0.1 dual.test\n127.0.0.1 v4.test\n' >"$prefix/hosts"
if unshare -rnm sh -c "ip link set lo up && mount --bind $prefix/hosts /etc/hosts && python3 $prefix/fallback.py $velm $runs $prefix/fallback.txt"; then
  fallback=yes
else
  fallback=no
fi

python3 - "$prefix" "$runs" "$fallback" <<'PY'
import statistics, sys
prefix, runs, fallback = sys.argv[1], int(sys.argv[2]), sys.argv[3]
def load(name):
    return [int(line) for line in open(f"{prefix}/{name}") if line.strip()]
def ratio(title, ours, theirs, target):
    a, b = statistics.median(load(ours)), statistics.median(load(theirs))
    print(f"{title}: velm {a/1000:.1f} ms, curl {b/1000:.1f} ms, ratio {a/b:.2f}x ({target})")
print(f"{runs} alternating runs, medians of whole-process wall time")
ratio("status vs curl, system trust store", "status.txt", "curl.txt", "target <= 0.5x")
ratio("status vs curl, through tinyproxy", "status_proxy.txt", "curl_proxy.txt", "reported")
if fallback == "yes":
    kinds = {}
    for line in open(f"{prefix}/fallback.txt"):
        kind, micros = line.split()
        kinds.setdefault(kind, []).append(int(micros))
    direct = statistics.median(kinds["direct"])
    for kind, target in (("refused", "target < 5 ms"), ("silent", "about 250 ms")):
        added = (statistics.median(kinds[kind]) - direct) / 1000
        print(f"dual-stack fallback, first address {kind}: +{added:.1f} ms over direct ({target})")
else:
    print("dual-stack fallback: skipped (unshare -rnm is not permitted here)")
PY
