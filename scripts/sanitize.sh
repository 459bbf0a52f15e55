#!/usr/bin/env bash
# Builds the engine, settings, film and fuzz-replay code and their tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and runs them through CTest. Any report fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ ! -f build-asan/build.ninja ]; then
  cmake -S . -B build-asan -G Ninja -DMORVANE_SANITIZE=ON -DMORVANE_BENCH=OFF
fi
cmake --build build-asan --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
# A request beyond what the machine can give returns null, as glibc's allocator does, so that the
# code that refuses such requests is what gets tested.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure --timeout 600 "$@"
