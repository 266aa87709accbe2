#!/usr/bin/env bash
# cmake --install: the program, its manual page, the completion files and the copyright file
# land in their places and work; a prefix that cannot be written in full fails before anything
# is copied.
#   test_install.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/velm-install-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$work/install.log")"
for file in bin/velm share/man/man1/velm.1 share/bash-completion/completions/velm \
  share/zsh/vendor-completions/_velm share/fish/vendor_completions.d/velm.fish \
  share/doc/velm/copyright; do
  [[ -f "$prefix/$file" ]] || fail "cmake --install did not install $file"
done
# The copyright file grants velm's MIT terms, in Debian's machine-readable format.
copyright=$prefix/share/doc/velm/copyright
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
  fail "the copyright file is not machine-readable"
grep -qx 'Copyright: 2026 The velm authors' "$copyright" || fail "the copyright file lacks velm's holder"
grep -qx ' Permission is hereby granted, free of charge, to any person obtaining a copy of this software and' \
  "$copyright" || fail "the copyright file does not carry the MIT terms"
! grep -qi 'all rights reserved' "$copyright" || fail "the copyright file still reserves all rights"
velm=$prefix/bin/velm
[[ "$("$velm" version)" =~ ^velm\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "installed velm: $("$velm" version)"

# The manual page renders without a warning and shows every command's usage line as help does.
MANWIDTH=1000 man --warnings -E UTF-8 -l "$prefix/share/man/man1/velm.1" \
  2>"$work/man.warnings" | col -b >"$work/man.txt"
[[ ! -s "$work/man.warnings" ]] || fail "man warns: $(cat "$work/man.warnings")"
usage_lines() {
  local line
  while read -r line; do
    if [[ "$line" == *" <command>" ]]; then
      read -r -a words <<<"${line% <command>}"
      usage_lines "${words[@]:1}"
    elif [[ "$line" == velm\ * ]]; then
      printf '%s\n' "$line"
    fi
  done < <("$velm" help "$@" | sed -n '/^Commands:/,/^$/p')
}
usage_lines >"$work/usage.txt"
[[ $(wc -l <"$work/usage.txt") -ge 100 ]] || fail "help lists only $(wc -l <"$work/usage.txt") commands"
while read -r usage; do
  # Placeholders are set in italics in the manual page, where help writes <name>.
  plain=$(sed 's/<\([^>]*\)>/\1/g' <<<"$usage")
  grep -qxF "       $plain" "$work/man.txt" || fail "the manual page lacks: $usage"
done <"$work/usage.txt"
for section in SYNOPSIS COMMANDS "GLOBAL OPTIONS" ENVIRONMENT FILES "EXIT STATUS"; do
  grep -qx "$section" "$work/man.txt" || fail "the manual page has no $section section"
done

# The completion files are the program's own completion scripts (zsh's in autoload form).
diff <("$velm" completion bash) "$prefix/share/bash-completion/completions/velm" >/dev/null ||
  fail "the bash completion file differs from velm completion bash"
diff <("$velm" completion fish) "$prefix/share/fish/vendor_completions.d/velm.fish" >/dev/null ||
  fail "the fish completion file differs from velm completion fish"
diff <("$velm" completion zsh) "$prefix/share/zsh/vendor-completions/_velm" >/dev/null ||
  fail "the zsh completion file differs from velm completion zsh"
completed=$(PATH="$prefix/bin:$PATH" bash -c 'source "$1"; COMP_WORDS=(velm secret-g)
  COMP_CWORD=1; _velm_complete; echo "${COMPREPLY[*]}"' _ "$prefix/share/bash-completion/completions/velm")
[[ "$completed" == secret-group ]] || fail "bash completes 'secret-g' to '$completed'"

# Installing where part of the prefix is read-only fails before anything is copied. Root ignores
# file modes, so the read-only part is a read-only bind mount in a mount namespace of its own.
read_only_install() {
  local target=$1 read_only=$2
  local as_root=()
  ((EUID == 0)) || as_root=(--map-root-user)
  unshare "${as_root[@]}" --mount bash -c '
    mount --bind "$2" "$2" && mount -o remount,bind,ro "$2" "$2" || exit 99
    cmake --install "$3" --prefix "$1"' _ "$target" "$read_only" "$build"
}
for case in whole share; do
  target=$work/read-only-$case
  mkdir -p "$target/share"
  read_only=$target
  [[ $case == whole ]] || read_only=$target/share
  status=0
  read_only_install "$target" "$read_only" >"$work/read-only.log" 2>&1 || status=$?
  ((status != 99)) || fail "cannot make a read-only mount here: $(cat "$work/read-only.log")"
  ((status != 0)) || fail "cmake --install into a read-only $case prefix succeeded"
  grep -q "CMake Error" "$work/read-only.log" || fail "no CMake error: $(cat "$work/read-only.log")"
  grep -q "is not writable" "$work/read-only.log" ||
    fail "the failure does not say what is not writable: $(cat "$work/read-only.log")"
  leftovers=$(find "$target" -mindepth 1 ! -path "$target/share")
  [[ -z "$leftovers" ]] || fail "a failed install into a read-only $case prefix left: $leftovers"
done
echo "install test passed"
