#!/usr/bin/env bash
# Runs the four programs for real, briefly, on the X server of the test
# (scripts/with-xvfb), imports the logs they wrote and checks what the
# logbook made of them. With KEEP_DIR the logs are copied there for the
# tests that draw them.
#   real_runs.sh LOGBOOK BIN_DIR DEPTH [KEEP_DIR]
set -uo pipefail
logbook=$1 bin=$2 depth=$3 keep=${4:-}
bits=$depth; [[ $depth == 24 ]] && bits=32

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
fail() { echo "FAIL: $*" >&2; for f in VideoLog.txt BMPTime.txt; do [[ -f $f ]] && { echo "--- $f" >&2; cat "$f" >&2; }; done; exit 1; }
run() { echo "-- $*"; "$@" >>programs.out 2>&1 || fail "$* ended with status $?: $(tail -5 programs.out)"; }

# Pencaster three times: repeated runs for the medians and whiskers.
for _ in 1 2 3; do run "$bin/pencaster" SECS 1 RUN; done
run "$bin/flitterdeck" SECS 1 RUN
run "$bin/trellisor" T 1 S 5 A
run "$bin/rasterhold" AUTO MAXSIZE 2 RUNSECS 1
# The full table of Trellisor's eight tests (about 45 s) at one depth.
tests=6
if [[ $depth == 24 ]]; then run "$bin/trellisor" S 5 A; tests=7; fi

db=$dir/logbook.sqlite
out=$("$logbook" --db "$db" import --machine real VideoLog.txt BMPTime.txt 2>&1) || fail "import: $out"
echo "$out"
grep -q "VideoLog.txt: $((tests - 1)) runs read, $((tests - 1)) added" <<<"$out" || fail "import of VideoLog.txt: $out"
grep -q "BMPTime.txt: 1 run read, 1 added" <<<"$out" || fail "import of BMPTime.txt: $out"
again=$("$logbook" --db "$db" import VideoLog.txt BMPTime.txt) || fail "second import"
[[ $(grep -c " 0 added" <<<"$again") == 2 ]] || fail "the second import added runs: $again"

list=$("$logbook" --db "$db" list --state complete)
echo "$list"
[[ $(($(wc -l <<<"$list") - 1)) == "$tests" ]] || fail "not all $tests runs complete"
for p in pencaster flitterdeck trellisor rasterhold; do grep -q " $p " <<<"$list" || fail "no $p run"; done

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
  mkdir -p "$keep" && cp VideoLog.txt BMPTime.txt "$keep"/ || fail "cannot keep the logs in $keep"
fi
echo "real runs at depth $depth: imported and compared"
