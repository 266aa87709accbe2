#!/usr/bin/env bash
# Whole-process comparison of `velm project list` on large lists with curl piped into python3,
# curl piped into jq, and curl alone, all against one local nginx over TLS; and velm against curl
# alone over plain HTTP from the same nginx, where the fetch costs less and hides less of our own
# work.
#   bench/run_large_list_bench.sh [build-dir] [runs]   (default: build-release-rel, Release; 5 runs)
#   VELM=/path/to/velm measures that program instead of building one;
#   VELM_BASELINE=/path/to/velm also runs that program beside it (before and after).
# Serves generated lists of 10,000 and 100,000 projects, checks that every program prints what
# it should, then runs each command once per round, round after round, so that all of them see
# the same machine load. Prints, per list, the median wall time and peak RSS of each command and
# the ratios the limits are stated in. Peak RSS of a pipeline is its largest process's. Also
# gives `velm auth whoami`'s peak RSS for a 50 MiB reply: the user followed by white space.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release-rel}
runs=${2:-5}
sizes=(10000 100000)

velm=${VELM:-}
if [ -z "$velm" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELM_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j2 --target velm >/dev/null
  velm="$PWD/$build/velm"
fi
baseline=${VELM_BASELINE:-}
python=/usr/bin/python3   # Debian's, whatever else comes first on PATH

source bench/nginx_tls.sh
scratch_prefix

mkdir -p "$prefix/www/lists"
for size in "${sizes[@]}"; do
  "$python" - "$size" >"$prefix/www/lists/w-$size.json" <<'PY'
import json, sys
count = int(sys.argv[1])
projects = [{
    "id": f"p-{i:08d}-5f3c",
    "name": f"service-{i:06d}",
    "description": f"Build and delivery of service {i}, owned by team {i % 97}",
    "repositoryId": f"r-{i:08d}-a1b2",
    "gitRepositoryUrl": f"https://git.velmora.example/acme/service-{i:06d}.git",
    "gitRepositoryStatus": "ready" if i % 3 else "initializing",
    "gitRepositoryEnabled": i % 5 != 0,
    "gitRepositoryInitialized": i % 3 != 0,
    "createdAt": "2024-01-01T00:00:00Z",
} for i in range(count)]
json.dump(projects, sys.stdout, indent=1)
print()
PY
done
"$python" - >"$prefix/www/user.json" <<'PY'
import sys
sys.stdout.write('{"id":"u-1","name":"Ada Lovelace","email":"ada@example.com","handle":"ada"}')
sys.stdout.write(" " * (50 << 20) + "\n")
PY

# nginx's workers run unprivileged and must reach the lists.
chmod 755 "$prefix"
chmod -R a+rX "$prefix/www"
self_signed_cert "$prefix"
port=$(free_port)
plain_port=$(free_port)
# One workspace per list: the workspace header velm sends (and curl is given) picks the file.
locations="
    location = /api/workspaces {
      default_type application/json;
      return 200 '[{\"id\":\"w-10000\",\"name\":\"Small\"},{\"id\":\"w-100000\",\"name\":\"Large\"}]';
    }
    location = /api/project {
      default_type application/json;
      root $prefix/www;
      try_files /lists/\$http_velmora_workspace_id.json =404;
    }
    location = /api/v1/user/me {
      default_type application/json;
      alias $prefix/www/user.json;
    }"
start_nginx_tls "$prefix" "$port" "server { listen 127.0.0.1:$plain_port; $locations }" "$locations"
wait_port "$plain_port"
origin="https://127.0.0.1:$port"
plain_origin="http://127.0.0.1:$plain_port"

mkdir -p "$prefix/home" "$prefix/config"
export HOME="$prefix/home" XDG_CONFIG_HOME="$prefix/config" SSL_CERT_FILE="$prefix/cert.pem"
export VELMORA_ACCESS_TOKEN=bench-token-0123456789
unset VELMORA_SERVER_URL VELMORA_HTTP_TIMEOUT_SECONDS VELMORA_ALLOW_INSECURE_HTTP
for size in "${sizes[@]}"; do
  "$velm" profile create "l$size" --server "$origin" >/dev/null
  "$velm" --profile "l$size" workspace use "w-$size" >/dev/null
  VELMORA_ALLOW_INSECURE_HTTP=true "$velm" profile create "h$size" --server "$plain_origin" >/dev/null
  VELMORA_ALLOW_INSECURE_HTTP=true "$velm" --profile "h$size" workspace use "w-$size" >/dev/null
done

fetch() { curl -s --cacert "$prefix/cert.pem" -H "velmora-workspace-id: w-$1" "$origin/api/project"; }
fetch_plain() { curl -s -H "velmora-workspace-id: w-$1" "$plain_origin/api/project"; }
export -f fetch fetch_plain
export prefix origin plain_origin python

# Each command runs under bash -c with $size set; names[i] names commands[i].
plain="VELMORA_ALLOW_INSECURE_HTTP=true"
names=("velm table" "velm quiet" "velm json" "curl|python3" "curl|jq" "curl"
       "http table" "http quiet" "http json" "http curl")
commands=(
  "\"$velm\" --profile l\$size project list"
  "\"$velm\" --profile l\$size project list --quiet"
  "\"$velm\" --profile l\$size project list --output json"
  "fetch \$size | \$python -c 'import json, sys
for p in json.load(sys.stdin): print(p[\"id\"], p[\"name\"], sep=\"\\t\")'"
  "fetch \$size | jq -r '.[] | [.id, .name] | @tsv'"
  "fetch \$size"
  "$plain \"$velm\" --profile h\$size project list"
  "$plain \"$velm\" --profile h\$size project list --quiet"
  "$plain \"$velm\" --profile h\$size project list --output json"
  "fetch_plain \$size"
)
if [ -n "$baseline" ]; then
  names+=("before table" "before quiet" "before json"
          "before http table" "before http quiet" "before http json")
  commands+=(
    "\"$baseline\" --profile l\$size project list"
    "\"$baseline\" --profile l\$size project list --quiet"
    "\"$baseline\" --profile l\$size project list --output json"
    "$plain \"$baseline\" --profile h\$size project list"
    "$plain \"$baseline\" --profile h\$size project list --quiet"
    "$plain \"$baseline\" --profile h\$size project list --output json"
  )
fi

# What each program prints is checked before anything is timed.
for size in "${sizes[@]}"; do
  body="$prefix/www/lists/w-$size.json"
  export size
  bash -c "\"$velm\" --profile l$size project list --output json" | cmp -s - "$body" \
    || { echo "velm --output json does not print the body as received ($size)" >&2; exit 1; }
  bash -c "$plain \"$velm\" --profile h$size project list --output json" | cmp -s - "$body" \
    || { echo "velm --output json over plain HTTP does not print the body ($size)" >&2; exit 1; }
  lines=$(bash -c "\"$velm\" --profile l$size project list" | wc -l)
  [ "$lines" -eq $((size + 1)) ] || { echo "velm printed $lines table lines for $size" >&2; exit 1; }
  lines=$(fetch "$size" | jq -r '.[] | [.id, .name] | @tsv' | wc -l)
  [ "$lines" -eq "$size" ] || { echo "jq printed $lines lines for $size" >&2; exit 1; }
done

"$velm" --profile l10000 auth whoami | grep -q "Ada Lovelace" \
  || { echo "velm auth whoami does not print the user" >&2; exit 1; }
for _ in $(seq "$runs"); do
  /usr/bin/time -f %M -a -o "$prefix/rss.whoami" "$velm" --profile l10000 auth whoami >/dev/null
done

for size in "${sizes[@]}"; do
  export size
  for _ in $(seq "$runs"); do
    for i in "${!commands[@]}"; do
      start=$EPOCHREALTIME
      /usr/bin/time -f %M -o "$prefix/rss.$size.$i.last" bash -c "${commands[$i]}" >/dev/null 2>&1
      end=$EPOCHREALTIME
      echo $((${end/./} - ${start/./})) >>"$prefix/wall.$size.$i"
      cat "$prefix/rss.$size.$i.last" >>"$prefix/rss.$size.$i"
    done
  done
done

uptime
"$python" - "$prefix" "$runs" "${sizes[*]}" "${names[@]}" <<'PY'
import os, statistics, sys
prefix, runs, sizes, names = sys.argv[1], int(sys.argv[2]), sys.argv[3].split(), sys.argv[4:]
def median(kind, size, i):
    return statistics.median(int(v) for v in open(f"{prefix}/{kind}.{size}.{i}") if v.strip())
wall = {}
for size in sizes:
    body = os.path.getsize(f"{prefix}/www/lists/w-{size}.json")
    print(f"\n{int(size):,} projects, body {body / 2**20:.1f} MiB, median of {runs} rounds")
    print(f"  {'command':14} {'wall ms':>9} {'peak RSS MiB':>13} {'RSS - body':>11}")
    w = {n: median("wall", size, i) for i, n in enumerate(names)}
    r = {n: median("rss", size, i) / 1024 for i, n in enumerate(names)}
    wall[size] = w
    for n in names:
        print(f"  {n:14} {w[n] / 1000:9.1f} {r[n]:13.1f} {r[n] - body / 2**20:11.1f}")
    def ratio(a, b, target):
        print(f"  {a} / {b}: {w[a] / w[b]:.2f}x  (target {target})")
    for mode in ("table", "quiet"):
        ratio(f"velm {mode}", "curl|python3", "<= 0.2x")
        ratio(f"velm {mode}", "curl|jq", "<= 0.25x")
    ratio("velm table", "curl", "<= 1.6x at 100,000")
    ratio("velm json", "curl", "<= 1.1x at 100,000")
    ratio("http table", "http curl", "<= 3x at 100,000")
    ratio("http quiet", "http curl", "")
    ratio("http json", "http curl", "<= 2x at 100,000")
    if "before table" in w:
        for mode in ("table", "quiet", "json", "http table", "http quiet", "http json"):
            now = mode if mode.startswith("http") else f"velm {mode}"
            print(f"  {now} / before {mode}: wall {w[now] / w[f'before {mode}']:.2f}x,"
                  f" peak RSS {r[now] / r[f'before {mode}']:.2f}x")
user = os.path.getsize(f"{prefix}/www/user.json") / 2**20
whoami = statistics.median(int(v) for v in open(f"{prefix}/rss.whoami") if v.strip()) / 1024
print(f"\nvelm auth whoami, {user:.1f} MiB reply: peak RSS {whoami:.1f} MiB,"
      f" body + {whoami - user:.1f} MiB (target <= body + 16)")
if len(sizes) == 2:
    small, large = sizes
    print()
    for mode in ("table", "quiet", "json"):
        n = f"velm {mode}"
        print(f"{n}: {large} run / {small} run {wall[large][n] / wall[small][n]:.1f}x (target <= 12x)")
PY
