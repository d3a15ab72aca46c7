#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs the main job: the game's server as a
# user runs it, the master (port 5000, service path "/w") with its own spawner, which starts
# one map server per map scene (Village, Field) as child processes. Ctrl-C ends them all in
# order. The master also serves the version file that the client's title checks, at
# http://127.0.0.1:5080/mmo/zarvo.txt (-kelVersionPort P moves it). Extra arguments go to the
# executable. ZARVO_JOBS sets the build's parallelism
# (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZARVO_TESTS=OFF >/dev/null
cmake --build build --target zarvo -j"${ZARVO_JOBS:-$(nproc)}"
exec ./build/zarvo -batchmode -nographics -kelStartMaster -kelStartSpawner "$@" -kelVersionPort 5080
