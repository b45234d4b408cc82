#!/usr/bin/env bash
# Cold start: from the moment the game's process starts to the end of its first present on
# the title, the game started anew each run. Headless (the first frame drawn on the
# software canvas) and in a real window (a virtual X display of its own, the renderer the
# player's setting picks there: auto, which is the software renderer without a GPU). The
# data folder is made by one run first, as a player's is after the first start.
#   bench/cold-start.sh [BUILD_DIR] [--runs N] [--compare OTHER_BUILD_DIR] [-- GAME OPTIONS...]
# (default build/release, 15 runs). --compare runs a second build (an older one, say) turn
# about with the first, so that both are measured under the same load; its assets are the
# first build's. The game writes the moment of its first present when
# MB_EXIT_AFTER_FIRST_PRESENT is set and ends there; the start is taken by the shell right
# before it becomes the game.
set -euo pipefail
build=build/release
runs=15
compare=""
if [[ $# -gt 0 && $1 != --* ]]; then
    build=$1
    shift
fi
while [[ $# -gt 0 && $1 != -- ]]; do
    case $1 in
    --runs) runs=$2; shift 2 ;;
    --compare) compare=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
[[ ${1:-} == -- ]] && shift
extra=("$@")
goal=250
builds=("$build")
[[ -n $compare ]] && builds+=("$compare")
for b in "${builds[@]}"; do
    [[ -x $b/bin/marrowbeat ]] || { echo "no game binary at $b/bin/marrowbeat (build the release preset first)" >&2; exit 2; }
done
assets=$build/assets
source "$(dirname "$0")/virtual-display.sh"
unset CI
export SDL_AUDIODRIVER=dummy

# One start of the build $1: prints the milliseconds from the start to the end of the
# first present.
start_once() {
    local game=$1/bin/marrowbeat err=$work/err
    shift
    (
        export MB_EXIT_AFTER_FIRST_PRESENT=1
        echo "start $EPOCHREALTIME" >&2
        exec "$game" --data-dir "$work/data" --assets "$assets" "$@" "${extra[@]}"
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
    local -A times=()
    local t b
    for b in "${builds[@]}"; do
        start_once "$b" "$@" >/dev/null || exit 1 # the data folder; the files in the page cache
    done
    for _ in $(seq "$runs"); do
        for b in "${builds[@]}"; do
            t=$(start_once "$b" "$@") || exit 1
            times[$b]+="$t "
        done
    done
    for b in "${builds[@]}"; do
        echo "cold start to the first present, $label, $b: $(printf '%s\n' ${times[$b]} | summary)" \
             "(goal <= $goal ms); load $(cut -d' ' -f1-3 /proc/loadavg)"
    done
}

measure headless --headless

start_virtual_display
export SDL_VIDEODRIVER=x11
measure "in a window"
