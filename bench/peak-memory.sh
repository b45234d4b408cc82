#!/usr/bin/env bash
# Peak resident memory of a headless bot run of the longest built-in song, start to end, and
# of the same run drawing a frame every 5 seconds.
#   bench/peak-memory.sh [BUILD_DIR]     (default build/release)
set -euo pipefail
build=${1:-build/release}
game=$build/bin/marrowbeat
songs=$build/assets/songs
[[ -x $game ]] || { echo "no game binary at $game (build the release preset first)" >&2; exit 2; }
[[ -d $songs ]] || { echo "no built-in songs at $songs" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }

# Seconds of an Ogg Vorbis file: the last page's granule position over the stream's rate.
seconds() {
    local f=$1 tailBytes=65536 off granule rate
    off=$(tail -c $tailBytes "$f" | LC_ALL=C grep -abo OggS | tail -1 | cut -d: -f1)
    granule=$(tail -c $tailBytes "$f" | od -An -tu8 -j $((off + 6)) -N8 | tr -d ' ')
    rate=$(od -An -tu4 -j 40 -N4 "$f" | tr -d ' ')
    echo $((granule / rate))
}

longest="" longestSeconds=0
for inst in "$songs"/*/Inst.ogg; do
    s=$(seconds "$inst")
    if ((s > longestSeconds)); then
        longestSeconds=$s
        longest=$(basename "$(dirname "$inst")")
    fi
done
[[ -n $longest ]] || { echo "no song found under $songs" >&2; exit 2; }

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
# The count-in, the song and its end, at 60 frames a second of the manual clock.
frames=$(((longestSeconds + 15) * 60))
# Peak kilobytes of one run; extra arguments go to the game.
run() {
    rm -f "$data/judgements.txt"
    /usr/bin/time -o "$data/time.txt" -f '%M' "$game" --headless --play "$longest" --bot \
        --frames "$frames" --data-dir "$data" --judgement-log "$data/judgements.txt" "$@" \
        >/dev/null 2>&1 || true
    grep -q '^end' "$data/judgements.txt" 2>/dev/null ||
        { echo "the song did not play to its end in $frames frames" >&2; exit 1; }
    tail -1 "$data/time.txt"
}
# The figure beside its goal.
goal() { (($1 <= 150)) && echo "(goal <= 150 MB: met)" || echo "(goal <= 150 MB: $(($1 - 150)) MB over)"; }
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
kb=$(run)
echo "peak resident, headless bot run of $longest (${longestSeconds} s): $((kb / 1024)) MB" \
     "$(goal $((kb / 1024)))"
# The same run drawing a frame every 5 s (as a screenshot): a drawn game also holds the
# renderer's copy of every texture.
shots=()
for ((t = 5; t < longestSeconds + 10; t += 5)); do
    shots+=(--screenshot-at "$t:$data/frame$t.png")
done
kb=$(run "${shots[@]}")
echo "peak resident, the same run drawing a frame every 5 s: $((kb / 1024)) MB $(goal $((kb / 1024)))"
