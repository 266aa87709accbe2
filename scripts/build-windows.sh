#!/usr/bin/env bash
# Cross-builds velm.exe for Windows x86-64 with Debian's mingw-w64 compiler and packs
# build-windows/velm-<version>-windows-amd64.zip and the installer
# build-windows/velm-<version>-windows-amd64.msi.
#   scripts/build-windows.sh          the dependencies (cached), velm.exe, the zip and the installer
#   scripts/build-windows.sh --deps   only the cached dependencies
#   scripts/build-windows.sh --test   also the unit suites and the end-to-end suite under wine, and
#                                     the installer's round trip
#
# OpenSSL, libdeflate, oniguruma and jq are built from Debian's source packages, GoogleTest from
# /usr/src/googletest. Each is installed once under
#   ${VELM_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velm-windows}/<package>-<version>
# (include/, lib/, licence texts) and reused while Debian's version is unchanged. To compile
# something else against them, use cmake/mingw-w64-x86_64.cmake with
#   -DCMAKE_PREFIX_PATH="$(cat <cache>/prefixes)" -DOPENSSL_USE_STATIC_LIBS=TRUE
# after `scripts/build-windows.sh --deps` (prefixes lists openssl-<v>, libdeflate-<v>,
# libonig-<v>, jq-<v>, nlohmann-json-<v> and googletest-<v>, separated by ";").
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
root=$PWD
mode=${1:-}
case "$mode" in "" | --deps | --test) ;; *)
  echo "usage: scripts/build-windows.sh [--deps|--test]" >&2
  exit 2
  ;;
esac

target=x86_64-w64-mingw32
jobs=$(nproc)
cache=${VELM_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velm-windows}
build=${VELM_WINDOWS_BUILD:-$root/build-windows}
mkdir -p "$cache"

bash scripts/deps.sh g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
  cmake ninja-build make perl dpkg-dev xz-utils zip nlohmann-json3-dev googletest wixl msitools \
  autoconf automake libtool patch
# Installing can fail without a word reaching here (no root, no network): say which tool is
# missing before a build fails on it.
for tool in gcc-posix g++-posix ar ranlib windres strip objdump; do
  path=$(command -v "$target-$tool") && [[ -f $path && -x $path ]] || {
    echo "the mingw-w64 cross toolchain is missing: $target-$tool not found" \
      "(Debian's g++-mingw-w64-x86-64-posix and binutils-mingw-w64-x86-64)" >&2
    exit 1
  }
done
if [[ $mode == --test ]]; then
  bash scripts/deps.sh wine wine64 python3 openssl libssl-dev libdeflate-dev g++ pkg-config \
    libgtest-dev libgmock-dev
fi

# Debian's source packages through a deb-src list of our own; the system's apt configuration
# is left as it is.
apt_dir=$cache/apt
apt_options=(-o APT::Sandbox::User=root -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
refresh_source_lists() {
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  local suite
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  printf 'deb-src http://deb.debian.org/debian %s main\n' "$suite" >"$apt_dir/sources.list"
  # A day-old index is good enough; without the network an older one still serves the cache.
  if [[ -z $(find "$apt_dir/lists" -maxdepth 1 -name '*Sources*' -mmin -1440 2>/dev/null) ]]; then
    apt-get "${apt_options[@]}" update -qq ||
      compgen -G "$apt_dir/lists/*Sources*" >/dev/null
  fi
}

# The newest version apt would fetch, read from the .dsc file name.
source_version() {
  apt-get "${apt_options[@]}" source --print-uris "$1" 2>/dev/null |
    sed -n "s/^'[^']*' $1_\(.*\)\.dsc .*/\1/p" | head -n1
}

fetch_source() { # package version -> prints the unpacked source directory
  local dir=$cache/src/$1-$2
  if [[ ! -f $dir/.unpacked ]]; then
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get "${apt_options[@]}" source -qq "$1=$2" >/dev/null 2>&1)
    touch "$dir/.unpacked"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n1
}

build_openssl() { # prefix version
  local prefix=$1 src objects
  src=$(fetch_source openssl "$2")
  objects=$cache/src/openssl-$2-build
  rm -rf "$objects" && mkdir -p "$objects"
  (
    cd "$objects"
    CC=$target-gcc-posix AR=$target-ar RANLIB=$target-ranlib RC=$target-windres \
      perl "$src/Configure" mingw64 no-shared no-tests \
      --prefix="$prefix" --libdir=lib --openssldir="$prefix/ssl" >configure.log
    make -j"$jobs" build_libs >make.log 2>&1
    make install_dev >install.log 2>&1
  )
  mkdir -p "$prefix/licenses"
  cp "$src/LICENSE.txt" "$prefix/licenses/OpenSSL-LICENSE.txt"
  rm -rf "$objects" "$(dirname "$src")"
}

build_libdeflate() { # prefix version
  local prefix=$1 src
  src=$(fetch_source libdeflate "$2")
  # For a mingw compiler the Makefile names the static library libdeflatestatic.lib.
  make -C "$src" -j"$jobs" CC=$target-gcc-posix AR=$target-ar libdeflatestatic.lib >/dev/null
  mkdir -p "$prefix/include" "$prefix/lib" "$prefix/licenses"
  cp "$src/libdeflate.h" "$prefix/include/"
  cp "$src/libdeflatestatic.lib" "$prefix/lib/libdeflate.a"
  cp "$src/COPYING" "$prefix/licenses/libdeflate-COPYING.txt"
  rm -rf "$(dirname "$src")"
}

# oniguruma and jq come as autotools sources, regenerated here for the cross toolchain.
build_libonig() { # prefix version
  local prefix=$1 src
  src=$(fetch_source libonig "$2")
  (
    cd "$src"
    autoreconf -fi >autoreconf.log 2>&1
    ./configure --host=$target CC=$target-gcc-posix --disable-shared --enable-static \
      --prefix="$prefix" >configure.log
    make -j"$jobs" >make.log 2>&1
    make install >install.log 2>&1
  )
  mkdir -p "$prefix/licenses"
  cp "$src/COPYING" "$prefix/licenses/oniguruma-COPYING.txt"
  rm -rf "$(dirname "$src")"
}

# Only the library: jq's own program is not needed. The patches in packaging/windows/patches/jq
# are fixes that Debian's main suite lacks for the version they were written for (see
# jq_patches below); any other version is built as Debian ships it.
build_jq() { # prefix version
  local prefix=$1 src patch
  # A tree left by an interrupted build may be patched already.
  rm -rf "$cache/src/jq-$2"
  src=$(fetch_source jq "$2")
  if [[ $2 == "$jq_patched_version" ]]; then
    for patch in "${jq_patches[@]}"; do
      patch -d "$src" -p1 --forward --no-backup-if-mismatch -s <"$patch"
    done
  fi
  (
    cd "$src"
    autoreconf -fi >autoreconf.log 2>&1
    ./configure --host=$target CC=$target-gcc-posix --disable-shared --enable-static \
      --disable-docs --disable-maintainer-mode --with-oniguruma="$libonig_prefix" \
      --prefix="$prefix" >configure.log
    # Making only the library skips the generated sources that `make all` makes first.
    make src/builtin.inc src/version.h >make.log 2>&1
    make -j"$jobs" libjq.la >>make.log 2>&1
    make install-libLTLIBRARIES install-includeHEADERS >install.log 2>&1
  )
  mkdir -p "$prefix/licenses"
  cp "$src/COPYING" "$prefix/licenses/jq-COPYING.txt"
  rm -rf "$(dirname "$src")"
}

build_googletest() { # prefix version
  local prefix=$1 objects=$cache/src/googletest-$2-build
  rm -rf "$objects"
  cmake -S /usr/src/googletest -B "$objects" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF >/dev/null
  cmake --build "$objects" -j"$jobs" >/dev/null
  cmake --install "$objects" >/dev/null
  rm -rf "$objects"
}

# nlohmann json is headers only, but its CMake package points at /usr/include, which must not
# reach the cross compiler; a copy of the headers and the package stands on its own.
build_nlohmann_json() { # prefix version
  local prefix=$1
  mkdir -p "$prefix/include" "$prefix/share/cmake" "$prefix/licenses"
  cp -r /usr/include/nlohmann "$prefix/include/"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  cp /usr/share/doc/nlohmann-json3-dev/copyright "$prefix/licenses/nlohmann-json-LICENSE.txt"
}

# Builds into <cache>/<package>-<version>[-<variant>] once; a finished prefix carries
# .complete. The variant names what changes the result beside Debian's version (our patches).
cached_prefix() { # package version builder [variant] -> prints the prefix
  local prefix=$cache/$1-$2${4:+-$4}
  if [[ ! -f $prefix/.complete ]]; then
    echo "building $1 $2 for Windows into $prefix" >&2
    rm -rf "$prefix"
    "$3" "$prefix" "$2" >&2
    touch "$prefix/.complete"
  fi
  echo "$prefix"
}

refresh_source_lists
openssl_version=$(source_version openssl)
libdeflate_version=$(source_version libdeflate)
libonig_version=$(source_version libonig)
jq_version=$(source_version jq)
googletest_version=$(dpkg-query -W -f='${Version}' googletest)
json_version=$(dpkg-query -W -f='${Version}' nlohmann-json3-dev)
[[ -n $openssl_version && -n $libdeflate_version && -n $libonig_version && -n $jq_version ]] || {
  echo "cannot find Debian's openssl, libdeflate, libonig and jq source packages" >&2
  exit 1
}
openssl_prefix=$(cached_prefix openssl "$openssl_version" build_openssl)
libdeflate_prefix=$(cached_prefix libdeflate "$libdeflate_version" build_libdeflate)
libonig_prefix=$(cached_prefix libonig "$libonig_version" build_libonig)
# Debian 12's libjq1 is 1.6-2.1+deb12u3 from the security suite, whose source packages the
# Debian mirror we build from does not carry (only its binary packages). The main suite's
# 1.6-2.1+deb12u2 gets the three fixes deb12u3 added, written here after its changelog, so that
# Linux and Windows behave alike. The prefix's name carries the patches' sum: a changed patch
# rebuilds.
jq_patched_version=1.6-2.1+deb12u2
jq_patches=("$root"/packaging/windows/patches/jq/*.patch)
jq_variant=
[[ $jq_version != "$jq_patched_version" ]] ||
  jq_variant=patched-$(cat "${jq_patches[@]}" | sha256sum | cut -c1-12)
jq_prefix=$(cached_prefix jq "$jq_version" build_jq "$jq_variant")
googletest_prefix=$(cached_prefix googletest "$googletest_version" build_googletest)
json_prefix=$(cached_prefix nlohmann-json "$json_version" build_nlohmann_json)
prefixes="$openssl_prefix;$libdeflate_prefix;$libonig_prefix;$jq_prefix;$json_prefix;$googletest_prefix"
echo "$prefixes" >"$cache/prefixes"
[[ $mode == --deps ]] && exit 0

# The TLS suite starts Linux peers as child processes and stays on Linux (see
# tests/CMakeLists.txt); velm.exe's HTTPS runs through the end-to-end suite instead.
unit_suites=(cli_tests output_tests config_tests application_tests zephrin_core_tests
  zephrin_engine_tests gateway_tests keyring_tests)

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# Ninja hands the linker its objects directly; CMake's Makefiles for mingw first pack them into
# a temporary archive, which took minutes for the test programs. A tree made by another
# generator is configured afresh.
if [[ -f $build/CMakeCache.txt ]] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -G Ninja -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefixes" \
  -DOPENSSL_ROOT_DIR="$openssl_prefix" -DOPENSSL_USE_STATIC_LIBS=TRUE \
  -DVELM_BUILD_TESTS="$([[ $mode == --test ]] && echo ON || echo OFF)" "${launcher[@]}" >/dev/null

if [[ $mode == --test ]]; then
  # Wine quiet and headless, in a prefix of its own under the build directory, whatever the
  # caller's WINEPREFIX: the tests change the prefix's registry and files.
  export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  wine=$(sed -n 's/^VELM_WINE64:FILEPATH=//p' "$build/CMakeCache.txt")
  [[ -x $wine ]] || {
    echo "wine64 not found: the Windows tests need Debian's wine and wine64 packages" >&2
    exit 1
  }
  wineserver=$(dirname "$wine")/wineserver
  mkdir -p "$WINEPREFIX"
  # One wine server for the whole run: starting one per test program costs seconds each. Its
  # background processes start here, away from any pipe: started by a test program they would
  # hold its output open and ctest would wait for them. The prefix is made on the first run.
  # A server left by an interrupted run would hold the prefix, and -p then fails without a word.
  "$wineserver" -k 2>/dev/null && "$wineserver" -w 2>/dev/null || true
  "$wineserver" -p || {
    echo "cannot start a wine server for $WINEPREFIX" >&2
    exit 1
  }
  trap '"$wineserver" -k 2>/dev/null || true' EXIT
  boot=(wineboot)
  [[ -f $WINEPREFIX/system.reg ]] || boot+=(--init)
  if ! "$wine" "${boot[@]}" </dev/null >"$build/wineboot.log" 2>&1; then
    echo "wine could not start the prefix $WINEPREFIX; see $build/wineboot.log" >&2
    exit 1
  fi
fi
# velm.exe and, for --test, the test programs (test discovery runs them under wine, so the
# prefix comes first); then a check that velm.exe needs no DLL beyond Windows' own.
targets=(velm)
[[ $mode == --test ]] && targets+=("${unit_suites[@]}" argument_recorder e2e_wine_launcher desktop_holder)
cmake --build "$build" -j"$jobs" --target "${targets[@]}"
exe=$build/velm.exe
$target-strip "$exe"

# shlwapi: libjq's path functions.
system_dlls='^(kernel32|advapi32|user32|shell32|shlwapi|ole32|ws2_32|crypt32|bcrypt|msvcrt)\.dll$'
unexpected=$($target-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | grep -Eiv "$system_dlls" || true)
if [[ -n $unexpected ]]; then
  echo "velm.exe needs DLLs that Windows does not have: $unexpected" >&2
  exit 1
fi

# The zip and the installer: velm.exe, its licence and the licence texts of everything linked
# into it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
package=velm-$version-windows-amd64
stage=$build/$package
rm -rf "$stage" "$build/$package.zip" && mkdir -p "$stage/licenses"
cp "$exe" "$stage/"
cp LICENSE "$stage/LICENSE.txt"
# What `velm completion powershell` prints, for a PowerShell profile to load without running velm.
cp src/cli/completion/velm.ps1 "$stage/velm-completion.ps1"
cp "$openssl_prefix/licenses/OpenSSL-LICENSE.txt" "$libdeflate_prefix/licenses/libdeflate-COPYING.txt" \
  "$stage/licenses/"
cp "$json_prefix/licenses/nlohmann-json-LICENSE.txt" "$jq_prefix/licenses/jq-COPYING.txt" \
  "$libonig_prefix/licenses/oniguruma-COPYING.txt" "$stage/licenses/"
# libstdc++ and libgcc (GPL with the GCC Runtime Library Exception) and the mingw-w64 runtime
# with winpthreads.
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licenses/GCC-runtime-NOTICE.txt"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage/licenses/mingw-w64-runtime-NOTICE.txt"
(cd "$build" && zip -qr "$package.zip" "$package")
bash scripts/make-msi.sh "$stage" "$version" "$build/$package.msi"
echo "built $exe, $build/$package.zip and $build/$package.msi"

if [[ $mode == --test ]]; then
  # The unit suites, and the end-to-end suite with velm.exe against the emulator over HTTPS and
  # HTTP. Two at a time: wine's server serialises much of the work, and more parallel runs
  # only stretch the timing-sensitive tests.
  # The engine suite's loopback HTTP server is a Linux program, which a Windows test program
  # cannot start: two serve the whole run, two so that a test can reach a second origin.
  # Each reads a FIFO it holds open itself as stdin, which never ends; the exit trap stops them.
  peers=$build/http-peers
  rm -rf "$peers" && mkdir -p "$peers" && mkfifo "$peers/stdin"
  peer_pids=()
  for n in 1 2; do
    python3 tests/peers/http_server.py <>"$peers/stdin" >"$peers/$n.port" 2>"$peers/$n.log" &
    peer_pids+=($!)
  done
  trap '"$wineserver" -k 2>/dev/null || true; kill "${peer_pids[@]}" 2>/dev/null || true' EXIT
  VELM_TEST_HTTP_SERVER_PORTS=
  for n in 1 2; do
    for _ in $(seq 100); do [[ -s $peers/$n.port ]] && break; sleep 0.05; done
    VELM_TEST_HTTP_SERVER_PORTS+="$(cat "$peers/$n.port") "
  done
  export VELM_TEST_HTTP_SERVER_PORTS
  # Wine's desktop, up for the whole run and started away from any pipe: started by a test's
  # program it would hold that program's output open for seconds (tests/windows/desktop_holder.cpp).
  "$wine" "$build/tests/desktop_holder.exe" </dev/null >/dev/null 2>&1 &
  sleep 1
  # A test program whose test stalls reports it, with what its clients traced and where its
  # threads wait, before ctest's timeout (120 s) would end it without a word.
  export VELM_TEST_WATCHDOG_SECONDS=100
  # Now and then wine fails to start a program at all; the launcher and run_under_wine.sh start
  # it once more. Failed tests still run once more as a safety net, named first so that a test
  # which passes only the second time is still seen; failing twice fails the run.
  if ! (cd "$build" && ctest -j2 --output-on-failure); then
    echo "tests that failed under wine, run once more:" >&2
    cat "$build/Testing/Temporary/LastTestsFailed.log" >&2
    if ! (cd "$build" && ctest --output-on-failure --rerun-failed); then
      echo "Windows tests failed under wine (velm.exe and the test programs in $build," \
        "log in $build/Testing/Temporary/LastTest.log)" >&2
      exit 1
    fi
  fi
  # The installer: an upgrade needs an earlier version's installer, made here from the same
  # files under a lower version number.
  earlier=$build/velm-earlier.msi
  bash scripts/make-msi.sh "$stage" 0.0.1 "$earlier"
  VELM_WINE64=$wine bash tests/package/test_msi.sh "$build/$package.msi" "$earlier" "$version"
fi
