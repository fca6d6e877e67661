#!/usr/bin/env bash
# log_full.sh RASTERHOLD WHERE: a log that cannot be written ends the run
# with the reason on standard error and exit status 1, and no image file is
# left behind. WHERE is devfull (the log is /dev/full: a device is refused
# before the run starts) or tmpfs (the log lies on a small tmpfs that fills
# during the run: the header and the first result line go in, the second
# one does not fit, and the log goes back to the entries that were there
# before the run, no line cut). The tmpfs case mounts one and is skipped
# (status 77) where mounting is not allowed.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
rasterhold=$1 where=$2
reason='rasterhold: writing to results file BMPTime.txt failed: No space left on device'
result_line='^ +[0-9]+\.[0-9] +[0-9]+\.[0-9]{2} '

check_failed() {
  [[ $status == 1 ]] || fail "$where: exit status $status ($(cat err.txt))"
  grep -qxF "$reason" err.txt || fail "$where: no reason on standard error: $(cat err.txt)"
  [[ $(grep -cxF "$reason" err.txt) == 1 ]] || fail "$where: the reason more than once: $(cat err.txt)"
  ls ./*.bmp 2>/dev/null && fail "$where: image files left behind"
  return 0
}

case $where in
devfull)
  ln -s /dev/full BMPTime.txt
  timeout 60 "$rasterhold" AUTO MAXSIZE 1 RUNSECS 1 >out.txt 2>err.txt
  status=$?
  reason='rasterhold: results file BMPTime.txt is a character device, not a regular file: logs and records are written only to regular files (or /dev/null)'
  check_failed
  ;;
tmpfs)
  # How long the header and a result line are, from a run on a disk with room.
  mkdir roomy
  (cd roomy && timeout 60 "$rasterhold" AUTO MAXSIZE 1 MINTIME >out.txt 2>err.txt) || fail "run with room: $(cat roomy/err.txt)"
  first=$(grep -nE -m1 "$result_line" roomy/BMPTime.txt | cut -d: -f1)
  header=$(head -n $((first - 1)) roomy/BMPTime.txt | wc -c)
  line=$(grep -E -m1 "$result_line" roomy/BMPTime.txt | wc -c)
  ((header > 300 && line == 64)) || fail "unexpected header ($header) or result line ($line) length"

  mkdir mnt
  if ! mount -t tmpfs -o size=4k tmpfs mnt 2>mount.txt; then
    echo "SKIP: cannot mount a tmpfs here: $(cat mount.txt)"
    exit 77
  fi
  trap 'umount "$E2E_DIR/mnt"; rm -rf "$E2E_DIR"' EXIT
  # Earlier entries fill the 4096 bytes up to the header, one result line
  # and 30 bytes more.
  { head -c $((4096 - header - line - 31)) /dev/zero | tr '\0' 'e'; echo; } >mnt/BMPTime.txt
  cp mnt/BMPTime.txt earlier.txt
  ln -s mnt/BMPTime.txt BMPTime.txt
  timeout 60 "$rasterhold" AUTO MAXSIZE 2 RUNSECS 1 >out.txt 2>err.txt
  status=$?
  check_failed
  # The entry without its end would read as a run of its own: it goes, and
  # the file ends where the earlier entries ended.
  cmp earlier.txt mnt/BMPTime.txt || fail "the log is not as the run found it"
  grep -q 'Results appended' out.txt && fail "a log path named although nothing of the run stayed in it"
  ;;
*) fail "usage: log_full.sh RASTERHOLD devfull|tmpfs" ;;
esac
exit 0
