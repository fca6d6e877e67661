#!/usr/bin/env bash
# --help, -h, --version and a mistyped option, without any X display: the
# answer comes before the program looks for one.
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
  [[ $out =~ ^$name\ .*\ \((32|64)-bit\ build,\ git\ [^\)]+\)$ ]] || fail "$name --version: $out"
  env -u DISPLAY "$program" RUN --bogus >out.txt 2>err.txt
  status=$?
  [[ $status == 2 ]] || fail "$name --bogus: status $status"
  grep -q -- "unknown option --bogus" err.txt || fail "$name --bogus: $(cat err.txt)"
  [[ ! -s out.txt ]] || fail "$name --bogus wrote to standard output"
  echo "-- $name: --help, -h, --version and --bogus answered without a display"
done
rm -f err.txt out.txt
