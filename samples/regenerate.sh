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

for csv in "$here"/*.csv; do
  name="$(basename "$csv" .csv)"
  "$tool" import "$csv" "$out/$name.dbf" --date "$date"
done

# The sample nets, made by brevilon-train new once it exists:
#   xor.net     BEP, inputs 1-2 (X1, X2), target 3 (XOR), other rows masked
#   iris.net    BEP, inputs 1-4 (the measurements), targets 6-8 (SETOSA,
#               VERSICOLOR, VIRGINICA), other rows masked
#   letters.net Kohonen, inputs 1-20 (P1..P20), a neighbourhood that
#               organises the ten letters
# train="${BREVILON_TRAIN:-$(dirname "$tool")/brevilon-train}"
