#!/usr/bin/env bash
# eightbit.sh TRELLISOR BITS: on an 8-bit screen (run under an Xvfb of depth
# 8) there is no visual for the GL window: the first test fails at once with
# the Direct3DCreate9 and InitD3D lines, exit status 1, no X error, and the
# window is never mapped.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
trellisor=$1

start=$SECONDS
status=0
"$trellisor" A S 5 >out.txt 2>err.txt || status=$?
(( status == 1 )) || fail "exit status $status on an 8-bit screen ($(cat err.txt))"
(( SECONDS - start < 5 )) || fail "the failure took $((SECONDS - start)) s"
grep -q 'X error' err.txt && fail "X errors: $(cat err.txt)"
grep -q 'Direct3DCreate9 Failed' err.txt || fail "no message: $(cat err.txt)"
grep -qxF ' Direct3DCreate9 Failed' VideoLog.txt || fail "no Direct3DCreate9 line"
grep -qxF ' InitD3D Failed' VideoLog.txt || fail "no InitD3D line"
grep -qE '^ +[0-9]+ +[0-9]+ +8 ' VideoLog.txt && fail "a row was written"
exit 0
