#!/usr/bin/env bash
# Try velm without an account: runs the local service emulator with demo data until Ctrl-C and
# prints what to paste into another shell to use it.
#   bash scripts/try.sh [--port PORT]     (default 8443; 0 picks a free port)
#
# The emulator speaks HTTPS with a certificate authority made for this run; it, the demo
# service's data and the configuration directory suggested for velm live in a temporary
# directory that is removed when the script stops.
set -euo pipefail

# Checked before anything else runs, with shell built-ins only.
missing=()
for tool in python3 openssl; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if ((${#missing[@]})); then
  echo "try.sh: ${missing[*]} not found; install with: apt-get install ${missing[*]}" >&2
  exit 1
fi

port=8443
while (($#)); do
  case "$1" in
    --port)
      [[ $# -ge 2 && "$2" =~ ^[0-9]+$ ]] || { echo "usage: scripts/try.sh [--port PORT]" >&2; exit 2; }
      port=$2
      shift 2
      ;;
    *)
      echo "usage: scripts/try.sh [--port PORT]" >&2
      exit 2
      ;;
  esac
done

cd "$(dirname "$0")/.."
repository=$(pwd)
source scripts/lib/emulator.sh

make_scratch_directory velm-try
# Signals end the script through exit, so that the EXIT trap runs.
trap 'echo; echo "try.sh: stopped the local service"; exit 0' INT TERM HUP

if ! start_emulator "$workspace" --port "$port" --demo; then
  echo "try.sh: the local service did not start" >&2
  exit 1
fi
{ read -r email && read -r password && read -r team; } < <(python3 -c '
import json, sys
demo = json.loads(sys.argv[1])["demo"]
print(demo["email"]); print(demo["password"]); print(demo["workspace"])' "$emulator_ready")

velm_hint=""
if ! command -v velm >/dev/null 2>&1; then
  if [[ -x "$repository/build/velm" ]]; then
    velm_hint="export PATH=\"$repository/build:\$PATH\""
  else
    velm_hint="# velm is not built yet: run 'bash scripts/demo.sh' first, or install the package"
  fi
fi

cat <<EOF
The local Velmora service runs at $emulator_origin with demo data.
Sign in as $email, password: $password

Paste into another shell:
${velm_hint:+$velm_hint
}export SSL_CERT_FILE=$emulator_ca_file
export XDG_CONFIG_HOME=$workspace/config
velm auth login --server $emulator_origin --email $email

Then, for example:
velm workspace list
velm workspace use $team
velm project list
velm pipeline list
velm run list
velm run logs <run> --follow      (the RUNNING run goes on for about a minute)
velm pipeline run api-ci --follow

SSL_CERT_FILE makes velm trust this run's certificate authority; XDG_CONFIG_HOME keeps your own
velm configuration untouched. Press Ctrl-C here to stop the service.
EOF

# Waits for the emulator; a signal interrupts the wait and runs the trap above.
wait "$emulator_pid" || true
emulator_pid=""
echo "try.sh: the local service stopped" >&2
exit 1
