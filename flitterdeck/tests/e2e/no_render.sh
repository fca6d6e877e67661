#!/usr/bin/env bash
# no_render.sh FLITTERDECK: on a server without RENDER the stretch test
# reads 0.0 and says why on standard error, and its record marks it not run
# with that reason (no rate of 0.0); the run goes on to its end and test 5
# is still measured (its picture is stretched without RENDER).
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
flitterdeck=$1

"$flitterdeck" SECS 1 RUN >out.txt 2>err.txt || fail "exit status $? ($(cat err.txt))"
grep -q 'test 2 (Blt Stretch) not measured, its rates read 0.0: the X server has no RENDER extension' err.txt ||
  fail "no reason for test 2: $(cat err.txt)"
(( $(wc -l <err.txt) == 1 )) || fail "unexpected messages: $(cat err.txt)"
row=$(grep -E '^ +1024 +768 ' VideoLog.txt) || fail "no result line"
read -r _ _ _ c1 c2 c3 c4 c5 _ <<<"$row"
[[ $c2 == 0.0 ]] || fail "stretch cell $c2 without RENDER: $row"
for c in "$c1" "$c3" "$c4" "$c5"; do awk -v c="$c" 'BEGIN { exit !(c > 0) }' || fail "a cell is 0: $row"; done
grep -qE '^ +2 +blt_and stretch' out.txt && fail "a line for the test that measured nothing"
python3 - VideoLog.jsonl <<'PY' || fail "record: $(tail -c 800 VideoLog.jsonl)"
import json, sys
r = json.loads(open(sys.argv[1]).read().splitlines()[-1])
assert r["state"] == "complete", r["state"]
stretch = r["tests"][1]
assert stretch.get("not_run") and stretch["value"] is None and "RENDER" in stretch["reason"], stretch
assert all(t["value"] > 0 for i, t in enumerate(r["tests"]) if i != 1), r["tests"]
PY
note "result line: $row"
