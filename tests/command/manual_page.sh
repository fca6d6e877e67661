#!/usr/bin/env bash
# display-speed-suite(1): renders without a warning, reads with man, carries
# the project's version in its footer, and documents every option and
# environment variable the command's --help names.
#   manual_page.sh PAGE VERSION COMMAND
set -uo pipefail
page=$1 version=$2 command=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

warnings=$(groff -ww -z -man "$page" 2>&1) || fail "groff: status $?"
[[ -z $warnings ]] || fail "groff -ww: $warnings"
th=$(grep '^\.TH' "$page")
# The same header and footer as the generated pages: the date, the suite
# and its version, the manual's name.
[[ $th =~ ^\.TH\ DISPLAY-SPEED-SUITE\ 1\ \"[0-9]{4}\\-[0-9]{2}\\-[0-9]{2}\"\ \"display\\-speed\\-suite\ ([0-9.]+)\"\ \"Display\ Speed\ Suite\"$ ]] ||
  fail "the .TH line: $th"
[[ ${BASH_REMATCH[1]} == "$version" ]] || fail "the page says version ${BASH_REMATCH[1]}, the project $version"

text=$(MANWIDTH=80 man -l "$page" 2>&1) || fail "man -l: $text"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES EXAMPLES "EXIT STATUS" "SEE ALSO"; do
  grep -qx "$section" <<<"$text" || fail "no $section section"
done
long=$(awk 'length > 80' <<<"$text")
[[ -z $long ]] || fail "lines wider than 80 columns: $long"
# The examples run on an installed machine: no path into the repository.
grep -q 'scripts/' <<<"$text" && fail "the page names scripts/"

help=$(env -u DISPLAY "$command" --help) || fail "--help: status $?"
while read -r word; do
  grep -qF -- "$word" <<<"$text" || fail "--help names $word, the page does not"
done < <(grep -oE -- '--[a-z]+|\b[A-Z][A-Z0-9]*_[A-Z0-9_]+\b|\bDISPLAY\b' <<<"$help" | sort -u)
echo "-- $(basename "$page"): silent under groff -ww, version $version, every option of --help"
