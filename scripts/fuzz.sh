#!/usr/bin/env bash
# Builds the libFuzzer programs into build-fuzz/ (clang, AddressSanitizer, UBSan) and runs one:
#   scripts/fuzz.sh cells|bmp|clipboard|settings [libFuzzer options...]
# New inputs go to build-fuzz/corpus/<target>/, seeded from fuzz/corpus/<target>/; a crash is
# written to the current folder as crash-<hash>. Copy an input worth keeping into fuzz/corpus/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:?usage: scripts/fuzz.sh cells|bmp|clipboard|settings [libFuzzer options...]}"
shift
bash "$root/scripts/install-fuzz-deps.sh"
if [ ! -f "$root/build-fuzz/build.ninja" ]; then
  cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DMORVANE_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
fi
cmake --build "$root/build-fuzz" --parallel "$(nproc)" --target "fuzz_$target"
work="$root/build-fuzz/corpus/$target"
mkdir -p "$work"
export QT_QPA_PLATFORM=offscreen
exec "$root/build-fuzz/fuzz/fuzz_$target" "$work" "$root/fuzz/corpus/$target" "$@"
