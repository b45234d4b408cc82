#!/usr/bin/env bash
# Builds the fuzz targets with clang (in build/fuzz) and runs them side by side for
# MB_FUZZ_SECONDS each (default 60). Fails on any crash, hang, leak or sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${MB_FUZZ_SECONDS:-60}
out=build/fuzz
cmake -S fuzz -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$out" -j "${MB_FUZZ_JOBS:-4}"

targets=(chart nrbf atlas dialogue)
pids=()
for t in "${targets[@]}"; do
    mkdir -p "$out/corpus/$t" "$out/artifacts/$t"
    "$out/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$out/artifacts/$t/" \
        "$out/corpus/$t" "fuzz/corpus/$t" >"$out/$t.log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    if wait "${pids[$i]}"; then
        echo "fuzz_$t: ok ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$out/$t.log" | grep -o '[0-9]*$') runs)"
    else
        failed=1
        echo "fuzz_$t: FAILED, log follows ($out/$t.log)"
        tail -n 60 "$out/$t.log"
    fi
done
exit "$failed"
