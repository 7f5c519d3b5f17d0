#!/bin/sh
# Runs one script in the game's window, off-screen (no display: SDL's offscreen driver), with a
# data directory of its own, and checks that the window drew: the last frame comes out as a PNG of
# the window's 1280x720, so a run that fell back to headless (no picture) fails.
# usage: run_window_script.sh PITGROVE WORK_DIR SCRIPT [SEED]
set -e
rm -rf "$2"
mkdir -p "$2"
cd "$2"
env -u DISPLAY -u WAYLAND_DISPLAY "$1" --seed "${4:-7}" --data-dir data --script "$3" --screenshot last.png
test -s last.png
# PNG signature, then the IHDR width and height.
head -c 24 last.png | od -An -tx1 | tr -d ' \n' | grep -q '^89504e470d0a1a0a0000000d4948445200000500000002d0' ||
    { echo "last.png is not a 1280x720 picture of the window" >&2; exit 1; }
# A blank frame packs into a few kilobytes; a drawn scene or menu is tens of them or more.
[ "$(wc -c < last.png)" -ge 20000 ] || { echo "last.png is blank: the window drew nothing" >&2; exit 1; }
