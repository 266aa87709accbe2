#!/usr/bin/env bash
# Builds the program and its documents in Release in build-release/ (no test suites) and makes
# the Debian package build-release/package/velm_<version>_amd64.deb from them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --package
# Debian's hardening flags, as a Debian build of the package would use them; without -g, since
# the packaged program is stripped anyway.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
compile_flags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS | sed 's/\(^\| \)-g\( \|$\)/ /')"
bash scripts/configure.sh build-release -DVELM_BUILD_TESTS=OFF -DCMAKE_CXX_FLAGS="$compile_flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build build-release -j"$(nproc)" --target velm velm_documents
rm -rf build-release/package
(cd build-release && cpack -G DEB >/dev/null)
