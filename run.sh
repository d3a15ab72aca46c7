#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs the main job: the master server
# on port 5000 (service path "/w"). Extra arguments go to the executable.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZARVO_TESTS=OFF >/dev/null
cmake --build build --target zarvo -j"$(nproc)"
exec ./build/zarvo -batchmode -nographics -kelStartMaster "$@"
