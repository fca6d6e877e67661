#!/usr/bin/env python3
"""The logbook command on the hand-checked samples: import, re-import,
damaged blocks, records winning over text, compare with its ratios and
verdicts, and export read back with Python's csv and json modules.

    cli_test.py LOGBOOK DATA_DIR
"""
import csv
import io
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

LOGBOOK = DATA = None

# Pencaster's tests and the decimals its log prints them with.
PENCASTER = [("BitBlt1", 2), ("Ellipse", 3), ("Rectfill", 2), ("SetPixel", 3), ("DrawLine", 2), ("BitBlt2", 2),
             ("Lines10K", 2), ("Ellips1K", 2)]


def pencaster_log(rows):
    """A Pencaster block whose header-less rows are the runs: one row of
    eight values a run."""
    with open(os.path.join(DATA, "repeat_a.txt")) as f:
        header = "".join(f.readlines()[:10])
    text = header
    for values in rows:
        text += " 1024  768 32" + "".join("%9.*f" % (d, v) for (_, d), v in zip(PENCASTER, values)) + "\n"
    return text


def unprintable(data):
    """The bytes of data a terminal would take as controls (C0 but the line
    feed, DEL, and the C1 controls in their UTF-8 form)."""
    text = data.decode("utf-8", errors="replace")
    return [c for c in text if (ord(c) < 0x20 and c != "\n") or 0x7f <= ord(c) <= 0x9f]


class Logbook(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.db = os.path.join(self.tmp.name, "logbook.sqlite")

    def tearDown(self):
        self.tmp.cleanup()

    def run_logbook(self, *args, status=0, env=None):
        done = subprocess.run([LOGBOOK, "--db", self.db, *args], capture_output=True, text=True, env=env)
        self.assertEqual(done.returncode, status, f"{args}: {done.stdout}\n{done.stderr}")
        return done

    def data(self, name):
        return os.path.join(DATA, name)

    def write(self, name, text, mode="w"):
        path = os.path.join(self.tmp.name, name)
        with open(path, mode) as f:
            f.write(text)
        return path

    def test_too_few_runs_are_said_so_and_cannot_pass_a_gate(self):
        # Every test 40 % slower in B. Three runs a side: the smallest p the
        # U test can give is 2/C(6,3) = 0.1, never below 0.05; five a side
        # give 2/C(10,5) = 0.0079.
        def logs(runs):
            a = [[v * (1 + 0.01 * i) for v in (100, 10, 1000, 3, 370, 6400, 125, 134)] for i in range(runs)]
            b = [[v * 0.6 for v in row] for row in a]
            return self.write(f"a{runs}.txt", pencaster_log(a)), self.write(f"b{runs}.txt", pencaster_log(b))
        a3, b3 = logs(3)
        done = self.run_logbook("compare", "--fail-on-regression", "--label", "before", "--label", "after", a3, b3,
                                status=3)
        rows = [l for l in done.stdout.splitlines() if l.startswith("  ") and "Mpixels/s" in l or "frames/s" in l]
        self.assertEqual(len(rows), 8, done.stdout)
        for row in rows:
            self.assertRegex(row, r" 0\.600  0\.1000  too few runs$")
        self.assertIn("  test     unit      before median after median     B/A       p  verdict\n", done.stdout)
        self.assertIn("A: before (file ", done.stdout)
        self.assertIn("too few runs: with 3 runs of A and 3 of B the smallest p the U test can give is 0.1000; "
                      "p < 0.05 takes at least 4 runs a side", done.stdout)
        self.assertIn("cannot tell whether B is slower: 8 tests had too few runs", done.stderr)
        # Without the gate the table is the answer: status 0.
        self.run_logbook("compare", a3, b3)
        a5, b5 = logs(5)
        done = self.run_logbook("compare", "--fail-on-regression", a5, b5, status=1)
        self.assertEqual(len(re.findall(r" 0\.600  0\.0079  slower$", done.stdout, re.M)), 8, done.stdout)
        self.assertNotIn("too few", done.stdout)
        # At --level 0.2, 3 a side reach it (0.1 < 0.2).
        self.run_logbook("compare", "--fail-on-regression", "--level", "0.2", a3, b3, status=1)
        self.run_logbook("compare", "--label", "x", "--label", "y", "--label", "z", a3, b3, status=2)
        self.run_logbook("compare", "--label", "two\nlines", a3, b3, status=2)
        self.run_logbook("compare", "--level", "0", a3, b3, status=2)

    def test_the_names_a_user_gives_are_kept(self):
        # A record imported with --machine is that machine's, not its
        # host's; the record that replaces a text block keeps the name both
        # were given, so two named machines never collapse into one host.
        self.run_logbook("import", "--machine", "depth24", self.data("trellisor_forms.txt"))
        out = self.run_logbook("import", "--machine", "depth24", self.data("records.jsonl"), status=3).stdout
        self.assertIn("1 text run replaced by records", out)
        listed = self.run_logbook("list", "--machine", "depth24", "--all").stdout.splitlines()
        self.assertEqual(len(listed), 1 + 10)
        self.assertEqual(len([l for l in listed if "(record)" in l]), 1)
        self.run_logbook("list", "--machine", "lab1", status=4)  # the record's host
        # rename-machine moves the runs; a comparison under the new names
        # is the one under the old.
        self.run_logbook("import", "--machine", "labA", self.data("repeat_a.txt"))
        self.run_logbook("import", "--machine", "labB", self.data("repeat_b.txt"))
        before = self.run_logbook("compare", "--all", "labA", "labB").stdout
        out = self.run_logbook("rename-machine", "labB", "after").stdout
        self.assertEqual(out, 'machine "labB": 5 runs now under the name "after"\n')
        after = self.run_logbook("compare", "--all", "labA", "after").stdout
        self.assertEqual(after.replace("machine after", "machine labB"), before)
        self.run_logbook("compare", "--all", "labA", "labB", status=1)
        out = self.run_logbook("rename-machine", "labA", "after").stdout
        self.assertIn('5 runs joined the runs of machine "after"', out)
        self.assertEqual(len(self.run_logbook("list", "--machine", "after", "--all").stdout.splitlines()), 1 + 10)
        done = self.run_logbook("rename-machine", "labX", "other", status=1)
        self.assertIn('"labX" is no file, run or machine of the logbook', done.stderr)
        # Names that would split a listing's rows or drive the terminal are
        # refused, and nothing is stored under them.
        stored = self.run_logbook("list", "--all").stdout
        for bad in ("two\nlines", "esc\x1b[2J", "del\x7f", ""):
            self.run_logbook("rename-machine", "after", bad, status=2)
            self.run_logbook("import", "--machine", bad, self.data("flitterdeck_forms.txt"), status=2)
        self.assertEqual(self.run_logbook("list", "--all").stdout, stored)

    def test_nothing_selected_is_no_success_and_a_mistyped_store_is_not_made(self):
        self.run_logbook("import", "--machine", "labA", self.data("repeat_a.txt"))
        out = os.path.join(self.tmp.name, "out.csv")
        cases = [  # (arguments, status, message)
            (["compare", "--program", "pencastr", "labA", "labA"], 2,
             'no program is named "pencastr" (did you mean pencaster?); the programs are pencaster, flitterdeck, '
             "trellisor, rasterhold"),
            (["compare", "--all", "--program", "rasterhold", "labA", "labA"], 4,
             "nothing to compare: neither side holds a complete run of rasterhold"),
            (["compare", "--fail-on-regression", "--program", "rasterhold", "labA", "labA"], 4, "nothing to compare"),
            (["compare", "labA", "labX"], 1, '"labX" is no file, run or machine of the logbook (did you mean "labA"?)'),
            (["list", "--program", "rasterhold"], 4, "no runs of rasterhold"),
            (["list", "--machine", "labX"], 4, 'no machine "labX" in the logbook (did you mean "labA"?); the machines are labA'),
            (["list", "--latest", "--machine", "labA", "--program", "flitterdeck"], 4, "has no complete run of flitterdeck"),
            (["export", "--format", "csv", "--program", "flitterdeck", "-o", out], 4, "nothing was written"),
            (["list", "--limit", "abc"], 2, '--limit: must be a whole number from 1 on, not "abc"'),
            (["lst"], 2, '"lst" is no command; did you mean "list"?'),
        ]
        for args, status, message in cases:
            with self.subTest(args=args):
                done = self.run_logbook(*args, status=status)
                self.assertIn(message, done.stderr)
        self.assertFalse(os.path.exists(out))
        # A store that is not there is named and not made, by every command
        # that reads; a libpq connection string is refused, not made a file.
        missing = os.path.join(self.tmp.name, "typo", "logbok.sqlite")
        for args in (["list"], ["show", "1"], ["compare", "labA", "labA"], ["export", "--format", "json"],
                     ["chart", "-o", os.path.join(self.tmp.name, "c.svg")], ["rename-machine", "a", "b"]):
            with self.subTest(args=args):
                done = subprocess.run([LOGBOOK, "--db", missing, *args], capture_output=True, text=True)
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertIn(f"no logbook at {missing}", done.stderr)
                self.assertFalse(os.path.exists(os.path.dirname(missing)))
        secret = "hunter2"
        done = subprocess.run([LOGBOOK, "--db", f"host=db.example dbname=results password={secret}", "list"],
                              capture_output=True, text=True, cwd=self.tmp.name)
        self.assertEqual(done.returncode, 2)
        self.assertIn("looks like a libpq connection string", done.stderr)
        self.assertIn("postgresql://", done.stderr)
        self.assertNotIn(secret, done.stderr)
        # Only the store (and SQLite's -wal and -shm files beside it, which
        # a reader of a store in write-ahead-log mode needs).
        self.assertEqual([n for n in os.listdir(self.tmp.name) if not n.startswith("logbook.sqlite")], [])

    def test_a_store_on_a_read_only_mount_is_read(self):
        folder, mount = os.path.join(self.tmp.name, "store"), os.path.join(self.tmp.name, "ro")
        os.mkdir(folder)
        os.mkdir(mount)
        self.db = os.path.join(folder, "logbook.sqlite")
        self.run_logbook("import", "--machine", "labA", self.data("repeat_a.txt"))
        self.run_logbook("import", "--machine", "labB", self.data("repeat_b.txt"))
        # Root ignores file modes: the folder is bound read-only elsewhere.
        bind = subprocess.run(["mount", "--bind", folder, mount], capture_output=True, text=True)
        if bind.returncode != 0:
            self.skipTest("cannot bind-mount here: " + bind.stderr.strip())
        try:
            ro = subprocess.run(["mount", "-o", "remount,ro,bind", mount], capture_output=True, text=True)
            if ro.returncode != 0:
                self.skipTest("cannot make the mount read-only here: " + ro.stderr.strip())
            with self.assertRaises(OSError):
                open(os.path.join(mount, "probe"), "w")
            store = os.path.join(mount, "logbook.sqlite")
            for args in (["list", "--all"], ["show", "1"], ["compare", "--all", "labA", "labB"],
                         ["export", "--format", "csv"]):
                done = subprocess.run([LOGBOOK, "--db", store, *args], capture_output=True, text=True)
                self.assertEqual(done.returncode, 0, f"{args}: {done.stderr}")
                self.assertEqual(done.stdout, self.run_logbook(*args).stdout, args)
            done = subprocess.run([LOGBOOK, "--db", store, "import", self.data("repeat_a.txt")], capture_output=True,
                                  text=True)
            self.assertEqual(done.returncode, 1)
            self.assertIn("it cannot be written (its folder cannot be written: Read-only file system)", done.stderr)
        finally:
            subprocess.run(["umount", mount], check=True)

    def test_escape_sequences_from_a_log_never_reach_the_terminal(self):
        with open(self.data("suite_24bit_VideoLog.txt"), "rb") as f:
            text = f.read()
        block = text[:text.index(b"\n    ****", 10) + 1]
        hostile = block.replace(b"  AMD EPYC Measured", b"  AMD \xff\x1b[2J\x1b]0;PWNED\x07\xc2\x9b EPYC Measured")
        junk = block.replace(b" 1024  768 32  5504.31", b"\x1b]0;PWNED\x07\x1b[31m junk\n 1024  768 32  5504.32")
        log = self.write("hostile.txt", hostile + junk, "wb")
        done = subprocess.run([LOGBOOK, "--db", self.db, "import", log], capture_output=True)
        self.assertEqual(done.returncode, 3, done.stderr)
        self.assertIn(b"(\\x1b]0;PWNED\\x07\\x1b[31m junk)", done.stderr)
        for args in (["list"], ["show", "1"], ["compare", "1", "1"]):
            out = subprocess.run([LOGBOOK, "--db", self.db, *args], capture_output=True)
            self.assertEqual(out.returncode, 0, out.stderr)
            self.assertEqual(unprintable(out.stdout + out.stderr), [], args)
        listed = self.run_logbook("list").stdout
        self.assertIn("AMD \ufffd\\x1b[2J\\x1b]0;PWNED\\x07\\u009b EPYC, 15 CPUs, 24 GB", listed)

    def test_help_on_every_subcommand(self):
        for sub in ("import", "push", "sync", "list", "show", "compare", "export", "chart", "report"):
            out = self.run_logbook(sub, "--help").stdout
            self.assertIn(sub, out)
        self.run_logbook("nonsense", status=2)
        self.run_logbook("export", "--format", "xml", status=2)

    def test_import_twice_adds_nothing(self):
        files = [self.data(f) for f in ("pencaster_forms.txt", "flitterdeck_forms.txt",
                                        "trellisor_forms.txt", "rasterhold_forms.txt")]
        out = self.run_logbook("import", "--machine", "lab1", *files).stdout
        self.assertIn("pencaster_forms.txt: 7 runs read, 7 added, 0 already stored", out)
        self.assertIn("rasterhold_forms.txt: 7 runs read, 7 added", out)
        again = self.run_logbook("import", *files).stdout
        self.assertEqual(len(re.findall(r" 0 added", again)), 4, again)
        listing = self.run_logbook("list", "--all").stdout.splitlines()
        self.assertEqual(len(listing), 1 + 7 + 6 + 10 + 7)
        states = {line.split()[6] for line in listing[1:] if "2026" in line}
        self.assertEqual(states, {"complete", "escape", "error", "closed", "interrupted"})
        self.assertEqual(len(self.run_logbook("list", "--state", "escape").stdout.splitlines()), 1 + 4)
        # show: the one Flitterdeck error block with a header.
        err = [l for l in self.run_logbook("list", "--program", "flitterdeck", "--state", "error").stdout.splitlines()
               if "10:31:00" in l]
        shown = self.run_logbook("show", err[0].split()[0]).stdout
        self.assertIn("state        error: DDLoadBitmap 2 FAILED", shown)
        self.run_logbook("show", "9999", status=1)

    def test_a_damaged_block_is_reported_with_its_line_and_skipped(self):
        done = self.run_logbook("import", self.data("damaged.txt"), status=3)
        self.assertIn("damaged.txt:35: cannot read this line of a pencaster block", done.stderr)
        self.assertIn("block from line 26 skipped", done.stderr)
        self.assertIn("2 runs read, 2 added", done.stdout)
        times = re.findall(r"2026-12-22 (\d\d:\d\d:\d\d)", self.run_logbook("list").stdout)
        self.assertEqual(sorted(times), ["10:26:08", "10:50:00"])

    def test_unreadable_files_fail_and_others_are_imported(self):
        done = self.run_logbook("import", os.path.join(self.tmp.name, "missing.txt"),
                                self.data("repeat_a.txt"), status=1)
        self.assertIn("cannot read", done.stderr)
        self.assertIn("5 runs read, 5 added", done.stdout)
        bad_db = os.path.join(self.tmp.name, "not-a-db")
        with open(bad_db, "w") as f:
            f.write("x" * 5000)
        done = subprocess.run([LOGBOOK, "--db", bad_db, "list"], capture_output=True, text=True)
        self.assertEqual(done.returncode, 1)
        self.assertIn("logbook: ", done.stderr)

    def test_the_record_wins_over_its_text_block(self):
        self.run_logbook("import", self.data("trellisor_forms.txt"))
        out = self.run_logbook("import", self.data("records.jsonl"), status=3)
        self.assertIn("1 run read, 1 added", out.stdout)
        self.assertIn("1 text run replaced by records", out.stdout)
        self.assertIn("records.jsonl:2: no tests array", out.stderr)
        again = self.run_logbook("import", self.data("trellisor_forms.txt")).stdout
        self.assertIn("0 added, 10 already stored", again)
        lab1 = self.run_logbook("list", "--machine", "lab1").stdout.splitlines()
        self.assertEqual(len(lab1), 2)
        self.assertIn("(record)", lab1[1])

    def test_compare_two_runs_ratios_against_the_numbers(self):
        self.run_logbook("import", "--machine", "lab1", self.data("suite_24bit_VideoLog.txt"))
        runs = self.run_logbook("list", "--program", "pencaster").stdout.splitlines()[1:]
        first = [l.split()[0] for l in runs if "10:26:08" in l][0]
        second = [l.split()[0] for l in runs if "10:26:37" in l][0]
        out = self.run_logbook("compare", first, second).stdout
        # BitBlt1 5504.31 -> 5869.32, Ellipse 358.461 -> 352.753
        rows = {line.split()[0]: line.split() for line in out.splitlines() if line.startswith("  ")}
        self.assertEqual(rows["BitBlt1"][2:5], ["5504.31", "5869.32", "%.3f" % (5869.32 / 5504.31)])
        self.assertEqual(rows["Ellipse"][2:5], ["358.461", "352.753", "%.3f" % (352.753 / 358.461)])
        values_a = [5504.31, 358.461, 5130.01, 3.290, 373.19, 6450.71, 125.99, 134.60]
        values_b = [5869.32, 352.753, 5121.54, 3.299, 373.21, 6255.28, 125.81, 134.44]
        product = 1.0
        for a, b in zip(values_a, values_b):
            product *= b / a
        self.assertIn("geometric mean of the speed ratios (above 1: B is faster): %.3f" % product ** (1 / 8), out)
        self.assertIn("one run a side", out)

    def test_verdict_on_repeated_runs(self):
        # Read directly, without importing.
        out = self.run_logbook("compare", self.data("repeat_a.txt"), self.data("repeat_b.txt")).stdout
        rows = {line.split()[0]: line.split() for line in out.splitlines() if line.startswith("  ")}
        # BitBlt1: every A above every B, U = 25, exact p = 2/252 = 0.0079;
        # medians 102 and 92, ratio 0.902: slower.
        self.assertEqual(rows["BitBlt1"][2:], ["102.00", "92.00", "0.902", "0.0079", "slower"])
        # Ellipse: A and B interleaved (U = 10 of 25), far from significant
        # although the medians differ by 7 %: same.
        self.assertEqual(rows["Ellipse"][-1], "same")
        # Rectfill 1 % lower with p = 0.0079: under the 5 % threshold.
        self.assertEqual(rows["Rectfill"][-1], "same")
        self.run_logbook("compare", "--fail-on-regression", self.data("repeat_a.txt"), self.data("repeat_b.txt"),
                         status=1)
        self.run_logbook("compare", "--fail-on-regression", self.data("repeat_b.txt"), self.data("repeat_a.txt"))
        strict = self.run_logbook("compare", "--threshold", "0.5", self.data("repeat_a.txt"),
                                  self.data("repeat_b.txt")).stdout
        self.assertRegex(strict, r"\n  Rectfill .* slower\n")
        # Machines: latest runs only (one a side), then all runs.
        self.run_logbook("import", "--machine", "labA", self.data("repeat_a.txt"))
        self.run_logbook("import", "--machine", "labB", self.data("repeat_b.txt"))
        latest = self.run_logbook("compare", "labA", "labB").stdout
        self.assertIn("one run a side cannot tell a change from noise", latest)
        pooled = self.run_logbook("compare", "--all", "labA", "labB", "--fail-on-regression", status=1).stdout
        self.assertRegex(pooled, r"\n  BitBlt1 .* 0\.0079  slower\n")
        self.run_logbook("compare", "labA", "nobody", status=1)

    def test_export_read_back_by_csv_and_json(self):
        self.run_logbook("import", "--machine", "lab1", self.data("suite_24bit_VideoLog.txt"),
                         self.data("records.jsonl"), status=3)
        text = self.run_logbook("export", "--format", "csv").stdout
        rows = list(csv.DictReader(io.StringIO(text, newline="")))
        # Pencaster 4 runs, Flitterdeck 3, Trellisor's table and two single
        # tests, one of them the record in place of its text block.
        self.assertEqual(len(rows), 4 * 8 + 3 * 8 + 8 + 1 + 1)
        egg = [r for r in rows if r["test"] == "Shaded Egg" and r["source"] == "record"][0]
        self.assertEqual(egg["value"], "82.31")
        self.assertEqual(egg["setup.display.server"], "Xvfb")
        self.assertEqual(egg["setup.gl.renderer"], "llvmpipe (LLVM 15.0.6, 256 bits)")
        self.assertEqual(egg["machine"], "lab1")
        self.assertEqual({r["backend"] for r in rows}, {"x11"})
        blit = [r for r in rows if r["program"] == "flitterdeck" and r["test"] == "bltfast vid_ram"
                and r["start_local"] == "2026-12-22T10:27:55"][0]
        self.assertEqual(blit["setup.display.driver"], "The X.Org Foundation X server release 12101007 on :0")
        self.assertEqual(blit["setup.cpu_mhz"], "2445")
        not_run = [r for r in rows if r["program"] == "flitterdeck" and r["value"] == ""]
        self.assertTrue(not_run)  # the T1 and T2 rows' other tests
        out = os.path.join(self.tmp.name, "all.json")
        self.run_logbook("export", "--format", "json", "-o", out)
        with open(out) as f:
            data = json.load(f)
        self.assertEqual(len(data), len(rows))
        self.assertEqual(set(data[0].keys()), set(rows[0].keys()))
        j = [r for r in data if r["test"] == "Shaded Egg" and r["source"] == "record"][0]
        self.assertEqual(j["value"], 82.31)
        self.assertIsNone(j["setup.display.refresh_hz"])
        only = self.run_logbook("export", "--format", "json", "--program", "trellisor").stdout
        self.assertEqual({r["program"] for r in json.loads(only)}, {"trellisor"})

    def test_x11_and_wayland_runs_are_compared_only_when_asked(self):
        # One machine's X11 runs (suite logs) and Wayland runs (the Wayland
        # sample's blocks, the same machine by its system lines).
        self.run_logbook("import", "--machine", "lab1", self.data("pencaster_forms.txt"), self.data("wayland_forms.txt"))
        listing = self.run_logbook("list", "--all").stdout.splitlines()
        self.assertEqual(listing[0].split()[-2:], ["backend", "source"])
        backends = {}
        for line in listing[1:]:
            words = line.split()
            backends.setdefault(words[-2], set()).add(words[2])
        self.assertEqual(backends, {"x11": {"pencaster"}, "wayland": {"pencaster", "flitterdeck", "trellisor",
                                                                          "rasterhold"}})
        exported = list(csv.DictReader(io.StringIO(self.run_logbook("export", "--format", "csv").stdout, newline="")))
        self.assertEqual({(r["program"], r["backend"]) for r in exported if r["start_local"] == "2026-12-25T18:03:00"},
                         {("flitterdeck", "wayland")})
        wayland_run = [l.split()[0] for l in listing if "2026-12-25 18:02:10" in l][0]
        x11_run = [l.split()[0] for l in listing if "2026-12-25 18:06:00" in l][0]
        self.assertIn("  back end     wayland\n", self.run_logbook("show", wayland_run).stdout)
        # An X11 run against a Wayland run: no verdict, said plainly, and
        # the status of nothing comparable, with or without the gate.
        for gate in ([], ["--fail-on-regression"]):
            done = self.run_logbook("compare", *gate, x11_run, wayland_run, status=4)
            self.assertIn("pencaster: A timed on X11, B on Wayland: not compared, the sides took different paths "
                          "(--across-backends compares them)", done.stdout)
            self.assertNotIn("verdict", done.stdout)
            self.assertIn("nothing to compare: the sides took different paths (A timed on X11, B on Wayland)",
                          done.stderr)
        done = self.run_logbook("compare", "--across-backends", x11_run, wayland_run)
        self.assertIn("\npencaster: A 1 run on X11, B 1 run on Wayland; the sides took different paths\n", done.stdout)
        rows = {l.split()[0]: l.split() for l in done.stdout.splitlines() if l.startswith("  ")}
        self.assertEqual(rows["BitBlt1"][2:5], ["5504.31", "1204.55", "%.3f" % (1204.55 / 5504.31)])
        # The machine side by side: its latest X11 runs against its latest
        # Wayland runs; the programs it ran on one only are said so.
        done = self.run_logbook("compare", "--by-backend", "lab1")
        self.assertRegex(done.stdout, r"^A: machine lab1, latest run of each program \(run \d+\), on X11\n"
                                      r"B: machine lab1, latest run of each program \(runs [\d, ]+\), on Wayland\n")
        self.assertIn("\npencaster: A 1 run on X11, B 1 run on Wayland; the sides took different paths\n", done.stdout)
        for program in ("flitterdeck", "trellisor", "rasterhold"):
            self.assertIn(f"\n{program} on Wayland: only in B\n", done.stdout)
        every = self.run_logbook("compare", "--by-backend", "--all", "lab1").stdout
        self.assertRegex(every, r"\npencaster: A \d+ runs on X11, B 2 runs on Wayland; the sides took different paths\n")
        # The Wayland sample read directly: its one X11 run is A.
        done = self.run_logbook("compare", "--by-backend", self.data("wayland_forms.txt"))
        self.assertIn("\npencaster: A 2 runs on X11, B 2 runs on Wayland;", done.stdout)
        # A machine against itself compares each back end with its own.
        both = self.run_logbook("compare", "lab1", "lab1").stdout
        self.assertIn("\npencaster: A 1 run, B 1 run\n", both)
        self.assertIn("\npencaster on Wayland: A 1 run, B 1 run\n", both)
        latest = self.run_logbook("list", "--latest", "--machine", "lab1").stdout
        self.assertEqual([l.split(" ", 1)[1].rsplit(" ", 1)[0] for l in latest.splitlines()],
                         ["flitterdeck on Wayland", "pencaster", "pencaster on Wayland", "rasterhold on Wayland",
                          "trellisor on Wayland"])
        two = self.run_logbook("list", "--latest", "--runs", "2", "--machine", "lab1", "--program", "pencaster").stdout
        self.assertEqual([l.split(" ", 1)[1].rsplit(" ", 1)[0] for l in two.splitlines()],
                         ["pencaster"] * 2 + ["pencaster on Wayland"] * 2)
        # --by-backend takes one side; compare otherwise two.
        done = self.run_logbook("compare", "--by-backend", "lab1", "lab1", status=2)
        self.assertIn("compare --by-backend takes one side", done.stderr)
        done = self.run_logbook("compare", "lab1", status=2)
        self.assertIn("compare needs two sides, A and B", done.stderr)
        done = self.run_logbook("compare", "--by-backend", "--program", "rasterhold", "lab1", status=4)
        self.assertIn("A: machine lab1, latest run of each program (none), on X11\n", done.stdout)
        self.assertIn("nothing to compare: A holds no complete run of rasterhold", done.stderr)

    def test_default_store_follows_xdg(self):
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(self.tmp.name, "xdg"))
        done = subprocess.run([LOGBOOK, "import", self.data("repeat_a.txt")], capture_output=True, text=True, env=env)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertTrue(os.path.exists(os.path.join(self.tmp.name, "xdg", "display-speed-suite", "logbook.sqlite")))


if __name__ == "__main__":
    LOGBOOK, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
