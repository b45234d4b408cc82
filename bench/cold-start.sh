#!/usr/bin/env bash
# Cold start: from the moment the game's process starts to the end of its first present on
# the title, the game started anew each run. Headless (the first frame drawn on the
# software canvas) and in a real window (a virtual X display of its own, the renderer the
# player's setting picks there: auto, which is the software renderer without a GPU). The
# data folder is made by one run first, as a player's is after the first start.
#   bench/cold-start.sh [BUILD_DIR] [--runs N] [-- GAME OPTIONS...]   (default build/release, 15)
# The game writes the moment of its first present when MB_EXIT_AFTER_FIRST_PRESENT is set
# and ends there; the start is taken by the shell right before it becomes the game.
set -euo pipefail
build=build/release
runs=15
if [[ $# -gt 0 && $1 != --* ]]; then
    build=$1
    shift
fi
if [[ ${1:-} == --runs ]]; then
    runs=$2
    shift 2
fi
[[ ${1:-} == -- ]] && shift
extra=("$@")
game=$build/bin/marrowbeat
goal=250
[[ -x $game ]] || { echo "no game binary at $game (build the release preset first)" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "needs Xvfb (Debian package xvfb)" >&2; exit 2; }

work=$(mktemp -d)
xvfb=""
cleanup() {
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
unset CI
export SDL_AUDIODRIVER=dummy

# One start: prints the milliseconds from the start to the end of the first present.
start_once() {
    local err=$work/err
    (
        export MB_EXIT_AFTER_FIRST_PRESENT=1
        echo "start $EPOCHREALTIME" >&2
        exec "$game" --data-dir "$work/data" "$@" "${extra[@]}"
    ) >/dev/null 2>"$err" || { echo "the game failed:" >&2; cat "$err" >&2; exit 1; }
    awk '/^start / { s = $2; gsub(",", ".", s) }
         /^first present at / { e = $4 }
         END { if (s == "" || e == "") exit 1; printf "%.1f\n", (e - s * 1e6) / 1000 }' "$err" ||
        { echo "no first present in the game's output:" >&2; cat "$err" >&2; exit 1; }
}

# median, p95, min and max of the numbers on stdin
summary() {
    sort -n | awk '{ v[NR] = $1 }
        END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              p = v[int(0.95 * NR + 0.999)]
              printf "median %.1f ms, p95 %.1f ms (min %.1f, max %.1f, %d runs)", m, p, v[1], v[NR], NR }'
}

measure() {
    local label=$1
    shift
    start_once "$@" >/dev/null # the data folder, and the files in the page cache
    local times=()
    for _ in $(seq "$runs"); do
        times+=("$(start_once "$@")")
    done
    echo "cold start to the first present, $label: $(printf '%s\n' "${times[@]}" | summary)" \
         "(goal <= $goal ms); load $(cut -d' ' -f1-3 /proc/loadavg)"
}

measure headless --headless

exec 3> >(cat > "$work/display")
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -1 "$work/display")
export SDL_VIDEODRIVER=x11
measure "in a window"
