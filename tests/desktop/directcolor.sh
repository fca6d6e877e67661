#!/usr/bin/env bash
# A DirectColor screen (Xvfb -cc 5): each program runs unattended to its end
# with status 0, nothing on standard error and a complete run record.
# Flitterdeck, Trellisor and Rasterhold pack their pixels and show them
# through a linear colormap of their own, so the default colormap's entries
# are the same after their runs as before; Pencaster allocates its colours
# there, as a program sharing the default colormap does.
#   directcolor.sh PENCASTER FLITTERDECK TRELLISOR RASTERHOLD X-COLORMAP-ENTRIES
# Runs under scripts/with-xvfb; see tests/CMakeLists.txt.
source "$(dirname "$0")/../../scripts/e2e-lib.sh"
pencaster=$1 flitterdeck=$2 trellisor=$3 rasterhold=$4 entries=$5
default=$(xdpyinfo | awk '/default visual id:/ {id = $4} /visual id:/ && $3 == id {getline; print $2; exit}')
[[ $default == DirectColor ]] || fail "the default visual is ${default:-unknown}, not DirectColor"

# complete RECORDS PROGRAM: the last record of the file is PROGRAM's, complete.
complete() {
  python3 -c 'import json, sys
r = json.loads(open(sys.argv[1]).read().splitlines()[-1])
assert r["program"] == sys.argv[2] and r["state"] == "complete", (r["program"], r["state"], r.get("error"))' "$@" ||
    fail "$2: no complete record"
}

# run_program NAME RECORDS CMD...: runs the program to its end within 120 s.
run_program() {
  local name=$1 records=$2
  shift 2
  timeout 120 "$@" >out.txt 2>err.txt || fail "$name: exit status $? ($(cat err.txt))"
  [[ -s err.txt ]] && fail "$name: standard error: $(cat err.txt)"
  complete "$records" "$name"
  note "$name: $(grep -v '^Results appended' out.txt | tr '\n' ';')"
}

run_program pencaster VideoLog.jsonl "$pencaster" SECS 1 RUN
for program in flitterdeck trellisor rasterhold; do
  "$entries" >before.txt || fail "cannot list the colormap"
  case $program in
    flitterdeck) run_program flitterdeck VideoLog.jsonl "$flitterdeck" SECS 1 RUN ;;
    trellisor) run_program trellisor VideoLog.jsonl "$trellisor" A T 5 S 5 ;;
    rasterhold) run_program rasterhold BMPTime.jsonl "$rasterhold" AUTO MAXSIZE 1 RUNSECS 1 ;;
  esac
  "$entries" >after.txt || fail "cannot list the colormap"
  changed=$(diff before.txt after.txt | grep -c '^>')
  [[ $changed == 0 ]] || fail "$program changed $changed entries of the default colormap: $(diff before.txt after.txt | head -4)"
done
exit 0
