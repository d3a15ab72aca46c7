#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DZARVO_SANITIZE=ON -DZARVO_BENCH=OFF >/dev/null
cmake --build build-test -j"$(nproc)"
cd build-test
ctest --output-on-failure -j"$(nproc)" "$@"
