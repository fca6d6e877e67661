#!/usr/bin/env bash
# Makes the Debian packages of a build tree with cpack, into a folder of
# their own (emptied first), for the package tests to read:
#   make-package.sh BUILD-DIR OUT-DIR
set -uo pipefail
build=$1 out=$2
rm -rf "$out" && mkdir -p "$out" || exit 1
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { echo "FAIL: cpack:" >&2; tail -30 "$out/cpack.log" >&2; exit 1; }
# cpack's staging copies (the unstripped programs among them) are not needed.
rm -rf "$out/_CPack_Packages"
ls "$out"/*.deb "$out"/*.ddeb
