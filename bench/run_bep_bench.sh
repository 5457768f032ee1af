#!/usr/bin/env bash
# BEP engine benchmark with its peer: installs FANN (Debian's libfann-dev),
# builds the benchmarks, then compiles bep_engine_bench.cpp once more with
# the FANN trainings and runs it pinned to one core.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! dpkg -s libfann-dev >/dev/null 2>&1 || ! dpkg -s libbenchmark-dev >/dev/null 2>&1; then
  apt-get update
  apt-get install -y libfann-dev libbenchmark-dev
fi

make bench
out=build-bench/bep_engine_bench_fann
g++ -std=c++20 -O2 -DNDEBUG -ffp-contract=off -Wall -Wextra -DBREVILON_WITH_FANN -Isrc \
  bench/bep_engine_bench.cpp build-bench/libbrevilon_core.a \
  -lfann -lbenchmark -lpthread -lm $(pkg-config --libs ncursesw 2>/dev/null || echo -lncursesw) \
  -o "$out"

core=${BENCH_CORE:-2}
exec taskset -c "$core" "$out" --benchmark_repetitions="${BENCH_REPS:-10}" \
  --benchmark_display_aggregates_only=true --benchmark_min_warmup_time=0.5 "$@"
