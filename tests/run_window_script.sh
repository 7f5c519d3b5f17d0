#!/bin/sh
# Runs one script in the game's window, off-screen (no display: SDL's offscreen driver), with a
# data directory of its own, and checks that the window drew: a headless fallback fails the run.
# usage: run_window_script.sh PITGROVE WORK_DIR SCRIPT
set -e
rm -rf "$2"
mkdir -p "$2"
cd "$2"
env -u DISPLAY -u WAYLAND_DISPLAY "$1" --seed 7 --data-dir data --script "$3" --screenshot last.png
test -s last.png
