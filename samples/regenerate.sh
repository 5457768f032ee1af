#!/usr/bin/env bash
# Rebuilds every sample from its CSV file.
#   samples/regenerate.sh [BREVILON_DBF [OUT_DIR]]
# BREVILON_DBF defaults to build/brevilon-dbf, OUT_DIR to samples/ itself.
# The header date is fixed so that the tables come out the same every time.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tool="${1:-$here/../build/brevilon-dbf}"
out="${2:-$here}"
date=20261220

if [[ ! -x "$tool" ]]; then
  echo "regenerate.sh: $tool is not built (make build, or name the tool)" >&2
  exit 2
fi
mkdir -p "$out"

# Fisher's iris comes sorted by species; a batch presents the records in
# the table's order, so its table is shuffled (seeded, so that it comes out
# the same every time).
for csv in "$here"/*.csv; do
  name="$(basename "$csv" .csv)"
  order=()
  [[ "$name" == iris ]] && order=(--shuffle 1)
  "$tool" import "$csv" "$out/$name.dbf" --date "$date" "${order[@]}"
done

# The sample nets, made by brevilon-train new (seeded, so that they come out
# the same every time):
#   xor.net     BEP, inputs 1-2 (X1, X2), target 3 (XOR), other rows masked
#   iris.net    BEP, inputs 1-4 (the measurements), targets 6-8 (SETOSA,
#               VERSICOLOR, VIRGINICA), other rows masked
#   letters.net Kohonen, inputs 1-20 (P1..P20), a neighbourhood that
#               organises the ten letters, Auto PE Norm on
train="${BREVILON_TRAIN:-$(dirname "$tool")/brevilon-train}"
if [[ ! -x "$train" ]]; then
  echo "regenerate.sh: $train is not built; the sample nets are left as they are" >&2
  exit 0
fi
"$train" new bep "$out/xor.net" --seed 1 --inputs 1-2 --targets 3 --layers 2 --passes 2000
"$train" new bep "$out/iris.net" --seed 1 --inputs 1-4 --targets 6-8 --layers 2 --passes 100 --eta 0.2
"$train" new kohonen "$out/letters.net" --seed 1 --inputs 1-20 --rows 6 --cols 8 \
  --rates 0.5,0.2,0.05 --passes 50 --randomize --normalize
