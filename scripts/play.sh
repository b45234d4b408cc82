#!/usr/bin/env bash
# Installs what is needed, builds the game in release mode and starts it.
# Extra arguments go to the game, e.g. scripts/play.sh --play "Tutorame" --bot
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target marrowbeat
exec build/release/bin/marrowbeat "$@"
