#!/bin/sh
# brevilon-train sweep across the cores: the same 60 runs (the iris sample,
# PASSES passes each, 60 seeds) with -j 1, 2, 4, 8 and every core, in the build
# `make` produces. Prints runs per second, the speed-up over -j 1 and its
# share of N times -j 1's throughput, and the peak memory against N times
# the peak of -j 1. Each figure is the best of ROUNDS (default 3) rounds.
#   bench/run_sweep_bench.sh            (from the source tree)
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
ROUNDS=${ROUNDS:-3}
RUNS=${RUNS:-60}
PASSES=${PASSES:-500}
[ -f "$BUILD/CMakeCache.txt" ] || { sh scripts/build-deps.sh && cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null; }
cmake --build "$BUILD" -j "$(nproc)" --target brevilon-train >/dev/null
command -v /usr/bin/time >/dev/null || { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cores=$(nproc)
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), family $(grep -m1 'cpu family' /proc/cpuinfo | cut -d: -f2 | tr -d ' ') model $(grep -m1 '^model' /proc/cpuinfo | cut -d: -f2 | tr -d ' '), $cores cores, $(grep -q -w avx512f /proc/cpuinfo && echo AVX-512 || echo 'AVX2, no AVX-512'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "$RUNS runs of samples/iris.net on samples/iris.dbf, $PASSES passes each"
printf '%4s %10s %9s %10s %12s %14s\n' jobs runs/s speed-up "of N x j1" "peak MB" "of N x j1's"
base_rate=
base_mem=
for jobs in 1 2 4 8 "$cores"; do
  [ "$jobs" -le "$cores" ] || continue
  best_secs=
  best_mem=
  for _ in $(seq "$ROUNDS"); do
    rm -rf "$WORK/out"
    /usr/bin/time -f '%e %M' -o "$WORK/time" "$BUILD/brevilon-train" sweep samples/iris.net samples/iris.dbf \
      "$WORK/out" --seeds "1-$RUNS" --passes "$PASSES" -j "$jobs" >/dev/null
    read -r secs mem <"$WORK/time"
    if [ -z "$best_secs" ] || [ "$(echo "$secs < $best_secs" | bc)" = 1 ]; then best_secs=$secs; fi
    if [ -z "$best_mem" ] || [ "$mem" -lt "$best_mem" ]; then best_mem=$mem; fi
  done
  rate=$(echo "scale=3; $RUNS / $best_secs" | bc)
  [ -n "$base_rate" ] || { base_rate=$rate; base_mem=$best_mem; }
  printf '%4s %10s %9s %10s %12s %14s\n' "$jobs" "$rate" "$(echo "scale=2; $rate / $base_rate" | bc)" \
    "$(echo "scale=2; $rate / ($jobs * $base_rate)" | bc)" "$(echo "scale=1; $best_mem / 1024" | bc)" \
    "$(echo "scale=2; $best_mem / ($jobs * $base_mem)" | bc)"
done
