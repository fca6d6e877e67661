#!/usr/bin/env python3
"""logbook chart and logbook report on logs of real runs (real_runs.sh keeps
them, one folder a depth) and on the hand-checked samples: each chart kind
drawn by the real gnuplot and read back with an XML reader (bars, points,
axis labels), hostile machine names, failures that must leave earlier
output alone, and the report opened in headless chromium (a screenshot of
drawn charts, and no network request from the page).

    charts_test.py LOGBOOK REAL_LOGS_DIR DATA_DIR
"""
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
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
                "polygons": list(g.iter(SVG + "polygon")),
                "uses": len(list(g.iter(SVG + "use"))),
                "texts": [t.text for t in g.iter(SVG + "text")],
                "dashed": sum(1 for p in g.iter(SVG + "path") if p.get("stroke-dasharray")),
                "paths": len(list(g.iter(SVG + "path"))),
            })
    return groups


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

    def test_bars_a_group_per_test_a_bar_per_machine_with_whiskers(self):
        self.run_logbook("chart", "--all", "depth24", "depth16", "-o", self.path("bars.svg"), "--keep-script")
        values = self.measured({"pencaster", "flitterdeck", "trellisor"})
        expected = sum(len(tests) for m in values.values() for tests in m.values())
        groups = plot_groups(self.path("bars.svg"))
        boxes = [g for g in groups if g["polygons"]]
        # One polygon a bar, plus the key's sample of each box plot.
        self.assertEqual(sum(len(g["polygons"]) - 1 for g in boxes), expected)
        self.assertEqual(len(boxes), sum(len(m) for m in values.values()))
        texts = all_texts(self.path("bars.svg"))
        units = {r["test"]: r["unit"] for r in self.rows}
        for test in values["depth24"]["pencaster"]:  # the group mixes units: each tic names its own
            self.assertIn(f"{test} [{units[test]}]", texts)
        self.assertIn("Mpixels/s; frames/s", texts)
        self.assertIn("pencaster (higher is faster)", texts)
        self.assertGreaterEqual(texts.count("depth16"), 3)
        # Whiskers (error bars, no boxes) where a machine has several runs
        # of a program: Pencaster ran three times on each.
        repeated = sum(1 for m in values.values() for tests in m.values() if any(len(v) > 1 for v in tests.values()))
        self.assertGreaterEqual(repeated, 2)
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
        self.assertEqual(height, 360 * 3)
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
        cases = [  # (arguments, status, message, env)
            (("chart", "-o", old), 1, "cannot run", env),
            (("report", "-o", self.path("kept.html")), 1, "cannot run", env),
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
