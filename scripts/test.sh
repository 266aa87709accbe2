#!/usr/bin/env bash
# Installs what is needed, builds and runs every test.
#   scripts/test.sh             normal build in build/, whole suite, fuzz smoke run
#   scripts/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   scripts/test.sh --tsan      ThreadSanitizer build in build-tsan/, HTTP library tests only
#   scripts/test.sh --package   the Debian package from build/: lintian, install, try, remove (root)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
mode=${1:-}
if [[ $mode == --package ]]; then
  bash scripts/deps.sh --package
else
  bash scripts/deps.sh
fi
case "$mode" in
  "")
    bash scripts/configure.sh build
    cmake --build build -j"$jobs"
    (cd build && ctest --output-on-failure -j"$jobs")
    bash scripts/fuzz_smoke.sh
    ;;
  --sanitize)
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVELM_SANITIZE=address,undefined >/dev/null
    cmake --build build-asan -j"$jobs"
    (cd build-asan && ctest --output-on-failure -j"$jobs")
    ;;
  --tsan)
    cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DVELM_SANITIZE=thread >/dev/null
    cmake --build build-tsan -j"$jobs" --target zephrin_tls_tests zephrin_engine_tests
    (cd build-tsan && ctest --output-on-failure -j"$jobs" -L 'zephrin_tls_tests|zephrin_engine_tests')
    ;;
  --package)
    bash scripts/configure.sh build
    cmake --build build -j"$jobs" --target velm velm_documents
    rm -rf build/package
    (cd build && cpack -G DEB >/dev/null)
    bash tests/package/test_deb.sh build/package/velm_*.deb
    ;;
  *)
    echo "usage: scripts/test.sh [--sanitize|--tsan|--package]" >&2
    exit 2
    ;;
esac
