#!/bin/sh
# Lines the check must refuse: the game exits 2 naming the line, before anything runs (so the
# prefs line before it is never stored and no data directory is made).
# usage: script_refused.sh PITGROVE WORK_DIR
set -u
pg=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
status=0
while IFS= read -r line; do
  printf 'prefs levelno int 4\n%s\n' "$line" >"$work/refused.pgs"
  "$pg" --headless --data-dir "$work/data" --script "$work/refused.pgs" >"$work/out" 2>"$work/err"
  rc=$?
  if [ "$rc" -ne 2 ] || ! grep -q "refused.pgs: line 2: " "$work/err" || [ -e "$work/data" ]; then
    echo "FAIL: '$line' exited $rc: $(cat "$work/err")"
    status=1
  fi
done <<'LINES'
prefs x float 1e39
prefs x float 1e-50
axis Horizontal 1e39
screen 99999999999 720
ads behaviour rewarded 1e-50 1 watch
wait 3.6e7
wait 1e10
wait 1e300
raise ObjectiveDialogeEvent maybe text
call LevelManager.Nope
load 4
load -1
LINES
exit $status
