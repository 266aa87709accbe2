#!/usr/bin/env bash
# The Windows installer under wine, each run in a fresh prefix of its own: an install puts
# velm.exe in Program Files\Velm and its folder on the system PATH ahead of an older velm found
# there, so that `cmd /c velm version` runs the installed one; an upgrade from an earlier
# version's installer leaves one copy and one PATH entry; uninstalling removes the folder and
# the entry and leaves the rest of PATH as it was, and so does a second install and uninstall.
# It installs LICENSE.txt and exactly the licence texts listed in windows-licences.txt.
#   test_msi.sh CURRENT.msi EARLIER.msi VERSION
set -euo pipefail
(($# == 3)) || {
  echo "usage: test_msi.sh CURRENT.msi EARLIER.msi VERSION" >&2
  exit 2
}
current=$(realpath "$1")
earlier=$(realpath "$2")
version=$3
# The licence texts of everything linked into velm.exe, which the zip holds too.
licences=$(LC_ALL=C sort "$(dirname "$0")/windows-licences.txt")
wine=${VELM_WINE64:-/usr/lib/wine/wine64}
work=$(mktemp -d "${TMPDIR:-/tmp}/velm-msi-test.XXXXXX")
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(dirname "$wine")/wineserver
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
run() { "$wine" "$@" </dev/null 2>>"$work/wine.log" | tr -d '\r'; }

"$wine" wineboot --init </dev/null >"$work/wineboot.log" 2>&1 || fail "wineboot: $(cat "$work/wineboot.log")"
environment_key='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
system_path() { run reg query "$environment_key" /v PATH | sed -n 's/^ *PATH *REG_EXPAND_SZ *//p'; }
folder=$WINEPREFIX/drive_c/Program\ Files/Velm
uninstall_entries() {
  run reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s |
    grep -c 'DisplayName *REG_SZ *velm$' || true
}

# An older velm already on PATH, a batch file that says so.
mkdir -p "$WINEPREFIX/drive_c/older"
printf '@echo older velm\r\n' >"$WINEPREFIX/drive_c/older/velm.bat"
run reg add "$environment_key" /v PATH /t REG_EXPAND_SZ /d "C:\\older;$(system_path)" /f >/dev/null
original_path=$(system_path)
[[ $(run cmd /c velm version) == "older velm" ]] || fail "the stand-in older velm does not run"

run msiexec /i "$earlier" /qn || fail "installing the earlier version failed"
[[ -f $folder/velm.exe ]] || fail "the earlier version did not install velm.exe"
run msiexec /i "$current" /qn || fail "the upgrade failed"
[[ $(uninstall_entries) == 1 ]] || fail "after the upgrade $(uninstall_entries) velm products are installed"
path=$(system_path)
[[ $path == "C:\\Program Files\\Velm\\;$original_path" ]] || fail "PATH after the upgrade: $path"
[[ $(run cmd /c velm version) == "velm $version" ]] || fail "cmd /c velm version: $(run cmd /c velm version)"
[[ -f $folder/LICENSE.txt ]] || fail "the installer did not install LICENSE.txt"
grep -q "velm __complete powershell" "$folder/velm-completion.ps1" ||
  fail "the installer did not install the PowerShell completion script"
installed=$(ls "$folder/licenses" | LC_ALL=C sort)
[[ $installed == "$licences" ]] || fail "the installer's licences/ holds: $(echo $installed)"

for round in first second; do
  run msiexec /x "$current" /qn || fail "the $round uninstall failed"
  [[ ! -e $folder ]] || fail "the $round uninstall left $(find "$folder" | head -5)"
  [[ $(system_path) == "$original_path" ]] || fail "PATH after the $round uninstall: $(system_path)"
  [[ $(uninstall_entries) == 0 ]] || fail "the $round uninstall left the product registered"
  [[ $(run cmd /c velm version) == "older velm" ]] || fail "the older velm is no longer found"
  [[ $round == second ]] && break
  run msiexec /i "$current" /qn || fail "installing again failed"
  [[ $(run cmd /c velm version) == "velm $version" ]] || fail "the reinstalled velm is not found"
done
echo "installer test passed"
