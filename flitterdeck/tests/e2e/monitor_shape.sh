#!/usr/bin/env bash
# monitor_shape.sh FLITTERDECK: test 5, which scrolls a square picture in
# system memory through the screen, is measured on a primary monitor of any
# shape (portrait ones too): its two cells are above zero, nothing on
# standard error, and its record holds both rates in a complete run.
# Runs under scripts/with-xvfb with XVFB_MONITORS naming the primary monitor.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
flitterdeck=$1
read -r mw mh < <(xrandr --listmonitors | awk '$2 ~ /^\*/ {split($3, g, /[\/x+]/); print g[1], g[3]}')
[[ -n ${mh:-} ]] || fail "no primary monitor: $(xrandr --listmonitors)"

"$flitterdeck" SECS 1 RUN T5 >out.txt 2>err.txt || fail "exit status $? ($(cat err.txt))"
[[ -s err.txt ]] && fail "unexpected messages: $(cat err.txt)"
row=$(grep -E '^ +[0-9]+ +[0-9]+ +[0-9]+ ' VideoLog.txt) || fail "no result line"
read -r w h _ c1 c2 c3 c4 c5 c6 c7 c8 <<<"$row"
[[ $w == "$mw" && $h == "$mh" ]] || fail "mode $w x $h, the primary monitor is $mw x $mh: $row"
for c in "$c5" "$c8"; do awk -v c="$c" 'BEGIN { exit !(c > 0) }' || fail "test 5 has no rate: $row"; done
python3 - VideoLog.jsonl <<'PY' || fail "record: $(tail -c 800 VideoLog.jsonl)"
import json, sys
r = json.loads(open(sys.argv[1]).read().splitlines()[-1])
assert r["state"] == "complete", r["state"]
measured = [t for t in r["tests"] if not t.get("not_run")]
assert len(measured) == 2 and all(t["value"] > 0 for t in measured), r["tests"]
PY
note "${mw}x${mh}: $row"
