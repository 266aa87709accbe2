#!/usr/bin/env bash
# Builds the program and its documents in Release in build-release/ (no test suites) and makes
# the Debian package build-release/package/velm_<version>_amd64.deb from them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --package
bash scripts/configure.sh build-release -DVELM_BUILD_TESTS=OFF
cmake --build build-release -j"$(nproc)" --target velm velm_documents
rm -rf build-release/package
(cd build-release && cpack -G DEB >/dev/null)
