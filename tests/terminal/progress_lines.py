#!/usr/bin/env python3
"""Progress lines on a terminal: Rasterhold's "size k of n" lines with the
time left, Pencaster's, Flitterdeck's and Trellisor's line when each test
starts, each run once with its standard output on a pseudo-terminal and
once on a pipe, where no progress text may appear.

Usage (under scripts/with-xvfb):
  progress_lines.py PENCASTER FLITTERDECK TRELLISOR RASTERHOLD
"""
import os
import pty
import re
import subprocess
import sys
import tempfile

pencaster, flitterdeck, trellisor, rasterhold = (os.path.abspath(p) for p in sys.argv[1:5])
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


def on_pty(argv, cwd):
    """Runs argv with its standard output on a pseudo-terminal (standard
    error to a file); its exit status and output lines."""
    master, slave = pty.openpty()
    with open(os.path.join(cwd, "stderr.txt"), "wb") as err:
        proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=slave, stderr=err)
    os.close(slave)
    out = b""
    while True:
        try:
            data = os.read(master, 65536)
        except OSError:  # the pty's other side is closed: the program ended
            break
        if not data:
            break
        out += data
    os.close(master)
    status = proc.wait(timeout=120)
    return status, out.decode().replace("\r\n", "\n").splitlines()


def on_pipe(argv, cwd):
    done = subprocess.run(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=120)
    return done.returncode, done.stdout.decode().splitlines()


def both_ways(argv):
    """The program's output lines on a terminal and on a pipe, each run in a
    folder of its own."""
    runs = []
    for way in (on_pty, on_pipe):
        with tempfile.TemporaryDirectory() as cwd:
            status, lines = way(argv, cwd)
            check(status == 0, f"{os.path.basename(argv[0])} on a {way.__name__[3:]} ended with {status}")
            runs.append(lines)
    return runs


def same_lines_beside(progress, tty_lines, pipe_lines, program):
    """Without its progress lines, the terminal's output is the pipe's: as
    many lines, each beginning with the same word (the figures differ)."""
    rest = [line for line in tty_lines if not progress.match(line)]
    check(len(rest) == len(pipe_lines) and
          all(a.split()[:1] == b.split()[:1] for a, b in zip(rest, pipe_lines)),
          f"{program}: the terminal's other lines differ from the pipe's:\n{rest}\n{pipe_lines}")
    check(not any(progress.match(line) or line.startswith(program + ": ") for line in pipe_lines),
          f"{program}: progress text on a pipe: {pipe_lines}")


# Rasterhold: three sizes (MAXSIZE 2: 0.5, 1 and 2 MB); five parts each, in
# order, before the size's result line; the first size has nothing to go
# by, the others give a time left.
size_line = re.compile(r"^rasterhold: size (\d) of (\d) \(([\d.]+) MB\), (\w+); (.*)$")
parts = ["enlarge", "save", "load", "scroll", "rotate"]
tty, pipe = both_ways([rasterhold, "AUTO", "MAXSIZE", "2", "RUNSECS", "1"])
seen = []  # (size, part) in the order printed, a result line as (size, None)
for line in tty:
    m = size_line.match(line)
    if m:
        size, count, mb, part, left = int(m[1]), int(m[2]), m[3], m[4], m[5]
        check(count == 3, f"rasterhold: not 'of 3': {line}")
        check(mb == ["0.5", "1.0", "2.0"][size - 1], f"rasterhold: size {size} is not of its MB: {line}")
        if size == 1:
            check(left == "estimating the time left", f"rasterhold: a time left before any size ended: {line}")
        else:
            check(re.fullmatch(r"about (\d+ min )?\d+ s left|about \d+ min left|less than a second left", left),
                  f"rasterhold: no time left: {line}")
        seen.append((size, part))
    elif re.match(r"^ +\d+ +[\d.]+ MB ", line):
        seen.append((len([p for p in seen if p[1] is None]) + 1, None))
want = [(size, part) for size in (1, 2, 3) for part in parts + [None]]
check(seen == want, f"rasterhold: the lines are not each part of each size before its result line:\n{tty}")
same_lines_beside(size_line, tty, pipe, "rasterhold")

# With MINTIME a size has only its enlarge, save and load.
tty, pipe = both_ways([rasterhold, "AUTO", "MAXSIZE", "1", "MINTIME"])
check([size_line.match(l)[4] for l in tty if size_line.match(l)] == ["enlarge", "save", "load"] * 2,
      f"rasterhold MINTIME: not enlarge, save and load of each size:\n{tty}")
same_lines_beside(size_line, tty, pipe, "rasterhold")

# Pencaster: eight tests of a second, named by the log's column headings
# (read from the log the run wrote), each line before the test's result.
test_line = re.compile(r"^(pencaster|flitterdeck|trellisor): test (\d) of (\d), ([^,]+), (.+)$")
with tempfile.TemporaryDirectory() as cwd:
    status, tty = on_pty([pencaster, "RUN", "SECS", "1"], cwd)
    check(status == 0, f"pencaster on a pty ended with {status}")
    with open(os.path.join(cwd, "VideoLog.txt")) as log:
        headings = next(line for line in log if line.startswith("  Resolution")).split()[1:]
starts = [test_line.match(l) for l in tty if test_line.match(l)]
check([(m[2], m[3], m[4], m[5]) for m in starts] == [(str(k), "8", headings[k - 1], "1 s") for k in range(1, 9)],
      f"pencaster: not a line for each of its tests, named by the log's headings {headings}:\n{tty}")
line_of_test = [i for i, l in enumerate(tty) if test_line.match(l)]
check(all(not test_line.match(tty[i + 1]) for i in line_of_test if i + 1 < len(tty)),
      f"pencaster: a test's line is not followed by its result:\n{tty}")
with tempfile.TemporaryDirectory() as cwd:
    status, pipe = on_pipe([pencaster, "RUN", "SECS", "1"], cwd)
    check(status == 0, f"pencaster on a pipe ended with {status}")
same_lines_beside(test_line, tty, pipe, "pencaster")

# Flitterdeck's fourth test alone: one test of one, with its own length (2 s,
# whatever SECS says).
tty, pipe = both_ways([flitterdeck, "RUN", "SECS", "1", "T4"])
starts = [l for l in tty if test_line.match(l)]
check(starts == ["flitterdeck: test 1 of 1, bltrect +vsynch, 2 s"], f"flitterdeck T4: {tty}")
same_lines_beside(test_line, tty, pipe, "flitterdeck")

# Trellisor's second test alone, named by its two heading words.
tty, pipe = both_ways([trellisor, "A", "S", "5", "T", "2"])
starts = [l for l in tty if test_line.match(l)]
check(starts == ["trellisor: test 1 of 1, WireEgg Vsync, 5 s"], f"trellisor T 2: {tty}")
same_lines_beside(test_line, tty, pipe, "trellisor")

if failures:
    sys.exit(1)
print("progress lines: all checks passed")
