#!/usr/bin/env bash
# Kohonen engine benchmark: builds the benchmarks and runs the learning steps
# pinned to one core, reporting the median of a few repetitions.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! dpkg -s libbenchmark-dev >/dev/null 2>&1; then
  apt-get update
  apt-get install -y libbenchmark-dev
fi

make bench
core=${BENCH_CORE:-2}
exec taskset -c "$core" build-bench/koh_engine_bench --benchmark_repetitions="${BENCH_REPS:-5}" \
  --benchmark_report_aggregates_only=true "$@"
