#!/usr/bin/env bash
# Configures BUILD_DIR (default build) the way the demo and the test suite share it: optimised
# like a release but without debug information, which none of their steps reads and which makes
# compiling and linking much slower. Further arguments go to cmake.
#   bash scripts/configure.sh [BUILD_DIR [CMAKE_ARGUMENTS...]]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
shift || true
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  "$@" >/dev/null
