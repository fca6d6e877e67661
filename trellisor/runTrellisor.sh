#!/bin/sh
# Example runs of Trellisor; edit to taste. Keywords (any case):
#   A          run unattended (no confirmation box)
#   T n        run test n only (1..8)          S n   n seconds per test (at least 5)
#   W n, H n   window width and height          P1..P4  window in a corner
#   L name     log file (default VideoLog.txt)  F1..F5 name  texture files
#   NOH        no log header                    NOC   no run details at the end
here=$(dirname "$0")
program=$here/trellisor
[ -x "$program" ] || program=$here/trellisor32
"$program" T 1 A S 10
"$program" T 2 A W 800 H 600 P4 NOH
"$program" A S 10
"$program" T 7 A S 10 F2 tile1.bmp
