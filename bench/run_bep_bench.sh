#!/usr/bin/env bash
# BEP engine benchmark with its peer: installs FANN (Debian's libfann-dev),
# builds the benchmarks (bep_peer_bench is bep_engine_bench.cpp with FANN's
# trainings beside ours) and runs it pinned to one core.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! dpkg -s libfann-dev >/dev/null 2>&1 || ! dpkg -s libbenchmark-dev >/dev/null 2>&1; then
  apt-get update
  apt-get install -y libfann-dev libbenchmark-dev
fi

make bench
core=${BENCH_CORE:-2}
exec taskset -c "$core" build-bench/bep_peer_bench --benchmark_repetitions="${BENCH_REPS:-10}" \
  --benchmark_display_aggregates_only=true --benchmark_min_warmup_time=0.5 "$@"
