#!/usr/bin/env bash
# wayland_gone.sh TRELLISOR: the compositor taken away in the middle of a
# native Wayland run (under scripts/with-weston) ends the run at once with
# status 3, "Present Failed" in the log where the next rate would stand, and
# the record in the error state with the finished test's rate only.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
trellisor=$1

[[ -n ${SUITE_WESTON_PID:-} ]] || fail "no SUITE_WESTON_PID (run under with-weston)"
"$trellisor" A S 5 >out.txt 2>err.txt &
pid=$!
wait_file_has out.txt '^  1  ' 60 || { kill "$pid"; fail "test 1 did not end"; }
kill -KILL "$SUITE_WESTON_PID"
wait_exit "$pid" 10
status=$?
[[ $status == 3 ]] || fail "status $status with the compositor gone ($(cat err.txt))"
grep -q '^ Present Failed$' VideoLog.txt || fail "no Present Failed line"
grep -q 'Wayland connection ended' err.txt || fail "standard error does not say the compositor went: $(cat err.txt)"
python3 - VideoLog.jsonl <<'PY' || fail "record: $(cat VideoLog.jsonl)"
import json, sys
r = json.loads(open(sys.argv[1]).readline())
assert r["state"] == "error" and r.get("error") == "Present Failed", (r["state"], r.get("error"))
values = [t.get("value") for t in r["tests"]]
assert values[0] and values[0] > 0 and all(v is None for v in values[1:]), values
PY
