#!/bin/sh
# The data commands against one Batch pass of the same net in the same run:
# brevilon-train test on a 100,000-record table (a BEP net and a 20 x 49
# Kohonen map), export of the 20 x 49 map, and brevilon-dbf import of a
# 100 MB CSV beside a 10 MB one with their peak memory (/usr/bin/time -v).
#   bench/run_data_bench.sh            (from the source tree)
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-bench-data}

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j "${JOBS:-6}" --target brevilon-train brevilon-dbf >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# CSV of n records of 22 numeric fields in 0..1.
make_csv() {
  python3 - "$1" "$2" <<'PY'
import random, sys
random.seed(11)
n = int(sys.argv[2])
with open(sys.argv[1], 'w') as f:
    f.write(','.join('F%d' % (i + 1) for i in range(22)) + '\n')
    for _ in range(n):
        f.write(','.join('%.6f' % random.random() for _ in range(22)) + '\n')
PY
}

seconds() {  # best of three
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

ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }

make_csv "$WORK/t.csv" 100000
"$BUILD/brevilon-dbf" import "$WORK/t.csv" "$WORK/t.dbf" >/dev/null
"$BUILD/brevilon-train" new bep "$WORK/bep.net" --seed 1 --inputs 1-19 --targets 20-22 --layers 2
"$BUILD/brevilon-train" new kohonen "$WORK/koh.net" --seed 1 --rows 20 --cols 49 \
  --rates 0.5,0.3,0.2 --randomize --normalize

echo "command                                   seconds  peer: one Batch pass  ratio"
for net in bep koh; do
  batch=$(seconds "$BUILD/brevilon-train" batch "$WORK/$net.net" "$WORK/t.dbf" "$WORK/out.net" --passes 1 --cycles 1)
  test=$(seconds "$BUILD/brevilon-train" test "$WORK/$net.net" "$WORK/t.dbf")
  printf "test %-3s (100,000 records)                %7.2f  %20.2f  %5s\n" "$net" "$test" "$batch" "$(ratio "$test" "$batch")"
  if [ "$net" = koh ]; then
    export=$(seconds "$BUILD/brevilon-train" export "$WORK/koh.net")
    printf "export koh 20 x 49                        %7.3f  %20.2f  %5s\n" "$export" "$batch" "$(ratio "$export" "$batch")"
  fi
done
echo "(a Batch pass presents the 32,767 records the 16-bit record number reaches; test presents all 100,000)"

# Import: time and peak memory of a 10 MB and a 100 MB CSV.
make_csv "$WORK/small.csv" 65000
make_csv "$WORK/big.csv" 650000
echo
echo "import      bytes of CSV  seconds  peak memory (kB)"
for f in small big; do
  /usr/bin/time -v "$BUILD/brevilon-dbf" import "$WORK/$f.csv" "$WORK/$f.dbf" >/dev/null 2>"$WORK/time.txt"
  kb=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$WORK/time.txt")
  s=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$WORK/time.txt")
  printf "%-10s  %12d  %7s  %16s\n" "$f" "$(stat -c %s "$WORK/$f.csv")" "$s" "$kb"
done
