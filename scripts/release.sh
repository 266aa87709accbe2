#!/usr/bin/env bash
# Builds the files of a release into dist/: the Debian package, the Windows zip and the Windows
# installer for the version in the source, and SHA256SUMS over them. Runs from a clean checkout
# only, so that what is published is exactly a commit; on any failure dist/ is left as it was.
#   bash scripts/release.sh [VERSION]    VERSION, when given, must be the source's version
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
fail() {
  echo "release: $*" >&2
  exit 1
}

version=$(sed -n 's/^project(velm VERSION \([0-9][0-9.]*\) .*/\1/p' CMakeLists.txt)
[[ -n $version ]] || fail "cannot read the version from CMakeLists.txt"
if (($# > 1)) || [[ ${1:-} == -* ]]; then
  echo "usage: scripts/release.sh [VERSION]" >&2
  exit 2
fi
[[ ${1:-$version} == "$version" ]] || fail "version $1 does not match the source's version $version"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || fail "not a git checkout"
changes=$(git status --porcelain)
[[ -z $changes ]] || fail "the tree has uncommitted changes; commit or stash them first:
$changes"

# The dependencies and the cross toolchain first: a missing one stops the release before anything
# is built. The commit's time stamps the Debian changelog, so a rebuild gives the same package.
bash scripts/deps.sh --package
bash scripts/build-windows.sh --deps
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)

bash scripts/build-package.sh
VELM_WINDOWS_BUILD=$PWD/build-windows bash scripts/build-windows.sh

files=(build-release/package/"velm_${version}_amd64.deb"
  build-windows/"velm-$version-windows-amd64.zip" build-windows/"velm-$version-windows-amd64.msi")
staging=$(mktemp -d dist.partial.XXXXXX)
trap 'rm -rf "$staging"' EXIT
cp "${files[@]}" "$staging/"
(cd "$staging" && sha256sum -- * >SHA256SUMS && sha256sum --quiet -c SHA256SUMS)
rm -rf dist
mv "$staging" dist
chmod 755 dist
echo "release $version in dist/:"
(cd dist && ls -l)
