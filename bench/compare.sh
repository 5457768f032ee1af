#!/usr/bin/env bash
# Our engines against their peers, in one interleaved run: each round times
# our BEP sweep and FANN's fann_train on the same 22-22-22-22-22 net, then
# our Kohonen step and R kohonen's online step on the same 20 x 49 map;
# prints the medians over the rounds and the median of the rounds' ratios.
#   bench/compare.sh [build type...]   (default: RelWithDebInfo, the build
#   `make` produces, then Release, the build of `make bench`)
# ROUNDS (default 5) and BENCH_CORE (default 2) change the run.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
for pkg in libfann-dev r-cran-kohonen libbenchmark-dev; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if ((${#need[@]})); then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${need[@]}"
fi

rounds=${ROUNDS:-5}
core=${BENCH_CORE:-2}
types=("$@")
((${#types[@]})) || types=(RelWithDebInfo Release)

# Real time per iteration, in microseconds, of each benchmark a filter picks,
# in the order given: the fastest of five short runs, the one least disturbed
# by other work on the machine. Where a filter picks two (ours and FANN),
# their runs alternate in random order within the one process.
bench_us() {
  local bin=$1 filter=$2
  local out
  out=$(mktemp)
  taskset -c "$core" "$bin" --benchmark_filter="$filter" --benchmark_min_time=0.2 \
    --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_out="$out" --benchmark_out_format=json >/dev/null 2>&1
  python3 -c 'import json,sys
best = {}
for r in json.load(open(sys.argv[1]))["benchmarks"]:
    if r.get("run_type") == "iteration":
        best[r["run_name"]] = min(best.get(r["run_name"], 1e300), r["real_time"])
print(" ".join("%.4f" % (best[n] / 1000.0) for n in sys.argv[2:]))' "$out" "${@:3}"
  rm -f "$out"
}

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

echo "machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
for type in "${types[@]}"; do
  dir=build-compare-$type
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DBREVILON_BENCH=ON >/dev/null
  cmake --build "$dir" -j "${JOBS:-6}" --target bep_peer_bench koh_engine_bench >/dev/null
  ours_bep=() fann=() bep_ratio=() ours_koh=() rkoh=() koh_ratio=()
  for ((r = 1; r <= rounds; ++r)); do
    read -r o f < <(bench_us "$dir/bep_peer_bench" '^BM_BepSweep/layers:4$|^BM_FannTrain/layers:4$' \
      BM_BepSweep/layers:4 BM_FannTrain/layers:4)
    k=$(bench_us "$dir/koh_engine_bench" '^BM_KohStep/radius:3/auto_norm:0$' BM_KohStep/radius:3/auto_norm:0)
    p=$(taskset -c "$core" Rscript bench/peers/koh_online_step.R)
    ours_bep+=("$o") fann+=("$f") ours_koh+=("$k") rkoh+=("$p")
    bep_ratio+=("$(awk -v a="$f" -v b="$o" 'BEGIN {printf "%.3f", a / b}')")
    koh_ratio+=("$(awk -v a="$p" -v b="$k" 'BEGIN {printf "%.3f", a / b}')")
    echo "  round $r ($type): BEP $o us, FANN $f us; Kohonen $k us, R kohonen $p us"
  done
  echo "$type, medians of $rounds rounds:"
  echo "  BEP 4-layer sweep      $(median "${ours_bep[@]}") us   FANN fann_train     $(median "${fann[@]}") us   FANN / ours = $(median "${bep_ratio[@]}")"
  echo "  Kohonen step 20x49 r=3 $(median "${ours_koh[@]}") us   R kohonen online    $(median "${rkoh[@]}") us   R / ours = $(median "${koh_ratio[@]}")"
done
