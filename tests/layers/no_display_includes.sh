#!/usr/bin/env bash
# Fails when a source file in the folders given includes a display
# library's header (X11, XCB, OpenGL and GLU, FLTK, epoxy, EGL, Wayland),
# naming each file and line. Only platform/ talks to a display; the files
# exempted below do so by purpose.
# Usage: no_display_includes.sh SOURCE_ROOT FOLDER...   (folders relative to the root)
set -uo pipefail

# The headers of a display library, by the start of their include path.
headers='X11/|xcb/|GL/|GLES|FL/|epoxy/|EGL/|wayland-'
# Files that are the display's clients by purpose, as path patterns from
# the root: the layer benchmarks' raw side times bare Xlib and GL calls
# against the layer's. (A display test reads back or acts on the display
# through the layer's test helpers in platform/*/tests.)
exempt=(
  '*/bench/*'
)

(( $# > 1 )) || { echo "usage: $0 SOURCE_ROOT FOLDER..." >&2; exit 2; }
root=$1
shift
cd "$root" || exit 2
status=0
for folder in "$@"; do
  [[ -d $folder ]] || { echo "$folder: no such folder under $root"; status=1; continue; }
  while IFS= read -r -d '' file; do
    skip=0
    for pattern in "${exempt[@]}"; do
      # shellcheck disable=SC2053  # the patterns are globs
      [[ $file == $pattern ]] && skip=1
    done
    (( skip )) && continue
    if hits=$(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($headers)" "$file"); then
      while IFS= read -r hit; do echo "$file:$hit"; done <<<"$hits"
      status=1
    fi
  done < <(find "$folder" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.inc' -o -name '*.in' \) -print0 | sort -z)
done
(( status == 0 )) && echo "no display library header in: $*"
exit $status
