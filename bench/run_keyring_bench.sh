#!/usr/bin/env bash
# Whole-process cost of keeping the token in the system keyring: `velm auth whoami` for a profile
# whose token lives in the Secret Service against one whose token lives in credentials.json.
#   bench/run_keyring_bench.sh [build-dir] [runs]   (default: build-release-rel, Release; 200 runs)
# Starts nginx on 127.0.0.1 over TLS (the current user and a sign-in reply), a private session
# bus and gnome-keyring, signs both profiles in, runs the two commands alternately so both see
# the same machine load, prints medians, the difference and the ratio, and stops everything.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release-rel}
runs=${2:-200}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target velm >/dev/null
velm="$PWD/$build/velm"

prefix=$(mktemp -d)
nginx_pid=
bus_pid=
keyring_pid=
cleanup() {
  stop_nginx
  for pid in $keyring_pid $bus_pid; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$prefix"
}
trap cleanup EXIT
source bench/nginx_tls.sh

self_signed_cert "$prefix"
port=$(free_port)
user='\"id\":\"u-1\",\"name\":\"Ada Lovelace\",\"email\":\"ada@example.com\",\"handle\":\"ada\"'
start_nginx_tls "$prefix" "$port" "" "
    location = /api/v1/user/me {
      default_type application/json;
      return 200 '{$user}';
    }
    location = /api/v1/user/login {
      default_type application/json;
      return 200 '{$user,\"velmora-token\":\"bench-token-0123456789\"}';
    }"

mkdir -p "$prefix/home" "$prefix/config" "$prefix/runtime" "$prefix/data" "$prefix/bus"
chmod 700 "$prefix/runtime"
cat >"$prefix/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$prefix/bus</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
coproc BUS { exec dbus-daemon --config-file="$prefix/bus.conf" --nofork --print-address=1 2>/dev/null; }
bus_pid=$BUS_PID
read -r address <&"${BUS[0]}"
export DBUS_SESSION_BUS_ADDRESS=$address HOME="$prefix/home" XDG_CONFIG_HOME="$prefix/config"
export XDG_RUNTIME_DIR="$prefix/runtime" XDG_DATA_HOME="$prefix/data"
export VELMORA_SERVER_URL="https://127.0.0.1:$port" SSL_CERT_FILE="$prefix/cert.pem"
unset DISPLAY VELMORA_ACCESS_TOKEN VELMORA_HTTP_TIMEOUT_SECONDS VELMORA_ALLOW_INSECURE_HTTP
gnome-keyring-daemon --foreground --unlock --components=secrets <<<"bench password" \
  >/dev/null 2>&1 &
keyring_pid=$!
/usr/bin/python3 tests/e2e/secret_service_peer.py wait

for profile in file keyring; do
  flag=()
  [[ $profile == keyring ]] && flag=(--keyring)
  "$velm" auth login --profile "$profile" --email ada@example.com --password-stdin --quiet \
    "${flag[@]}" <<<"bench password" >/dev/null
  "$velm" auth whoami --profile "$profile" >/dev/null
done
[[ $("$velm" auth status --profile keyring --quiet) == keyring ]] || {
  echo "the keyring profile does not read its token from the keyring" >&2
  exit 1
}

for _ in $(seq "$runs"); do
  timed "$prefix/file.txt" "$velm" auth whoami --profile file
  timed "$prefix/keyring.txt" "$velm" auth whoami --profile keyring
done

python3 - "$prefix" "$runs" <<'PY'
import statistics, sys
prefix, runs = sys.argv[1], int(sys.argv[2])
def load(name):
    return sorted(int(line) for line in open(f"{prefix}/{name}") if line.strip())
def p90(values):
    return values[min(len(values) - 1, int(len(values) * 0.9))]
keyring, file = load("keyring.txt"), load("file.txt")
print(f"velm auth whoami, token in the keyring vs in credentials.json, {runs} alternating runs "
      "(wall microseconds)")
print(f"  keyring median {statistics.median(keyring):8.0f}  p90 {p90(keyring):8d}")
print(f"  file    median {statistics.median(file):8.0f}  p90 {p90(file):8d}")
difference = (statistics.median(keyring) - statistics.median(file)) / 1000
print(f"  keyring - file: median {difference:.1f} ms   (target <= 30 ms)")
print(f"  ratio keyring/file: median {statistics.median(keyring) / statistics.median(file):.2f}x"
      f"  p90 {p90(keyring) / p90(file):.2f}x")
PY
