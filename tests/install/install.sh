#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as a user would:
# the installed trellisor finds its data from another folder, the manual
# pages read, the docs are under the package's name. (The Debian package is
# checked by package.sh.)
#   install.sh BUILD-DIR
# Runs under scripts/with-xvfb.
set -uo pipefail
build=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" 2>&1 || fail "install: $(cat "$tmp/install.log")"
# The pages are installed compressed.
page() { local f=$tmp/prefix/share/man/man1/$1.1.gz; [[ -f $f ]] && echo "$f"; }
for p in pencaster flitterdeck trellisor rasterhold logbook display-speed-suite; do
  [[ -x $tmp/prefix/bin/$p ]] || fail "bin/$p not installed"
  page "$p" >/dev/null || fail "man1/$p.1.gz not installed"
done
[[ -f $tmp/prefix/share/display-speed-suite/trellisor/egg.x ]] || fail "Trellisor's data not installed"
for f in README.md ARCHITECTURE.md copyright changelog.gz; do
  [[ -f $tmp/prefix/share/doc/display-speed-suite/$f ]] || fail "share/doc/display-speed-suite/$f not installed"
done
[[ ! -e $tmp/prefix/share/doc/DisplaySpeedSuite ]] || fail "docs installed under the project's name"

mkdir "$tmp/elsewhere" && cd "$tmp/elsewhere" || exit 1
"$tmp/prefix/bin/trellisor" T 1 S 5 A >out.txt 2>err.txt || fail "installed trellisor: status $? ($(cat err.txt))"
grep -q 'Egg Gouraud shading at' VideoLog.txt || fail "no result: $(cat VideoLog.txt)"
echo "-- the installed trellisor found its data from $PWD"

page=$(MANWIDTH=80 man -l "$(page trellisor)" 2>&1) || fail "man -l: $page"
grep -qi 'Exit status' <<<"$page" || fail "the page has no exit statuses"
grep -q 'egg.x' <<<"$page" || fail "the page has no files section"
echo "-- man -l reads the installed page"

