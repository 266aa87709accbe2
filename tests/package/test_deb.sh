#!/usr/bin/env bash
# The Debian package: lintian finds no error; installed with dpkg it gives a working velm, its
# manual page and a completion that bash-completion loads; removed and purged it leaves nothing.
# Installs on this machine, so it needs root, and refuses to touch a velm installed otherwise.
#   test_deb.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/velm-deb-test.XXXXXX")
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[[ "$(basename "$deb")" =~ ^velm_[0-9]+\.[0-9]+\.[0-9]+_amd64\.deb$ ]] || fail "package name: $deb"
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian: $(cat "$work/lintian.log")"
# Built with Debian's hardening flags: lintian's informational hardening tags stay silent.
lintian -I --tag-display-limit 0 "$deb" >"$work/lintian-info.log" 2>&1 || true
! grep -q 'hardening-' "$work/lintian-info.log" || fail "lintian: $(grep 'hardening-' "$work/lintian-info.log")"
fields=$(dpkg-deb --field "$deb" Section Priority Maintainer Depends)
for field in Section Priority Maintainer; do
  grep -q "^$field: ." <<<"$fields" || fail "the package has no $field field"
done
# Computed from the program: OpenSSL and libdeflate, with the versions the build used.
grep -q "^Depends: .*libssl3 (>= " <<<"$fields" || fail "no computed OpenSSL dependency: $fields"
grep -q "libdeflate0 (>= " <<<"$fields" || fail "no computed libdeflate dependency: $fields"

((EUID == 0)) || fail "installing the package needs root"
# Other runs of this test on the machine would install and remove the same package.
exec {lock}>/tmp/velm-deb-test.lock
flock "$lock"
if dpkg-query -W -f='${Status}' velm 2>/dev/null | grep -q installed; then
  fail "a velm package is installed already; remove it first"
fi

# What the package owns, and which of its directories exist before it is installed.
dpkg-deb --contents "$deb" | awk '{print substr($6, 2)}' | sed 's|/$||' | grep . >"$work/paths"
while read -r path; do
  [[ -e "$path" ]] && echo "$path"
done <"$work/paths" >"$work/existing-before"

cleanup() {
  dpkg --purge velm >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || fail "dpkg -i: $(cat "$work/dpkg.log")"
[[ "$(command -v velm)" == /usr/bin/velm ]] || fail "velm is not /usr/bin/velm: $(command -v velm)"
version=$(dpkg-deb --field "$deb" Version)
[[ "$(velm version)" == "velm $version" ]] || fail "velm version printed: $(velm version)"
[[ "$(man -w velm)" == /usr/share/man/man1/velm.1.gz ]] || fail "man -w velm: $(man -w velm)"
man --warnings -E UTF-8 velm 2>"$work/man.warnings" | grep -q "velm auth login" ||
  fail "man velm does not show the commands"
[[ ! -s "$work/man.warnings" ]] || fail "man velm warns: $(cat "$work/man.warnings")"
loaded=$(bash -c 'source /usr/share/bash-completion/bash_completion
  __load_completion velm && complete -p velm')
[[ "$loaded" == "complete -F _velm_complete velm" ]] ||
  fail "bash-completion does not load velm's completion: $loaded"

dpkg -r velm >"$work/dpkg.log" 2>&1 || fail "dpkg -r: $(cat "$work/dpkg.log")"
dpkg --purge velm >"$work/dpkg.log" 2>&1 || fail "dpkg --purge: $(cat "$work/dpkg.log")"
if dpkg-query -W velm >/dev/null 2>&1; then
  fail "dpkg still knows velm: $(dpkg-query -W -f='${Status}' velm)"
fi
while read -r path; do
  if [[ -e "$path" ]] && ! grep -qxF "$path" "$work/existing-before"; then
    fail "removing the package left $path"
  fi
done <"$work/paths"
echo "package test passed"
