#!/bin/sh
# brevilon-train's batch against the engines alone: a 4-layer BEP net and a
# 20 x 49 Kohonen map over a generated 1,000-record, 22-field table for 100
# passes, at batch_cycle (Kohonen: cycles) 1 and 10. Prints sweeps (learning
# steps) per second of the command beside the engine benchmark's figure.
#   bench/run_train_bench.sh            (from the source tree)
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-bench-train}

# Google Benchmark for the engine figures, from Debian only.
if ! dpkg -s libbenchmark-dev >/dev/null 2>&1; then
  apt-get update && apt-get install -y libbenchmark-dev
fi

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DBREVILON_BENCH=ON >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target brevilon-train brevilon-dbf bep_engine_bench koh_engine_bench >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# 1,000 records of 22 numeric fields, inputs and targets in 0..1.
python3 - "$WORK/table.csv" <<'PY'
import random, sys
random.seed(11)
with open(sys.argv[1], 'w') as f:
    f.write(','.join('F%d' % (i + 1) for i in range(22)) + '\n')
    for _ in range(1000):
        f.write(','.join('%.4f' % random.random() for _ in range(22)) + '\n')
PY
"$BUILD/brevilon-dbf" import "$WORK/table.csv" "$WORK/table.dbf"
"$BUILD/brevilon-train" new bep "$WORK/bep.net" --seed 1
"$BUILD/brevilon-train" new kohonen "$WORK/koh.net" --seed 1 --rows 20 --cols 49 \
  --rates 0.5,0.3,0.2 --randomize --normalize

# Seconds of one command, best of three.
seconds() {
  best=
  for _ in 1 2 3; do
    t0=$(date +%s.%N)
    "$@" >/dev/null
    t1=$(date +%s.%N)
    t=$(awk "BEGIN { print $t1 - $t0 }")
    if [ -z "$best" ] || [ "$(awk "BEGIN { print ($t < $best) }")" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

engine() {  # the items_per_second or steps/s figure of one benchmark
  "$BUILD/$1" --benchmark_filter="$2" --benchmark_out="$WORK/engine.csv" \
    --benchmark_out_format=csv >/dev/null 2>&1
  awk -F, -v want="$3" '
    /^name,/ { for (i = 1; i <= NF; i++) if ($i ~ want) col = i; next }
    col && /^"/ { gsub(/"/, "", $col); print $col; exit }' "$WORK/engine.csv"
}

BEP_ENGINE=$(engine bep_engine_bench 'BM_BepSweep/layers:4$' 'sweeps/s|items_per_second')
KOH_ENGINE=$(engine koh_engine_bench 'BM_KohStep/radius:3/auto_norm:0$' 'steps/s')

echo "paradigm  cycles  learning steps  seconds  steps/s (command)  steps/s (engine)  ratio"
for c in 1 10; do
  t=$(seconds "$BUILD/brevilon-train" batch "$WORK/bep.net" "$WORK/table.dbf" "$WORK/out.net" --passes 100 --cycles $c)
  n=$((1000 * 100 * c))
  r=$(awk "BEGIN { print $n / $t }")
  printf "BEP 4L    %6d  %14d  %7.2f  %17.0f  %16.0f  %5.2f\n" $c $n "$t" "$r" "${BEP_ENGINE:-0}" \
    "$(awk "BEGIN { e = ${BEP_ENGINE:-0}; print (e > 0 ? $r / e : 0) }")"
done
for c in 1 10; do
  t=$(seconds "$BUILD/brevilon-train" batch "$WORK/koh.net" "$WORK/table.dbf" "$WORK/out.net" --passes 100 --cycles $c)
  n=$((1000 * 100 * c))
  r=$(awk "BEGIN { print $n / $t }")
  printf "Koh 20x49 %6d  %14d  %7.2f  %17.0f  %16.0f  %5.2f\n" $c $n "$t" "$r" "${KOH_ENGINE:-0}" \
    "$(awk "BEGIN { e = ${KOH_ENGINE:-0}; print (e > 0 ? $r / e : 0) }")"
done
