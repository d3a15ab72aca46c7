#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs every test through ctest.
# ZARVO_JOBS sets the parallelism of the build and of ctest (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DZARVO_SANITIZE=ON -DZARVO_BENCH=ON >/dev/null
cmake --build build-test -j"${ZARVO_JOBS:-$(nproc)}"
cd build-test
# The window tests need an X server: without one, ctest runs under Xvfb.
run=()
[ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null && run=(xvfb-run -a -s "-screen 0 1280x720x24")
"${run[@]}" ctest --output-on-failure --timeout 300 -j"${ZARVO_JOBS:-$(nproc)}" "$@"
