#!/usr/bin/env bash
# Starts the real program on a virtual screen, waits until the splash has given
# way to the main window, drags a few axial lines with the mouse, presses
# "Street Intersections", and takes a screenshot of the whole screen. Then, in
# a second session, opens a generated street map of 300 lines, analyses it,
# colours the result by Integration [HH] with its legend and opens the scatter
# plot beside it, for a second picture.
#   scripts/checks/screenshot.sh BIN_DIR [OUT.png [MAPS.png]]
#     (defaults docs/screenshot.png and docs/screenshot-maps.png)
# Fails loudly when the program does not start, its main window never shows,
# the lines and junction marks are not where the mouse drew them, or the result
# window, its legend or the scatter plot do not show.
set -euo pipefail
cd "$(dirname "$0")/../.."

bin_dir="${1:?usage: $0 BIN_DIR [OUT.png]}"
out="${2:-docs/screenshot.png}"
maps_out="${3:-docs/screenshot-maps.png}"
program="$bin_dir/vesk"
[ -x "$program" ] || { echo "screenshot: no program at $program (build it first)" >&2; exit 1; }
[ -x "$bin_dir/vesk-mapgen" ] || { echo "screenshot: no vesk-mapgen in $bin_dir (build it first)" >&2; exit 1; }
for tool in xvfb-run xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing (run scripts/setup-debian.sh)" >&2; exit 1; }
done
mkdir -p "$(dirname "$out")" "$(dirname "$maps_out")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
# Settings and the recovery copy of this run stay in its folder.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

# Runs inside the virtual screen. Positions are screen pixels: with no window
# manager the main window sits at 0,0 without a frame; the map window's inner
# area starts 149 pixels from the left, the command buttons stand at x 47..130.
cat >"$work/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
set -euo pipefail
program="$1"; shot="$2"; log="$3"
"$program" >"$log" 2>&1 &
pid=$!
end() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
trap end EXIT

# The splash shows for 2.5 s; the main window appears after it.
window=""
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || { echo "screenshot: the program ended early" >&2; cat "$log" >&2; exit 1; }
  window="$(xdotool search --onlyvisible --name '^VESK' 2>/dev/null | head -n 1 || true)"
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "screenshot: the main window did not appear within 20 s" >&2; cat "$log" >&2; exit 1; }
# The program asks for a maximised window; with no window manager on the
# virtual screen nobody grants it, so the screen is filled here the way a
# window manager would fill it.
xdotool windowsize "$window" 100% 100% 2>/dev/null || true
sleep 1

# One drag per line, moved in steps a little apart (motion events merge).
drag() {
  xdotool mousemove "$1" "$2"; sleep 0.15
  xdotool mousedown 1; sleep 0.15
  xdotool mousemove $(( ($1 + $3) / 2 )) $(( ($2 + $4) / 2 )); sleep 0.15
  xdotool mousemove "$3" "$4"; sleep 0.15
  xdotool mouseup 1; sleep 0.3
}
drag 180 140 720 140
drag 330 90 345 620
drag 170 560 720 300
drag 600 90 560 620
xdotool mousemove 88 246 click 1   # Street Intersections
sleep 0.5
xdotool mousemove 1500 900
sleep 0.5
import -window root -strip "$shot"
INSIDE

xvfb-run -a -s '-screen 0 1600x1000x24' bash "$work/inside.sh" "$program" "$work/shot.png" "$work/program.log"
[ -s "$work/shot.png" ] || { echo "screenshot: no picture was taken" >&2; exit 1; }

pixel() { convert "$work/shot.png" -format "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]" -crop "1x1+$1+$2" info:; }
expect() {
  local got; got="$(pixel "$1" "$2")"
  [ "$got" = "$3" ] || { echo "screenshot: pixel $1,$2 is $got, expected $3 ($4)" >&2; exit 1; }
}
expect 450 140 "0,0,0" "the first line, black on the map"
expect 700 140 "0,0,0" "the first line, black on the map"
expect 331 140 "0,0,255" "the junction of lines 1 and 2, blue"
expect 596 140 "0,0,255" "the junction of lines 1 and 4, blue"

mv "$work/shot.png" "$out"
echo "screenshot: $out"

# The second picture: a generated map, its colour map by a measure with the
# legend, and the scatter plot.
"$bin_dir/vesk-mapgen" 300 5 >"$work/streets.txt"
cat >"$work/maps.sh" <<'INSIDE'
#!/usr/bin/env bash
set -euo pipefail
program="$1"; shot="$2"; log="$3"; lines="$4"
"$program" >"$log" 2>&1 &
pid=$!
end() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
trap end EXIT
fail() { echo "screenshot: $*" >&2; cat "$log" >&2; exit 1; }

# wait_for TITLE: the id of the visible window of that title, within 30 s.
wait_for() {
  local id=""
  for _ in $(seq 1 150); do
    kill -0 "$pid" 2>/dev/null || fail "the program ended early"
    id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n 1 || true)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  fail "the window \"$1\" did not appear within 30 s"
}
keys() {
  local id="$1"; shift
  xdotool windowraise "$id"; xdotool windowfocus "$id"; sleep 0.4
  for key in "$@"; do xdotool key "$key"; sleep 0.4; done
}

main="$(wait_for 'VESK - Analysing Junctions and Axial Lines')"
xdotool windowsize "$main" 100% 100% 2>/dev/null || true
sleep 1.5
keys "$main" alt+f l
keys "$(wait_for 'Opening Axial Lines')" Return
dialog="$(wait_for 'Open')"
keys "$dialog" ctrl+a
xdotool type --delay 20 "$lines"; sleep 0.3; xdotool key Return; sleep 1.5
xdotool mousemove 88 359 click 1   # Axial Line  Analysis
result=""
for _ in $(seq 1 150); do
  warning="$(xdotool search --onlyvisible --name '^Data Input Warning$' 2>/dev/null | tail -n 1 || true)"
  [ -n "$warning" ] && keys "$warning" Return
  result="$(xdotool search --onlyvisible --name '^Accessibility/Integration Values of the Axial Map$' 2>/dev/null | tail -n 1 || true)"
  [ -n "$result" ] && break
  sleep 0.2
done
[ -n "$result" ] || fail "the axial result window did not appear"
sleep 1
# View, Colour Map Of, the twelfth measure by name (Integration [HH]); View, Legend.
keys "$result" alt+v m Down Down Down Down Down Down Down Down Down Down Down Return
sleep 1
keys "$result" alt+v l
keys "$result" alt+v p
plot="$(wait_for 'Scatter Plot of the Axial Lines')"
xdotool windowmove "$result" 750 20
xdotool windowmove "$plot" 1075 525
sleep 0.5
keys "$result"
keys "$plot"
xdotool mousemove 1590 990
sleep 1
import -window root -strip "$shot"
INSIDE
xvfb-run -a -s '-screen 0 1600x1000x24' bash "$work/maps.sh" "$program" "$work/maps.png" "$work/program.log" \
  "$work/streets.txt"
[ -s "$work/maps.png" ] || { echo "screenshot: no second picture was taken" >&2; exit 1; }
# The legend's white panel in the result picture's corner (the window at
# 750,20, its picture 10 pixels in and as far below the menu bar), where the
# colour map alone is dark.
legend="$(convert "$work/maps.png" -crop 40x100+810+78 +repage -colorspace gray -format '%[fx:mean]' info:)"
awk -v l="$legend" 'BEGIN { exit !(l > 0.6) }' ||
  { echo "screenshot: no legend in the result window (brightness $legend where it stands)" >&2; exit 1; }
mv "$work/maps.png" "$maps_out"
echo "screenshot: $maps_out"
