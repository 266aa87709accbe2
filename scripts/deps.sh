#!/usr/bin/env bash
# Installs the build, test and benchmark dependencies; does nothing when they are all present.
# With --package also what making and checking the Debian package needs.
set -euo pipefail
packages=(cmake make g++ pkg-config libssl-dev openssl nlohmann-json3-dev libdeflate-dev
          libgtest-dev libgmock-dev libbenchmark-dev python3 nginx-light curl tinyproxy iproute2
          clang libclang-rt-14-dev ccache man-db)
if [[ "${1:-}" == --package ]]; then
  packages+=(dpkg-dev file lintian bash-completion)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
