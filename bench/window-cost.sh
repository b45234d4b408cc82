#!/usr/bin/env bash
# What the game costs in a real window on a machine without a GPU (a virtual X display of
# its own, Mesa's software OpenGL behind it): the share of a core the whole process takes
# idling in the main menu, and its peak resident memory over the song Curtaincall played by
# the bot from start to end, for each renderer: the default (auto: the game's software
# renderer here) and SDL's OpenGL renderer (--renderer gpu, Mesa's llvmpipe here), with
# what Mesa's own libraries keep resident at that run's peak.
#   bench/window-cost.sh [BUILD_DIR] [-- GAME OPTIONS...]   (default build/release)
# Options after -- go to the game and measure that one set-up only (for instance
# -- --renderer gpu).
set -euo pipefail
build=${1:-build/release}
shift || true
[[ ${1:-} == -- ]] && shift
game=$build/bin/marrowbeat
song=Curtaincall
[[ -x $game ]] || { echo "no game binary at $game (build the release preset first)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }
source "$(dirname "$0")/virtual-display.sh"
start_virtual_display
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
unset CI

# Clock ticks of CPU (user + system) the process has used so far.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Kilobytes resident of Mesa's libraries (the rasteriser, its LLVM, the GL dispatch) in
# the process now.
mesa_kb() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / { lib = ($6 ~ /(libLLVM|\/dri\/|libgallium|libGL|libEGL|libglapi|libz3|libdrm|libxcb-glx)/) }
         /^Rss:/ && lib { kb += $2 } END { print kb + 0 }' "/proc/$1/smaps" 2>/dev/null || echo 0
}

# One set-up: the idle menu, then the song; $1 names it, the rest are game options.
measure() {
    local label=$1
    shift
    # The title, then Return to the main menu; 6 s to settle, then 10 s measured.
    printf '1500 key down Return\n1600 key up Return\n' > "$work/menu.txt"
    rm -rf "$work/menu" "$work/song"
    "$game" --data-dir "$work/menu" --script "$work/menu.txt" "$@" >/dev/null 2>&1 &
    local pid=$!
    sleep 8
    local t0 s0 t1 s1
    t0=$(cpu_ticks $pid)
    s0=$(date +%s.%N)
    sleep 10
    t1=$(cpu_ticks $pid)
    s1=$(date +%s.%N)
    kill $pid
    wait $pid 2>/dev/null || true
    local hz
    hz=$(getconf CLK_TCK)
    echo "$label: idle main menu in a window: $(awk "BEGIN { printf \"%.1f\", 100 * ($t1 - $t0) / $hz / ($s1 - $s0) }") %" \
         "of a core (goal <= 25 %)"

    # The song played by the bot to its end, then the game is told to quit.
    rm -f "$work/judgements.txt"
    /usr/bin/time -o "$work/time.txt" -f '%M' "$game" --data-dir "$work/song" --play $song --bot \
        --judgement-log "$work/judgements.txt" "$@" >/dev/null 2>&1 &
    local timer=$! mesa=0 kb player
    for _ in $(seq 1200); do
        grep -q '^end' "$work/judgements.txt" 2>/dev/null && break
        player=$(pgrep -P $timer || true)
        if [[ -n $player ]]; then
            kb=$(mesa_kb "$player")
            ((kb > mesa)) && mesa=$kb
        fi
        sleep 0.5
    done
    grep -q '^end' "$work/judgements.txt" 2>/dev/null || { echo "$song did not end in 10 minutes" >&2; }
    pkill -TERM -P $timer || true
    wait $timer 2>/dev/null || true
    local peak=$(($(tail -1 "$work/time.txt") / 1024))
    echo "$label: peak resident over $song in a window: $peak MB (goal <= 150 MB)" \
         "$( ((peak <= 150)) && echo met || echo "not met: $((peak - 150)) MB over")"
    if ((mesa >= 1024)); then
        echo "$label:   of which Mesa's libraries resident (libLLVM, the rasteriser, GL):" \
             "$((mesa / 1024)) MB; the rest $((peak - mesa / 1024)) MB"
    fi
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
if (($# > 0)); then
    measure "$*" "$@"
else
    measure "auto (the game's software renderer)"
    measure "gpu (SDL's OpenGL renderer on Mesa)" --renderer gpu
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
