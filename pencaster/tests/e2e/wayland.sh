#!/usr/bin/env bash
# wayland.sh PENCASTER: on a compositor with no X server (scripts/with-weston
# 1024x768), the session's choice is the native Wayland back end: a short
# unattended run ends with status 0, its block names Wayland in the title,
# logs the output's size with the figures of the tests that have a meaning
# there and "n/a" in the cells of those that have none, and its record names
# the compositor; asking for X11 there, or for a back end that does not
# exist, is a clear error with status 2 that writes no log.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
pencaster=$1

[[ -z ${DISPLAY:-} ]] || fail "DISPLAY is set ($DISPLAY): this test runs with no X server"
[[ -n ${WAYLAND_DISPLAY:-} ]] || fail "WAYLAND_DISPLAY is not set: run under scripts/with-weston"

env -u SUITE_BACKEND "$pencaster" SECS 1 RUN >out.txt 2>err.txt || fail "exit status $? ($(cat err.txt))"
[[ -s err.txt ]] && fail "unexpected messages: $(cat err.txt)"
grep -qE '^       Windows Video Test Version 3\.2x - [0-9]+ bit on Wayland, ' VideoLog.txt ||
  fail "the title does not name Wayland"
rows=$(grep -E '^ +[0-9]+ +[0-9]+ +[0-9]+ ' VideoLog.txt)
[[ $(wc -l <<<"$rows") == 1 ]] || fail "expected one result line"
read -r w h b cells <<<"$rows"
[[ "$w $h $b" == "1024 768 32" ]] || fail "resolution columns $w $h $b, expected the output's 1024 768 32"
read -ra cells <<<"$cells"
(( ${#cells[@]} == 8 )) || fail "expected eight cells: $rows"
for i in 0 1 2 4 6 7; do
  awk -v c="${cells[i]}" 'BEGIN { exit !(c > 0) }' || fail "cell $((i + 1)) is not a figure above zero: $rows"
done
[[ ${cells[3]} == n/a && ${cells[5]} == n/a ]] || fail "SetPixel and BitBlt2 should say n/a: $rows"
# The columns stand where an X block's do: the row is as long as one of figures.
(( ${#rows} == 85 )) || fail "the row is ${#rows} characters, an X row 85: '$rows'"
grep -qE '^  4  SetPixel +n/a on Wayland: ' out.txt || fail "the terminal line of test 4: $(cat out.txt)"
note "result line: $rows"

python3 - VideoLog.jsonl <<'EOF' || fail "the record: $(tail -c 800 VideoLog.jsonl)"
import json, sys
r = json.loads(open(sys.argv[1]).read().splitlines()[-1])
d = r["setup"]["display"]
assert d["server"] == "wayland", d
assert d["compositor"] == "weston", d
assert d["screen"] == {"width": 1024, "height": 768}, d
assert "xdg_wm_base" in d["protocols"], d
assert r["state"] == "complete", r["state"]
tests = {t["name"]: t for t in r["tests"]}
for name in ("SetPixel", "BitBlt2"):
    assert tests[name].get("not_run") and tests[name]["value"] is None, tests[name]
    assert tests[name]["reason"].startswith("not run on Wayland: "), tests[name]
for name in ("BitBlt1", "Ellipse", "Rectfill", "DrawLine", "Lines10K", "Ellips1K"):
    assert tests[name]["value"] > 0, tests[name]
EOF

# Choices that cannot run here: each ends with status 2, says why, and
# leaves the log as it was.
before=$(md5sum VideoLog.txt VideoLog.jsonl)
while IFS='|' read -r what expected_message words; do
  read -ra args <<<"$words"
  env $what "$pencaster" "${args[@]}" >out.txt 2>err.txt
  status=$?
  (( status == 2 )) || fail "$what ${args[*]}: exit status $status, expected 2 ($(cat err.txt))"
  grep -qE -- "$expected_message" err.txt || fail "$what ${args[*]}: no message like '$expected_message': $(cat err.txt)"
  [[ $(md5sum VideoLog.txt VideoLog.jsonl) == "$before" ]] || fail "$what ${args[*]} changed the log"
done <<'CASES'
-u SUITE_BACKEND|DISPLAY is not set|--backend x11 SECS 1 RUN
SUITE_BACKEND=x11|DISPLAY is not set|SECS 1 RUN
-u SUITE_BACKEND|unknown back end 'vulkan'|--backend vulkan SECS 1 RUN
SUITE_BACKEND=quartz|SUITE_BACKEND=quartz is not x11, wayland or auto|SECS 1 RUN
CASES
# --backend with --help is still the help.
"$pencaster" --backend x11 --help >out.txt 2>err.txt || fail "--backend x11 --help: status $?"
grep -q -- '--backend' out.txt || fail "--help does not describe --backend"
