#!/usr/bin/env bash
# Builds the libFuzzer programs into build-fuzz/ (clang, AddressSanitizer, UBSan) and runs one:
#   scripts/fuzz.sh cells|bmp|rle|clipboard|settings [libFuzzer options...]
# New inputs go to build-fuzz/corpus/<target>/, seeded from fuzz/corpus/<target>/; a crash is
# written to the current folder as crash-<hash>. Copy an input worth keeping into fuzz/corpus/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:?usage: scripts/fuzz.sh cells|bmp|rle|clipboard|settings [libFuzzer options...]}"
shift
bash "$root/scripts/install-fuzz-deps.sh"
if [ ! -f "$root/build-fuzz/build.ninja" ]; then
  cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DMORVANE_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
fi
cmake --build "$root/build-fuzz" --parallel "$(nproc)" --target "fuzz_$target"
work="$root/build-fuzz/corpus/$target"
mkdir -p "$work"
export QT_QPA_PLATFORM=offscreen
# An allocation beyond what the machine can give returns null, as the program's own allocator does
# on Linux, rather than ending the run; a single large allocation is no fault as long as the
# memory really used stays within -rss_limit_mb.
export ASAN_OPTIONS="allocator_may_return_null=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
options=(-malloc_limit_mb=1000000 -rss_limit_mb=4096)
# Qt keeps every settings file it has parsed in a cache, which libFuzzer would take for a leak
# after each input and search the whole heap for; leaks are still looked for when the run ends.
if [ "$target" = settings ]; then
  options+=(-detect_leaks=0)
fi
exec "$root/build-fuzz/fuzz/fuzz_$target" "${options[@]}" "$work" "$root/fuzz/corpus/$target" "$@"
