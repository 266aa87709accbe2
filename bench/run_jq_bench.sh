#!/usr/bin/env bash
# velm's --jq against curl piped into jq, over one large project list from a local nginx.
#   bench/run_jq_bench.sh [build-dir] [projects] [runs]
#                         (default: build-release-rel, Release; 100000 projects; 7 runs)
# Both print the same lines (`.[].name`); each pair runs alternately so both see the same load.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release-rel}
count=${2:-100000}
runs=${3:-7}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target velm >/dev/null
velm="$PWD/$build/velm"
command -v jq >/dev/null || { echo "jq is required" >&2; exit 1; }

prefix=$(mktemp -d)
nginx_pid=
cleanup() {
  stop_nginx
  rm -rf "$prefix"
}
trap cleanup EXIT
source bench/nginx_tls.sh

mkdir -p "$prefix/www/api"
python3 - "$prefix/www/api/project" "$count" <<'PY'
import json, sys
path, count = sys.argv[1], int(sys.argv[2])
projects = [{"id": f"p-{i:06d}", "name": f"project-{i}", "gitRepositoryEnabled": i % 2 == 0,
             "repositoryId": f"r-{i}", "repositoryStatus": "READY", "description": "x" * 200}
            for i in range(count)]
with open(path, "w") as out:
    json.dump(projects, out, separators=(",", ":"))
PY
echo '[{"id":"w-1","name":"Main","slug":"main"}]' >"$prefix/www/api/workspaces"
# nginx's workers run as another user.
chmod 755 "$prefix"
chmod -R a+rX "$prefix/www"
self_signed_cert "$prefix"
port=$(free_port)
start_nginx_tls "$prefix" "$port" "" "
    location /api/ { root $prefix/www; default_type application/json; }"

origin="https://127.0.0.1:$port"
mkdir -p "$prefix/home" "$prefix/config"
export HOME="$prefix/home" XDG_CONFIG_HOME="$prefix/config" VELMORA_SERVER_URL="$origin"
export SSL_CERT_FILE="$prefix/cert.pem" VELMORA_ACCESS_TOKEN=bench-token-0123456789
unset VELMORA_HTTP_TIMEOUT_SECONDS VELMORA_ALLOW_INSECURE_HTTP

ours=("$velm" project list --workspace w-1 --jq '.[].name')
theirs="curl -s --cacert $prefix/cert.pem $origin/api/project | jq -r '.[].name'"
cmp <("${ours[@]}") <(bash -c "$theirs") || { echo "velm and jq print different lines" >&2; exit 1; }
for _ in $(seq "$runs"); do
  timed "$prefix/velm.txt" "${ours[@]}"
  timed "$prefix/jq.txt" bash -c "$theirs"
done
peak_rss() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1; }
velm_rss=$(peak_rss "${ours[@]}")
jq_rss=$(peak_rss bash -c "curl -s --cacert $prefix/cert.pem $origin/api/project >$prefix/body.json; jq -r '.[].name' $prefix/body.json")

python3 - "$prefix" "$runs" "$count" "$(stat -c %s "$prefix/www/api/project")" "$velm_rss" "$jq_rss" <<'PY'
import statistics, sys
prefix, runs, count, size, velm_rss, jq_rss = sys.argv[1], *map(int, sys.argv[2:])
def median(name):
    return statistics.median(int(l) for l in open(f"{prefix}/{name}") if l.strip()) / 1e6
ours, theirs = median("velm.txt"), median("jq.txt")
print(f"{count} projects, {size / 2**20:.1f} MiB body, {runs} alternating runs, .[].name")
print(f"  velm --jq        median {ours:.2f} s   peak RSS {velm_rss / 1024:.0f} MiB")
print(f"  curl -s | jq -r  median {theirs:.2f} s   peak RSS of jq {jq_rss / 1024:.0f} MiB")
print(f"  ratio velm/(curl|jq): {ours / theirs:.2f}x   (target <= 1.0x)")
PY
