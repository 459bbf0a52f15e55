#!/usr/bin/env bash
# Installs what the fuzzers need besides the ordinary build: clang with libFuzzer and the
# sanitizer runtimes. Only missing packages are installed.
set -euo pipefail
exec bash "$(dirname "$0")/install-deps.sh" clang libclang-rt-14-dev
