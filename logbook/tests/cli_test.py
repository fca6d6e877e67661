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
        self.assertIn("one run a side", latest)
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

    def test_default_store_follows_xdg(self):
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(self.tmp.name, "xdg"))
        done = subprocess.run([LOGBOOK, "import", self.data("repeat_a.txt")], capture_output=True, text=True, env=env)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertTrue(os.path.exists(os.path.join(self.tmp.name, "xdg", "display-speed-suite", "logbook.sqlite")))


if __name__ == "__main__":
    LOGBOOK, DATA = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
