#!/usr/bin/env bash
# The Debian packages as dpkg, a user and lintian see them: the control
# fields, the files and where they go, stripped programs whose symbols are
# in the -dbgsym package, checksums that match, compressed pages and
# changelog that two builds make alike, the copyright file, and lintian
# with no error.
#   package.sh PACKAGE-DIR MAINTAINER
# PACKAGE-DIR holds what make-package.sh made; MAINTAINER is the build's
# SUITE_PACKAGE_MAINTAINER.
set -uo pipefail
dir=$1 maintainer=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
name=display-speed-suite
deb=$(ls "$dir"/${name}_*.deb 2>/dev/null | head -n1)
ddeb=$(ls "$dir"/${name}-dbgsym_*.ddeb 2>/dev/null | head -n1)
[[ -f $deb ]] || fail "no $name .deb in $dir"
[[ -f $ddeb ]] || fail "no $name-dbgsym .ddeb in $dir"
programs=(pencaster flitterdeck trellisor rasterhold logbook)
commands=("${programs[@]}" display-speed-suite)

# The control fields.
field() { dpkg-deb --field "$1" "$2"; }
version=$(field "$deb" Version)
[[ $(field "$deb" Package) == "$name" ]] || fail "Package: $(field "$deb" Package)"
[[ $(field "$deb" Maintainer) == "$maintainer" ]] || fail "Maintainer: '$(field "$deb" Maintainer)', not '$maintainer'"
depends=$(field "$deb" Depends)
for d in libfltk1.3 fonts-liberation libgl1-mesa-dri libc6; do
  [[ ", $depends," == *", $d"[\ ,]* ]] || fail "Depends lacks $d: $depends"
done
recommends=$(field "$deb" Recommends)
[[ $recommends == "gnuplot-nox | gnuplot, weston, xvfb" ]] || fail "Recommends: $recommends"
[[ $(field "$deb" Section) == utils && $(field "$deb" Priority) == optional ]] || fail "Section or Priority"
description=$(field "$deb" Description)
[[ $(wc -l <<<"$description") -ge 5 ]] || fail "no extended description: $description"
echo "-- $(basename "$deb"): version $version, maintainer $maintainer, recommends $recommends"

# The files: each command in bin/, Trellisor's data, the docs under the
# package's name, every page compressed; the 32-bit build stays out.
contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's|^\./|/|')
want=(/usr/share/$name/trellisor/egg.x)
for c in "${commands[@]}"; do want+=("/usr/bin/$c" "/usr/share/man/man1/$c.1.gz"); done
for f in README.md ARCHITECTURE.md copyright changelog.gz; do want+=("/usr/share/doc/$name/$f"); done
for f in "${want[@]}"; do
  grep -qxF "$f" <<<"$contents" || fail "the package lacks $f"
done
for pattern in '^/usr/bin/trellisor32$' '^/usr/share/doc/DisplaySpeedSuite' '^/usr/share/man/.*\.[0-9]$'; do
  ! grep -E "$pattern" <<<"$contents" || fail "the package holds the above (matching $pattern)"
done
echo "-- every command, its page (compressed) and the docs under /usr/share/doc/$name"

# Unpacked as dpkg would, with the checksums dpkg checks an installation by.
dpkg-deb --raw-extract "$deb" "$tmp/main" || fail "dpkg-deb cannot unpack $deb"
dpkg-deb --raw-extract "$ddeb" "$tmp/debug" || fail "dpkg-deb cannot unpack $ddeb"
for root in "$tmp/main" "$tmp/debug"; do
  (cd "$root" && md5sum --quiet -c DEBIAN/md5sums) >"$tmp/md5.txt" 2>&1 ||
    fail "md5sums of $(basename "$root") do not match its files: $(head -5 "$tmp/md5.txt")"
  listed=$(wc -l <"$root/DEBIAN/md5sums")
  files=$(cd "$root" && find . -path ./DEBIAN -prune -o -type f -print | wc -l)
  [[ $listed -eq $files ]] || fail "md5sums of $(basename "$root") lists $listed files of $files"
done

# The debug package belongs to this one and holds the symbols of each
# program, found by the program's build id; the programs have none.
[[ $(field "$ddeb" Package) == "$name-dbgsym" ]] || fail "the debug package is $(field "$ddeb" Package)"
[[ $(field "$ddeb" Depends) == "$name (= $version)" ]] || fail "the debug package depends on $(field "$ddeb" Depends)"
[[ -L $tmp/debug/usr/share/doc/$name-dbgsym && $(readlink "$tmp/debug/usr/share/doc/$name-dbgsym") == "$name" ]] ||
  fail "the debug package's doc folder is no link to $name's"
for p in "${programs[@]}"; do
  bin=$tmp/main/usr/bin/$p
  what=$(file -b "$bin")
  [[ $what == ELF*", stripped"* ]] || fail "$p is not stripped: $what"
  sections=$(readelf -S -W "$bin")
  ! grep -qE '\.(debug_info|symtab|comment) ' <<<"$sections" || fail "$p keeps debug, symbol or comment sections"
  grep -q '\.gnu_debuglink ' <<<"$sections" || fail "$p names no debug file"
  id=$(readelf -n "$bin" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
  symbols=$tmp/debug/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
  [[ -n $id && -f $symbols ]] || fail "no debug symbols for $p (build id '$id')"
  readelf -S -W "$symbols" 2>/dev/null | grep -q '\.debug_info ' || fail "the debug file of $p holds no debug information"
done
echo "-- the programs are stripped: $(du -sh "$tmp/main/usr/bin" | cut -f1) in bin/;" \
     "their symbols in $(basename "$ddeb") ($(du -sh "$tmp/debug/usr/lib/debug" | cut -f1))"

# Every compressed file is what gzip -9n makes of its text: no name, no
# time stamp, so that two builds of one tree make the same package.
while IFS= read -r gz; do
  gzip -t "$gz" || fail "${gz#"$tmp/main"} is no gzip file"
  gzip -dc "$gz" | gzip -9n | cmp -s - "$gz" || fail "${gz#"$tmp/main"} is not as gzip -9n makes it"
done < <(find "$tmp/main" -name '*.gz')
changelog=$(gzip -dc "$tmp/main/usr/share/doc/$name/changelog.gz")
[[ $(head -n1 <<<"$changelog") == "$name ($version) unstable; urgency=medium" ]] || fail "changelog: $(head -n1 <<<"$changelog")"
grep -qF -- " -- $maintainer  " <<<"$changelog" || fail "the changelog is not signed by $maintainer"
copyright=$tmp/main/usr/share/doc/$name/copyright
[[ $(head -n1 "$copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
  fail "the copyright file is not machine-readable"
grep -qx 'License: MIT' "$copyright" && grep -q '^ Permission is hereby granted' "$copyright" ||
  fail "the copyright file holds no MIT licence"
echo "-- changelog.gz and the pages as gzip -9n makes them; copyright: MIT"

# lintian: no error; warnings and notes are shown.
command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps installs it)"
lintian --info --display-info --pedantic --tag-display-limit 0 "$deb" "$ddeb" >"$tmp/lintian.txt" 2>&1
grep -vE '^(N:|running with root privileges)' "$tmp/lintian.txt" | sort -u | sed 's/^/   /'
! grep -q '^E:' "$tmp/lintian.txt" || fail "lintian reports errors"
echo "-- lintian: no error ($(grep -c '^W:' "$tmp/lintian.txt") warnings, $(grep -c '^I:' "$tmp/lintian.txt") notes)"
