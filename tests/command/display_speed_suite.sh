#!/usr/bin/env bash
# The display-speed-suite command as a user runs it, from an empty folder
# with no display: its options, then two runs of the whole suite on an Xvfb
# of its own (the second compared with the first in a logbook of the
# test's own), a run of one program, and Ctrl-C in the middle of a run.
# After each, no Xvfb is left behind.
#   display_speed_suite.sh COMMAND BIN-DIR
set -uo pipefail
command=$1 bin=$2
# shellcheck source=scripts/e2e-lib.sh
source "$(dirname "$0")/../../scripts/e2e-lib.sh"

# The environment of a user without a display, with the test's own logbook
# and machine name; no trellisor32, whose runs would only repeat
# Trellisor's at twice the time.
mkdir data no32
suite_env=(env -u DISPLAY -u WAYLAND_DISPLAY -u LOGBOOK_DB -u SUITE_BACKEND XDG_DATA_HOME="$PWD/data"
           SUITE_MACHINE=suite-test SUITE_BIN_DIR="$bin" SUITE_BIN32_DIR="$PWD/no32")
# More of the environment for one case (VAR=VALUE...).
more_env=()
suite() { "${suite_env[@]}" "${more_env[@]}" "$command" "$@"; }
logbook() { env -u LOGBOOK_DB XDG_DATA_HOME="$PWD/data" "$bin/logbook" "$@"; }
no_logs() { ! ls VideoLog.* BMPTime.* >/dev/null 2>&1; }

# A command left running by a failed check is ended with the test.
cmd=""
trap '[[ -n $cmd ]] && kill -TERM "$cmd" 2>/dev/null; rm -rf "$E2E_DIR"' EXIT
# start_suite OUT ARGS...: starts the command in the background, its output
# in OUT and OUT.err, and waits until it has started its Xvfb (its pid in
# xvfb).
start_suite() {
  local out=$1
  shift
  "${suite_env[@]}" "${more_env[@]}" "$command" "$@" >"$out" 2>"$out.err" &
  cmd=$!
  xvfb=""
  wait_for 20 "the command's Xvfb" xvfb_started || fail "$*: no Xvfb started: $(cat "$out" "$out.err")"
}
xvfb_started() { xvfb=$(pgrep -P "$cmd" -x Xvfb); [[ -n $xvfb ]]; }
# end_suite: waits for the command, its exit status in status, and checks
# that its Xvfb ended with it.
end_suite() {
  wait "$cmd"
  status=$?
  cmd=""
  process_gone "$xvfb" || fail "the command's Xvfb (pid $xvfb) still runs after it ended with status $status"
}
# run_suite OUT ARGS...: the command's whole run; status 0 expected.
run_suite() {
  start_suite "$@"
  end_suite
  [[ $status == 0 ]] || fail "$*: status $status ($(cat "$1.err"))"
}

out=$(suite --help 2>err.txt) || fail "--help: status $?"
[[ $out == usage:\ display-speed-suite* && $out == *"display-speed-suite(1)"* ]] || fail "--help: $out"
[[ ! -s err.txt ]] || fail "--help wrote to standard error: $(cat err.txt)"
# The suite's version as the programs were built, then theirs.
out=$(suite --version) || fail "--version: status $?"
suite_version=$("$bin/pencaster" --version | grep -o 'display-speed-suite [0-9][0-9.]*')
[[ $(head -n1 <<<"$out") == "$suite_version" ]] || fail "--version: $out (the programs: $suite_version)"
grep -q '^rasterhold ' <<<"$out" || fail "--version lacks Rasterhold's: $out"
# Without SUITE_BIN_DIR the programs are the ones beside the command, also
# when it is started through a link from elsewhere.
mkdir -p prefix/bin links
for p in pencaster flitterdeck trellisor rasterhold logbook; do ln -s "$bin/$p" prefix/bin/; done
cp "$command" prefix/bin/display-speed-suite
ln -s "$PWD/prefix/bin/display-speed-suite" links/suite
out=$(env -u SUITE_BIN_DIR links/suite --version) || fail "--version through a link: status $?"
[[ $(head -n1 <<<"$out") == "$suite_version" ]] || fail "--version through a link: $out"
rm -r prefix links

# A bad command line: one line naming the fault, the hint, status 2, and
# nothing run.
while IFS='|' read -r args said; do
  # shellcheck disable=SC2086
  suite $args >out.txt 2>err.txt
  status=$?
  [[ $status == 2 ]] || fail "$args: status $status"
  grep -q -- "^display-speed-suite: .*$said" err.txt || fail "$args: $(cat err.txt)"
  grep -qx "Try 'display-speed-suite --help' for more information." err.txt || fail "$args: no hint"
  [[ $(wc -l <err.txt) == 2 && ! -s out.txt ]] || fail "$args: more than the error: $(cat out.txt err.txt)"
done <<'EOF'
--runs 0|--runs 0 is out of range (1 to 100)
--runs 101|--runs 101 is out of range
--runs=two|--runs needs a whole number, not 'two'
--runs|--runs needs a value
--seconds 901|--seconds 901 is out of range (1 to 900)
--seconds -1|--seconds needs a whole number
--only|--only needs a program name
--only pencaster,paint|unknown program 'paint'
--bogus|unknown option --bogus
-v|unknown option -v
5|unexpected argument '5'
EOF
no_logs || fail "a bad command line left logs"

# What is missing is named before anything runs: the 32-bit Trellisor
# asked for, Xvfb where there is no display.
suite --only trellisor32 >out.txt 2>err.txt && fail "--only trellisor32 without it: status 0"
grep -q "no32/trellisor32 is missing" err.txt || fail "--only trellisor32 without it: $(cat err.txt)"
mkdir path
for f in /usr/bin/*; do [[ ${f##*/} == Xvfb ]] || ln -s "$f" path/; done
PATH=$PWD/path suite --only rasterhold >out.txt 2>err.txt && fail "no Xvfb: status 0"
grep -q 'Xvfb is not installed (the xvfb package' err.txt || fail "no Xvfb: $(cat err.txt)"
no_logs || fail "a missing program or Xvfb left logs"
note "--help, --version, bad options and missing programs answered before any run"

# Counts a log's blocks by their title lines.
blocks() { grep -c -- "$2" "$1" 2>/dev/null; }
check_blocks() {
  local n=$1
  [[ $(blocks VideoLog.txt 'Windows Video Test Version') == "$n" ]] || fail "not $n Pencaster blocks"
  [[ $(blocks VideoLog.txt 'Direct Draw Test Version') == "$n" ]] || fail "not $n Flitterdeck blocks"
  [[ $(blocks VideoLog.txt 'D3D Test 64 Bit Version') == "$n" ]] || fail "not $n Trellisor blocks"
  [[ $(blocks BMPTime.txt 'BMP Benchmark Version') == "$n" ]] || fail "not $n Rasterhold blocks"
}
# The logbook's complete runs of the test's machine, one program's.
runs_of() { logbook list --machine suite-test --program "$1" --state complete --ids | wc -l; }

for pass in 1 2; do
  run_suite run$pass.txt --runs 2 --seconds 1
  check_blocks $((2 * pass))
  for p in pencaster flitterdeck trellisor rasterhold; do
    [[ $(grep -c "^display-speed-suite: .*/$p " run$pass.txt) == 2 ]] || fail "run $pass: $p did not run twice"
    [[ $(runs_of $p) == $((2 * pass)) ]] || fail "run $pass: the logbook lacks $p's runs: $(logbook list)"
  done
  grep -q "^display-speed-suite: appended to $PWD/VideoLog.txt:" run$pass.txt || fail "run $pass: no VideoLog.txt shown"
  grep -q "^display-speed-suite: appended to $PWD/BMPTime.txt:" run$pass.txt || fail "run $pass: no BMPTime.txt shown"
done
grep -q '^display-speed-suite: no earlier suite run of suite-test' run1.txt || fail "run 1: $(tail run1.txt)"
# The second compared with the first: runs 1 to 8 before, 9 to 16 now.
grep -q '^display-speed-suite: compared with the 2 runs of each program before them on suite-test:' run2.txt ||
  fail "run 2 printed no comparison: $(tail -n 30 run2.txt)"
{ grep -q '^A: before (runs 1, 2, 3, 4, 5, 6, 7, 8)' run2.txt && grep -q '^B: now (runs 9, 10, 11, 12, 13, 14, 15, 16)' run2.txt; } ||
  fail "run 2 compared other runs: $(tail -n 30 run2.txt)"
for p in pencaster flitterdeck trellisor rasterhold; do
  grep -q "^$p" run2.txt || fail "run 2: no comparison of $p"
done
note "two runs of the whole suite: every program twice, logged, in the logbook, compared"

# One program: the other logs stay as they were, and its runs are compared
# with its own before them.
cp VideoLog.txt before.txt
run_suite only.txt --only rasterhold --runs 2 --seconds 1
cmp -s VideoLog.txt before.txt || fail "--only rasterhold changed VideoLog.txt"
grep "^display-speed-suite: /" only.txt | grep -v /rasterhold && fail "--only rasterhold ran others"
[[ $(blocks BMPTime.txt 'BMP Benchmark Version') == 6 && $(runs_of rasterhold) == 6 ]] || fail "--only rasterhold: not two runs"
{ grep -q '^A: before (runs 15, 16)' only.txt && grep -q '^B: now (runs 17, 18)' only.txt; } ||
  fail "--only rasterhold compared other runs: $(tail -n 30 only.txt)"
note "--only rasterhold: two Rasterhold runs, compared with the two before"

# Ctrl-C while a program runs: SIGINT to the command's process group, as a
# terminal sends it (job control gives the command a process group of its
# own, in which SIGINT is not ignored). Pencaster ends its run and logs it,
# the command imports it without a comparison, stops the Xvfb and ends
# with status 130.
set -m
start_suite int.txt --only pencaster --seconds 30
set +m
pencaster_runs() { pgrep -f "^$bin/pencaster SECS 30 RUN" >/dev/null; }
wait_for 20 "Pencaster to start" pencaster_runs || fail "Pencaster did not start: $(cat int.txt int.txt.err)"
kill -INT -- -"$cmd"
wait_for 30 "the command to end" process_gone "$cmd" || fail "SIGINT did not end the command"
end_suite
[[ $status == 130 ]] || fail "SIGINT: status $status ($(cat int.txt.err))"
pencaster_runs && fail "Pencaster still runs after SIGINT"
[[ $(logbook list --machine suite-test --program pencaster --state interrupted --ids | wc -l) == 1 ]] ||
  fail "the interrupted run is not in the logbook: $(logbook list)"
grep -q 'stopped by a signal: the runs so far are in the logs and the logbook, not compared' int.txt.err ||
  fail "SIGINT: $(cat int.txt.err)"
grep -q 'compared with' int.txt && fail "SIGINT: a comparison after the interrupted run"
note "SIGINT ended the run, Pencaster and the Xvfb; the run so far is in the logbook"

# A shared logbook that cannot be reached: the run stays in the local
# logbook and is compared there, the command says how to send it later and
# ends with status 1.
more_env=(LOGBOOK_DB=postgresql://suite@127.0.0.1:9/none)
start_suite push.txt --only rasterhold --runs 1 --seconds 1
end_suite
more_env=()
[[ $status == 1 ]] || fail "an unreachable LOGBOOK_DB: status $status"
grep -qF "'logbook sync --from sqlite:$PWD/data/display-speed-suite/logbook.sqlite' sends them later" push.txt.err ||
  fail "an unreachable LOGBOOK_DB: $(cat push.txt.err)"
[[ $(runs_of rasterhold) == 7 ]] || fail "the run pushed nowhere is not in the local logbook: $(logbook list)"
grep -q '^display-speed-suite: compared with the run of each program before it on suite-test:' push.txt ||
  fail "the run pushed nowhere was not compared: $(tail push.txt)"
note "an unreachable LOGBOOK_DB: the run in the local logbook, compared, status 1"
