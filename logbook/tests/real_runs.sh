#!/usr/bin/env bash
# Runs the four programs for real, briefly, on the X server of the test
# (scripts/with-xvfb), checks the run records they appended beside their
# logs, imports logs and records and checks what the logbook made of them:
# each run stored once, from its record. With KEEP_DIR the logs and records
# are copied there for the tests that draw them.
#   real_runs.sh LOGBOOK BIN_DIR DEPTH [KEEP_DIR]
set -uo pipefail
logbook=$1 bin=$2 depth=$3 keep=${4:-}
bits=$depth; [[ $depth == 24 ]] && bits=32

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
fail() { echo "FAIL: $*" >&2; for f in VideoLog.txt BMPTime.txt VideoLog.jsonl BMPTime.jsonl; do [[ -f $f ]] && { echo "--- $f" >&2; cat "$f" >&2; }; done; exit 1; }
run() { echo "-- $*"; "$@" >>programs.out 2>&1 || fail "$* ended with status $?: $(tail -5 programs.out)"; }

# Pencaster three times: repeated runs for the medians and whiskers.
for _ in 1 2 3; do run "$bin/pencaster" SECS 1 RUN; done
run "$bin/flitterdeck" SECS 1 RUN
run "$bin/trellisor" T 1 S 5 A
run "$bin/rasterhold" AUTO MAXSIZE 2 RUNSECS 1
# The full table of Trellisor's eight tests (about 45 s) at one depth.
tests=6
if [[ $depth == 24 ]]; then run "$bin/trellisor" S 5 A; tests=7; fi
# A log named with L: its record goes beside it under the same stem.
run "$bin/trellisor" T 3 S 5 A L Named.log

# The records: one line a run, what the run measured and how it was set up.
python3 - "$depth" "$bits" "$tests" <<'PY' || fail "run records"
import json, re, sys
depth, bits, runs = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
def records(path):
    lines = open(path, encoding="utf-8").read().split("\n")
    assert lines[-1] == "", path + " does not end with a line feed"
    return [json.loads(l) for l in lines[:-1]]
video, bmp, named = records("VideoLog.jsonl"), records("BMPTime.jsonl"), records("Named.jsonl")
assert [r["program"] for r in video] == ["pencaster"] * 3 + ["flitterdeck", "trellisor"] + ["trellisor"] * (runs == 7), video
assert [r["program"] for r in bmp] == ["rasterhold"] and [r["program"] for r in named] == ["trellisor"]
iso = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
names = {
    "pencaster": ["BitBlt1", "Ellipse", "Rectfill", "SetPixel", "DrawLine", "BitBlt2", "Lines10K", "Ellips1K"],
    "flitterdeck": ["bltfast vid_ram", "blt_and stretch", "bltfill rectngl", "bltrect +vsynch", "bltfast cpu_ram",
                    "vsynch refresh", "bltfast vid_ram frames", "bltfast cpu_ram frames"],
    "trellisor": ["Shaded Egg", "WireEgg Vsync", "500 Cubes", "Texture Tunnel", "Colour Objects", "Texture Objects",
                  "Pixel Shader2", "Vertex Shader2"],
}
for r in video + bmp + named:
    p = r["program"]
    assert r["format"] == "display-suite-run" and r["format_version"] == 1, r
    assert r["state"] == "complete" and "error" not in r, (p, r["state"], r.get("error"))
    assert r["bits"] == 64 and r["version"], (p, r["bits"], r["version"])
    assert iso.match(r["start"]) and iso.match(r["end"]) and r["start"] <= r["end"], (p, r["start"], r["end"])
    d = r["setup"]["display"]
    assert d["server"] == "Xvfb" and d["depth"] == depth and d["bits_per_pixel"] == bits, (p, d)
    assert d["screen"]["width"] == 1024 and d["screen"]["height"] == 768, (p, d["screen"])
    s = r["setup"]
    assert s["host"] and s["kernel"] and s["cores"] > 0 and s["memory_bytes"] > 0 and "memory_limit" in s, (p, s)
    for t in r["tests"]:
        assert isinstance(t["value"], float) and t["value"] > 0 and not t.get("not_run"), (p, t)
pen, flit, trel = video[0], video[3], video[4]
assert pen["command_line"] == "SECS 1 RUN" and pen["settings"]["test_seconds"] == 1, pen["settings"]
assert pen["settings"]["write_header"] and pen["settings"]["write_system_info"], pen["settings"]
assert [t["name"] for t in pen["tests"]] == names["pencaster"]
assert [t["unit"] for t in pen["tests"]] == ["Mpixels/s"] * 6 + ["frames/s"] * 2
assert [t["name"] for t in flit["tests"]] == names["flitterdeck"] and flit["settings"]["tests"] == "1-5"
assert trel["command_line"] == "T 1 S 5 A" and trel["settings"]["tests"] == "1", trel["settings"]
assert [t["name"] for t in trel["tests"]] == ["Shaded Egg"]
if runs == 7:
    assert [t["name"] for t in video[5]["tests"]] == names["trellisor"] and video[5]["settings"]["form"] == "table"
assert [t["name"] for t in named[0]["tests"]] == ["500 Cubes"] and named[0]["settings"]["log"] == "Named.log"
for r in [trel, named[0]]:
    gl = r["setup"]["gl"]
    assert gl["vendor"] and gl["renderer"] and gl["version"], gl
ras = bmp[0]
assert ras["settings"]["ladder_end"] == 5 and ras["settings"]["largest_mb"] == 2.0, ras["settings"]
assert ras["settings"]["test_seconds"] == 1 and ras["settings"]["minimum_time"] is False, ras["settings"]
sizes = ["0.5", "1.0", "2.0"]
columns = ["enlarge", "save", "load", "scroll repeat", "scroll overall", "rotate", "bitblt"]
assert [t["name"] for t in ras["tests"]] == ["%s %s MB" % (c, m) for m in sizes for c in columns], ras["tests"]
storage = ras["setup"]["storage"]
assert storage["file_system"] and isinstance(storage["cache_bypassed"], bool), storage

# The figures are the ones the text logs print.
def rows(path, pattern):
    return [l.split() for l in open(path) if re.match(pattern, l)]
pen_row = rows("VideoLog.txt", r"^ +1024 +768 +%d +[0-9.]+ +[0-9.]+ +[0-9.]+ +[0-9.]+ +[0-9.]+ +[0-9.]+ +[0-9.]+ +[0-9.]+\n" % bits)[0]
assert pen_row[3:] == ["%.*f" % (d, t["value"]) for d, t in zip([2, 3, 2, 3, 2, 2, 2, 2], pen["tests"])], pen_row
ras_rows = rows("BMPTime.txt", r"^ +[0-9]+\.[0-9] +[0-9]+\.[0-9]{2} ")
assert [row[1] for row in ras_rows] == ["%.2f" % t["value"] for t in ras["tests"] if t["name"].startswith("enlarge")]
print("records checked: %d in VideoLog.jsonl, BMPTime.jsonl, Named.jsonl" % (len(video) + 2))
PY

db=$dir/logbook.sqlite
out=$("$logbook" --db "$db" import --machine real VideoLog.txt BMPTime.txt 2>&1) || fail "import: $out"
echo "$out"
grep -q "VideoLog.txt: $((tests - 1)) runs read, $((tests - 1)) added" <<<"$out" || fail "import of VideoLog.txt: $out"
grep -q "BMPTime.txt: 1 run read, 1 added" <<<"$out" || fail "import of BMPTime.txt: $out"
again=$("$logbook" --db "$db" import VideoLog.txt BMPTime.txt) || fail "second import"
[[ $(grep -c " 0 added" <<<"$again") == 2 ]] || fail "the second import added runs: $again"
# The records take the place of the text runs they describe.
records=$("$logbook" --db "$db" import VideoLog.jsonl BMPTime.jsonl 2>&1) || fail "import of the records: $records"
echo "$records"
grep -q "VideoLog.jsonl: $((tests - 1)) runs read, $((tests - 1)) added, 0 already stored, $((tests - 1)) text runs replaced" \
  <<<"$records" || fail "the records did not replace their text runs: $records"
grep -q "BMPTime.jsonl: 1 run read, 1 added, 0 already stored, 1 text run replaced" <<<"$records" ||
  fail "the record did not replace its text run: $records"
again=$("$logbook" --db "$db" import VideoLog.txt BMPTime.txt VideoLog.jsonl BMPTime.jsonl) || fail "third import"
[[ $(grep -c " 0 added" <<<"$again") == 4 ]] || fail "an import after the records added runs: $again"
named=$("$logbook" --db "$dir/named.sqlite" import Named.log Named.jsonl) || fail "import of Named: $named"
grep -q "Named.jsonl: 1 run read, 1 added, 0 already stored, 1 text run replaced" <<<"$named" ||
  fail "the record of the L log did not replace its text run: $named"

list=$("$logbook" --db "$db" list --state complete)
echo "$list"
[[ $(($(wc -l <<<"$list") - 1)) == "$tests" ]] || fail "not all $tests runs complete"
for p in pencaster flitterdeck trellisor rasterhold; do grep -q " $p " <<<"$list" || fail "no $p run"; done
[[ $(grep -c "(record)" <<<"$list") == "$tests" ]] || fail "every run is stored from its record: $list"
# Timed on an X server: every run is an X11 run.
[[ $(grep -c " x11  " <<<"$list") == "$tests" ]] || fail "every run on the X server is an X11 run: $list"

# Every result row carries the depth the programs ran at.
"$logbook" --db "$db" export --format json -o export.json || fail "export"
python3 - "$bits" <<'PY' || fail "export"
import json, sys
rows = json.load(open("export.json"))
bits = int(sys.argv[1])
assert rows, "no rows"
for r in rows:
    assert r["setup.display.bits_per_pixel"] == bits, (r["program"], r["setup.display.bits_per_pixel"])
    assert r["state"] == "complete", r
measured = [r for r in rows if r["value"] is not None]
assert len(measured) >= 8 + 8 + 1 + 21, len(measured)
programs = {r["program"] for r in rows}
assert programs == {"pencaster", "flitterdeck", "trellisor", "rasterhold"}, programs
PY

# A log compared with itself: every ratio 1.
same=$("$logbook" compare VideoLog.txt VideoLog.txt) || fail "compare"
echo "$same"
grep -q "geometric mean of the speed ratios (above 1: B is faster): 1.000" <<<"$same" || fail "compare of a log with itself"
if [[ -n $keep ]]; then
  mkdir -p "$keep" && cp VideoLog.txt BMPTime.txt VideoLog.jsonl BMPTime.jsonl "$keep"/ || fail "cannot keep the logs in $keep"
fi
echo "real runs at depth $depth: imported and compared"
