#!/usr/bin/env bash
# A guided velm session against the local service emulator, from sign-in to a tested delivery:
# picks a workspace, creates a project, validates and commits a pipeline, runs it and follows its
# logs to the end, shows its test report, sets a variable and a secret, and shows one failure.
#
# Everything happens in a temporary directory that is removed on exit: the emulator's throw-away
# certificate authority, and HOME and XDG_CONFIG_HOME for velm, so the real configuration is never
# touched. VELM_DEMO_BUILD_DIR (default build, relative to the repository) selects the build.
# Exit status: 0 when every step ended as expected, 1 otherwise or when the emulator cannot start.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${VELM_DEMO_BUILD_DIR:-build}

bash scripts/deps.sh
if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
  bash scripts/configure.sh "$build_dir"
fi
cmake --build "$build_dir" -j"$(nproc)" --target velm
build_dir=$(cd "$build_dir" && pwd)
source scripts/lib/emulator.sh

make_scratch_directory velm-demo
# Signals end the script through exit, so that the EXIT trap runs.
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

if ! start_emulator "$workspace" --demo; then
  echo "demo: the emulator did not start" >&2
  exit 1
fi
{ read -r email && read -r password && read -r team; } < <(python3 -c '
import json, sys
demo = json.loads(sys.argv[1])["demo"]
print(demo["email"]); print(demo["password"]); print(demo["workspace"])' "$emulator_ready")

# --- velm's environment -----------------------------------------------------------------------

mkdir -p "$workspace/home" "$workspace/config" "$workspace/work"
export HOME="$workspace/home" XDG_CONFIG_HOME="$workspace/config"
export SSL_CERT_FILE="$emulator_ca_file"
export PATH="$build_dir:$PATH"
unset VELMORA_SERVER_URL VELMORA_ACCESS_TOKEN VELMORA_HTTP_TIMEOUT_SECONDS
unset VELMORA_ALLOW_INSECURE_HTTP VELM_BROWSER VELM_RELEASE_SERVER_URL
cd "$workspace/work"
# Made up for this run only; piped to velm and never shown.
secret=$(python3 -c 'import secrets; print(secrets.token_urlsafe(18))')

cat >shop-ci.yaml <<'EOF'
name: shop-ci
steps:
  - action: shell
    run: make lint
  - action: shell
    run: make test
EOF

cat <<EOF

velm demo
  service     $emulator_origin (local emulator with demo data, certificate authority made for this run)
  account     $email, with a password made for this run
  velm        $build_dir/velm
  config dir  $XDG_CONFIG_HOME/Velm (removed at the end)
EOF

# --- the session ------------------------------------------------------------------------------

unexpected=()
last_output=""

# Quotes an argument for display only when the shell would need it.
shown() {
  local argument line=""
  for argument in "$@"; do
    if [[ "$argument" =~ ^[A-Za-z0-9@%+=:,./_-]+$ ]]; then
      line+=" $argument"
    else
      line+=" '${argument//\'/\'\\\'\'}'"
    fi
  done
  printf '%s' "${line# }"
}

# step EXPLANATION EXPECTED_STATUS STDIN COMMAND...: shows the command line, its output (both
# streams) and its exit status, keeps the output in last_output, and goes on whatever the status.
step() {
  local explanation=$1 expected=$2 input=$3 status=0
  shift 3
  printf '\n# %s\n$ %s\n' "$explanation" "$(shown "$@")"
  # Input through a process substitution: a pipeline's status could be the writer's SIGPIPE.
  last_output=$("$@" 2>&1 < <(printf '%s' "$input")) || status=$?
  local leaked
  for leaked in "$password" "$secret"; do
    if [[ "$last_output" == *"$leaked"* ]]; then
      last_output="(output withheld: it contained a secret)"
      unexpected+=("$(shown "$@"): printed a secret")
    fi
  done
  [[ -z "$last_output" ]] || printf '%s\n' "$last_output"
  printf '[exit status %s]\n' "$status"
  ((status == expected)) || unexpected+=("$(shown "$@"): exit status $status, expected $expected")
}

step "Sign in; the password is piped on standard input, as a script would do it." \
  0 "$password"$'\n' \
  velm auth login --server "$emulator_origin" --email "$email" --password-stdin
step "Signing in made the profile \"default\" for this service; who are we there?" 0 "" \
  velm auth whoami
step "Our workspaces: a personal one and a team's." 0 "" velm workspace list
step "Work in the team's workspace from now on." 0 "" velm workspace use "$team"
step "A new project with a hosted git repository." 0 "" velm project create shop --git
step "A pipeline for it, which starts with a one-step source." 0 "" \
  velm pipeline create shop-ci --project shop
step "Our source has a lint and a test step. Is it valid?" 0 "" \
  velm pipeline validate --file shop-ci.yaml
step "Commit it straight to the pipeline's branch." 0 "" \
  velm pipeline update shop-ci --file shop-ci.yaml --message "Lint and test the shop"
step "Start a run; --quiet prints only its identifier." 0 "" velm pipeline run shop-ci --quiet
run_id=$last_output
step "Follow its logs until the run ends." 0 "" velm run logs "$run_id" --follow
step "How the run ended." 0 "" velm run show "$run_id"
step "Its test report." 0 "" velm run reports "$run_id"
step "Set a variable in the team's variable group." 0 "" \
  velm variable-group set build-settings SHOP_CURRENCY=EUR
step "A secret: its value comes from standard input and is never shown again." 0 "$secret" \
  velm secret-group set deploy-credentials SHOP_PAYMENT_KEY --stdin
step "The group says which secrets are configured, not what they are." 0 "" \
  velm secret-group show deploy-credentials
step "A failure: the run has finished, so the service refuses to cancel it. The report goes to
# standard error and the exit status (6, a conflict) says what kind of failure it is." \
  6 "" velm run cancel "$run_id"

# velm keeps neither the password nor the secret, not even in its configuration files.
if grep -rqF --exclude=credentials.json -e "$password" -e "$secret" -- "$HOME" "$XDG_CONFIG_HOME"; then
  unexpected+=("a secret was written to a file")
fi

stop_emulator
echo
if ((${#unexpected[@]})); then
  echo "demo finished; ${#unexpected[@]} step(s) did not end as expected:"
  printf '  %s\n' "${unexpected[@]}"
  exit 1
fi
echo "demo finished: every step ended as expected"
