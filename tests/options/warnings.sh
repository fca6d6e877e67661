#!/usr/bin/env bash
# warnings.sh PENCASTER FLITTERDECK TRELLISOR RASTERHOLD: a value out of
# range or a word a program does not know is named on standard error before
# the run, the value used is the one the warning gives (in the record and
# the log), and the command line is kept as given. Without the unattended
# keyword, a program says on the terminal that it waits at its box, and on
# which display.
source "$(dirname "$0")/../../scripts/e2e-lib.sh"
declare -A programs=([pencaster]=$1 [flitterdeck]=$2 [trellisor]=$3 [rasterhold]=$4)

# record_field FILE KEY...: the setting or field of the record's last line.
record_field() {
  python3 - "$@" <<'EOF'
import json, sys
value = json.loads(open(sys.argv[1]).read().splitlines()[-1])
for key in sys.argv[2:]:
    value = value[key]
print(value)
EOF
}

# One row a case: the program, its arguments, the warnings on standard error
# (separated by '|'), the value the record's settings hold for a key, and a
# line the log holds (an extended regex).
cases=(
  "pencaster|RUN SECS 5000 XYZZY|SECS 5000 is above 900; using 900|XYZZY is not a pencaster keyword; ignored|test_seconds=900|^ +Run Time Each Test 900 seconds"
  "flitterdeck|run T9 SECS 0|SECS 0 is below 1; using 1|T9 names no test (T1 to T5); running all five|tests=1-5|^ +1 seconds tests"
  "trellisor|A T 9 S 1 RUN|T 9 is above 8; running test 8|S 1 is below 5; using 5|RUN is not a trellisor keyword; ignored|tests=8|^  Commands: A T 9 S 1 RUN$"
  "rasterhold|AUTO MINTIME MAXSIZE 0 RUN|MAXSIZE 0 is below 1; using 1|RUN is not a rasterhold keyword; ignored|ladder_end=4|^  Batch Commands: AUTO MINTIME MAXSIZE 0 RUN$"
)
for row in "${cases[@]}"; do
  IFS='|' read -r -a cell <<<"$row"
  name=${cell[0]} args=${cell[1]} log=${cell[-1]} setting=${cell[-2]}
  warnings=("${cell[@]:2:${#cell[@]}-4}")
  rm -f VideoLog.* BMPTime.*
  program=${programs[$name]}
  # shellcheck disable=SC2086 # the arguments are words
  "$program" $args >out.txt 2>err.txt &
  pid=$!
  if [[ $name == pencaster ]]; then
    # 900 s a test: the run is ended once it has begun.
    wait_file_has VideoLog.txt 'Millions of Pixels Per Second' 20 || fail "$name $args: the run did not start"
    id=$(wait_window " Tarrowby's Windows Function Timing Test ") || fail "$name: no window"
    escape_until_ended $pid "$id" || fail "$name $args: Escape did not end the run"
  fi
  wait_exit $pid 120 || fail "$name $args: exit status $? ($(cat err.txt))"
  expected=$(for w in "${warnings[@]}"; do echo "$name: $w"; done)
  [[ $(head -n ${#warnings[@]} err.txt) == "$expected" ]] ||
    fail "$name $args: standard error begins otherwise:"$'\n'"$(cat err.txt)"$'\n'"expected:"$'\n'"$expected"
  grep -q 'waiting for' err.txt && fail "$name $args: an unattended run says it waits"
  logfile=VideoLog.txt record=VideoLog.jsonl
  [[ $name == rasterhold ]] && logfile=BMPTime.txt record=BMPTime.jsonl
  [[ $(record_field "$record" settings "${setting%%=*}") == "${setting#*=}" ]] ||
    fail "$name $args: the record's ${setting%%=*} is $(record_field "$record" settings "${setting%%=*}")"
  [[ $(record_field "$record" command_line) == "${args^^}" ]] ||
    fail "$name $args: the record's command line is $(record_field "$record" command_line)"
  grep -qE -- "$log" "$logfile" || { cat "$logfile" >&2; fail "$name $args: no line '$log' in $logfile"; }
  note "$name $args: $(wc -l <err.txt) lines on standard error, the values used as they say"
done

# The confirmation box (the settings dialog for Rasterhold) waits: the
# terminal says so, with the display, while it is up.
boxes=(
  "pencaster|Pencaster Windows Speed Tests|the confirmation box|RUN starts without it"
  "flitterdeck|Flitterdeck Direct Draw Speed Tests|the confirmation box|RUN starts without it"
  "trellisor|Trellisor DirectX 9 Speed Tests|the confirmation box|A starts without it"
  "rasterhold|  Tarrowby's BMP Save/Load/Move/Edit Benchmark|the settings dialog|AUTO starts a run without it"
)
for row in "${boxes[@]}"; do
  IFS='|' read -r name box what without <<<"$row"
  rm -f VideoLog.* BMPTime.*
  program=${programs[$name]}
  "$program" >out.txt 2>err.txt &
  pid=$!
  wait_window "$box" >/dev/null || fail "$name: no $what"
  line="$name: waiting for $what on display $DISPLAY ($without)"
  [[ $(cat err.txt) == "$line" ]] || fail "$name: standard error at the box: '$(cat err.txt)', expected '$line'"
  kill -TERM $pid
  wait_exit $pid 10
  note "$name: '$line'"
done
exit 0
