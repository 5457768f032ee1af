#!/bin/sh
# Cycle (F8) on screen against brevilon-train cycle, in the build `make`
# produces: the real program in tmux (80 x 25), CPU time from F8 until
# "Cycle Done..." against the whole command's, for a 4-layer BEP net at
# 30,000 sweeps and a 20 x 49 Kohonen map (radius 3) at 30,000
# presentations; median of REPS runs (default 5), the kinds interleaved.
#   bench/run_cycle_bench.sh   (from the source tree; installs tmux when missing; python3)
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
REPS=${REPS:-5}
if ! command -v tmux >/dev/null 2>&1; then
  apt-get update && apt-get install -y tmux
fi
make build BUILD="$BUILD" JOBS="${JOBS:-6}" >/dev/null
WORK=$(mktemp -d)
SOCK="brevilon-cycle-bench-$$"
trap 'tmux -L "$SOCK" kill-server 2>/dev/null || true; rm -rf "$WORK"' EXIT
TRAIN="$BUILD/brevilon-train"
PROGRAM=$(cd "$BUILD" && pwd)/brevilon

# The workspace's Cycle takes counts the command line of `new` does not.
"$TRAIN" new bep "$WORK/bep.net" --seed 1 --cycles 999 >/dev/null
"$TRAIN" new kohonen "$WORK/koh.net" --seed 1 --rows 20 --cols 49 --rates 0.5,0.3,0.2 \
  --randomize --normalize --cycles 999 >/dev/null
for n in bep koh; do
  "$TRAIN" export "$WORK/$n.net" --format json |
    sed -e 's/"batch_cycle": 999/"batch_cycle": 30000/' -e 's/"cycles": 999/"cycles": 30000/' >"$WORK/$n.json"
  "$TRAIN" import "$WORK/$n.json" "$WORK/$n.net"
done

# CPU time in nanoseconds, from the scheduler (the tick counts of
# /proc/PID/stat are 10 ms coarse).
cpu_of() { awk '{print $1}' "/proc/$1/schedstat"; }
wait_text() {
  i=0
  until tmux -L "$SOCK" capture-pane -p -t bench | grep -q "$1"; do
    i=$((i + 1)); [ $i -lt 3000 ] || { echo "no '$1' on the screen" >&2; exit 1; }
    sleep 0.02
  done
}
# screen NET TITLE KEYS...: CPU seconds from F8 to the end of the cycle.
screen() {
  net=$1 title=$2; shift 2
  tmux -L "$SOCK" new-session -d -s bench -x 80 -y 25 "TERM=xterm-256color exec '$PROGRAM' '$net'"
  pid=$(tmux -L "$SOCK" display-message -p -t bench '#{pane_pid}')
  wait_text 'Brevilon v1.1'
  for k in "$@"; do tmux -L "$SOCK" send-keys -t bench "$k"; sleep 0.2; done
  wait_text "$title"
  sleep 0.2
  before=$(cpu_of "$pid")
  tmux -L "$SOCK" send-keys -t bench F8
  wait_text 'Cycle Done'
  after=$(cpu_of "$pid")
  tmux -L "$SOCK" kill-server
  echo "$before $after" | awk '{printf "%.4f\n", ($2 - $1) / 1e9}'
}
# The command's user and system time, to the microsecond.
command_cpu() {
  python3 -c 'import resource, subprocess, sys
def children():  # what this process has waited for so far
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime
before = children()
subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL)
print("%.4f" % (children() - before))' "$TRAIN" cycle "$1" "$WORK/out.net"
}
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

: >"$WORK/bs"; : >"$WORK/bc"; : >"$WORK/ks"; : >"$WORK/kc"
r=0
while [ $r -lt "$REPS" ]; do
  screen "$WORK/bep.net" 'Back Error Propagation' Right b >>"$WORK/bs"
  command_cpu "$WORK/bep.net" >>"$WORK/bc"
  screen "$WORK/koh.net" 'Kohonen Learning' Right Right k >>"$WORK/ks"
  command_cpu "$WORK/koh.net" >>"$WORK/kc"
  r=$((r + 1))
done
bs=$(median <"$WORK/bs") bc=$(median <"$WORK/bc") ks=$(median <"$WORK/ks") kc=$(median <"$WORK/kc")
echo "median of $REPS runs, CPU seconds"
echo "BEP F8 on screen: $bs s; brevilon-train cycle: $bc s; $(echo "$bs $bc" | awk '{printf "%.2f", $1 / $2}') x"
echo "Kohonen F8 on screen: $ks s; brevilon-train cycle: $kc s; $(echo "$ks $kc" | awk '{printf "%.2f", $1 / $2}') x"
