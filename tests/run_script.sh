#!/bin/sh
# Runs one script against the game, headless, with a data directory of its own, emptied first.
# (Window runs go through run_window_script.sh, which checks that the window drew.)
# usage: run_script.sh PITGROVE DATA_DIR SCRIPT
set -e
rm -rf "$2"
exec "$1" --headless --seed 7 --data-dir "$2" --script "$3"
