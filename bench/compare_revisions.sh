#!/usr/bin/env bash
# The engine benchmarks of an earlier revision and of the work tree side by
# side: each built as `make` builds (RelWithDebInfo), then ROUNDS interleaved
# rounds pinned to one core, each benchmark's median of five repetitions per
# round. Prints the machine, the medians of the rounds, and the median and
# range of the rounds' ratios (after / before).
#   bench/compare_revisions.sh [BASE]      BASE: a revision, default HEAD~1
# ROUNDS (7), BENCH_CORE (2), BEP_FILTER and KOH_FILTER (the benchmarks).
set -euo pipefail
cd "$(dirname "$0")/.."
base=$(git rev-parse --verify "${1:-HEAD~1}^{commit}")
rounds=${ROUNDS:-7}
core=${BENCH_CORE:-2}
bep_filter=${BEP_FILTER:-'BM_BepSweep/layers:(4|1)$|BM_BepSweepOutsideRun/layers:4$'}
koh_filter=${KOH_FILTER:-'BM_KohStep/radius:3/auto_norm:(0|1)$|BM_KohTraceStep/radius:3/auto_norm:0$|BM_KohRespond$'}
[ -f /usr/include/benchmark/benchmark.h ] || {
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libbenchmark-dev
}
top=$PWD
work=$top/build-revisions
mkdir -p "$work"
tree=$work/base-${base:0:12}
[ -d "$tree" ] || git worktree add --detach "$tree" "$base" >/dev/null
build() {
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVILON_BENCH=ON >/dev/null
  cmake --build "$2" -j "$(nproc)" --target bep_engine_bench koh_engine_bench >/dev/null
}
build "$tree" "$tree/build"
build "$top" "$work/work"
bins=([0]="$tree/build" [1]="$work/work")
sides=(before after)
out=$(mktemp -d)
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), family" \
  "$(grep -m1 'cpu family' /proc/cpuinfo | cut -d: -f2 | tr -d ' ') model $(grep -m1 '^model' /proc/cpuinfo | cut -d: -f2 | tr -d ' ')," \
  "$(grep -o -w -m1 'avx512f' /proc/cpuinfo >/dev/null && echo AVX-512 || echo 'AVX2, no AVX-512'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "before: ${base:0:12}; after: the work tree at $(git rev-parse --short HEAD)$(git diff --quiet || echo ' with changes')"
for r in $(seq "$rounds"); do
  for i in 0 1; do
    for engine in bep koh; do
      filter=$bep_filter
      [ $engine = koh ] && filter=$koh_filter
      taskset -c "$core" "${bins[$i]}/${engine}_engine_bench" --benchmark_filter="$filter" \
        --benchmark_repetitions=5 --benchmark_min_time=0.1 \
        --benchmark_out="$out/$engine-${sides[$i]}-$r.json" --benchmark_out_format=json >/dev/null 2>&1
    done
  done
done
python3 - "$out" "$rounds" <<'PY'
import collections, json, statistics, sys
out, rounds = sys.argv[1], int(sys.argv[2])
t = collections.defaultdict(lambda: collections.defaultdict(list))
for engine in ("bep", "koh"):
    for side in ("before", "after"):
        for r in range(1, rounds + 1):
            for b in json.load(open(f"{out}/{engine}-{side}-{r}.json"))["benchmarks"]:
                if b.get("aggregate_name") == "median":
                    t[b["run_name"]][side].append(b["real_time"])
print(f"{'benchmark':40s} {'before ns':>10s} {'after ns':>10s}  after/before: median (range) of rounds")
for name, v in t.items():
    ratios = [a / b for a, b in zip(v["after"], v["before"])]
    print(f"{name:40s} {statistics.median(v['before']):10.1f} {statistics.median(v['after']):10.1f}"
          f"  {statistics.median(ratios):.3f} ({min(ratios):.3f} .. {max(ratios):.3f})")
PY
rm -rf "$out"
