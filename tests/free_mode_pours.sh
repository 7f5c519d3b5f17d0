#!/bin/sh
# Free mode with the excavator: it is driven beside the truck, then digs and pours twenty loads
# into it with the tool sticks. Each pour counts; the load grows up to a full bed and never past
# it; the pit stays a bucket deep. With "window" the same run plays in the game's window,
# off-screen, and its last frame must come out as a picture of the window.
# usage: free_mode_pours.sh PITGROVE WORK_DIR [window]
set -eu
pg=$(realpath "$1")
work=$2
mode=${3:-headless}
rm -rf "$work"
mkdir -p "$work"
script="$work/free_mode_pours.pgs"

# The load against the bed, after a pour has grown.
fits() {
  for axis in x y z; do
    echo "expect value dumperBody.sandSize.$axis <= dumperBody.bedSize.$axis"
  done
}

cat >"$script" <<'EOF'
prefs levelno int 31
load 3
frames 2
# Free mode picks its machine at random: this seed gives the excavator.
expect tag VehicleManager/1 Vehicle
click ObjectiveOk
click SwitchSteer2
click SwitchControls
click HelpScreenCross
# A quarter turn right, a little ahead, back straight, then back: the truck's bed is in reach of
# a quarter swing to the right.
press RightTurn
wait 3
release RightTurn
press DriveForward
wait 1
release DriveForward
press LeftTurn
wait 3
release LeftTurn
press DriveReverse
wait 2.4
release DriveReverse
# The first load: big arm down, small arm in, up and out, swing over the truck and tip.
axis Vertical1 -1
wait 1.4
axis Vertical1 0
axis Vertical -1
wait 2.8
axis Vertical 0
expect value excavator.isdigg == 1
axis Vertical1 1
wait 1.5
axis Vertical1 0
axis Vertical -1
wait 2
axis Vertical 0
axis Horizontal1 1
wait 3.6
axis Horizontal1 0
axis Horizontal 1
wait 3
axis Horizontal 0
wait 0.6
expect value tasks.excavatorTasks == 1
EOF
fits >>"$script"

# Each further load turns every joint as far back as it went, so the moves do not drift.
pour=2
while [ "$pour" -le 20 ]; do
  cat >>"$script" <<EOF
axis Horizontal -1
wait 3
axis Horizontal 0
axis Horizontal1 -1
wait 3.6
axis Horizontal1 0
axis Vertical 1
wait 1.6
axis Vertical 0
axis Vertical1 -1
wait 1.8
axis Vertical1 0
expect value excavator.sandShown == 1
axis Vertical1 1
wait 1.9
axis Vertical1 0
axis Vertical -1
wait 2
axis Vertical 0
axis Horizontal1 1
wait 3.6
axis Horizontal1 0
axis Horizontal 1
wait 3
axis Horizontal 0
wait 0.6
expect value tasks.excavatorTasks == $pour
EOF
  fits >>"$script"
  pour=$((pour + 1))
done

cat >>"$script" <<'EOF'
# Full, and no larger than full.
expect value dumperBody.sandScale == 1
expect value terrain.digDepth <= 2.5
dump
EOF

if [ "$mode" = window ]; then
  exec sh "$(dirname "$0")/run_window_script.sh" "$pg" "$work/window" "$(realpath "$script")" 3
fi
exec "$pg" --headless --seed 3 --data-dir "$work/data" --script "$script"
