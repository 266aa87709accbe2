#!/usr/bin/env bash
# Runs a Windows test program under wine for ctest and test discovery:
#   run_under_wine.sh <wine64> <program> [arguments...]
# Now and then wine's new process dies before the program has run a line (under load, about once
# in a few thousand starts): wine exits at once with an error and nothing printed, and a test
# fails that never ran. A test program that ran has printed at least its framework's first
# line, so a start that failed and printed nothing is tried once more, with a note on stderr.
set -u
wine=$1
shift
output=$(mktemp)
trap 'rm -f "$output"' EXIT
for attempt in 1 2; do
  "$wine" "$@" </dev/null >"$output" 2>&1
  status=$?
  if [[ $status == 0 || -s $output || $attempt == 2 ]]; then
    cat "$output"
    exit "$status"
  fi
  echo "run_under_wine: wine exited with status $status before $1 printed anything;" \
    "starting it once more" >&2
done
