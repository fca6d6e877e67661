#!/usr/bin/env bash
# limits.sh RASTERHOLD: where the process may use less memory than the
# machine has, the default ladder fits the limit and the end block names it
# (here RLIMIT_AS); image files on a memory file system are noted in the end
# block, on a disk they are not.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
rasterhold=$1
showlog() { [[ -f BMPTime.txt ]] && { echo "--- BMPTime.txt:" >&2; cat BMPTime.txt >&2; }; }
trap 'showlog; rm -rf "$E2E_DIR" /dev/shm/rasterhold-e2e.$$' EXIT
rows='^ +[0-9]+\.[0-9] +[0-9]+\.[0-9]{2} '

(ulimit -v 500000; exec timeout 120 "$rasterhold" AUTO MINTIME RUNSECS 1 >out.txt 2>err.txt)
status=$?
[[ $status == 0 ]] || fail "under RLIMIT_AS: exit status $status ($(cat err.txt))"
grep -q 'ERROR MESSAGE' BMPTime.txt && fail "the run under RLIMIT_AS failed"
last=$(grep -E "$rows" BMPTime.txt | tail -n1 | awk '{print $1}')
awk -v m="$last" 'BEGIN { exit !(m >= 16 && m <= 128) }' || fail "largest image $last MB under a 488 MB address space"
grep -qE '^  Default maximum image size chosen for the RLIMIT_AS of 48[0-9] MB $' BMPTime.txt ||
  fail "the end block does not name the limit"
virtual=$(awk '/User Mbytes of virtual space/ { print $NF }' BMPTime.txt)
(( virtual <= 488 )) || fail "virtual space $virtual MB above the limit"
grep -q 'tmpfs' BMPTime.txt && fail "a disk folder noted as tmpfs"
note "under RLIMIT_AS: largest image $last MB"
rm BMPTime.txt

# MAXSIZE is the user's own choice: the note only stands for the default.
(ulimit -v 500000; exec timeout 60 "$rasterhold" AUTO MINTIME MAXSIZE 1 >out.txt 2>err.txt) || fail "MAXSIZE 1: $(cat err.txt)"
grep -q 'Default maximum image size' BMPTime.txt && fail "the note stands beside MAXSIZE"
rm BMPTime.txt

shm=/dev/shm/rasterhold-e2e.$$
if [[ $(stat -f -c %T /dev/shm 2>/dev/null) == tmpfs ]]; then
  mkdir "$shm" && cd "$shm" || fail "no folder on /dev/shm"
  timeout 60 "$rasterhold" AUTO MINTIME MAXSIZE 1 >out.txt 2>err.txt || fail "on tmpfs: $(cat err.txt)"
  grep -qx '  The image files are on tmpfs: they are held in memory, not written to a disk ' BMPTime.txt ||
    fail "tmpfs not noted"
  [[ $(count_lines "$rows" BMPTime.txt) == 2 ]] || fail "two result lines expected on tmpfs"
  ls ./*.bmp 2>/dev/null && fail "image files left on tmpfs"
  cd "$E2E_DIR" || exit 1
else
  note "no tmpfs on /dev/shm: its case is not run"
fi
trap 'rm -rf "$E2E_DIR" "$shm"' EXIT
exit 0
