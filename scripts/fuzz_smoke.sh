#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
shopt -s nullglob
targets=(fuzz/fuzz_*.cpp)
if ((${#targets[@]} == 0)); then
  exit 0
fi
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DVELM_BUILD_FUZZ=ON -DVELM_BUILD_TESTS=OFF -DVELM_SANITIZE=address,undefined >/dev/null
# Only the fuzz targets (and the library they link): the rest of the program is not needed here.
names=()
for source in "${targets[@]}"; do names+=("$(basename "$source" .cpp)"); done
cmake --build build-fuzz -j"$(nproc)" --target "${names[@]}"
for source in "${targets[@]}"; do
  name=$(basename "$source" .cpp)
  echo "fuzz smoke: $name"
  corpus=fuzz/corpus/${name#fuzz_}
  mkdir -p "build-fuzz/corpus/$name"
  args=("build-fuzz/corpus/$name")
  [[ -d $corpus ]] && args+=("$corpus")
  "build-fuzz/fuzz/$name" -max_total_time=5 -rss_limit_mb=2048 "${args[@]}" 2>&1 | tail -2
done
