#!/usr/bin/env python3
"""Soak test: the real program in a pseudo-terminal, fed random keys.

Sessions one after another until the time is up. Each session starts the
program (built with ASan and UBSan) in an 80 x 25 pseudo-terminal, in a
directory of its own holding the samples, with or without them on the
command line, and types a random number of random keys the way a terminal
sends them. Then it stops typing and watches:

- the program must fall idle: a few Esc keys end any run, and then it may
  use next to no processor time while it waits for a key;
- Alt-X must end it at once from any key request, with status 0;
- it must never end otherwise (a random Quit ends it with status 0, which
  starts the next session), and no sanitizer may report anything.

Oper Sys runs /bin/true, so that random keys never reach a real shell.
Every session runs the program confined (tests/support/confine.sh): it can
write only its own directory and the sanitizers' one, whatever path the keys
type into the save dialog. The first session proves it: it saves the net
into /, the system's temporary directory and the checkout, which must stay
as they were, and then into its own directory, which must take the file.
Exits 1 on the first failure, after printing the keys that led to it.
"""

import argparse
import fcntl
import glob
import os
import pty
import random
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

KEYS = (
    [b"\r", b"\x1b", b"\t", b"\x7f", b" "]
    + [b"\x1b[A", b"\x1b[B", b"\x1b[C", b"\x1b[D"] * 4  # arrows, often
    + [b"\x1b[H", b"\x1b[F", b"\x1b[5~", b"\x1b[6~", b"\x1b[2~", b"\x1b[3~", b"\x1b[1;5D", b"\x1b[1;5C"]
    + [b"\x1bOP", b"\x1bOQ", b"\x1bOR", b"\x1bOS"]
    + [b"\x1b[15~", b"\x1b[17~", b"\x1b[18~", b"\x1b[19~", b"\x1b[20~", b"\x1b[21~"]
    + [b"\x1br", b"\x1bn", b"\x03", b"\x1c", b"\x1a"]  # Alt-R, Alt-N, Ctrl-C, Ctrl-\, Ctrl-Z
    # The views: Alt-L, Alt-A, Alt-W, Alt-M, Alt-U, Alt-K, Alt-G.
    + [b"\x1bl", b"\x1ba", b"\x1bw", b"\x1bm", b"\x1bu", b"\x1bk", b"\x1bg"]
    + [bytes([c]) for c in b"0123456789.-abcdefklmnopqrstxyzABDKNQSY*?/"]
)
ALT_X = b"\x1bx"
IDLE_TICKS_PER_SECOND = 10  # a spinning loop uses about 100
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


class Failure(Exception):
    pass


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


CONFINE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "confine.sh")


def confined(writable, command):
    """The command line that runs command where only the writable directories can be written."""
    line = [CONFINE]
    for d in writable:
        line += ["--writable", d]
    return line + ["--"] + command


class Session:
    def __init__(self, program, workdir, args, env, writable):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(workdir)
            line = confined(writable, [program] + args)
            os.execve(line[0], line, env)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.status = None

    def drain(self, seconds):
        """Reads what the program writes for this long (its output must not block it)."""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    if not os.read(self.fd, 65536):
                        return
                except OSError:
                    return

    def send(self, data):
        try:
            os.write(self.fd, data)
        except OSError:
            pass

    def ended(self):
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid != 0:
                self.status = status
        return self.status is not None

    def wait_end(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if self.ended():
                return True
            self.drain(0.02)
        return self.ended()

    def kill(self):
        if not self.ended():
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.fd)


def describe(status):
    if os.WIFEXITED(status):
        return f"exit status {os.WEXITSTATUS(status)}"
    return f"signal {os.WTERMSIG(status)}"


def check_ended_well(session):
    if not (os.WIFEXITED(session.status) and os.WEXITSTATUS(session.status) == 0):
        raise Failure(f"the program ended with {describe(session.status)}")


def check_reports(logs):
    reports = glob.glob(os.path.join(logs, "*"))
    if reports:
        with open(reports[0], errors="replace") as f:
            print(f.read()[:6000], file=sys.stderr)
        raise Failure(f"a sanitizer reported: {reports[0]}")


def new_workdir(samples):
    workdir = tempfile.mkdtemp(prefix="brevilon-soak-")
    for name in ("xor.net", "xor.dbf", "letters.net", "letters.dbf"):
        shutil.copy(os.path.join(samples, name), workdir)
    return workdir


def probe_confinement(program, samples, env, logs, sent):
    """Saves through the dialog into directories outside the session's own, then into its own."""
    workdir = new_workdir(samples)
    name = f"p{os.getpid() % 100000}.net"
    here = os.path.dirname(os.path.abspath(__file__))
    outside = ["/", os.path.dirname(workdir) + "/", here + "/"]
    there_before = [d for d in outside if os.path.lexists(d + name)]
    try:
        s = Session(program, workdir, [], env, [workdir, logs])
        try:
            s.drain(0.5)
            for directory in outside + [workdir + "/"]:
                # S takes the start-up banner away and opens Save Net; B
                # picks BEP. What is typed replaces the proposals; a save
                # refused because nothing outside may be written shows
                # "Cannot Write File." until a key (Y, which in the File
                # menu does nothing).
                for key in [b"s", b"b", directory.encode(), b"\x1b[B", name.encode(), b"\r", b"y"]:
                    sent.append(key)
                    s.send(key)
                    s.drain(0.3)
                    if s.ended():
                        raise Failure(f"the program ended while the probe saved into {directory}")
            sent.append(ALT_X)
            s.send(ALT_X)
            if not s.wait_end(15):
                raise Failure("Alt-X did not end the program within 15 s: a hang")
            check_ended_well(s)
        finally:
            s.kill()
            check_reports(logs)
        written = [d + name for d in outside if d not in there_before and os.path.lexists(d + name)]
        for path in written:
            os.remove(path)
        if written:
            raise Failure(f"the program wrote outside its directory: {written} (removed again)")
        if not os.path.exists(os.path.join(workdir, name)):
            raise Failure("the probe's save into its own directory did not happen: the keys missed the dialog")
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def run_session(program, samples, rng, env, logs, sent):
    workdir = new_workdir(samples)
    try:
        args = rng.choice([[], ["xor.net", "xor.dbf"], ["letters.net", "letters.dbf"]])
        sent.append(f"args {args}")
        s = Session(program, workdir, args, env, [workdir, logs])
        try:
            s.drain(0.5)
            for _ in range(rng.randint(20, 600)):
                key = rng.choice(KEYS)
                sent.append(key)
                s.send(key)
                s.drain(rng.choice([0, 0, 0.001, 0.005, 0.02]))
                if s.ended():
                    check_ended_well(s)  # a random Quit
                    return "quit"
            # Any run ends with a key; then the program waits without work.
            for _ in range(3):
                s.send(b"\x1b")
                s.drain(0.3)
            settle_end = time.monotonic() + 30
            while True:
                if s.ended():
                    check_ended_well(s)
                    return "quit"
                before = cpu_ticks(s.pid)
                s.drain(1.0)
                used = cpu_ticks(s.pid) - before
                if used * 100 <= IDLE_TICKS_PER_SECOND * CLOCK_TICKS:
                    break
                if time.monotonic() > settle_end:
                    raise Failure(f"still busy 30 s after the last key ({used} ticks a second): a hang")
                s.send(b"\x1b")
            sent.append(ALT_X)
            s.send(ALT_X)
            if not s.wait_end(15):
                raise Failure("Alt-X did not end the program within 15 s: a hang")
            check_ended_well(s)
            return "alt-x"
        finally:
            s.kill()
            check_reports(logs)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--seconds", type=float, default=180, help="0: the confinement's probe alone")
    parser.add_argument("--seed", type=int, default=None)
    opts = parser.parse_args()
    program = os.path.abspath(opts.program)
    samples = os.path.join(here, "..", "..", "samples")
    seed = opts.seed if opts.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    logs = tempfile.mkdtemp(prefix="brevilon-soak-logs-")
    env = {
        "PATH": "/usr/bin:/bin",
        "HOME": "/nonexistent",
        "TERM": "xterm-256color",
        "LANG": "C.UTF-8",
        "SHELL": "/bin/true",
        "ASAN_OPTIONS": f"log_path={logs}/asan:detect_leaks=1",
        "UBSAN_OPTIONS": f"log_path={logs}/ubsan:print_stacktrace=1:halt_on_error=1",
    }
    how = subprocess.run([CONFINE, "--describe", "--writable", logs], capture_output=True, text=True)
    if how.returncode != 0:
        print(f"soak: the program cannot be confined: {how.stderr.strip()}", file=sys.stderr)
        return 1
    print(f"soak: {program}, {opts.seconds:g} s, seed {seed}; the program runs {how.stdout.strip()} and its own")
    root_before = set(os.listdir("/"))
    end = time.monotonic() + opts.seconds
    counts = {"quit": 0, "alt-x": 0}
    keys = 0
    try:
        sent = []
        try:
            probe_confinement(program, samples, env, logs, sent)
        except Failure as f:
            print(f"soak: FAILED in the confinement's probe: {f}", file=sys.stderr)
            print(f"soak: the keys of the probe: {sent}", file=sys.stderr)
            return 1
        print("soak: the probe's saves into /, the temporary directory and the checkout were refused")
        while time.monotonic() < end:
            sent = []
            try:
                counts[run_session(program, samples, rng, env, logs, sent)] += 1
            except Failure as f:
                print(f"soak: FAILED after {sum(counts.values())} sessions: {f}", file=sys.stderr)
                print(f"soak: seed {seed}; the keys of the failing session: {sent}", file=sys.stderr)
                return 1
            keys += sum(1 for k in sent if isinstance(k, bytes))
    finally:
        shutil.rmtree(logs, ignore_errors=True)
    appeared = sorted(set(os.listdir("/")) - root_before)
    if appeared:
        print(f"soak: FAILED: new in / during the run: {appeared}", file=sys.stderr)
        return 1
    print(f"soak: {sum(counts.values())} sessions ({counts['alt-x']} ended by Alt-X, "
          f"{counts['quit']} by a Quit among the keys), {keys} keys, no failure")
    return 0


if __name__ == "__main__":
    sys.exit(main())
