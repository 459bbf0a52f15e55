#!/usr/bin/env bash
# Installs what is missing, then configures and builds Morvane into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja
fi
cmake --build build --parallel "$(nproc)"
