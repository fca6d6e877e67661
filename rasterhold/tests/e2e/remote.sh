#!/usr/bin/env bash
# remote.sh RASTERHOLD (on a server that also listens on TCP): reached over
# TCP the server cannot share memory with the program, as on a remote
# display; the images then cross the X connection, the run says so once on
# standard error and completes as usual, with every device bitmap made.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
rasterhold=$1
showlog() { [[ -f BMPTime.txt ]] && { echo "--- BMPTime.txt:" >&2; cat BMPTime.txt >&2; }; }
trap 'showlog; rm -rf "$E2E_DIR"' EXIT

DISPLAY=localhost$DISPLAY timeout 60 "$rasterhold" AUTO MAXSIZE 1 RUNSECS 1 >out.txt 2>err.txt
status=$?
[[ $status == 0 ]] || fail "exit status $status ($(cat err.txt))"
[[ $(grep -c 'cannot share memory with this program (MIT-SHM): images are sent through the X connection' err.txt) == 1 ]] ||
  fail "the fallback is not said once: $(cat err.txt)"
mapfile -t rows < <(grep -E '^ +[0-9]+\.[0-9] +[0-9]+\.[0-9]{2} ' BMPTime.txt)
[[ ${#rows[@]} == 2 ]] || fail "expected 2 result lines, got ${#rows[@]}"
for row in "${rows[@]}"; do [[ ${row##* } == 3 ]] || fail "a device bitmap was not made: $row"; done

# Through the local socket the images go through shared memory: nothing said.
timeout 60 "$rasterhold" AUTO MAXSIZE 1 RUNSECS 1 MINTIME >out.txt 2>err.txt || fail "local run: $(cat err.txt)"
[[ -s err.txt ]] && fail "standard error of a local run: $(cat err.txt)"
trap 'rm -rf "$E2E_DIR"' EXIT
exit 0
