#!/usr/bin/env bash
# Installs the Debian packages that are missing (as root); does nothing when they are all present.
#   scripts/deps.sh               the build, test and benchmark dependencies
#   scripts/deps.sh --package     those and what making and checking the Debian package needs
#   scripts/deps.sh PACKAGE...    the packages named
set -euo pipefail
packages=(cmake make g++ pkg-config libssl-dev openssl nlohmann-json3-dev libdeflate-dev
          libjq-dev libonig-dev jq libgtest-dev libgmock-dev libbenchmark-dev python3 nginx-light
          curl tinyproxy iproute2 clang libclang-rt-14-dev ccache man-db time
          libsecret-1-0 dbus-daemon gnome-keyring python3-dbus zsh fish)
case "${1:-}" in
  "") ;;
  --package) packages+=(dpkg-dev file lintian bash-completion) ;;
  -*)
    echo "usage: scripts/deps.sh [--package | PACKAGE...]" >&2
    exit 2
    ;;
  *) packages=("$@") ;;
esac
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
