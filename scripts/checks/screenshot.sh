#!/usr/bin/env bash
# Starts the real program on a virtual screen, waits until the splash has given
# way to the main window, drags a few axial lines with the mouse, presses
# "Street Intersections", and takes a screenshot of the whole screen.
#   scripts/checks/screenshot.sh BIN_DIR [OUT.png]     (default docs/screenshot.png)
# Fails loudly when the program does not start, its main window never shows, or
# the lines and junction marks are not where the mouse drew them.
set -euo pipefail
cd "$(dirname "$0")/../.."

bin_dir="${1:?usage: $0 BIN_DIR [OUT.png]}"
out="${2:-docs/screenshot.png}"
program="$bin_dir/vesk"
[ -x "$program" ] || { echo "screenshot: no program at $program (build it first)" >&2; exit 1; }
for tool in xvfb-run xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing (run scripts/setup-debian.sh)" >&2; exit 1; }
done
mkdir -p "$(dirname "$out")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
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
