#!/usr/bin/env bash
# Fails when an executable needs a display library: every shared library
# ldd lists is looked up in the table below, and each one found is named
# with the executable. Usage: no_display_libraries.sh EXECUTABLE...
set -uo pipefail

# The libraries of a display, by the start of their names: the X client
# libraries (libX11 and its extensions), XCB, FLTK, OpenGL and GLU (libGL,
# libGLU, libGLX, libGLdispatch, libGLES), EGL, epoxy and Wayland.
display_libraries=(libX libxcb libfltk libGL libEGL libepoxy libwayland)

(( $# > 0 )) || { echo "usage: $0 EXECUTABLE..." >&2; exit 2; }
status=0
for exe in "$@"; do
  if ! listed=$(ldd "$exe" 2>&1); then
    echo "$exe: ldd failed: $listed"
    status=1
    continue
  fi
  found=()
  while read -r name _; do
    for prefix in "${display_libraries[@]}"; do
      [[ $name == "$prefix"* ]] && found+=("$name")
    done
  done <<<"$listed"
  if (( ${#found[@]} > 0 )); then
    echo "$(basename "$exe") links display libraries: ${found[*]}"
    status=1
  else
    echo "$(basename "$exe"): no display library"
  fi
done
exit $status
