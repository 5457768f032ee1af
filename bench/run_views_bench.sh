#!/bin/sh
# What the views cost, in the build `make` produces (build/, RelWithDebInfo):
#   1. F9 on screen with --figures against the same F9 without them, and
#      both against F9 of an earlier revision that kept no error history
#      (BASE, default where this work left main): the real program in tmux
#      (80 x 25), CPU time from F9 until "Dbase Batch Done..."; a 4-layer BEP
#      net over a generated 10,000 x 22 table at one sweep per record
#      (BEP_PASSES, default 20), and a 20 x 49 Kohonen map (radius 3) at one
#      presentation per record (KOH_PASSES, default 10).
#   2. Alt-A on a 100,000-record table against one Batch pass of the same net
#      on it: CPU time from the key until the test's window shows, against
#      that of F9 at one pass.
#   3. Undo's keeping of the net against the commands it precedes, and the
#      error the history measures per sweep or presentation against the
#      sweep and the step themselves (bench/views_bench.cpp and the engine
#      benchmarks, built with the same flags in build-bench-views/, pinned to
#      BENCH_CORE, default 2).
# Every figure is the median of REPS runs (default 5), the kinds interleaved.
#   bench/run_views_bench.sh   (from the source tree; installs tmux when missing; python3)
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
REPS=${REPS:-5}
JOBS=${JOBS:-6}
BASE=${BASE:-$(git merge-base HEAD main)}

if ! command -v tmux >/dev/null 2>&1; then
  apt-get update && apt-get install -y tmux
fi
make build BUILD="$BUILD" JOBS="$JOBS" >/dev/null
# The earlier revision from its files alone, built as make builds.
base_sha=$(git rev-parse --short "$BASE")
BASE_SRC=build-revisions/views-$base_sha
if [ ! -x "$BASE_SRC/build/brevilon" ]; then
  rm -rf "$BASE_SRC" && mkdir -p "$BASE_SRC"
  git archive "$BASE" | tar -x -C "$BASE_SRC"
  cmake -S "$BASE_SRC" -B "$BASE_SRC/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BASE_SRC/build" -j "$JOBS" --target brevilon >/dev/null
fi
cmake -S . -B build-bench-views -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVILON_BENCH=ON >/dev/null
cmake --build build-bench-views -j "$JOBS" --target views_bench bep_engine_bench koh_engine_bench >/dev/null

WORK=$(mktemp -d)
SOCK="brevilon-views-bench-$$"
trap 'rm -rf "$WORK"' EXIT

python3 - "$WORK" <<'PY'
import random, sys
random.seed(11)
for name, count in (('table', 10000), ('large', 100000)):
    with open('%s/%s.csv' % (sys.argv[1], name), 'w') as f:
        f.write(','.join('F%d' % (i + 1) for i in range(22)) + '\n')
        for _ in range(count):
            f.write(','.join('%.4f' % random.random() for _ in range(22)) + '\n')
PY
TRAIN="$BUILD/brevilon-train"
"$BUILD/brevilon-dbf" import "$WORK/table.csv" "$WORK/table.dbf" >/dev/null
"$BUILD/brevilon-dbf" import "$WORK/large.csv" "$WORK/large.dbf" >/dev/null
"$TRAIN" new bep "$WORK/bep.net" --seed 1 --cycles 1 --passes "${BEP_PASSES:-20}" >/dev/null
"$TRAIN" new bep "$WORK/bep1.net" --seed 1 --cycles 1 --passes 1 >/dev/null
for n in koh:"${KOH_PASSES:-10}" koh1:1; do
  "$TRAIN" new kohonen "$WORK/${n%%:*}.net" --seed 1 --rows 20 --cols 49 --rates 0.5,0.3,0.2 \
    --randomize --normalize --cycles 1 --passes "${n#*:}" >/dev/null
done

# The engines run the widest kernel set the processor offers.
kernels=SSE2
grep -qw avx2 /proc/cpuinfo && grep -qw fma /proc/cpuinfo && kernels=AVX2
grep -qw avx512f /proc/cpuinfo && kernels=AVX-512
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores," \
  "load $(cut -d' ' -f1-3 /proc/loadavg); kernel set: $kernels"

NEW=$(cd "$BUILD" && pwd)/brevilon OLD=$(cd "$BASE_SRC/build" && pwd)/brevilon BASE_SHA="$base_sha" \
WORK="$WORK" REPS="$REPS" SOCK="$SOCK" python3 - <<'PY'
import os, statistics, subprocess, time

work, reps, sock = os.environ['WORK'], int(os.environ['REPS']), os.environ['SOCK']
new, old = os.environ['NEW'], os.environ['OLD']

# Each session on a server of its own: a server just killed may still hold
# its socket.
sessions = 0

def tmux(*args):
    return subprocess.run(['tmux', '-L', '%s-%d' % (sock, sessions), *args], check=True, capture_output=True,
                          text=True).stdout

def screen():
    return tmux('capture-pane', '-p', '-t', 'bench')

def wait_for(text, timeout=900):
    end = time.time() + timeout
    while time.time() < end:
        if text in screen():
            return
        time.sleep(0.01)
    raise SystemExit('timed out waiting for %r:\n%s' % (text, screen()))

# CPU time in seconds from the scheduler (the tick counts of /proc/PID/stat
# are 10 ms coarse).
def cpu(pid):
    with open('/proc/%d/schedstat' % pid) as f:
        return int(f.read().split()[0]) / 1e9

def session(program, options, net, table, keys, title):
    global sessions
    sessions += 1
    tmux('new-session', '-d', '-s', 'bench', '-x', '80', '-y', '25',
         'cd %s && TERM=xterm-256color exec %s %s %s %s' % (work, program, options, net, table))
    pid = int(tmux('display-message', '-p', '-t', 'bench', '#{pane_pid}').strip())
    wait_for('Brevilon v1.1')
    for k in keys:
        tmux('send-keys', '-t', 'bench', k)
        time.sleep(0.2)
    wait_for(title)
    time.sleep(0.2)
    return pid

def close():
    subprocess.run(['tmux', '-L', '%s-%d' % (sock, sessions), 'kill-server'], capture_output=True)

def f9(program, options, net, keys, title):
    pid = session(program, options, net, 'table.dbf', keys, title)
    try:
        before = cpu(pid)
        tmux('send-keys', '-t', 'bench', 'F9')
        wait_for('Dbase Batch Done...')
        return cpu(pid) - before
    finally:
        close()

# One Batch pass over the large table, then Alt-A on it in the same program.
def pass_and_test(net, keys, title):
    pid = session(new, '', net, 'large.dbf', keys, title)
    try:
        before = cpu(pid)
        tmux('send-keys', '-t', 'bench', 'F9')
        wait_for('Dbase Batch Done...')
        one_pass = cpu(pid) - before
        time.sleep(0.3)
        before = cpu(pid)
        tmux('send-keys', '-t', 'bench', 'M-a')
        wait_for('[ Test ]')
        return one_pass, cpu(pid) - before
    finally:
        close()

bep = (['Right', 'b'], 'Back Error Propagation')
koh = (['Right', 'Right', 'k'], 'Kohonen Learning')
rows = {k: [] for k in ('bep_old', 'bep_new', 'bep_fig', 'koh_old', 'koh_new', 'koh_fig',
                        'bep_pass', 'bep_test', 'koh_pass', 'koh_test')}
for _ in range(reps):
    rows['bep_old'].append(f9(old, '', 'bep.net', *bep))
    rows['bep_new'].append(f9(new, '', 'bep.net', *bep))
    rows['bep_fig'].append(f9(new, '--figures', 'bep.net', *bep))
    rows['koh_old'].append(f9(old, '', 'koh.net', *koh))
    rows['koh_new'].append(f9(new, '', 'koh.net', *koh))
    rows['koh_fig'].append(f9(new, '--figures', 'koh.net', *koh))
    p, t = pass_and_test('bep1.net', *bep)
    rows['bep_pass'].append(p)
    rows['bep_test'].append(t)
    p, t = pass_and_test('koh1.net', *koh)
    rows['koh_pass'].append(p)
    rows['koh_test'].append(t)

med = {k: statistics.median(v) for k, v in rows.items()}
print('median of %d runs, CPU seconds (before: %s)' % (reps, os.environ['BASE_SHA']))
for p, name in (('bep', 'BEP F9, 10,000 records'), ('koh', 'Kohonen F9, 10,000 records')):
    print('%-28s before %.3f  now %.3f  with --figures %.3f' % (name, med[p + '_old'], med[p + '_new'], med[p + '_fig']))
    print('%-28s now / before %.4f   --figures / without %.4f' % ('', med[p + '_new'] / med[p + '_old'],
                                                                   med[p + '_fig'] / med[p + '_new']))
for p, name in (('bep', 'BEP'), ('koh', 'Kohonen')):
    print('%-8s 100,000 records: one Batch pass %.3f, Alt-A %.3f, Alt-A / pass %.3f' %
          (name, med[p + '_pass'], med[p + '_test'], med[p + '_test'] / med[p + '_pass']))
PY
for b in "views_bench" "bep_engine_bench --benchmark_filter=BM_BepSweep/layers:4\$" \
  "koh_engine_bench --benchmark_filter=BM_KohStep/radius:3/auto_norm:0"; do
  # shellcheck disable=SC2086 # the benchmark and its filter are two words
  taskset -c "${BENCH_CORE:-2}" build-bench-views/$b --benchmark_repetitions=5 --benchmark_color=false \
    --benchmark_report_aggregates_only=true 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g' | grep median
done
