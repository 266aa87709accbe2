#!/usr/bin/env bash
# Installs what is needed, builds and runs every test.
#   scripts/test.sh             the whole suite, built once with AddressSanitizer and
#                               UndefinedBehaviorSanitizer in build-asan/, and a fuzz smoke run
#   scripts/test.sh --tsan      ThreadSanitizer build in build-tsan/, HTTP library tests
#   scripts/test.sh --package   the Debian package, built in Release in build-release/: lintian,
#                               install, try, remove (root)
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
    # -O1 keeps the sanitized program quick enough for the end-to-end suite; -g1 gives the
    # sanitizers' reports file and line at a fraction of full debug information's build time.
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
      -DVELM_SANITIZE=address,undefined >/dev/null
    cmake --build build-asan -j"$jobs"
    (cd build-asan && ctest --output-on-failure -j"$jobs")
    bash scripts/fuzz_smoke.sh
    ;;
  --tsan)
    cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
      -DVELM_SANITIZE=thread >/dev/null
    cmake --build build-tsan -j"$jobs" --target zephrin_tls_tests zephrin_engine_tests cli_tests
    (cd build-tsan && ctest --output-on-failure -j"$jobs" -L 'zephrin_tls_tests|zephrin_engine_tests')
    # The live line of a wait, drawn by a thread of its own beside the command's writes.
    (cd build-tsan && ctest --output-on-failure -j"$jobs" -R '^TerminalWaitConsoleTest\.')
    ;;
  --package)
    bash scripts/build-package.sh
    bash tests/package/test_deb.sh build-release/package/velm_*.deb
    ;;
  *)
    echo "usage: scripts/test.sh [--tsan|--package]" >&2
    exit 2
    ;;
esac
