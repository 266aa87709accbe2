#!/usr/bin/env bash
# The release script: dist/ as a release left it holds the four files, whose sums check out,
# and the zip carries LICENSE.txt and exactly the licence texts in windows-licences.txt;
# a dirty tree, a version other than the source's and a missing cross compiler each stop the
# script with a message naming the problem, before anything reaches dist/.
#   test_release.sh [DIST]    DIST (default dist) is the result of a successful release run
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dist=$(realpath "${1:-$root/dist}")
work=$(mktemp -d "${TMPDIR:-/tmp}/velm-release-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

version=$(sed -n 's/^project(velm VERSION \([0-9][0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
expected=("velm_${version}_amd64.deb" "velm-$version-windows-amd64.msi"
  "velm-$version-windows-amd64.zip" SHA256SUMS)
[[ "$(cd "$dist" && ls | sort)" == "$(printf '%s\n' "${expected[@]}" | sort)" ]] ||
  fail "dist/ holds $(cd "$dist" && ls | tr '\n' ' ')"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c fails over dist/"
[[ $(wc -l <"$dist/SHA256SUMS") == 3 ]] || fail "SHA256SUMS covers $(wc -l <"$dist/SHA256SUMS") files"
zip=$dist/velm-$version-windows-amd64.zip
unzip -Z1 "$zip" | grep -x "velm-$version-windows-amd64/LICENSE.txt" >/dev/null || fail "the zip has no LICENSE.txt"
unzip -p "$zip" "velm-$version-windows-amd64/velm-completion.ps1" | grep -q "velm __complete powershell" ||
  fail "the zip has no PowerShell completion script"
zip_licences=$(unzip -Z1 "$zip" | sed -n "s|^velm-$version-windows-amd64/licenses/\(.\)|\1|p" | LC_ALL=C sort)
[[ $zip_licences == "$(LC_ALL=C sort "$root/tests/package/windows-licences.txt")" ]] ||
  fail "the zip's licenses/ holds: $(echo $zip_licences)"
dpkg-deb --fsys-tarfile "$dist/velm_${version}_amd64.deb" | tar -xO ./usr/share/doc/velm/copyright |
  grep -q '^License: Expat$' || fail "the package's copyright file does not grant the MIT licence"

# Each refusal runs in a clean clone of the current commit, with the clone's dist/ holding an
# earlier release's file that must survive.
refuses() { # name expected-message command...
  local name=$1 message=$2 status=0
  shift 2
  local clone=$work/$name
  git clone -q "$root" "$clone"
  mkdir "$clone/dist" && echo earlier >"$clone/dist/SHA256SUMS"
  (cd "$clone" && "$@") >"$work/$name.log" 2>&1 || status=$?
  ((status != 0)) || fail "$name: the release did not refuse"
  grep -qF "$message" "$work/$name.log" || fail "$name: no '$message' in: $(tail -5 "$work/$name.log")"
  [[ "$(ls "$clone/dist")" == SHA256SUMS && "$(cat "$clone/dist/SHA256SUMS")" == earlier ]] ||
    fail "$name: dist/ was changed"
  [[ -z $(find "$clone" -maxdepth 1 -name 'dist.partial*') ]] || fail "$name: a partial dist/ was left"
}

refuses other-version "version 9.9.9 does not match the source's version $version" \
  bash scripts/release.sh 9.9.9
refuses dirty-tree "uncommitted changes" bash -c 'echo "# edited" >>README.md && bash scripts/release.sh'
# The cross compiler hidden by an empty file mounted over it, in a mount namespace of its own.
compiler=$(command -v x86_64-w64-mingw32-g++-posix) || fail "the cross compiler is not installed here"
refuses no-cross-compiler "cross toolchain is missing: x86_64-w64-mingw32-g++-posix" unshare --mount bash -c \
  'mount --bind /dev/null "$1" && bash scripts/release.sh' _ "$compiler"
echo "release test passed"
