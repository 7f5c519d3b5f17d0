#!/bin/sh
# Runs one script against the headless game with a data directory of its own, emptied first.
# usage: run_script.sh PITGROVE DATA_DIR SCRIPT
set -e
rm -rf "$2"
exec "$1" --headless --seed 7 --data-dir "$2" --script "$3"
