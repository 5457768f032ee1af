#!/usr/bin/env bash
# Our engines and brevilon-train against their peers, in one interleaved
# run pinned to one core (bench/README.md):
#   - the 4-layer BEP sweep against FANN's fann_train on the same
#     22-22-22-22-22 net: Debian's FANN with the linear output error our nets
#     learn from and with its default tanh error, and FANN rebuilt from
#     Debian's source with -O3 -march=native;
#   - the small shapes users build (2-22-1 xor, 4-22-3 iris, 3-22-1, 22-22-1,
#     8-8-8-1 masked), ours through `brevilon-train batch` end to end, FANN
#     (both builds) given the same hidden widths and the same records in
#     memory;
#   - the Kohonen step on the 20 x 49 map, without and with Auto PE Norm (the
#     engine, and brevilon-train batch end to end), against R kohonen's
#     online step.
# Prints the machine (processor, instruction set, the kernel set the
# engines run), every round, then the medians of the rounds and the median
# and range of the rounds' ratios.
#   bench/compare.sh [build type...]   (default: RelWithDebInfo, the build
#   `make` produces)
# ROUNDS (default 5), BENCH_CORE (default 2), RECORDS (default 50000) and
# PASSES (default 4) change the run.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

need=()
for pkg in libfann-dev r-cran-kohonen libbenchmark-dev dpkg-dev; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if ((${#need[@]})); then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${need[@]}"
fi

rounds=${ROUNDS:-5}
core=${BENCH_CORE:-2}
records=${RECORDS:-50000}
passes=${PASSES:-4}
types=("$@")
((${#types[@]})) || types=(RelWithDebInfo)

# FANN's source, as Debian builds it (apt-get source of libfann), unpacked
# into a build folder with apt's lists of its own: the machine's apt setup
# is left as it is, and nothing of it is committed.
fann=$top/build-compare-fann
if [ ! -f "$fann/source/src/floatfann.c" ]; then
  rm -rf "$fann"
  mkdir -p "$fann/apt/lists/partial" "$fann/apt/parts"
  : >"$fann/apt/sources.list"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list >"$fann/apt/sources.list"
  fi
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types: .*$/Types: deb-src/' "$f" >"$fann/apt/parts/${f##*/}"
  done
  for f in /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^deb \(.*\)$/deb-src \1/p' "$f" >"$fann/apt/parts/${f##*/}"
  done
  apt_own=(-o "Dir::Etc::SourceList=$fann/apt/sources.list" -o "Dir::Etc::SourceParts=$fann/apt/parts"
    -o "Dir::State::Lists=$fann/apt/lists")
  apt-get "${apt_own[@]}" update -qq
  (cd "$fann" && apt-get "${apt_own[@]}" source --download-only libfann >/dev/null 2>&1 &&
    dpkg-source -x libfann_*.dsc source >/dev/null 2>&1)
fi

# Real time per iteration, in microseconds, of each benchmark a filter
# picks, in the order given: the fastest of five short runs, the one least
# disturbed by other work on the machine. Where a filter picks two (ours and
# FANN), their runs alternate in random order within the one process. The
# kernel set the engines ran goes to $out.context.
bench_us() {
  local bin=$1 filter=$2
  local out
  out=$(mktemp)
  taskset -c "$core" "$bin" --benchmark_filter="$filter" --benchmark_min_time=0.2 \
    --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_out="$out" --benchmark_out_format=json >/dev/null 2>&1
  python3 -c 'import json,sys
d = json.load(open(sys.argv[1]))
if "kernel_set" in d["context"]:
    open(sys.argv[2], "w").write(d["context"]["kernel_set"])
best = {}
for r in d["benchmarks"]:
    if r.get("run_type") == "iteration":
        best[r["run_name"]] = min(best.get(r["run_name"], 1e300), r["real_time"])
print(" ".join("%.4f" % (best[n] / 1000.0) for n in sys.argv[3:]))' "$out" "$work/kernel_set" "${@:3}"
  rm -f "$out"
}

# CPU time (user and system) of a command, in seconds, pinned.
cpu_s() {
  python3 -c 'import os,resource,subprocess,sys
before = resource.getrusage(resource.RUSAGE_CHILDREN)
subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
after = resource.getrusage(resource.RUSAGE_CHILDREN)
print("%.6f" % (after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime))' taskset -c "$core" "$@"
}

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
range() { printf '%s\n' "$@" | sort -g | awk 'NR==1 {lo=$1} {hi=$1} END {printf "%s .. %s", lo, hi}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }

flags=$(grep -m1 '^flags' /proc/cpuinfo)
isa="SSE2"
[[ $flags == *" avx2 "* && $flags == *" fma "* ]] && isa="AVX2 with FMA"
[[ $flags == *" avx512f "* && $flags == *" avx512vl "* ]] && isa="$isa, AVX-512 (F, VL)"
[[ $flags == *" avx512f "* ]] || isa="$isa, no AVX-512"
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), family" \
  "$(grep -m1 'cpu family' /proc/cpuinfo | cut -d: -f2 | tr -d ' ') model $(grep -m1 '^model' /proc/cpuinfo | cut -d: -f2 | tr -d ' ')," \
  "$(nproc) cores; $isa; load $(cut -d' ' -f1-3 /proc/loadavg)"

for type in "${types[@]}"; do
  dir=$top/build-compare-$type
  work=$dir/data
  mkdir -p "$work"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DBREVILON_BENCH=ON \
    -DBREVILON_FANN_SOURCE="$fann/source/src" >/dev/null
  cmake --build "$dir" -j "${JOBS:-6}" --target bep_peer_bench bep_peer_bench_native koh_engine_bench \
    fann_records fann_records_native brevilon-train brevilon-dbf >/dev/null
  train=$dir/brevilon-train

  # The small shapes: name, input fields, target fields, layers, the width
  # of the hidden layers (masked down from 22 where less), FANN's hidden
  # layers.
  shapes=("xor 1-2 3 2 22 22" "iris 1-4 5-7 2 22 22" "3-22-1 1-3 4 2 22 22" "22-22-1 1-22 23 2 22 22"
    "8-8-8-1 1-8 9 3 8 8,8")
  python3 - "$work" "$records" <<'PY'
import random, sys
work, n = sys.argv[1], int(sys.argv[2])
random.seed(24)
def table(name, inputs, targets, rows):
    with open(f"{work}/{name}.csv", "w") as f:
        f.write(",".join(f"F{i + 1}" for i in range(inputs + targets)) + "\n")
        for r in rows:
            f.write(",".join("%.6f" % v for v in r) + "\n")
def xor():
    for _ in range(n):
        a, b = random.randint(0, 1), random.randint(0, 1)
        yield [a, b, float(a != b)]
def iris():
    for _ in range(n):
        c = random.randrange(3)
        yield [random.random() * 0.6 + 0.2 * c for _ in range(4)] + [float(j == c) for j in range(3)]
def some(inputs):
    for _ in range(n):
        x = [random.random() for _ in range(inputs)]
        yield x + [float(sum(x) > inputs / 2)]
table("xor", 2, 1, xor())
table("iris", 4, 3, iris())
table("3-22-1", 3, 1, some(3))
table("22-22-1", 22, 1, some(22))
table("8-8-8-1", 8, 1, some(8))
with open(f"{work}/koh.csv", "w") as f:
    f.write(",".join(f"F{i + 1}" for i in range(22)) + "\n")
    for _ in range(1000):
        f.write(",".join("%.6f" % random.uniform(-1, 1) for _ in range(22)) + "\n")
PY
  for s in "${shapes[@]}"; do
    read -r name in out layers width _ <<<"$s"
    "$dir/brevilon-dbf" import "$work/$name.csv" "$work/$name.dbf" >/dev/null
    "$train" new bep "$work/$name.net" --seed 24 --inputs "$in" --targets "$out" --layers "$layers" \
      --passes "$passes" --cycles 1 >/dev/null
    if [ "$width" != 22 ]; then
      # The hidden PEs past the width masked, as F3 on their ID cells does.
      "$train" export "$work/$name.net" >"$work/$name.json"
      python3 - "$work/$name.json" "$width" "$layers" <<'PY'
import json, sys
path, width, layers = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
net = json.load(open(path))
for r in range(width, 22):
    for layer in range(layers - 1):
        net["cell_mask"][r][2 * layer + 2] = net["cell_mask"][r][2 * layer + 3] = 1
        net["cell_text"][r][2 * layer + 2] = " -------"
        net["cell_text"][r][2 * layer + 3] = "--"
json.dump(net, open(path, "w"))
PY
      "$train" import "$work/$name.json" "$work/$name.net" >/dev/null
    fi
  done
  "$dir/brevilon-dbf" import "$work/koh.csv" "$work/koh.dbf" >/dev/null
  "$train" new kohonen "$work/koh.net" --seed 24 --rows 20 --cols 49 --rates 0.5,0.3,0.2 --randomize \
    --normalize --passes 20 --cycles 1 >/dev/null
  "$train" export "$work/koh.net" >"$work/koh.json"
  python3 -c 'import json,sys; n = json.load(open(sys.argv[1])); n["auto_pe_norm"] = 1; json.dump(n, open(sys.argv[1], "w"))' \
    "$work/koh.json"
  "$train" import "$work/koh.json" "$work/koh_norm.net" >/dev/null

  declare -A v=()
  add() { v[$1]="${v[$1]:-} $2"; }
  for ((r = 1; r <= rounds; ++r)); do
    read -r o f t < <(bench_us "$dir/bep_peer_bench" \
      '^BM_BepSweep/layers:4$|^BM_FannTrain/layers:4$|^BM_FannTrainTanhError/layers:4$' \
      BM_BepSweep/layers:4 BM_FannTrain/layers:4 BM_FannTrainTanhError/layers:4)
    read -r on fn < <(bench_us "$dir/bep_peer_bench_native" '^BM_BepSweep/layers:4$|^BM_FannTrain/layers:4$' \
      BM_BepSweep/layers:4 BM_FannTrain/layers:4)
    add sweep "$o"
    add fann "$f"
    add fann_tanh "$t"
    add sweep_n "$on"
    add fann_n "$fn"
    add r_fann "$(ratio "$f" "$o")"
    add r_fann_tanh "$(ratio "$t" "$o")"
    add r_fann_n "$(ratio "$fn" "$on")"
    echo "  round $r ($type): BEP sweep $o us, FANN $f us (tanh error $t us); beside native FANN: $on us, FANN $fn us"
    for s in "${shapes[@]}"; do
      read -r name in out layers width hidden <<<"$s"
      ni=${in#*-}
      no=$((${out#*-} - ${out%-*} + 1))
      ours=$(cpu_s "$train" batch "$work/$name.net" "$work/$name.dbf" "$work/$name.out.net")
      ours=$(awk -v t="$ours" -v n="$((records * passes))" 'BEGIN {printf "%.4f", t / n * 1e6}')
      peer=$(taskset -c "$core" "$dir/fann_records" "$work/$name.csv" "$ni" "$no" "$passes" ${hidden//,/ } 2>/dev/null)
      peer_n=$(taskset -c "$core" "$dir/fann_records_native" "$work/$name.csv" "$ni" "$no" "$passes" \
        ${hidden//,/ } 2>/dev/null)
      add "shape_$name" "$ours"
      add "fann_$name" "$peer"
      add "fann_n_$name" "$peer_n"
      add "r_$name" "$(ratio "$peer" "$ours")"
      add "r_n_$name" "$(ratio "$peer_n" "$ours")"
      echo "    $name: ours $ours us per record, FANN $peer us, native FANN $peer_n us"
    done
    read -r k kn < <(bench_us "$dir/koh_engine_bench" '^BM_KohStep/radius:3/auto_norm:(0|1)$' \
      BM_KohStep/radius:3/auto_norm:0 BM_KohStep/radius:3/auto_norm:1)
    kt=$(cpu_s "$train" batch "$work/koh_norm.net" "$work/koh.dbf" "$work/koh.out.net")
    kt=$(awk -v t="$kt" 'BEGIN {printf "%.4f", t / 20000 * 1e6}')
    p=$(taskset -c "$core" Rscript bench/peers/koh_online_step.R)
    add koh "$k"
    add koh_norm "$kn"
    add koh_train "$kt"
    add rkoh "$p"
    add r_koh "$(ratio "$p" "$k")"
    add r_koh_norm "$(ratio "$p" "$kn")"
    add r_koh_train "$(ratio "$p" "$kt")"
    echo "    Kohonen step $k us, with Auto PE Norm $kn us (brevilon-train batch $kt us); R kohonen $p us"
  done
  m() { median ${v[$1]}; }
  rr() { echo "$(median ${v[$1]}) ($(range ${v[$1]}))"; }
  echo
  echo "$type, kernel set $(cat "$work/kernel_set"), medians of $rounds rounds (ratios: peer / ours, median (range) of the rounds):"
  echo "  BEP 4-layer sweep $(m sweep) us; FANN fann_train (Debian), linear error $(m fann) us: $(rr r_fann)"
  echo "    the same, FANN's default tanh error $(m fann_tanh) us: $(rr r_fann_tanh)"
  echo "    beside FANN rebuilt -O3 -march=native: ours $(m sweep_n) us, FANN $(m fann_n) us: $(rr r_fann_n)"
  for s in "${shapes[@]}"; do
    read -r name _ <<<"$s"
    echo "  $name per record, brevilon-train batch $(m "shape_$name") us; FANN $(m "fann_$name") us: $(rr "r_$name");" \
      "native FANN $(m "fann_n_$name") us: $(rr "r_n_$name")"
  done
  echo "  Kohonen step 20x49 r=3 $(m koh) us; R kohonen online $(m rkoh) us: $(rr r_koh)"
  echo "    with Auto PE Norm $(m koh_norm) us: $(rr r_koh_norm); brevilon-train batch (20,000 steps) $(m koh_train) us: $(rr r_koh_train)"
done
