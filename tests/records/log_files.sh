#!/usr/bin/env bash
# log_files.sh LOGBOOK PENCASTER FLITTERDECK TRELLISOR RASTERHOLD: whatever
# stands where a program's text log or run record goes, and whatever happens
# to the output or a second run, the log and the record get whole blocks and
# whole records or nothing:
# - a named pipe, a folder or a device (/dev/full) as the log or as the
#   record is refused before the run starts: status 1 within 2 seconds, the
#   reason on standard error, neither file touched;
# - SIGTERM ends a run blocked opening a named pipe (a texture of
#   Trellisor's) at once;
# - a record that does not fit on a full tmpfs leaves the record file as it
#   was, ending on a line end, and the next run's record goes in whole;
# - four runs started at once on one log: one writes, the others name it
#   and exit 1, and the logbook reads the one run and nothing damaged;
# - a closed standard output (| head -1) stops the terminal lines, not the
#   run: the block and the record are whole and the status is 0.
source "$(dirname "$0")/../../scripts/e2e-lib.sh"
logbook=$1 pencaster=$2 flitterdeck=$3 trellisor=$4 rasterhold=$5

# Each program with short settings, and the logs it writes.
programs=(pencaster flitterdeck trellisor rasterhold)
declare -A cmd=(
  [pencaster]="$pencaster SECS 1 RUN"
  [flitterdeck]="$flitterdeck SECS 1 RUN T1"
  [trellisor]="$trellisor T 1 S 1 A"
  [rasterhold]="$rasterhold AUTO MAXSIZE 1 RUNSECS 1 MINTIME"
)
declare -A log=([pencaster]=VideoLog [flitterdeck]=VideoLog [trellisor]=VideoLog [rasterhold]=BMPTime)
# The last line of each program's complete block.
declare -A last_line=(
  [pencaster]='^          Run Time Each Test 1 seconds, end at '
  [flitterdeck]='^          Run Time Each Test 1 seconds, end at '
  [trellisor]='^  User Virtual Space '
  [rasterhold]='^                    End at '
)
fresh() { rm -rf VideoLog.* BMPTime.* ./*.sqlite ./*.bmp; }
ends_on_line_end() { [[ ! -s $1 || $(tail -c1 "$1" | od -An -c | tr -d ' ') == '\n' ]]; }

# record_whole FILE PROGRAM STATES: every line of FILE is a record, the
# last one PROGRAM's in one of STATES (blank-separated).
record_whole() {
  python3 - "$@" <<'PY' || fail "record of $2: $(tail -c 400 "$1")"
import json, sys
path, program, states = sys.argv[1:4]
text = open(path).read()
assert text.endswith("\n"), "the file does not end on a line end"
records = [json.loads(line) for line in text.splitlines()]
last = records[-1]
assert last["program"] == program and last["state"] in states.split(), (last["program"], last["state"])
PY
}

note "what is no file, as the log and as the record"
for program in "${programs[@]}"; do
  for which in txt jsonl; do
    for kind in fifo folder device; do
      fresh
      target=${log[$program]}.$which
      case $kind in
        fifo) mkfifo "$target"; what='a named pipe (FIFO)' ;;
        folder) mkdir "$target"; what='a directory' ;;
        device) ln -s /dev/full "$target"; what='a character device' ;;
      esac
      start=$(date +%s%N)
      # shellcheck disable=SC2086
      timeout 20 ${cmd[$program]} >out.txt 2>err.txt
      status=$?
      took=$((($(date +%s%N) - start) / 1000000))
      case=$program/$target/$kind
      [[ $status == 1 ]] || fail "$case: exit status $status ($(cat err.txt))"
      ((took < 2000)) || fail "$case: took $took ms to refuse"
      grep -qF "results file $target is $what, not a regular file" err.txt || fail "$case: no reason: $(cat err.txt)"
      for other in ${log[$program]}.txt ${log[$program]}.jsonl; do
        [[ $other == "$target" || ! -e $other ]] || fail "$case: $other was touched"
      done
      [[ $kind != fifo || -p $target ]] || fail "$case: the pipe is gone"
      ls ./*.bmp 2>/dev/null && fail "$case: image files of a refused run"
    done
  done
done
note "refused: 4 programs, log and record, pipe, folder and device"

note "SIGTERM while Trellisor waits to open a named pipe"
fresh
mkfifo pipe.bmp
"$trellisor" T 4 S 5 A F1 pipe.bmp >out.txt 2>err.txt &
pid=$!
# The open of the texture waits for a writer (its kernel wait is
# wait_for_partner).
waits_on_pipe() { [[ $(cat /proc/$pid/wchan 2>/dev/null) == wait_for_partner ]]; }
wait_for 10 "trellisor in the pipe's open" waits_on_pipe || fail "trellisor is not waiting on the pipe"
start=$(date +%s%N)
kill -TERM $pid
wait_exit $pid 5
status=$?
took=$((($(date +%s%N) - start) / 1000000))
[[ $status == 143 ]] || fail "exit status $status after SIGTERM at the open ($(cat err.txt))"
((took < 1000)) || fail "took $took ms to end after SIGTERM"
ends_on_line_end VideoLog.txt || fail "the log ends in a cut line"
# The open's failure is the run's error as the log tells it.
record_whole VideoLog.jsonl trellisor "interrupted error"
rm pipe.bmp
note "ended $took ms after SIGTERM"

note "a closed standard output"
declare -A record_length
for program in "${programs[@]}"; do
  fresh
  # shellcheck disable=SC2086
  ${cmd[$program]} 2>err.txt | head -1 >out.txt
  status=${PIPESTATUS[0]}
  [[ $status == 0 ]] || fail "$program | head -1: exit status $status ($(cat err.txt))"
  [[ $(wc -l <out.txt) == 1 ]] || fail "$program: no first line: $(cat out.txt)"
  grep -qE "${last_line[$program]}" "${log[$program]}.txt" || fail "$program: the block has no end"
  ends_on_line_end "${log[$program]}.txt" || fail "$program: the log ends in a cut line"
  record_whole "${log[$program]}.jsonl" "$program" complete
  record_length[$program]=$(wc -c <"${log[$program]}.jsonl")
  cp "${log[$program]}.jsonl" "$program-record.jsonl"
done
note "| head -1: every program completed its block and record"

note "a record that does not fit"
mkdir mnt
if ! mount -t tmpfs -o size=16k tmpfs mnt 2>mount.txt; then
  note "SKIP: cannot mount a tmpfs here ($(cat mount.txt)): the full-disk case is not run"
else
  trap 'umount "$E2E_DIR/mnt"; rm -rf "$E2E_DIR"' EXIT
  for program in "${programs[@]}"; do
    fresh
    rm -f mnt/*
    records=mnt/${log[$program]}.jsonl
    # An earlier record, padded so that this run's record of about the same
    # length would end 40 bytes past the file's second page; then no page
    # of the tmpfs is left free.
    python3 - "$program-record.jsonl" "$records" $((8192 + 40 - record_length[$program])) <<'PY'
import json, sys
source, target, length = sys.argv[1], sys.argv[2], int(sys.argv[3])
r = json.loads(open(source).read().splitlines()[-1])
r["start"] = "2020-01-01T00:00:00Z"  # another run than the ones to come
r["padding"] = ""
line = json.dumps(r) + "\n"
r["padding"] = "x" * (length - len(line))
line = json.dumps(r) + "\n"
assert len(line) == length, (len(line), length)
open(target, "w").write(line)
PY
    cp "$records" earlier.jsonl
    dd if=/dev/zero of=mnt/filler bs=4096 count=8 2>/dev/null
    [[ $(stat -f -c %f mnt) == 0 ]] || fail "$program: the tmpfs has room left"
    ln -s "$records" "${log[$program]}.jsonl"
    # shellcheck disable=SC2086
    ${cmd[$program]} >out.txt 2>err.txt
    status=$?
    if cmp -s earlier.jsonl "$records"; then
      [[ $status == 1 ]] || fail "$program: exit status $status with the record lost ($(cat err.txt))"
      grep -qF "writing to results file ${log[$program]}.jsonl failed: No space left on device" err.txt ||
        fail "$program: no reason: $(cat err.txt)"
      outcome="left as it was"
    else
      # The record came out shorter than the one measured and fitted.
      [[ $status == 0 ]] || fail "$program: exit status $status ($(cat err.txt))"
      cmp -s earlier.jsonl <(head -c "$(wc -c <earlier.jsonl)" "$records") || fail "$program: the earlier record changed"
      outcome="took the whole record"
    fi
    record_whole "$records" "$program" complete
    grep -qE "${last_line[$program]}" "${log[$program]}.txt" || fail "$program: the text block has no end"

    # With room again the next run's record goes in whole, and reads.
    rm mnt/filler
    # shellcheck disable=SC2086
    ${cmd[$program]} >out.txt 2>err.txt || fail "$program: the run after the full disk: $(cat err.txt)"
    record_whole "$records" "$program" complete
    out=$("$logbook" --db "$program.sqlite" import "$records" 2>&1) || fail "$program: import: $out"
    runs=$(python3 -c 'import sys; print(len(open(sys.argv[1]).read().splitlines()))' "$records")
    grep -q "$runs runs read, $runs added" <<<"$out" || fail "$program: not every record read: $out"
    note "$program: the full disk $outcome; the next record read whole"
  done
  rm -f mnt/*
fi

note "four runs at once on one log"
# Trellisor opens its log before it shows a window, so the runs that are
# refused never cover the one that runs.
fresh
pids=()
for i in 0 1 2 3; do
  "$trellisor" T 1 S 4 A >out$i.txt 2>err$i.txt &
  pids[$i]=$!
done
winners=0
for i in 0 1 2 3; do
  wait_exit "${pids[$i]}" 60
  statuses[$i]=$?
  [[ ${statuses[$i]} == 0 ]] && { winners=$((winners + 1)); winner=${pids[$i]}; }
done
((winners == 1)) || fail "$winners runs wrote: ${statuses[*]}"
for i in 0 1 2 3; do
  [[ ${pids[$i]} == "$winner" ]] && continue
  [[ ${statuses[$i]} == 1 ]] || fail "run $i: exit status ${statuses[$i]}"
  grep -qE "Another run is writing (\./)?VideoLog.txt \(pid $winner\); this one ends\." "err$i.txt" ||
    fail "run $i does not name the run that writes: $(cat "err$i.txt")"
done
out=$("$logbook" --db four.sqlite import VideoLog.txt VideoLog.jsonl 2>&1) || fail "import: $out"
grep -q "damaged" <<<"$out" && fail "a damaged block: $out"
grep -q "VideoLog.txt: 1 run read" <<<"$out" || fail "one text block expected: $out"
grep -q "VideoLog.jsonl: 1 run read" <<<"$out" || fail "one record expected: $out"
[[ $(($(wc -l <<<"$("$logbook" --db four.sqlite list)") - 1)) == 1 ]] || fail "one run expected"
note "one of four wrote, three named it"
echo "log files: checked"
