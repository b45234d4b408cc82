#!/usr/bin/env bash
# Builds the fuzz targets with clang (in build/fuzz) and runs every one for MB_FUZZ_SECONDS
# (default 30), as many at once as there are cores. Fails on any crash, hang, leak or
# sanitizer report, and prints each target's executions.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${MB_FUZZ_SECONDS:-30}
jobs=${MB_FUZZ_JOBS:-$(nproc)}
out=build/fuzz
targets=(chart chart_strict nrbf atlas dialogue stage character controller script cmdline settings image vorbis modmeta
    replay adconfig weeks)

cmake -S fuzz -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$out" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

run_one() {
    local t=$1 rc=0
    # Targets that write their input to a file get a folder in memory where there is one.
    local tmp="$out/tmp-$t"
    if [ -d /dev/shm ] && [ -w /dev/shm ]; then tmp="/dev/shm/mb-fuzz-$$-$t"; fi
    mkdir -p "$out/corpus/$t" "$out/artifacts/$t" "$tmp"
    local seeds=()
    if [ -d "fuzz/corpus/$t" ]; then seeds=("fuzz/corpus/$t"); fi
    TMPDIR="$tmp" "$out/fuzz_$t" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="$out/artifacts/$t/" "$out/corpus/$t" "${seeds[@]}" \
        >"$out/$t.log" 2>&1 || rc=$?
    rm -rf "$tmp"
    echo "$rc" >"$out/$t.rc"
}

running=0
for t in "${targets[@]}"; do
    rm -f "$out/$t.rc"
    run_one "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait

failed=0
for t in "${targets[@]}"; do
    if [ "$(cat "$out/$t.rc" 2>/dev/null)" = "0" ]; then
        echo "fuzz_$t: ok ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$out/$t.log" | grep -o '[0-9]*$') runs)"
    else
        failed=1
        echo "fuzz_$t: FAILED, log follows ($out/$t.log)"
        tail -n 60 "$out/$t.log"
    fi
done
exit "$failed"
