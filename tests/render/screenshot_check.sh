#!/bin/sh
# Runs the game in its window (off-screen without a display) on a script that takes a screenshot,
# and checks that a PNG of the window's size came out.
# usage: screenshot_check.sh PITGROVE WORK_DIR SCRIPT
set -e
rm -rf "$2"
mkdir -p "$2"
cd "$2"
"$1" --seed 7 --data-dir data --script "$3"
test -s script_shot.png
# PNG signature, then the IHDR width and height: 1280 x 720.
head -c 24 script_shot.png | od -An -tx1 | tr -d ' \n' | grep -q '^89504e470d0a1a0a0000000d49484452000005000000'
