#!/bin/sh
# What a record and the screen cost on top of the learning, in the build
# `make` produces (build/, RelWithDebInfo):
#   1. brevilon-train batch at one sweep per record against its own sweep: a
#      4-layer BEP net over a generated 10,000 x 22 table. The sweep is what
#      --cycles 5 adds over --cycles 1, divided by the 4 extra sweeps.
#   2. F9 on screen against brevilon-train batch: the real program in tmux
#      (80 x 25), the same net and table and passes, CPU time of the program
#      from F9 until "Dbase Batch Done..." against the CPU time of the
#      command; BEP (1 sweep per record) and a 20 x 49 Kohonen map (radius 3,
#      1 presentation per record).
#   3. A 100,000-record table: the largest resident memory of brevilon-train
#      batch and of the program through F9 (one pass each), and the record
#      count brevilon-train says it trained on.
# CPU times (user + system) of the measured process only; every figure is the
# median of REPS runs (default 5), the kinds interleaved within each run.
#   bench/run_io_bench.sh   (from the source tree; installs tmux and GNU time when missing; python3)
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
REPS=${REPS:-5}
JOBS=${JOBS:-6}

if ! command -v tmux >/dev/null 2>&1 || [ ! -x /usr/bin/time ]; then
  apt-get update && apt-get install -y tmux time
fi
make build BUILD="$BUILD" JOBS="$JOBS" >/dev/null

WORK=$(mktemp -d)
SOCK="brevilon-io-bench-$$"
trap 'tmux -L "$SOCK" kill-server 2>/dev/null || true; rm -rf "$WORK"' EXIT

python3 - "$WORK" <<'PY'
import random, sys
random.seed(11)
for name, count in (('table', 10000), ('large', 100000)):
    with open('%s/%s.csv' % (sys.argv[1], name), 'w') as f:
        f.write(','.join('F%d' % (i + 1) for i in range(22)) + '\n')
        for _ in range(count):
            f.write(','.join('%.4f' % random.random() for _ in range(22)) + '\n')
PY
"$BUILD/brevilon-dbf" import "$WORK/table.csv" "$WORK/table.dbf" >/dev/null
"$BUILD/brevilon-dbf" import "$WORK/large.csv" "$WORK/large.dbf" >/dev/null
"$BUILD/brevilon-train" new bep "$WORK/bep1.net" --seed 1 --cycles 1 --passes 1 >/dev/null
"$BUILD/brevilon-train" new bep "$WORK/bep.net" --seed 1 --cycles 1 --passes "${BEP_PASSES:-40}" >/dev/null
"$BUILD/brevilon-train" new kohonen "$WORK/koh.net" --seed 1 --rows 20 --cols 49 \
  --rates 0.5,0.3,0.2 --randomize --normalize --cycles 1 --passes "${KOH_PASSES:-20}" >/dev/null

BUILD="$BUILD" WORK="$WORK" REPS="$REPS" SOCK="$SOCK" python3 - <<'PY'
import os, resource, statistics, subprocess, time

build, work, reps, sock = os.environ['BUILD'], os.environ['WORK'], int(os.environ['REPS']), os.environ['SOCK']
train = os.path.join(build, 'brevilon-train')
program = os.path.abspath(os.path.join(build, 'brevilon'))
tick = os.sysconf('SC_CLK_TCK')

def child_cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime

def train_cpu(*args):
    before = child_cpu()
    subprocess.run([train, *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return child_cpu() - before

def tmux(*args):
    return subprocess.run(['tmux', '-L', sock, *args], check=True, capture_output=True, text=True).stdout

def screen():
    return tmux('capture-pane', '-p', '-t', 'bench')

def wait_for(text, timeout=600):
    end = time.time() + timeout
    while time.time() < end:
        if text in screen():
            return
        time.sleep(0.02)
    raise SystemExit('timed out waiting for %r:\n%s' % (text, screen()))

def proc_cpu(pid):
    with open('/proc/%d/stat' % pid) as f:
        fields = f.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / tick

def peak_kib(pid):
    with open('/proc/%d/status' % pid) as f:
        for line in f:
            if line.startswith('VmHWM:'):
                return int(line.split()[1])
    return 0

peak = {}

def screen_cpu(net, opening_keys, workspace_title, table='table.dbf'):
    tmux('new-session', '-d', '-s', 'bench', '-x', '80', '-y', '25',
         'cd %s && exec %s %s %s' % (work, program, net, table))
    try:
        pid = int(tmux('display-message', '-p', '-t', 'bench', '#{pane_pid}').strip())
        wait_for('Brevilon v1.1')
        for k in opening_keys:
            tmux('send-keys', '-t', 'bench', *k)
            time.sleep(0.2)
        wait_for(workspace_title)
        time.sleep(0.2)
        before = proc_cpu(pid)
        tmux('send-keys', '-t', 'bench', 'F9')
        wait_for('Dbase Batch Done...')
        peak[table] = peak_kib(pid)
        return proc_cpu(pid) - before
    finally:
        subprocess.run(['tmux', '-L', sock, 'kill-server'], capture_output=True)

bep, koh = os.path.join(work, 'bep.net'), os.path.join(work, 'koh.net')
table, out = os.path.join(work, 'table.dbf'), os.path.join(work, 'out.net')
rows = {k: [] for k in ('t1', 't5', 'bep_screen', 'koh_train', 'koh_screen')}
for _ in range(reps):
    rows['t1'].append(train_cpu('batch', bep, table, out, '--cycles', '1'))
    rows['t5'].append(train_cpu('batch', bep, table, out, '--cycles', '5'))
    rows['bep_screen'].append(screen_cpu('bep.net', [['Right'], ['b']], 'Back Error Propagation'))
    rows['koh_train'].append(train_cpu('batch', koh, table, out))
    rows['koh_screen'].append(screen_cpu('koh.net', [['Right'], ['Right'], ['k']], 'Kohonen Learning'))

def passes(net):
    text = subprocess.run([train, 'show', net], check=True, capture_output=True, text=True).stdout
    for line in text.splitlines():
        if 'Batch Dbase' in line or 'Dbase Bat' in line:
            return int(line.split()[-1])
    raise SystemExit('no pass count in:\n' + text)

med = {k: statistics.median(v) for k, v in rows.items()}
n_bep = 10000 * passes(bep)
n_koh = 10000 * passes(koh)
per_record = med['t1'] / n_bep * 1e6
sweep = (med['t5'] - med['t1']) / (4 * n_bep) * 1e6
print('median of %d runs, CPU seconds' % reps)
print('BEP train batch, cycles 1:   %.3f s (%d records), %.2f us per record' % (med['t1'], n_bep, per_record))
print('BEP train batch, cycles 5:   %.3f s, sweep %.2f us' % (med['t5'], sweep))
print('  per record / sweep:        %.2f' % (per_record / sweep))
print('BEP F9 on screen:            %.3f s, %.2f x the command' % (med['bep_screen'], med['bep_screen'] / med['t1']))
print('Kohonen train batch:         %.3f s (%d records)' % (med['koh_train'], n_koh))
print('Kohonen F9 on screen:        %.3f s, %.2f x the command' % (med['koh_screen'], med['koh_screen'] / med['koh_train']))

# The 100,000-record table, one pass.
large = os.path.join(work, 'large.dbf')
timed = subprocess.run(['/usr/bin/time', '-f', '%M', train, 'batch', os.path.join(work, 'bep1.net'), large, out],
                       check=True, capture_output=True, text=True)
said = [l for l in timed.stdout.splitlines() if l.startswith('trained on')]
print('100,000 records, brevilon-train: %s; peak memory %d KiB' % (said[0] if said else '?', int(timed.stderr.split()[-1])))
screen_cpu('bep1.net', [['Right'], ['b']], 'Back Error Propagation', 'large.dbf')
print('100,000 records, F9 on screen: peak memory %d KiB' % peak['large.dbf'])
PY
