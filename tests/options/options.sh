#!/usr/bin/env bash
# --help, -h, --version and a mistyped option, without any X display: the
# answer comes before the program looks for one. Then a run without a
# display, none named or the one named not there: exit status 2, the reason
# on standard error, and no log or record written.
#   options.sh PROGRAM...
set -uo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
for program in "$@"; do
  name=$(basename "$program")
  for option in --help -h; do
    out=$(env -u DISPLAY "$program" "$option" 2>err.txt) || fail "$name $option: status $?"
    [[ $out == Usage:\ * ]] || fail "$name $option: no usage: $out"
    grep -q 'Exit status' <<<"$out" || fail "$name $option: no exit statuses"
    grep -q "${name%32}(1)" <<<"$out" || fail "$name $option: no manual page"
    [[ ! -s err.txt ]] || fail "$name $option wrote to standard error: $(cat err.txt)"
  done
  out=$(env -u DISPLAY "$program" --version) || fail "$name --version: status $?"
  [[ $out =~ ^$name\ .*,\ display-speed-suite\ [0-9]+\.[0-9]+\.[0-9]+\ \((32|64)-bit\ build,\ git\ [^\)]+\)$ ]] ||
    fail "$name --version: $out"
  for bogus in --bogus -v; do
    env -u DISPLAY "$program" RUN "$bogus" >out.txt 2>err.txt
    status=$?
    [[ $status == 2 ]] || fail "$name $bogus: status $status"
    grep -q -- "unknown option $bogus\$" err.txt || fail "$name $bogus: $(cat err.txt)"
    [[ ! -s out.txt ]] || fail "$name $bogus wrote to standard output"
  done
  echo "-- $name: --help, -h, --version, --bogus and -v answered without a display"
done
rm -f err.txt out.txt

# The unattended keyword of each program, so that none waits for a box.
unattended() {
  case $(basename "$1") in
    trellisor*) echo A ;;
    rasterhold) echo AUTO ;;
    *) echo RUN ;;
  esac
}
absent=:987
[[ -e /tmp/.X11-unix/X${absent#:} ]] && fail "display $absent exists here; the test needs one that does not"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for program in "$@"; do
  name=$(basename "$program")
  keyword=$(unattended "$program")
  for display in unset "$absent"; do
    if [[ $display == unset ]]; then
      (cd "$work" && env -u DISPLAY "$program" "$keyword" >out.txt 2>err.txt)
    else
      (cd "$work" && DISPLAY=$display "$program" "$keyword" >out.txt 2>err.txt)
    fi
    status=$?
    [[ $status == 2 ]] || fail "$name with DISPLAY $display: status $status, not 2 ($(cat "$work/err.txt"))"
    grep -qi 'display' "$work/err.txt" || fail "$name with DISPLAY $display: no reason: $(cat "$work/err.txt")"
    rm -f "$work/err.txt" "$work/out.txt"
    leftovers=$(ls -A "$work")
    [[ -z $leftovers ]] || fail "$name with DISPLAY $display left files: $leftovers"
  done
  echo "-- $name: no display (unset, or $absent with nothing there): status 2, nothing written"
done
