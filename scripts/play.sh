#!/usr/bin/env bash
# Installs what is needed, builds in release mode everything `cmake --install build/release`
# installs (the game with its content and modules, mbtool, the man pages) and starts the game.
# Extra arguments go to the game, e.g. scripts/play.sh --play "Tutorame" --bot
# The build runs one job a core, or as many as CMAKE_BUILD_PARALLEL_LEVEL or a -j in
# MAKEFLAGS say.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
jobs=()
if [ -z "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ]; then
    # cmake reads CMAKE_BUILD_PARALLEL_LEVEL itself; a -jN (or -j N) of MAKEFLAGS is taken over.
    if [[ " ${MAKEFLAGS:-} " =~ [[:space:]]-j[[:space:]]*([0-9]+) ]]; then
        jobs=(-j "${BASH_REMATCH[1]}")
    else
        jobs=(-j "$(nproc)")
    fi
fi
cmake --build --preset release "${jobs[@]}" --target marrowbeat mbtool man_pages
exec build/release/bin/marrowbeat "$@"
