#!/usr/bin/env python3
"""logbook chart and logbook report on logs of real runs (real_runs.sh keeps
them and their run records, one folder a depth) and on the hand-checked
samples: each chart kind drawn by the real gnuplot and read back with an XML
reader (bars, points, axis labels, a panel per unit, log axes, the verdict's
ticks), hostile machine names, failures and stop signals that must leave
earlier output alone and nothing behind, and the report opened in headless
chromium (a screenshot of drawn charts, no network request from the page,
and nothing wider than a 1200 px window).

    charts_test.py LOGBOOK REAL_LOGS_DIR DATA_DIR
"""
import html
import json
import math
import os
import signal
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET
import zlib

LOGBOOK = REAL = DATA = None
SVG = "{http://www.w3.org/2000/svg}"
# A machine name made to break quoting: gnuplot's and HTML's quotes,
# markup, gnuplot macros and backticks, shell substitution, a final
# backslash. Set with the test folder's path in setUpClass.
HOSTILE = None


def read(path, binary=False):
    with open(path, "rb" if binary else "r", **({} if binary else {"encoding": "utf-8"})) as f:
        return f.read()


def plot_groups(svg_path):
    """The plot groups of a gnuplot SVG, each as (polygons, uses, texts, dashed paths)."""
    root = ET.parse(svg_path).getroot()
    groups = []
    for g in root.iter(SVG + "g"):
        if g.get("id", "").startswith("gnuplot_plot_"):
            groups.append({
                "panel": g.get("id").lstrip("gnuplot_plot_0123456789"),  # a multiplot's panels: a, b, ...
                "polygons": list(g.iter(SVG + "polygon")),
                "uses": len(list(g.iter(SVG + "use"))),
                "texts": [t.text for t in g.iter(SVG + "text")],
                "dashed": sum(1 for p in g.iter(SVG + "path") if p.get("stroke-dasharray")),
                "paths": len(list(g.iter(SVG + "path"))),
            })
    return groups


def htmlescape(text):
    return html.escape(text, quote=True).replace("&#x27;", "&#39;")


def all_texts(svg_path):
    return [t.text for t in ET.parse(svg_path).getroot().iter(SVG + "text") if t.text]


def png_pixels(path):
    """Width, height and rows of (r, g, b) of an 8-bit RGB or RGBA PNG."""
    data = read(path, binary=True)
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, header
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, [[tuple(r[x * bpp:x * bpp + 3]) for x in range(width)] for r in rows]


def bar_colour(rgb):
    """A bar's colour as drawn: the series colour at 85 % over white."""
    return tuple(round(c * 0.85 + 255 * 0.15) for c in rgb)


def painted(pixels, rgb, tolerance=24):
    """How many pixels are near the colour."""
    return sum(1 for row in pixels for p in row if all(abs(p[i] - rgb[i]) <= tolerance for i in range(3)))


FIRST, SECOND = bar_colour((0x00, 0x72, 0xb2)), bar_colour((0xe6, 0x9f, 0x00))


def alive(pid):
    """Whether a process runs (a zombie does not)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def wait_for(condition, what, seconds=20):
    deadline = time.monotonic() + seconds
    while not condition():
        assert time.monotonic() < deadline, "waited in vain for " + what
        time.sleep(0.02)


def chromium():
    for name in (os.environ.get("LOGBOOK_CHROMIUM"), "chromium", "chromium-browser"):
        if name and shutil.which(name):
            return shutil.which(name)
    raise AssertionError("no chromium on PATH and no LOGBOOK_CHROMIUM: scripts/install-deps installs it")


class Charts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.dir = cls.tmp.name
        cls.db = os.path.join(cls.dir, "logbook.sqlite")
        global HOSTILE
        HOSTILE = f"a'b\"<i>&amp;$(touch {cls.dir}/pwned) `touch {cls.dir}/pwned2` @datafile\\"
        for depth in ("24", "16"):
            logs = [os.path.join(REAL, "depth" + depth, f) for f in ("VideoLog.txt", "BMPTime.txt")]
            cls.run_logbook(cls, "import", "--machine", "depth" + depth, *logs)
        cls.rows = json.loads(cls.run_logbook(cls, "export", "--format", "json").stdout)
        # The hand-checked samples: five runs a side with called verdicts,
        # under a name made to break quoting.
        cls.sample_db = os.path.join(cls.dir, "samples.sqlite")
        for machine, log in ((HOSTILE, "repeat_a.txt"), ("plain", "repeat_b.txt")):
            cls.run_logbook(cls, "import", "--machine", machine, os.path.join(DATA, log), db=cls.sample_db)

        # The runs' records, the depth-16 ones given a setup wider than any
        # real one: a second monitor and a GL renderer named without a
        # break.
        cls.record_db = os.path.join(cls.dir, "records.sqlite")
        cls.record_sources = []
        for depth in ("24", "16"):
            lines = []
            for name in ("VideoLog.jsonl", "BMPTime.jsonl"):
                for line in read(os.path.join(REAL, "depth" + depth, name)).splitlines():
                    record = json.loads(line)
                    if depth == "16":
                        record["setup"]["display"]["monitors"].append(
                            {"name": "HDMI-1", "primary": True, "x": 1024, "y": 0, "width": 1280, "height": 1024,
                             "width_mm": 338, "height_mm": 270, "refresh_hz": 60})
                        record["setup"].setdefault("gl", {})["renderer"] = "llvmpipe/" + "x" * 240
                    lines.append(json.dumps(record))
            records = os.path.join(cls.dir, f"records{depth}.jsonl")
            with open(records, "w", encoding="utf-8") as f:
                f.write("\n".join(lines) + "\n")
            # A store that is not there yet holds no runs (listing it is an error).
            before = set(cls.run_logbook(cls, "list", "--all", "--ids", db=cls.record_db).stdout.split()
                         if os.path.exists(cls.record_db) else [])
            cls.run_logbook(cls, "import", records, db=cls.record_db)
            ids = sorted(set(cls.run_logbook(cls, "list", "--all", "--ids", db=cls.record_db).stdout.split()) - before,
                         key=int)
            cls.record_sources.append(",".join(ids))

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def run_logbook(self, *args, status=0, db=None, env=None):
        done = subprocess.run([LOGBOOK, "--db", db or self.db, *args], capture_output=True, text=True,
                              cwd=self.dir, env=env)
        assert done.returncode == status, f"{args}: status {done.returncode}\n{done.stdout}\n{done.stderr}"
        return done

    def path(self, name):
        return os.path.join(self.dir, name)

    def measured(self, programs):
        """machine -> program group -> test -> values, from the export."""
        out = {}
        for r in self.rows:
            if r["program"] in programs and r["value"] is not None:
                group = r["program"] + (" (32 bit)" if r["bits"] == 32 and r["program"] == "trellisor" else "")
                out.setdefault(r["machine"], {}).setdefault(group, {}).setdefault(r["test"], []).append(r["value"])
        return out

    def test_bars_a_panel_per_program_and_unit(self):
        self.run_logbook("chart", "--all", "depth24", "depth16", "-o", self.path("bars.svg"), "--keep-script")
        values = self.measured({"pencaster", "flitterdeck", "trellisor"})
        units = {r["test"]: r["unit"] for r in self.rows}
        # (program, unit) -> machine -> test -> values, in the order drawn
        panels = {}
        for group in ("pencaster", "flitterdeck", "trellisor", "trellisor (32 bit)"):
            for machine in ("depth24", "depth16"):
                for test, v in values.get(machine, {}).get(group, {}).items():
                    panels.setdefault((group, units[test]), {}).setdefault(machine, {})[test] = v
        groups = plot_groups(self.path("bars.svg"))
        boxes = [g for g in groups if g["polygons"]]
        # One polygon a bar, plus the key's sample of each box plot; a
        # panel of its own for each unit of each program.
        self.assertEqual(sum(len(g["polygons"]) - 1 for g in boxes),
                         sum(len(tests) for p in panels.values() for tests in p.values()))
        self.assertEqual(len(boxes), sum(len(p) for p in panels.values()))
        self.assertEqual(len({g["panel"] for g in groups}), len(panels))
        self.assertGreaterEqual(len(panels), 4)  # Pencaster and Flitterdeck each measure two units
        texts = all_texts(self.path("bars.svg"))
        for group, unit in panels:
            self.assertIn(f"{group}: {unit} (higher is faster)", texts)
        self.assertGreaterEqual(texts.count("depth16"), len(panels))  # every panel's key names the sources

        def heights(g):  # the bars' heights in pixels, the key sample left out
            out = []
            for poly in g["polygons"][1:]:
                ys = [float(p.split(",")[1]) for p in poly.get("points").split()]
                out.append(max(ys) - min(ys))
            return out

        def median(v):
            v = sorted(v)
            return (v[(len(v) - 1) // 2] + v[len(v) // 2]) / 2
        # Pencaster's Mpixels/s span decades (SetPixel against the copies):
        # a log axis from the decade below the smallest value, the bars'
        # heights as the logarithms. Its frames/s stand on a linear axis.
        first = [g for g in boxes if g["panel"] == "a"][0]
        mpixels = panels[("pencaster", "Mpixels/s")]
        low = 10 ** math.floor(math.log10(min(min(v) for m in mpixels.values() for v in m.values())))
        expected = [math.log10(median(v) / low) for v in mpixels["depth24"].values()]
        drawn = heights(first)
        self.assertEqual(len(drawn), len(expected))
        for d, e in zip(drawn, expected):
            self.assertAlmostEqual(d / max(drawn), e / max(expected), delta=0.02)
        self.assertIn("Mpixels/s (log scale)", texts)
        self.assertTrue({"1", "10", "100", "1000"} <= set(texts), texts)
        frames = [g for g in boxes if g["panel"] == "b"][0]
        expected = [median(v) for v in panels[("pencaster", "frames/s")]["depth24"].values()]
        drawn = heights(frames)
        for d, e in zip(drawn, expected):
            self.assertAlmostEqual(d / max(drawn), e / max(expected), delta=0.02)
        self.assertIn("frames/s", texts)
        # Whiskers (error bars, no boxes) where a machine has several runs
        # in a panel: Pencaster ran three times on each.
        repeated = sum(1 for p in panels.values() for tests in p.values() if any(len(v) > 1 for v in tests.values()))
        self.assertGreaterEqual(repeated, 4)
        self.assertEqual(sum(1 for g in groups if not g["polygons"] and g["paths"]), repeated)
        # The script and data were kept and redraw the same picture.
        for kept in ("bars.gp", "bars.dat"):
            self.assertTrue(os.path.isfile(self.path(kept)), kept)
        os.rename(self.path("bars.svg"), self.path("first.svg"))
        subprocess.run(["gnuplot", "bars.gp"], cwd=self.dir, check=True, capture_output=True)
        self.assertEqual(len(plot_groups(self.path("bars.svg"))), len(groups))
        # As a PNG: a picture of the size the script asks for, the bars in it.
        self.run_logbook("chart", "--all", "depth24", "depth16", "-o", self.path("bars.png"))
        width, height, pixels = png_pixels(self.path("bars.png"))
        self.assertEqual(height, 330 * len(panels))
        self.assertGreater(painted(pixels, FIRST), 1000)
        self.assertGreater(painted(pixels, SECOND), 1000)

    def test_bars_relative_to_a_baseline(self):
        self.run_logbook("chart", "--all", "depth24", "depth16", "--baseline", "depth24", "--program", "pencaster",
                         "-o", self.path("relative.svg"))
        groups = [g for g in plot_groups(self.path("relative.svg")) if g["polygons"]]
        self.assertEqual([g["texts"] for g in groups], [["depth24"], ["depth16"]])

        def tops(g):  # the bars' upper edges, the key sample left out
            return [min(float(p.split(",")[1]) for p in poly.get("points").split())
                    for poly in g["polygons"][1:]]
        # Every baseline bar is 1: all the same height.
        base = tops(groups[0])
        self.assertEqual(len(base), 8)
        self.assertLess(max(base) - min(base), 0.5, base)
        self.assertIn("relative to depth24", all_texts(self.path("relative.svg")))
        self.assertEqual(self.run_logbook("chart", "--baseline", "nobody", "depth24", "-o", self.path("x.svg"),
                                          status=2).returncode, 2)

    def test_rasterhold_against_image_size_log_log(self):
        self.run_logbook("chart", "--all", "--kind", "sizes", "-o", self.path("sizes.svg"))
        values = self.measured({"rasterhold"})
        columns = ("enlarge", "save", "load", "scroll repeat", "rotate")
        expected = 0
        for machine in values.values():
            for test, v in machine["rasterhold"].items():
                column = test.rsplit(" ", 2)[0]
                if column in columns and sorted(v)[len(v) // 2] > 0:
                    expected += 1
        groups = plot_groups(self.path("sizes.svg"))
        lines = [g for g in groups if g["uses"]]
        # One marker a point, plus the key's sample of each line.
        self.assertEqual(sum(g["uses"] - 1 for g in lines), expected)
        self.assertGreater(expected, 0)
        references = [g for g in groups if g["texts"] == ["slope 1"]]
        self.assertTrue(references and all(g["dashed"] for g in references))
        texts = all_texts(self.path("sizes.svg"))
        self.assertEqual(texts.count("image size (MB)"), 5)
        for title in ("enlarge (s)", "save (s)", "load (s)", "scroll repeat (ms)", "rotate (s)"):
            self.assertIn(title, texts)
        # Decades on both axes: a log-log chart.
        self.assertIn("1", texts)
        self.assertTrue({"0.1", "10", "0.01"} & set(texts), texts)

    def test_verdicts_filled_when_called_hollow_when_not(self):
        cases = [  # (db, A, B): real runs (three Pencaster runs a side cannot reach p < 0.05) and the samples
            (self.db, "depth24", "depth16"),
            (self.sample_db, HOSTILE, "plain"),
        ]
        for db, a, b in cases:
            with self.subTest(a=a):
                out = self.path("verdict.svg")
                self.run_logbook("chart", "--all", "--kind", "verdict", a, b, "-o", out, db=db)
                table = self.run_logbook("compare", "--all", a, b, db=db).stdout
                called = len(re.findall(r" (slower|faster)$", table, re.M))
                # Tests with a speed ratio: a ratio above 0, and not a count.
                rows = [l for l in table.splitlines() if re.match(r"  \S.* +\d+\.\d{3}( |$)", l)
                        and "geometric mean" not in l and " count " not in l
                        and not re.search(r" 0\.000( |$)", l)]
                groups = plot_groups(out)
                filled = sum(len(g["polygons"]) - 1 for g in groups if g["polygons"])
                self.assertEqual(filled, called)
                texts = all_texts(out)
                labels = [t for t in texts if ": " in t and not t.startswith("speed")]
                self.assertEqual(len(labels), len(rows), (labels, rows))
                self.assertIn(f"{b} against {a}", texts)
                # A scale symmetric about 1 that reaches the first round
                # ratio beyond the widest bar, at least 0.5 to 2, its ticks
                # below the bars and above them.
                # The ratio is the row's last figure of three decimals, before
                # its verdict (which may be words: "too few runs").
                ratios = [float(re.findall(r"\d+\.\d{3}(?= |$)", l)[-1]) for l in rows]
                extent = max(max(r, 1 / r) for r in ratios)
                reach = next(t for t in (2, 5, 10, 20, 50, 100, 200, 500, 1000) if t >= extent * 1.05)
                ticks = [t for t in (0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 0.8, 1, 1.25, 2, 5, 10,
                                     20, 50, 100, 200, 500, 1000) if 1 / reach <= t <= reach]
                self.assertTrue({0.5, 0.8, 1, 1.25, 2} <= set(ticks))
                numbers = [t.strip() for t in texts if re.fullmatch(r" *[0-9.]+", t)]
                self.assertEqual(sorted(numbers), sorted(["%g" % t for t in ticks] * 2))
        self.assertGreater(called, 0)  # the samples' verdicts are called
        self.run_logbook("chart", "--kind", "verdict", "depth24", "-o", self.path("v.svg"), status=2)

    def test_names_stay_text(self):
        """A machine name full of quotes, markup and shell stays the name."""
        out = self.path("hostile.svg")
        self.run_logbook("chart", "--all", "-o", out, "--keep-script", db=self.sample_db)
        self.assertIn(HOSTILE, all_texts(out))
        self.run_logbook("report", "--all", "-o", self.path("hostile.html"), db=self.sample_db)
        html = read(self.path("hostile.html"))
        self.assertNotIn("<i>", html)
        self.assertIn("a&#39;b&quot;&lt;i&gt;&amp;amp;$(touch ", html)
        self.assertIn("`touch " + self.dir + "/pwned2` @datafile\\", html)
        for name in ("pwned", "pwned2"):
            self.assertFalse(os.path.exists(self.path(name)), name)

    def test_failures_are_clear_and_keep_what_was_there(self):
        old = self.path("kept.svg")
        with open(old, "w") as f:
            f.write("earlier chart")
        env = dict(os.environ, LOGBOOK_GNUPLOT=os.path.join(self.dir, "no-such-gnuplot"))
        # No gnuplot on the search path at all: the message names the package.
        no_gnuplot = {k: v for k, v in os.environ.items() if k != "LOGBOOK_GNUPLOT"}
        no_gnuplot["PATH"] = self.path("empty-bin")
        os.makedirs(no_gnuplot["PATH"], exist_ok=True)
        named = "cannot run " + env["LOGBOOK_GNUPLOT"] + ": No such file or directory (LOGBOOK_GNUPLOT names it)"
        missing = "cannot run gnuplot: No such file or directory (install the gnuplot package: apt install gnuplot-nox)"
        cases = [  # (arguments, status, message, env)
            (("chart", "-o", old), 1, named, env),
            (("report", "-o", self.path("kept.html")), 1, named, env),
            (("chart", "-o", old), 1, missing, no_gnuplot),
            (("report", "-o", self.path("kept.html")), 1, missing, no_gnuplot),
            (("chart", "--program", "pencaster", "--kind", "sizes", "-o", old), 1, "no complete run of rasterhold", None),
            (("chart", "-o", self.path("chart.jpg")), 2, "must end in .svg or .png", None),
            (("chart", "nobody", "-o", old), 1, "is no file, run or machine", None),
        ]
        with open(self.path("kept.html"), "w") as f:
            f.write("earlier report")
        for args, status, message, e in cases:
            with self.subTest(args=args):
                done = self.run_logbook(*args, status=status, env=e)
                self.assertIn(message, done.stderr)
        self.assertEqual(read(old), "earlier chart")
        self.assertEqual(read(self.path("kept.html")), "earlier report")
        self.assertEqual([n for n in os.listdir(self.dir) if n.startswith(".logbook-chart")], [])

    def test_a_stop_or_a_hung_gnuplot_leaves_nothing_behind(self):
        """SIGTERM or SIGINT while gnuplot draws, or a gnuplot that never
        ends: gnuplot is ended, the scratch folder removed, no picture or
        page is left, and the exit status tells why."""
        scratch = self.path("scratch")
        os.makedirs(scratch, exist_ok=True)
        pid_file = self.path("gnuplot.pid")
        hung = self.path("hung-gnuplot")
        with open(hung, "w") as f:  # the real gnuplot, kept waiting after the script
            f.write(f"#!/bin/sh\necho $$ > '{pid_file}'\nexec gnuplot \"$@\" -e 'pause 1000'\n")
        os.chmod(hung, 0o755)
        cases = [  # (command, how it is ended, exit status, message)
            (("chart", "--all", "depth24", "depth16", "-o", os.path.join(scratch, "stopped.svg")), signal.SIGTERM,
             128 + signal.SIGTERM, "stopped by signal"),
            (("report", "--all", "depth24", "depth16", "-o", os.path.join(scratch, "stopped.html")), signal.SIGINT,
             128 + signal.SIGINT, "stopped by signal"),
            (("report", "-o", os.path.join(scratch, "hung.html")), None, 1, "did not finish within 1 s"),
        ]
        for args, sig, status, message in cases:
            with self.subTest(args=args[0], sig=sig):
                if os.path.exists(pid_file):
                    os.remove(pid_file)
                env = dict(os.environ, LOGBOOK_GNUPLOT=hung, TMPDIR=scratch, LOGBOOK_GNUPLOT_TIMEOUT="1" if sig is None else "60")
                p = subprocess.Popen([LOGBOOK, "--db", self.db, *args], cwd=self.dir, env=env, text=True,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                wait_for(lambda: os.path.exists(pid_file) and read(pid_file).strip(), "gnuplot to start")
                gnuplot = int(read(pid_file))
                self.assertTrue(alive(gnuplot))
                self.assertTrue([n for n in os.listdir(scratch) if n.startswith(".logbook-chart")])
                if sig is not None:
                    p.send_signal(sig)
                _, err = p.communicate(timeout=30)
                self.assertEqual(p.returncode, status, err)
                self.assertIn(message, err)
                wait_for(lambda: not alive(gnuplot), "gnuplot to end")
                self.assertEqual(os.listdir(scratch), [])

    def browse(self, page, name, size=(1000, 2600)):
        """Opens page in headless chromium: its screenshot and the URLs it asked the network for."""
        profile = tempfile.mkdtemp(dir=self.dir)
        shot, log = self.path(name + ".png"), self.path(name + ".netlog.json")
        args = [chromium(), "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + profile, "--window-size=%d,%d" % size, "--hide-scrollbars",
                "--screenshot=" + shot, "--log-net-log=" + log, "file://" + page]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        subprocess.run(args, capture_output=True, timeout=120, check=True)
        events = json.loads(read(log))
        types = {v: k for k, v in events["constants"]["logEventTypes"].items()}
        # The browser's own requests carry no origin; the page's carry its own.
        asked = [e["params"].get("url") for e in events["events"]
                 if types.get(e["type"]) == "URL_REQUEST_START_JOB" and "url" in e.get("params", {})
                 and e["params"].get("initiator") != "not an origin"]
        return shot, asked

    def measure(self, page, width):
        """The page's width and what sticks out of a window width px wide,
        as the browser lays it out: a copy of the page that may run one
        script of ours, which writes what it measured into the title."""
        probe = ("<script>(() => { const wide = [...document.querySelectorAll('body *')]"
                 ".filter(e => e.getBoundingClientRect().right > innerWidth + 0.5)"
                 ".map(e => e.tagName + (typeof e.className === 'string' && e.className ? '.' + e.className : ''));"
                 "const scrolled = [...document.querySelectorAll('.scroll')].filter(e => e.scrollWidth > e.clientWidth + 1)"
                 ".map(e => e.firstElementChild.className);"
                 "document.title = JSON.stringify({page: document.documentElement.scrollWidth, window: innerWidth,"
                 " wide: wide.slice(0, 8), scrolled}); })();</script>")
        html = read(page).replace("default-src 'none'", "default-src 'none'; script-src 'unsafe-inline'")
        measured = self.path("measured.html")
        with open(measured, "w", encoding="utf-8") as f:
            f.write(html.replace("</body>", probe + "</body>"))
        profile = tempfile.mkdtemp(dir=self.dir)
        args = [chromium(), "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--user-data-dir=" + profile, "--window-size=%d,1200" % width, "--hide-scrollbars", "--dump-dom",
                "file://" + measured]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        dom = subprocess.run(args, capture_output=True, text=True, timeout=120, check=True).stdout
        title = re.search(r"<title>(.*?)</title>", dom, re.S).group(1)
        return json.loads(title.replace("&quot;", '"').replace("&amp;", "&"))

    def test_report_fits_a_1200_px_window(self):
        page = self.path("wide.html")
        a, b = self.record_sources
        self.run_logbook("report", a, b, "-o", page, db=self.record_db)
        html = read(page)
        # Setups as a person reads them: a monitor a line, bytes in GB,
        # sources named by their machine and their runs' span.
        self.assertIn("1024 × 768 at +0+0", html)
        self.assertIn("1280 × 1024 at +1024+0, primary, 60 Hz (HDMI-1)", html)
        self.assertNotIn('"width_mm"', html)
        self.assertRegex(html, r"<td>\d+\.\d GB</td>")
        host = json.loads(read(os.path.join(self.dir, "records24.jsonl")).splitlines()[0])["setup"]["host"]
        first, last = a.split(",")[0], a.split(",")[-1]
        self.assertIn(htmlescape(f"{host}: runs {first}–{last}"), html)
        layout = self.measure(page, 1200)
        self.assertEqual(layout["window"], 1200)
        self.assertLessEqual(layout["page"], 1200, layout)
        self.assertEqual(layout["wide"], [], layout)
        self.assertEqual(layout["scrolled"], [], layout)  # the tables fit without scrolling sideways
        shot, _ = self.browse(page, "wide", (1200, 2000))
        width, height, pixels = png_pixels(shot)
        self.assertEqual((width, height), (1200, 2000))
        self.assertGreater(painted(pixels, FIRST), 2000)
        self.assertGreater(painted(pixels, SECOND), 2000)

    def test_report_in_a_real_browser(self):
        page = self.path("report.html")
        self.run_logbook("report", "--all", "depth24", "depth16", "-o", page)
        html = read(page)
        self.assertIn("default-src 'none'", html)
        self.assertIn('name="viewport"', html)
        self.assertIn("@media print", html)
        self.assertEqual(html.count("<svg"), 3)  # bars, sizes, verdicts
        self.assertNotRegex(html, r"(src|href)=[\"']?(https?:|//)")
        shot, asked = self.browse(page, "report")
        self.assertEqual(asked, [])
        width, height, pixels = png_pixels(shot)
        self.assertEqual((width, height), (1000, 2600))
        # The charts' two series colours were painted: the bars of both
        # machines are on screen, not a blank page.
        self.assertGreater(painted(pixels, FIRST), 2000)  # first machine
        self.assertGreater(painted(pixels, SECOND), 2000)  # second machine
        self.assertLess(painted(pixels, (255, 255, 255), 0), width * height * 0.97)

        # On a phone's width the charts shrink to the screen and stay drawn.
        width, height, pixels = png_pixels(self.browse(page, "phone", (390, 1600))[0])
        self.assertEqual((width, height), (390, 1600))
        self.assertGreater(painted(pixels, FIRST), 300)

        # The net log sees a page's request; the report's policy stops one.
        probe = '<img src="http://127.0.0.1:9/probe.png" alt="">'
        open_page = self.path("open.html")
        with open(open_page, "w") as f:
            f.write("<!DOCTYPE html><html><body>" + probe + "</body></html>")
        self.assertEqual(self.browse(open_page, "open")[1], ["http://127.0.0.1:9/probe.png"])
        probed = self.path("probed.html")
        with open(probed, "w", encoding="utf-8") as f:
            f.write(html.replace("<h1>", probe + "<h1>", 1))
        self.assertEqual(self.browse(probed, "probed")[1], [])


if __name__ == "__main__":
    LOGBOOK, REAL, DATA = (os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=[sys.argv[0], "-v"])
