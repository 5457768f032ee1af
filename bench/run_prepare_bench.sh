#!/bin/sh
# Preparing a table of 10^6 records and watching a batch, on the build
# `make` produces (build/): brevilon-dbf import with and without --shuffle,
# shuffle and split --stratify, each with its time and peak memory against
# the table's size; import --like against a plain import of the same CSV;
# and a batch with its progress line drawn against one without it.
#   bench/run_prepare_bench.sh            (from the source tree, after make)
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
DBF="$BUILD/brevilon-dbf"
TRAIN="$BUILD/brevilon-train"
[ -x "$DBF" ] && [ -x "$TRAIN" ] || { echo "run make first" >&2; exit 2; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# n records: eight numbers in 0..100 and a class of three, sorted by class.
python3 - "$WORK/big.csv" 1000000 <<'PY'
import random, sys
random.seed(7)
n = int(sys.argv[2])
with open(sys.argv[1], 'w') as f:
    f.write('a,b,c,d,e,f,g,h,class\n')
    for k in ('one', 'two', 'three'):
        for _ in range(n // 3 + (1 if k == 'one' else 0)):
            f.write(','.join('%.3f' % (random.random() * 100) for _ in range(8)) + ',' + k + '\n')
PY

# Seconds and peak memory (kB) of one command.
measure() {
  /usr/bin/time -f '%e %M' -o "$WORK/time.txt" "$@" >/dev/null 2>"$WORK/err.txt" || { cat "$WORK/err.txt" >&2; exit 1; }
  cat "$WORK/time.txt"
}

echo "command                                    seconds  peak kB  table kB"
size() { echo $(( $(stat -c %s "$1") / 1024 )); }
set -- $(measure "$DBF" import "$WORK/big.csv" "$WORK/plain.dbf" --one-hot class)
printf "%-40s %9s %8s %9s\n" "import (10^6 records)" "$1" "$2" "$(size "$WORK/plain.dbf")"
set -- $(measure "$DBF" import "$WORK/big.csv" "$WORK/shuffled.dbf" --one-hot class --shuffle 1)
printf "%-40s %9s %8s %9s\n" "import --shuffle 1" "$1" "$2" "$(size "$WORK/shuffled.dbf")"
set -- $(measure "$DBF" shuffle "$WORK/plain.dbf" "$WORK/again.dbf" --seed 1)
printf "%-40s %9s %8s %9s\n" "shuffle --seed 1" "$1" "$2" "$(size "$WORK/again.dbf")"
set -- $(measure "$DBF" split "$WORK/plain.dbf" "$WORK/train.dbf" "$WORK/test.dbf" --test 0.2 --seed 1 --stratify CLASS)
printf "%-40s %9s %8s %9s\n" "split --test 0.2 --stratify CLASS" "$1" "$2" "$(size "$WORK/plain.dbf")"

# import --like against a plain import of the same CSV, interleaved, best of five.
"$DBF" import "$WORK/big.csv" "$WORK/scaled.dbf" --scale 1-8 --one-hot class >/dev/null 2>&1
best_plain=; best_like=
for _ in 1 2 3 4 5; do
  set -- $(measure "$DBF" import "$WORK/big.csv" "$WORK/p.dbf" --scale 1-8 --one-hot class)
  [ -z "$best_plain" ] || [ "$(awk "BEGIN { print ($1 < $best_plain) }")" = 1 ] && best_plain=$1
  set -- $(measure "$DBF" import "$WORK/big.csv" "$WORK/l.dbf" --like "$WORK/scaled.dbf")
  [ -z "$best_like" ] || [ "$(awk "BEGIN { print ($1 < $best_like) }")" = 1 ] && best_like=$1
done
echo
echo "import --scale 1-8 --one-hot class: ${best_plain} s; import --like that table: ${best_like} s;" \
  "ratio $(awk "BEGIN { printf \"%.3f\", $best_like / $best_plain }")"

# The progress line: a batch drawing it (to a file, as a terminal would get
# it) against one without, interleaved, best of seven.
python3 - "$WORK/t.csv" 30000 <<'PY'
import random, sys
random.seed(11)
with open(sys.argv[1], 'w') as f:
    f.write(','.join('F%d' % (i + 1) for i in range(22)) + '\n')
    for _ in range(int(sys.argv[2])):
        f.write(','.join('%.6f' % random.random() for _ in range(22)) + '\n')
PY
"$DBF" import "$WORK/t.csv" "$WORK/t.dbf" >/dev/null 2>&1
"$TRAIN" new bep "$WORK/bep.net" --seed 1 --inputs 1-19 --targets 20-22 --layers 2 --passes 40
best_on=; best_off=
for _ in 1 2 3 4 5 6 7; do
  t0=$(date +%s.%N)
  "$TRAIN" batch "$WORK/bep.net" "$WORK/t.dbf" "$WORK/o.net" --progress >/dev/null 2>"$WORK/line.txt"
  t1=$(date +%s.%N)
  "$TRAIN" batch "$WORK/bep.net" "$WORK/t.dbf" "$WORK/o.net" --quiet >/dev/null 2>&1
  t2=$(date +%s.%N)
  on=$(awk "BEGIN { print $t1 - $t0 }"); off=$(awk "BEGIN { print $t2 - $t1 }")
  [ -z "$best_on" ] || [ "$(awk "BEGIN { print ($on < $best_on) }")" = 1 ] && best_on=$on
  [ -z "$best_off" ] || [ "$(awk "BEGIN { print ($off < $best_off) }")" = 1 ] && best_off=$off
done
lines=$(tr '\r' '\n' <"$WORK/line.txt" | grep -c '^pass ' || true)
echo
echo "batch of 40 passes over 30,000 records: --quiet ${best_off} s, --progress ${best_on} s ($lines lines drawn);" \
  "the line costs $(awk "BEGIN { printf \"%.2f\", ($best_on - $best_off) / $best_off * 100 }") %"
