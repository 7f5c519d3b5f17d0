#!/bin/sh
# Runs one script against the game with a data directory of its own, emptied first: headless, or
# with "window" in the game's window, drawn off-screen (no display is used even when one is set).
# usage: run_script.sh PITGROVE DATA_DIR SCRIPT [window]
set -e
rm -rf "$2"
if [ "$4" = window ]; then
    exec env -u DISPLAY -u WAYLAND_DISPLAY "$1" --seed 7 --data-dir "$2" --script "$3"
fi
exec "$1" --headless --seed 7 --data-dir "$2" --script "$3"
