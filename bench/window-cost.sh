#!/usr/bin/env bash
# What the game costs in a real window on a machine without a GPU (a virtual X display of
# its own, Mesa's software OpenGL behind it): the share of a core the whole process takes
# idling in the main menu, and its peak resident memory over the song Curtaincall played by
# the bot from start to end.
#   bench/window-cost.sh [BUILD_DIR] [-- GAME OPTIONS...]   (default build/release)
# Options after -- go to the game (for instance --renderer gpu to compare).
set -euo pipefail
build=${1:-build/release}
shift || true
[[ ${1:-} == -- ]] && shift
extra=("$@")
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

# The title, then Return to the main menu; 6 s to settle, then 10 s measured.
printf '1500 key down Return\n1600 key up Return\n' > "$work/menu.txt"
"$game" --data-dir "$work/menu" --script "$work/menu.txt" "${extra[@]}" >/dev/null 2>&1 &
pid=$!
sleep 8
t0=$(cpu_ticks $pid)
s0=$(date +%s.%N)
sleep 10
t1=$(cpu_ticks $pid)
s1=$(date +%s.%N)
kill $pid
wait $pid 2>/dev/null || true
hz=$(getconf CLK_TCK)
echo "idle main menu in a window: $(awk "BEGIN { printf \"%.1f\", 100 * ($t1 - $t0) / $hz / ($s1 - $s0) }") %" \
     "of a core (goal <= 25 %, 75-90 % before)"

# The song played by the bot to its end, then the game is told to quit.
rm -f "$work/judgements.txt"
/usr/bin/time -o "$work/time.txt" -f '%M' "$game" --data-dir "$work/song" --play $song --bot \
    --judgement-log "$work/judgements.txt" "${extra[@]}" >/dev/null 2>&1 &
timer=$!
for _ in $(seq 1200); do
    grep -q '^end' "$work/judgements.txt" 2>/dev/null && break
    sleep 0.5
done
grep -q '^end' "$work/judgements.txt" 2>/dev/null || { echo "$song did not end in 10 minutes" >&2; }
pkill -TERM -P $timer || true
wait $timer 2>/dev/null || true
echo "peak resident over $song in a window: $(($(tail -1 "$work/time.txt") / 1024)) MB" \
     "(goal <= 150 MB, 223-284 MB before)"
