#!/usr/bin/env bash
# Chart reading against simdjson's raw walk of the same text, under every simdjson kernel this
# machine can run (simdjson picks the fastest by itself; here each is forced in turn), as one
# table: read/walk at each size and chart kind, beside its goal. Each figure is the median of
# three runs of the bench's alternating reads (a run now and then meets a stall of the memory
# system that has nothing to do with the reading).
#   bench/chart-kernels.sh [BUILD_DIR] [REPEATS]     (default build/release, 1)
set -euo pipefail
build=${1:-build/release}
repeats=${2:-1}
bench=$build/bin/bench_ChartBench
[[ -x $bench ]] || { echo "no bench at $bench (build the release preset first)" >&2; exit 2; }

mapfile -t kernels < <("$bench" --kernels)
((${#kernels[@]} > 0)) || { echo "the bench lists no simdjson kernel" >&2; exit 2; }

# Columns: notes/what the chart holds beside them (0 usual, 1 exponent under an unused key,
# 2 a value there 70 levels deep, which leaves the chart to the general reading).
columns=(1000/0 10000/0 100000/0 1000000/0 1000/1 1000000/1 1000/2 1000000/2)
titles=("1k" "10k" "100k" "1M" "exp 1k" "exp 1M" "gen 1k" "gen 1M")
goals=(2 2 2 2 2 2 3 3)

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)   commit: $(git rev-parse --short HEAD 2>/dev/null || echo '?')"
printf '%-9s' kernel
for t in "${titles[@]}"; do printf ' %8s' "$t"; done
echo
printf '%-9s' goal
for g in "${goals[@]}"; do printf ' %8s' "<= $g"; done
echo
misses=0
for kernel in "${kernels[@]}"; do
    for ((r = 0; r < repeats; ++r)); do
        out=$(SIMDJSON_FORCE_IMPLEMENTATION=$kernel "$bench" \
            --benchmark_filter='BM_ChartReadOverWalk' --benchmark_min_time=0.3 \
            --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null)
        # The kernel the bench ran with, as it says in each label.
        ran=$(grep -m1 -o "BM_ChartReadOverWalk.*" <<<"$out" | grep -o '[a-z0-9_]*, ' | head -1 |
            tr -d ', ')
        [[ $ran == "$kernel" ]] || { echo "asked for $kernel, the bench ran $ran" >&2; exit 1; }
        printf '%-9s' "$kernel"
        for i in "${!columns[@]}"; do
            ratio=$({ grep "^BM_ChartReadOverWalk/${columns[$i]}_median " <<<"$out" || true; } |
                grep -o 'read/walk=[0-9.]*' | cut -d= -f2 || true)
            mark=" "
            if [[ -z $ratio ]]; then
                ratio="?"
            elif awk -v r="$ratio" -v g="${goals[$i]}" 'BEGIN { exit !(r > g) }'; then
                mark="!"
                misses=$((misses + 1))
            fi
            if [[ $ratio != "?" ]]; then ratio=$(printf '%.2f' "$ratio"); fi
            printf ' %7s%s' "$ratio" "$mark"
        done
        echo
    done
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)   (! marks a figure over its goal: $misses)"
