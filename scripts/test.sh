#!/usr/bin/env bash
# Installs what is needed, checks the layer rules and the formatting, builds, and runs every
# test: the debug build, an install of it into a temporary prefix, the sanitizer build and
# the fuzzers. Set MB_SKIP_ASAN=1 or MB_SKIP_FUZZ=1 to leave one out locally.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi

echo "== layer rules (docs/architecture.md)"
bash scripts/check-boundaries.sh
echo "== formatting (clang-format, check only)"
find src tests tools bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run --Werror
echo "formatting: clean"

echo "== debug build"
cmake --preset debug -DMB_WERROR=$werror >/dev/null
cmake --build --preset debug -j "$jobs"
echo "== debug tests"
ctest --preset debug -j "$jobs"
echo "== install"
bash scripts/check-install.sh build/debug

if [ "${MB_SKIP_ASAN:-0}" != "1" ]; then
    echo "== sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer)"
    cmake --preset asan -DMB_WERROR=$werror -DMB_PREBUILT_ASSETS="$PWD/build/debug/assets" >/dev/null
    cmake --build --preset asan -j "$jobs"
    echo "== sanitizer tests"
    ctest --preset asan -j "$jobs"
fi

if [ "${MB_SKIP_FUZZ:-0}" != "1" ] && [ -f fuzz/run.sh ]; then
    echo "== fuzzers"
    bash fuzz/run.sh
fi
echo "== all tests passed"
