#!/usr/bin/env bash
# The package as a user installs it: apt installs the .deb and its debug
# package from the folder (every dependency already on the machine, so no
# download), dpkg finds their files as packed, the installed suite command
# runs the whole suite from an empty folder with no display; then apt
# removes and purges them, and nothing of them is left.
#   apt.sh PACKAGE-DIR
# Root only, with apt-get and dpkg, and with neither package installed
# already (someone else's is left alone): otherwise skipped (status 77).
set -uo pipefail
dir=$1
name=display-speed-suite
packages=("$name-dbgsym" "$name")
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "-- $*"; }

[[ $(id -u) -eq 0 ]] || skip "installing a package needs root"
command -v apt-get >/dev/null && command -v dpkg-query >/dev/null || skip "no apt-get or dpkg here"
# Known to dpkg in any state but "not-installed" (installed, half-installed,
# its configuration left behind): somebody else's.
status_of() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null; }
for p in "${packages[@]}"; do
  s=$(status_of "$p")
  [[ -z $s || $s == *" not-installed" ]] || skip "$p is on this machine already ($s)"
done
deb=$(ls "$dir"/${name}_*.deb 2>/dev/null | head -n1)
ddeb=$(ls "$dir"/${name}-dbgsym_*.ddeb 2>/dev/null | head -n1)
[[ -f $deb && -f $ddeb ]] || fail "no .deb and .ddeb in $dir"

tmp=$(mktemp -d)
export DEBIAN_FRONTEND=noninteractive
apt=(apt-get -y -o DPkg::Lock::Timeout=300)
installed_here=0
# Whatever happens, the packages this test installed do not stay.
cleanup() {
  if [[ $installed_here -eq 1 ]]; then
    for p in "${packages[@]}"; do
      [[ $(status_of "$p") == *" not-installed" || -z $(status_of "$p") ]] ||
        dpkg --purge "$p" >/dev/null 2>&1
    done
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Which of the packages' paths are on the machine before: shared folders
# such as /usr/bin stay after the removal, everything else must go.
for f in "$deb" "$ddeb"; do
  dpkg-deb --contents "$f" | awk '{print $6}' | sed 's|^\./|/|; s|/$||'
done | sort -u >"$tmp/packed.txt"
while IFS= read -r path; do
  [[ -e $path || -L $path ]] && echo "$path"
done <"$tmp/packed.txt" >"$tmp/there-before.txt"

# Asked first what it would do: the two packages and nothing else, as
# every dependency is installed already (nothing to download).
install=(install --no-install-recommends "$deb" "$ddeb")
"${apt[@]}" --simulate "${install[@]}" >"$tmp/apt.log" 2>&1 || fail "apt-get install: $(tail -20 "$tmp/apt.log")"
new=$(sed -n 's/^Inst \([^ ]*\) .*/\1/p' "$tmp/apt.log" | sort | xargs)
[[ $new == "$name $name-dbgsym" ]] ||
  fail "apt would install more than the two packages (scripts/install-deps installs the dependencies): $new"
installed_here=1
"${apt[@]}" "${install[@]}" >"$tmp/apt.log" 2>&1 || fail "apt-get install: $(tail -20 "$tmp/apt.log")"
for p in "${packages[@]}"; do
  [[ $(status_of "$p") == "install ok installed" ]] || fail "$p is not installed: $(status_of "$p")"
done
dpkg-query -L "${packages[@]}" | sort -u >"$tmp/listed.txt"
verify=$(dpkg --verify "${packages[@]}" 2>&1)
[[ -z $verify ]] || fail "dpkg --verify: $verify"
note "apt installed $(basename "$deb") and $(basename "$ddeb"): $(wc -l <"$tmp/listed.txt") paths, all as packed"

# The installed programs from a folder of nobody's, with no display.
for c in pencaster flitterdeck trellisor rasterhold logbook display-speed-suite; do
  [[ $(command -v "$c") == /usr/bin/$c ]] || fail "$c is not /usr/bin/$c but '$(command -v "$c")'"
done
[[ -f /usr/lib/debug/.build-id/$(readelf -n /usr/bin/trellisor | sed -n 's/.*Build ID: \(..\)\(.*\)/\1\/\2/p').debug ]] ||
  fail "trellisor's debug symbols are not where its build id says"
for c in pencaster flitterdeck trellisor rasterhold logbook display-speed-suite; do
  [[ $(man -w "$c" 2>/dev/null) == /usr/share/man/man1/$c.1.gz ]] || fail "man $c finds '$(man -w "$c" 2>&1)'"
done
note "every command in /usr/bin, its page for man, the debug symbols by build id"

# The whole suite by the installed command, as a user without a display
# runs it in an empty folder: a home, logbook and machine name of the
# test's own. A second run of one program is compared with the first's.
mkdir -p "$tmp/home" "$tmp/run" && cd "$tmp/run" || exit 1
suite=(env -i PATH=/usr/bin:/bin HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/data" SUITE_MACHINE=package-test
       display-speed-suite --runs 2 --seconds 1)
"${suite[@]}" >run1.txt 2>run1.err || fail "display-speed-suite: status $? ($(tail -5 run1.err))"
grep -q '^display-speed-suite: no DISPLAY, started Xvfb' run1.txt || fail "no Xvfb of its own: $(head -5 run1.txt)"
logbook() { env -i HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/data" /usr/bin/logbook "$@"; }
declare -A titles=([pencaster]='Windows Video Test Version' [flitterdeck]='Direct Draw Test Version'
                   [trellisor]='D3D Test 64 Bit Version' [rasterhold]='BMP Benchmark Version')
for p in pencaster flitterdeck trellisor rasterhold; do
  [[ $(grep -c "^display-speed-suite: /usr/bin/$p " run1.txt) == 2 ]] || fail "/usr/bin/$p did not run twice: $(cat run1.txt)"
  log=VideoLog.txt
  [[ $p == rasterhold ]] && log=BMPTime.txt
  [[ $(grep -c -- "${titles[$p]}" "$log") == 2 ]] || fail "$log lacks two blocks of $p"
  [[ -s ${log%.txt}.jsonl ]] || fail "no run records beside $log"
  runs=$(logbook list --machine package-test --program "$p" --state complete --ids | wc -l)
  [[ $runs == 2 ]] || fail "the logbook holds $runs complete runs of $p: $(logbook list 2>&1)"
done
[[ -f $tmp/home/data/display-speed-suite/logbook.sqlite ]] || fail "no logbook in XDG_DATA_HOME"
grep -q '^display-speed-suite: no earlier suite run of package-test' run1.txt || fail "run 1: $(tail -5 run1.txt)"
"${suite[@]}" --only pencaster >run2.txt 2>run2.err || fail "display-speed-suite --only pencaster: status $? ($(tail -5 run2.err))"
grep -q '^display-speed-suite: compared with the 2 runs of each program before them on package-test:' run2.txt &&
  grep -q '^A: before' run2.txt && grep -q '^B: now' run2.txt && grep -q '^pencaster' run2.txt ||
  fail "the second run printed no comparison: $(tail -n 20 run2.txt)"
note "display-speed-suite ran every installed program twice from an empty folder with no display, filled the" \
     "logs and the logbook, and compared a second run with the first"
cd / || exit 1

"${apt[@]}" remove "${packages[@]}" >"$tmp/apt.log" 2>&1 || fail "apt-get remove: $(tail -20 "$tmp/apt.log")"
# apt no longer knows packages installed from files once they are removed:
# dpkg purges what is left of them (nothing, as they have no configuration).
dpkg --purge "${packages[@]}" >>"$tmp/apt.log" 2>&1 || fail "dpkg --purge: $(tail -20 "$tmp/apt.log")"
for p in "${packages[@]}"; do
  s=$(status_of "$p")
  [[ -z $s || $s == *" not-installed" ]] || fail "$p is still known to dpkg after the purge: $s"
done
left=()
while IFS= read -r path; do
  [[ $path == /. ]] && continue
  if [[ -e $path || -L $path ]] && ! grep -qxF "$path" "$tmp/there-before.txt"; then left+=("$path"); fi
done <"$tmp/listed.txt"
[[ ${#left[@]} -eq 0 ]] || fail "the removal left ${left[*]}"
installed_here=0
note "apt removed and purged them: of the $(wc -l <"$tmp/listed.txt") paths only the $(wc -l <"$tmp/there-before.txt") folders that were there before are left"
