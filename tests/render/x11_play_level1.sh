#!/bin/sh
# Level 1 played through a real X server with real X input events (xdotool), the way a player's
# mouse reaches the game through SDL: PLAY, CAREER, PLAY, level 1, OK, BUTTONS, GO held to the
# goal, the advert card's close, NEXT; then level 2 must be loaded. Control positions come from a
# headless dump at the same window size. Every wait is bounded.
# usage: x11_play_level1.sh PITGROVE WORK_DIR POSITIONS_SCRIPT
set -u
game=$(realpath "$1") work=$2 positions=$(realpath "$3")
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1

fail() {
    echo "x11 play: $*" >&2
    echo "--- game output (last lines) ---" >&2
    tail -n 30 game.log >&2 2>/dev/null
    exit 1
}

for tool in Xvfb xdotool; do
    command -v $tool >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done

"$game" --headless --seed 7 --data-dir positions-data --script "$positions" > positions.json 2> positions.err ||
    fail "the position dump failed: $(tail -n 3 positions.err)"

# The centre of the first button whose path ends with $1, as "X Y" in window pixels.
at() {
    grep -o "{\"name\":\"[^\"]*\",\"path\":\"\([^\"]*/\)\?$1\",\"active\":[a-z]*,\"x\":-\?[0-9]*,\"y\":-\?[0-9]*}" positions.json |
        head -n 1 | sed 's/.*"x":\(-\?[0-9]*\),"y":\(-\?[0-9]*\)}/\1 \2/'
}
for path in PlayClicked Career ModeSelection/Play LevelSelect1 ObjectiveOk SwitchSteer2 RacePressed AdClose \
    GameCompleteDialoge/Box/NextLevel GameCompleteDialoge/Box/GameCompleteRestart \
    RateUsDialoge/Box/RateUsLater; do
    [ -n "$(at $path)" ] || fail "no position for $path in the dump"
done

# A display of our own: the first free number from 90.
display=90
while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do
    display=$((display + 1))
    [ $display -lt 140 ] || fail "no free X display number"
done
Xvfb :$display -screen 0 1280x720x24 -nolisten tcp > xvfb.log 2>&1 &
xvfb=$!
game_pid=
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT
export DISPLAY=:$display
tries=0
until xdotool getmouselocation >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || fail "the X server did not start"
    sleep 0.1
done

"$game" --seed 7 --data-dir data > game.log 2>&1 &
game_pid=$!

# Waits up to $2 seconds for the game's output to hold $1 (after line $3, when given).
wait_for() {
    t=0
    until tail -n +"$((${3:-0} + 1))" game.log | grep -q "$1"; do
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended while waiting for \"$1\""
        t=$((t + 1))
        [ $t -le $(($2 * 5)) ] || fail "no \"$1\" within $2 s"
        sleep 0.2
    done
}
# The number of lines the game has written so far.
mark() { wc -l < game.log; }

t=0
window=
until [ -n "$window" ]; do
    window=$(xdotool search --name '^Pitgrove' 2>/dev/null | head -n 1)
    t=$((t + 1))
    [ $t -le 300 ] || fail "the game's window did not open"
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its window opened"
    sleep 0.2
done

# Presses and releases across several frames, as a hand does.
click() {
    set -- $(at "$1")
    xdotool mousemove --window "$window" "$1" "$2" mousedown 1
    sleep 0.4
    xdotool mouseup 1
    sleep 0.6
}

sleep 4
click PlayClicked
sleep 3
click Career
click ModeSelection/Play
sleep 3
click LevelSelect1
wait_for "level num : 1" 90
# The level-end interstitial shows on a roll of 0..85 out of 100, on the game's random source,
# which the real clock's frames also draw from: no seed fixes it here. A level end with no advert
# is played again (RESTART) until one comes, so every run meets the card and closes it.
# Every second level end asks to rate the game first: LATER, as a player would; the level's
# dialog then pops in a second later.
rate_us_later() {
    [ $((attempt % 2)) -eq 0 ] || return 0
    sleep 0.5
    click RateUsDialoge/Box/RateUsLater
    sleep 1.5
}
attempt=1
while :; do
    sleep 3
    click ObjectiveOk
    sleep 1.5
    click SwitchSteer2
    sleep 1
    # GO held with the mouse until the level is complete.
    set -- $(at RacePressed)
    from=$(mark)
    xdotool mousemove --window "$window" "$1" "$2" mousedown 1
    wait_for "interstitial requested" 180 "$from"
    sleep 0.5
    xdotool mouseup 1
    # Requested half a second ahead: a card that rolls comes up within a second or so.
    t=0
    until tail -n +"$((from + 1))" game.log | grep -q "advert card up"; do
        t=$((t + 1))
        [ $t -le 40 ] || break
        sleep 0.2
    done
    tail -n +"$((from + 1))" game.log | grep -q "advert card up" && break
    [ $attempt -lt 6 ] || fail "six level ends in a row showed no advert"
    echo "x11 play: the level-end roll showed no advert; level 1 again"
    rate_us_later
    from=$(mark)
    click GameCompleteDialoge/Box/GameCompleteRestart
    wait_for "level num : 1" 90 "$from"
    attempt=$((attempt + 1))
done
card=$(mark)
# The card's close shows once the advert can be closed; NEXT is covered until then, so the
# clicks on it before the close change nothing.
n=0
until tail -n +"$((card + 1))" game.log | grep -q "level num : 2"; do
    n=$((n + 1))
    [ $n -le 12 ] || fail "level 2 did not start after closing the advert and pressing NEXT"
    click GameCompleteDialoge/Box/NextLevel
    sleep 1
    click AdClose
    grep -q "advert closed by the player" game.log && rate_us_later
    click GameCompleteDialoge/Box/NextLevel
    sleep 2
done
closed=$(grep -n "advert closed by the player" game.log | tail -n 1 | cut -d: -f1)
next=$(grep -n "level num : 2" game.log | head -n 1 | cut -d: -f1)
[ -n "$closed" ] && [ "$closed" -gt "$card" ] || fail "the advert card was not closed by its close button"
[ "$next" -gt "$closed" ] || fail "NEXT went through while the advert card was up"
grep -q "levelno	2" data/prefs.txt || fail "the stored level number is not 2"
echo "x11 play: level 1 completed and level 2 started through real X input"
