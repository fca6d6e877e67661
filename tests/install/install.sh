#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as a user would:
# the installed trellisor finds its data from another folder, the manual
# pages read, and the Debian package holds the programs, data and pages.
#   install.sh BUILD-DIR
# Runs under scripts/with-xvfb.
set -uo pipefail
build=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" 2>&1 || fail "install: $(cat "$tmp/install.log")"
for p in pencaster flitterdeck trellisor rasterhold; do
  [[ -x $tmp/prefix/bin/$p ]] || fail "bin/$p not installed"
  [[ -f $tmp/prefix/share/man/man1/$p.1.gz ]] || fail "man1/$p.1.gz not installed"
done
[[ -f $tmp/prefix/share/display-speed-suite/trellisor/egg.x ]] || fail "Trellisor's data not installed"

mkdir "$tmp/elsewhere" && cd "$tmp/elsewhere" || exit 1
"$tmp/prefix/bin/trellisor" T 1 S 5 A >out.txt 2>err.txt || fail "installed trellisor: status $? ($(cat err.txt))"
grep -q 'Egg Gouraud shading at' VideoLog.txt || fail "no result: $(cat VideoLog.txt)"
echo "-- the installed trellisor found its data from $PWD"

page=$(MANWIDTH=80 man -l "$tmp/prefix/share/man/man1/trellisor.1.gz" 2>&1) || fail "man -l: $page"
grep -qi 'Exit status' <<<"$page" || fail "the page has no exit statuses"
grep -q 'egg.x' <<<"$page" || fail "the page has no files section"
echo "-- man -l reads the installed page"

cd "$tmp" || exit 1
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/package" >"$tmp/cpack.log" 2>&1 || fail "cpack: $(tail -20 "$tmp/cpack.log")"
deb=$(ls "$tmp"/package/*.deb 2>/dev/null | head -n1)
[[ -n $deb ]] || fail "no package made"
info=$(dpkg-deb --info "$deb") || fail "dpkg-deb --info"
grep -q '^ Depends:.*libfltk' <<<"$info" || fail "no runtime dependencies: $info"
contents=$(dpkg-deb --contents "$deb")
for f in bin/pencaster bin/flitterdeck bin/trellisor bin/rasterhold share/display-speed-suite/trellisor/egg.x \
         share/man/man1/trellisor.1.gz; do
  grep -q "/usr/$f\$" <<<"$contents" || fail "the package lacks /usr/$f"
done
echo "-- $(basename "$deb"): $(grep '^ Depends:' <<<"$info" | cut -c1-120)..."
