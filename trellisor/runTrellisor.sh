#!/bin/sh
# Example runs of Trellisor; edit to taste. Keywords (any case):
#   A          run unattended (no confirmation box)
#   T n        run test n only (1..8)          S n   n seconds per test (at least 5)
#   W n, H n   window width and height          P1..P4  window in a corner
#   L name     log file (default VideoLog.txt)  F1..F5 name  texture files
#   NOH        no log header                    NOC   no run details at the end
here=$(dirname "$0")
"$here/trellisor" A S 10
"$here/trellisor" A T 2 W 800 H 600 P4 NOH
