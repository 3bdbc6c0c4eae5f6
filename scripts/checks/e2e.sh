#!/usr/bin/env bash
# The whole program end to end, as a person uses it: started on a virtual
# screen and driven only with the mouse and the keyboard (xdotool).
#   scripts/checks/e2e.sh BIN_DIR
# First session: drags three lines in a chain, runs both analyses, saves their
# scores and the map picture through the real menus, message boxes and file
# dialogs, checks the files byte for byte, quits. Second session: draws seven
# lines and an eighth that Ctrl+Z takes back from the start-up focus, saves
# them, quits; starts again, reopens the lines, saves them under another name
# and answers the question before a save replaces that file, analyses, undoes
# two lines with Edit, Undo Last Line, saves the junctions and the incidence, analyses
# again, and compares the files with what vesk-cli gives for the same lines.
# Third session: opens a generated map of 20,000 lines and sees it whole in
# the map window, zooms in with the mouse wheel about the pointer, analyses
# it, sees the result whole, colours it, shows the legend and saves the map
# as SVG and PDF, whose renderings (rsvg-convert, pdftoppm) must show the
# window's picture at the page's scale, legend and all.
# Screenshots go to build/e2e-shots/; on failure the one of the moment of
# failure is kept there and named, the program is ended and the exit status
# is 1.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"

if [ "${1:-}" != "--inside" ]; then
  bin_dir="$(cd "${1:?usage: $0 BIN_DIR}" && pwd)"
  for exe in vesk vesk-cli vesk-mapgen; do
    [ -x "$bin_dir/$exe" ] || { echo "e2e: no $exe in $bin_dir (build it first)" >&2; exit 1; }
  done
  for tool in Xvfb xauth xdotool import convert identify compare rsvg-convert pdftoppm od cmp timeout; do
    command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (run scripts/setup-debian.sh)" >&2; exit 1; }
  done
  shots="$root/build/e2e-shots"
  mkdir -p "$shots"
  rm -f "$shots"/*.png
  work="$(mktemp -d "${TMPDIR:-/tmp}/vesk-e2e.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
  export XDG_RUNTIME_DIR="$work/runtime"
  # Settings (Snap to Lines) and the recovery copy of this run stay in its folder.
  export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
  # The run as a whole is bounded too, in case something hangs past every
  # wait (the X server itself, say).
  status=0
  timeout -k 10 600 bash "$0" --inside "$bin_dir" "$work" "$shots" || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "e2e: FAILED: the run did not finish within 600 s" >&2
  fi
  exit "$status"
fi

# ---- inside the virtual screen ----
bin_dir="$2"
work="$3"
DESK_SHOTS="$4"
DESK_LOG="$work/program.log"
DESK_NAME="e2e"
program="$bin_dir/vesk"
cli="$bin_dir/vesk-cli"
# shellcheck source-path=SCRIPTDIR source=lib/desktop.sh
source "$here/lib/desktop.sh"
trap 'desk_stop; desk_xvfb_stop' EXIT
desk_xvfb_start "$work" 1600x1000x24 || { echo "e2e: FAILED: no virtual screen" >&2; exit 1; }
set -E
trap 'desk_fail "a step of the check itself failed at line $LINENO: $BASH_COMMAND"' ERR
: >"$DESK_LOG"

MainTitle="VESK - Analysing Junctions and Axial Lines"
SplashTitle="VESK"
AxialTitle="Accessibility/Integration Values of the Axial Map"
JunctionTitle="Accessibility/Integration Values of the Junctions/Nodes"

# Places inside the main window's client area, in pixels (the window lays its
# controls out in twips, 15 to the pixel): the map window stands at Left 2200,
# Top 500 with a 2-pixel border; the command buttons at Left 700, 1250 x 750,
# "Axial Line  Analysis" at Top 4750, "Intersection Analysis" at Top 5600.
MapLeft=149
MapTop=35
ButtonX=88
AxialButtonY=342
JunctionButtonY=398

main=""
client_x=0
client_y=0

# Starts the program and waits until the splash has given way to the main
# window; then fills the screen with it, as a window manager would grant the
# maximised state the program asks for, and finds its client area.
start_program() {
  desk_start "$program"
  local deadline=$((SECONDS + 40))
  until [ -n "$(desk_find "$SplashTitle")" ] || [ -n "$(desk_find "$MainTitle")" ]; do
    desk_alive "at start-up"
    [ "$SECONDS" -lt "$deadline" ] || desk_fail "neither the splash nor the main window appeared within 40 s"
    sleep 0.2
  done
  desk_wait_window "$MainTitle" 30
  main="$DESK_WINDOW"
  deadline=$((SECONDS + 10))
  while [ -n "$(desk_find "$SplashTitle")" ]; do
    [ "$SECONDS" -lt "$deadline" ] || desk_fail "the splash was still on screen 10 s after the main window appeared"
    sleep 0.2
  done

  local screen geometry size
  screen="$(xdotool getdisplaygeometry)"
  xdotool windowsize "$main" 100% 100%
  deadline=$((SECONDS + 10))
  while :; do
    geometry="$(xdotool getwindowgeometry --shell "$main")"
    size="$(sed -n 's/^WIDTH=//p' <<<"$geometry") $(sed -n 's/^HEIGHT=//p' <<<"$geometry")"
    [ "$size" = "$screen" ] && break
    [ "$SECONDS" -lt "$deadline" ] || desk_fail "the main window did not take the screen's size ($screen), it is $size"
    sleep 0.2
  done
  local win_x win_y
  win_x="$(sed -n 's/^X=//p' <<<"$geometry")"
  win_y="$(sed -n 's/^Y=//p' <<<"$geometry")"
  desk_focus "$main"

  # The client area starts below the menu bar, whose height follows the
  # fonts: found as the first rows in the client area's own grey, once the
  # window has painted itself.
  local offset=""
  deadline=$((SECONDS + 15))
  while :; do
    desk_shot calibrate
    offset="$(convert "$DESK_SHOTS/calibrate.png" -crop "1x200+$((win_x + 4))+$win_y" +repage -depth 8 txt:- |
      awk -F'[,: ]+' 'NR > 1 && !found { if ($0 ~ /#E3E3E3/) { if (++run == 4) { print $2 - 3; found = 1 } } else run = 0 }')"
    [ -n "$offset" ] && break
    [ "$SECONDS" -lt "$deadline" ] ||
      desk_fail "the main window's client area (grey 227,227,227 below the menu bar) did not show within 15 s"
    sleep 0.5
  done
  rm -f "$DESK_SHOTS/calibrate.png"
  client_x="$win_x"
  client_y=$((win_y + offset))
}

# A drag on the map, in map pixels from its inner top-left corner.
map_drag() {
  desk_alive "before drawing a line"
  desk_drag $((client_x + MapLeft + $1)) $((client_y + MapTop + $2)) \
    $((client_x + MapLeft + $3)) $((client_y + MapTop + $4))
}

# Clicks an analysis button of the main window and waits for its result
# window.
analyse() {
  local y="$1" title="$2"
  desk_focus "$main"
  desk_click $((client_x + ButtonX)) $((client_y + y))
  desk_wait_window "$title" 60
}

# File, Save, "&AccessibilityScores" in a result window, then its message box
# and the save dialog.
save_scores() {
  local window="$1" message="$2" file="$3"
  desk_wait_window "$window" 10
  desk_menu "$DESK_WINDOW" "$message" alt+f s a
  desk_answer "$message"
  desk_file_dialog "Save As" "$file"
  desk_wait_file "$file" 20
}

# expect_bytes FILE PRINTF-TEXT WHAT
expect_bytes() {
  printf '%b' "$2" >"$1.expected"
  cmp -s "$1" "$1.expected" || {
    echo "e2e: $3: expected" >&2; od -c "$1.expected" >&2
    echo "e2e: got" >&2; od -c "$1" >&2
    desk_fail "$3 are not as expected"
  }
}

expect_same() {
  cmp -s "$1" "$2" || {
    echo "e2e: $3: vesk-cli gives" >&2; od -c "$2" | head -n 20 >&2
    echo "e2e: the program saved" >&2; od -c "$1" | head -n 20 >&2
    desk_fail "$3 differ from vesk-cli's"
  }
}

# File, "&Quit"; the program must end by itself, with status 0.
quit_program() {
  desk_keys "$main" alt+f q
  local deadline=$((SECONDS + 20)) status=0
  while kill -0 "$DESK_PID" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || desk_fail "the program was still running 20 s after File, Quit"
    sleep 0.2
  done
  wait "$DESK_PID" || status=$?
  DESK_PID=""
  [ "$status" -eq 0 ] || desk_fail "the program ended with status $status after File, Quit"
}

# expect_screen SHOT X Y WANT WHAT: a map pixel on the screen (map pixels from
# its inner top-left corner) becomes "r,g,b" WANT, or anything but it when
# WANT starts with "!". Screenshots are taken again until it does, since the
# program paints in its own time; the last one is kept as SHOT.png.
expect_screen() {
  local shot="$1" x="$2" y="$3" want="$4" what="$5" got
  local deadline=$((SECONDS + 10))
  while :; do
    desk_shot "$shot"
    got="$(desk_pixel "$DESK_SHOTS/$shot.png" $((client_x + MapLeft + x)) $((client_y + MapTop + y)))"
    case "$want" in
      !*) [ "$got" != "${want#!}" ] && return 0 ;;
      *) [ "$got" = "$want" ] && return 0 ;;
    esac
    [ "$SECONDS" -lt "$deadline" ] || desk_fail "map pixel $x,$y is $got (wanted $want) in $shot.png: $what"
    sleep 0.5
  done
}

# ---- first session: a chain of three lines, both analyses, three files ----
start_program
# a crosses b, b crosses c, a and c are parallel.
map_drag 50 100 350 100
map_drag 250 50 250 400
map_drag 150 350 550 350

analyse "$AxialButtonY" "$AxialTitle"
save_scores "$AxialTitle" "Saving the Axial Integration Values" "$work/chain-axial.txt"
expect_bytes "$work/chain-axial.txt" '1,0\r\n2,1\r\n3,0\r\n' "the axial scores of the chain"

analyse "$JunctionButtonY" "$JunctionTitle"
save_scores "$JunctionTitle" "Saving the Junction Integration Values" "$work/chain-junctions.txt"
expect_bytes "$work/chain-junctions.txt" '1,1\r\n2,1\r\n' "the junction scores of the chain"

map="$work/chain-map.bmp"
desk_menu "$main" "Saving the Map Window" alt+f s m
desk_answer "Saving the Map Window"
desk_file_dialog "Save As" "$map"
desk_wait_file "$map" 20
magic="$(od -A n -c -N 2 "$map" | tr -d ' ')"
read -r bmp_width bmp_height <<<"$(od -A n -t d4 -j 18 -N 8 "$map")"
bits="$(od -A n -t u2 -j 28 -N 2 "$map" | tr -d ' ')"
[ "$magic" = "BM" ] || desk_fail "the saved map picture does not start with BM (it starts with $magic)"
[ "$bits" = "24" ] || desk_fail "the saved map picture has $bits bits per pixel, not 24"
[ "$bmp_width ${bmp_height#-}" = "593 593" ] ||
  desk_fail "the saved map picture is $bmp_width x $bmp_height, not the map window's 593 x 593"
# What the picture shows: the lines in black, the junctions marked in blue.
[ "$(desk_pixel "$map" 150 100)" = "0,0,0" ] || desk_fail "line a is not black in the saved map picture"
[ "$(desk_pixel "$map" 250 100)" = "0,0,255" ] || desk_fail "junction a/b is not marked in the saved map picture"
[ "$(desk_pixel "$map" 250 350)" = "0,0,255" ] || desk_fail "junction b/c is not marked in the saved map picture"
quit_program

# ---- second session: save the drawing, quit, reopen, undo two, analyse ----
start_program
# Seven lines, each crossing the one before it, in the order 5-1-2-3-4-6-7.
map_drag 30 70 560 70
map_drag 100 30 100 350
map_drag 50 300 350 300
map_drag 300 250 300 560
map_drag 500 30 500 250
map_drag 200 500 570 500
map_drag 540 450 540 580
# An eighth line, taken back at once with Ctrl+Z while the keyboard focus is
# where start-up put it (the line count box).
map_drag 20 560 200 560
expect_screen drawn-eight 110 560 "0,0,0" "the eighth line is drawn"
desk_keys "$main" ctrl+z
expect_screen undone-eight 110 560 "!0,0,0" "Ctrl+Z from the start-up focus takes the eighth line back"

lines="$work/drawn-lines.txt"
desk_menu "$main" "Saving the Axial Lines" alt+f s a
desk_answer "Saving the Axial Lines"
desk_file_dialog "Save As" "$lines"
desk_wait_file "$lines" 20
# The mouse positions, in twips.
expect_bytes "$lines" '1,450,1050,8400,1050\r\n2,1500,450,1500,5250\r\n3,750,4500,5250,4500\r\n4,4500,3750,4500,8400\r\n5,7500,450,7500,3750\r\n6,3000,7500,8550,7500\r\n7,8100,6750,8100,8700\r\n' \
  "the saved axial lines"
quit_program

start_program
desk_menu "$main" "Opening Axial Lines" alt+f l
desk_answer "Opening Axial Lines"
desk_file_dialog "Open" "$lines"
desk_focus "$main"
expect_screen reopened 385 500 "0,0,0" "line 6 is drawn again"
expect_screen reopened 540 530 "0,0,0" "line 7 is drawn again"

# The opened file is never what a save dialog proposes: after the lines are
# saved under another name, Enter on the next save's proposal asks before
# replacing that file; No (the default) leaves it and shows the dialog again,
# Yes replaces it, and the opened file stays as it was.
resaved="$work/resaved-lines.txt"
desk_menu "$main" "Saving the Axial Lines" alt+f s a
desk_answer "Saving the Axial Lines"
desk_file_dialog "Save As" "$resaved"
desk_wait_file "$resaved" 20
cmp -s "$resaved" "$lines" || desk_fail "the reopened lines were saved other than they were read"
desk_menu "$main" "Saving the Junctions-Nodes" alt+f s j
desk_answer "Saving the Junctions-Nodes"
for answer in Return alt+y; do
  desk_wait_window "Save As" 30
  desk_keys "$DESK_WINDOW" Return
  desk_wait_window "Confirm Save As" 10
  box="$DESK_WINDOW"
  desk_keys "$box" "$answer"
  desk_wait_gone "$box" 10 "the question before replacing a file"
  if [ "$answer" = Return ]; then
    cmp -s "$resaved" "$lines" || desk_fail "No to replacing a file replaced it"
  fi
done
deadline=$((SECONDS + 20))
while [ -s "$resaved" ]; do
  [ "$SECONDS" -lt "$deadline" ] || desk_fail "Yes to replacing $resaved did not replace it with the (empty) junctions"
  sleep 0.3
done
cmp -s "$lines" "$work/drawn-lines.txt.expected" || desk_fail "the opened lines file was changed by a save"

"$cli" axial "$lines" -o "$work/cli-all.txt" 2>>"$DESK_LOG" || desk_fail "vesk-cli axial failed on the saved lines"
analyse "$AxialButtonY" "$AxialTitle"
save_scores "$AxialTitle" "Saving the Axial Integration Values" "$work/reopened-axial.txt"
expect_same "$work/reopened-axial.txt" "$work/cli-all.txt" "the axial scores of the reopened lines"

# Edit, Undo Last Line twice (Ctrl+Z would undo the opening as a whole).
desk_keys "$main" alt+e u alt+e u
expect_screen undone 385 500 "!0,0,0" "line 6 is gone from the map after two undos"
expect_screen undone 540 530 "!0,0,0" "line 7 is gone from the map after two undos"
expect_screen undone 500 150 "0,0,0" "line 5 is still on the map after two undos"

head -n 5 "$lines" >"$work/first-five.txt"
# The junction data after the undos name only the lines still drawn.
for export in "Saving the Junctions-Nodes:j:junctions" "Saving the Data Matrix:d:incidence"; do
  IFS=: read -r title key command <<<"$export"
  desk_menu "$main" "$title" alt+f s "$key"
  desk_answer "$title"
  desk_file_dialog "Save As" "$work/undone-$command.txt"
  desk_wait_file "$work/undone-$command.txt" 20
  "$cli" "$command" "$work/first-five.txt" -o "$work/cli-five-$command.txt" 2>>"$DESK_LOG" ||
    desk_fail "vesk-cli $command failed on the first five lines"
  expect_same "$work/undone-$command.txt" "$work/cli-five-$command.txt" "the $command after undoing two lines"
done
"$cli" axial "$work/first-five.txt" -o "$work/cli-five.txt" 2>>"$DESK_LOG" || desk_fail "vesk-cli axial failed on the first five lines"
analyse "$AxialButtonY" "$AxialTitle"
save_scores "$AxialTitle" "Saving the Axial Integration Values" "$work/undone-axial.txt"
expect_same "$work/undone-axial.txt" "$work/cli-five.txt" "the axial scores after undoing two lines"
quit_program

# ---- third session: a 20,000-line map seen whole, zoomed, analysed, exported ----
# The map is 35 times the window across; the built-in picture lies at its
# top-left corner, so at the whole map it is a small coloured patch whose
# place and size show what a zoom did.

# The map window's inner area, cropped from a screenshot.
map_crop() {
  convert "$DESK_SHOTS/$1.png" -crop "${MapSize}x${MapSize}+$((client_x + MapLeft))+$((client_y + MapTop))" +repage "$2"
}

# Fraction of pure black pixels in a region WxH+X+Y of a picture.
black_share() {
  convert "$1" -crop "$2" +repage -fill white +opaque '#000000' -colorspace gray -format '%[fx:1-mean]' info:
}

# The bounding box "W H X Y" of the coloured (saturated) pixels of a picture:
# the built-in map among black lines on grey.
colour_box() {
  convert "$1" -colorspace HSL -channel G -separate +channel -threshold 25% \
    -bordercolor black -border 1 -trim -format '%w %h %X %Y' info: | tr -d '+' | awk '{ print $1, $2, $3 - 1, $4 - 1 }'
}

# expect_near GOT WANT TOLERANCE WHAT
expect_near() {
  awk -v g="$1" -v w="$2" -v t="$3" 'BEGIN { d = g - w; if (d < 0) d = -d; exit !(d <= t) }' ||
    desk_fail "$4: got $1, expected $2 within $3"
}

big="$work/big-lines.txt"
"$bin_dir/vesk-mapgen" 20000 7 >"$big" 2>>"$DESK_LOG" || desk_fail "vesk-mapgen could not make the 20,000-line map"
start_program
desk_menu "$main" "Opening Axial Lines" alt+f l
desk_answer "Opening Axial Lines"
desk_file_dialog "Open" "$big"
desk_focus "$main"
MapSize=593
half=$((MapSize / 2))
# Seen whole: lines drawn in every quarter of the map window.
deadline=$((SECONDS + 60))
while :; do
  desk_shot big-whole
  map_crop big-whole "$work/whole.png"
  quarters=""
  for at in +0+0 "+$half+0" "+0+$half" "+$half+$half"; do
    quarters="$quarters $(black_share "$work/whole.png" "${half}x${half}$at")"
  done
  awk -v q="$quarters" 'BEGIN { n = split(q, s, " "); for (i = 1; i <= n; i++) if (s[i] < 0.05) exit 1 }' && break
  [ "$SECONDS" -lt "$deadline" ] || desk_fail "the opened 20,000-line map is not seen whole: black shares of the quarters$quarters"
  sleep 1
done
black_before="$(black_share "$work/whole.png" "${MapSize}x${MapSize}+0+0")"
read -r pw ph px py <<<"$(colour_box "$work/whole.png")"
# The picture's corner is the map's: a patch of map/35 pixels across.
[ "$pw" -ge 8 ] && [ "$pw" -le 30 ] && [ "$ph" -ge 8 ] && [ "$ph" -le 30 ] ||
  desk_fail "the built-in picture at the whole map is $pw x $ph pixels at $px,$py, not a patch of about 17"

# Eight notches of the wheel up, with the pointer just inside the patch's
# corner: the map point under the pointer stays there and the rest grows
# 1.25^8 times.
notches=8
grow="$(awk -v n="$notches" 'BEGIN { printf "%.4f", 1.25 ^ n }')"
ax=$((px + 2))
ay=$((py + 2))
xdotool mousemove $((client_x + MapLeft + ax)) $((client_y + MapTop + ay))
sleep 0.3
for _ in $(seq "$notches"); do
  xdotool click 4
  sleep 0.25
done
# Where the patch must lie now, cut to the window.
want="$(awk -v a="$ax" -v b="$ay" -v x="$px" -v y="$py" -v w="$pw" -v h="$ph" -v f="$grow" -v s="$MapSize" 'BEGIN {
  l = a + (x - a) * f; t = b + (y - b) * f; r = a + (x + w - a) * f; u = b + (y + h - b) * f
  if (l < 0) l = 0; if (t < 0) t = 0; if (r > s) r = s; if (u > s) u = s
  printf "%d %d %d %d", r - l, u - t, l, t }')"
read -r ww wh wx wy <<<"$want"
deadline=$((SECONDS + 20))
while :; do
  desk_shot big-zoomed
  map_crop big-zoomed "$work/zoomed.png"
  read -r zw zh zx zy <<<"$(colour_box "$work/zoomed.png")"
  awk -v g="$zw $zh $zx $zy" -v w="$want" -v f="$grow" 'BEGIN {
    split(g, a, " "); split(w, b, " "); for (i = 1; i <= 4; i++) { d = a[i] - b[i]; if (d < 0) d = -d; if (d > 2 + f) exit 1 } }' && break
  [ "$SECONDS" -lt "$deadline" ] ||
    desk_fail "after $notches wheel notches the picture patch is $zw x $zh at $zx,$zy; a zoom about the pointer puts it at $ww x $wh at $wx,$wy"
  sleep 0.5
done
black_after="$(black_share "$work/zoomed.png" "${MapSize}x${MapSize}+0+0")"
awk -v a="$black_after" -v b="$black_before" 'BEGIN { exit !(a < b / 2) }' ||
  desk_fail "zoomed in, the map window is still $black_after black (it was $black_before): lines not spread apart"
desk_keys "$main" ctrl+0

# The axial analysis of the map; the unconnected lines' warning, if any, is OK'd.
desk_focus "$main"
desk_click $((client_x + ButtonX)) $((client_y + AxialButtonY))
deadline=$((SECONDS + 120))
while [ -z "$(desk_find "$AxialTitle")" ]; do
  desk_alive "during the analysis of 20,000 lines"
  if [ -n "$(desk_find "Data Input Warning")" ]; then
    desk_answer "Data Input Warning"
  fi
  [ "$SECONDS" -lt "$deadline" ] || desk_fail "the axial result of 20,000 lines did not show within 120 s"
  sleep 0.5
done
desk_wait_window "$AxialTitle" 5
result="$DESK_WINDOW"

# The result picture's inner area, in a capture of the window alone: 8 + 2
# pixels from the left, and as far below the menu bar, found as the first
# rows of the window's grey (224).
result_shot() {
  local deadline=$((SECONDS + 10)) offset=""
  while :; do
    import -window "$result" -strip "$DESK_SHOTS/$1.png" 2>/dev/null || true
    offset="$(convert "$DESK_SHOTS/$1.png" -crop 1x200+4+0 +repage -depth 8 txt:- |
      awk -F'[,: ]+' 'NR > 1 && !found { if ($0 ~ /#E0E0E0/) { if (++run == 4) { print $2 - 3; found = 1 } } else run = 0 }')"
    [ -n "$offset" ] && break
    [ "$SECONDS" -lt "$deadline" ] || desk_fail "the result window's grey did not show within 10 s"
    sleep 0.5
  done
  convert "$DESK_SHOTS/$1.png" -crop "${MapSize}x${MapSize}+10+$((offset + 10))" +repage "$2"
}
deadline=$((SECONDS + 30))
while :; do
  result_shot result-whole "$work/result.png"
  reds=""
  for at in +0+0 "+$half+0" "+0+$half" "+$half+$half"; do
    reds="$reds $(convert "$work/result.png" -crop "${half}x${half}$at" +repage -fill black +opaque '#FF0000' -fill white -opaque '#FF0000' -colorspace gray -format '%[fx:mean]' info:)"
  done
  awk -v q="$reds" 'BEGIN { n = split(q, s, " "); for (i = 1; i <= n; i++) if (s[i] < 0.05) exit 1 }' && break
  [ "$SECONDS" -lt "$deadline" ] || desk_fail "the axial result of the large map is not seen whole: red shares of the quarters$reds"
  sleep 1
done

# View, Syntax_Color_Map, then View, Legend.
desk_keys "$result" alt+v Return
deadline=$((SECONDS + 30))
while :; do
  result_shot result-colour "$work/colour.png"
  cool="$(convert "$work/colour.png" -fx 'b > r + 0.25 ? 1 : 0' -colorspace gray -format '%[fx:mean]' info:)"
  awk -v c="$cool" 'BEGIN { exit !(c > 0.02) }' && break
  [ "$SECONDS" -lt "$deadline" ] || desk_fail "View, Syntax_Color_Map drew no blue lines (share $cool)"
  sleep 1
done
desk_keys "$result" alt+v l
# The legend: a white panel in the picture's top-left corner.
LegendBox=60x150+30+10
deadline=$((SECONDS + 20))
while :; do
  result_shot result-legend "$work/legend.png"
  white="$(convert "$work/legend.png" -crop "$LegendBox" +repage -colorspace gray -format '%[fx:mean]' info:)"
  awk -v w="$white" 'BEGIN { exit !(w > 0.6) }' && break
  [ "$SECONDS" -lt "$deadline" ] || desk_fail "View, Legend showed no legend (brightness $white of its corner)"
  sleep 1
done

# File, Save, "Map as SVG/PDF...": the print settings (the SVG on A3, the PDF
# on A4, both on a black page as the window shows the map), then the file.
for export in "svg:Down:297:420" "pdf::210:297"; do
  IFS=: read -r kind paper page_mm page_h_mm <<<"$export"
  drawing="$work/colour-map.$kind"
  desk_menu "$result" "Print Settings" alt+f s v
  # Paper, then Orientation, then Background: Black.
  [ -z "$paper" ] || desk_keys "$DESK_WINDOW" "$paper"
  desk_keys "$DESK_WINDOW" Tab Tab Down Return
  desk_file_dialog "Save As" "$drawing"
  desk_wait_file "$drawing" 30
  # About 4 pixels to the millimetre.
  if [ "$kind" = svg ]; then
    rsvg-convert -b white -w $((page_mm * 4)) "$drawing" -o "$work/drawn-$kind.png" 2>>"$DESK_LOG" ||
      desk_fail "rsvg-convert could not render the saved SVG"
  else
    pdftoppm -r 102 -png -singlefile "$drawing" "$work/drawn-$kind" 2>>"$DESK_LOG" ||
      desk_fail "pdftoppm could not render the saved PDF"
  fi
  page="$work/drawn-$kind.png"
  cp "$page" "$DESK_SHOTS/export-$kind.png"
  read -r page_w page_h <<<"$(identify -format '%w %h' "$page")"
  per_mm="$(awk -v w="$page_w" -v m="$page_mm" 'BEGIN { printf "%.4f", w / m }')"
  expect_near "$page_h" "$(awk -v p="$per_mm" -v m="$page_h_mm" 'BEGIN { printf "%d", p * m }')" 4 \
    "the $kind's page height, upright"
  # The frame fills the page between 10 mm margins below a 12 mm title band;
  # the window's square lies centred in it, as wide as the frame.
  read -r mw mx my <<<"$(awk -v p="$per_mm" -v w="$page_mm" -v h="$page_h_mm" 'BEGIN {
    side = w - 20; top = 22 + ((h - 32) - side) / 2
    printf "%d %d %d", side * p, 10 * p, top * p }')"
  mh="$mw"
  # Nothing but the black page around the frame.
  margin="$(convert "$page" -crop "$((page_w - 2))x$(awk -v p="$per_mm" 'BEGIN { printf "%d", 9 * p }')+1+$((page_h - $(awk -v p="$per_mm" 'BEGIN { printf "%d", 9 * p }') - 1))" \
    +repage -colorspace gray -format '%[fx:maxima]' info:)"
  awk -v m="$margin" 'BEGIN { exit !(m < 0.1) }' || desk_fail "the $kind's bottom margin is not the black page (brightest $margin)"
  convert "$page" -crop "${mw}x${mh}+${mx}+${my}" +repage "$work/map-$kind.png"
  # Compared with the window at 1/8 of the size: each colour's share, the
  # picture cell by cell (a map 3% too large or small differs by 0.1), and
  # the legend's white corner.
  convert "$work/map-$kind.png" -scale 74x74! "$work/small-$kind.png"
  convert "$work/legend.png" -scale 74x74! "$work/small-window.png"
  read -r dr db <<<"$(convert "$work/small-$kind.png" -format '%[fx:mean.r] %[fx:mean.b]' info:)"
  read -r sr sb <<<"$(convert "$work/small-window.png" -format '%[fx:mean.r] %[fx:mean.b]' info:)"
  expect_near "$dr" "$sr" 0.06 "the share of red in the $kind's map against the window's"
  expect_near "$db" "$sb" 0.06 "the share of blue in the $kind's map against the window's"
  # compare exits 1 when the pictures differ at all; the measure is what counts.
  difference="$({ compare -metric RMSE "$work/small-$kind.png" "$work/small-window.png" null: 2>&1 || true; } |
    sed 's/.*(\(.*\))/\1/')"
  awk -v d="$difference" 'BEGIN { exit !(d < 0.05) }' ||
    desk_fail "the $kind's map differs from the window's by $difference (RMSE at 1/8 size)"
  legend_mm="$(convert "$work/map-$kind.png" -crop "$((mw * 60 / MapSize))x$((mh * 150 / MapSize))+$((mw * 30 / MapSize))+$((mh * 10 / MapSize))" \
    +repage -colorspace gray -format '%[fx:mean]' info:)"
  awk -v w="$legend_mm" 'BEGIN { exit !(w > 0.6) }' || desk_fail "the $kind has no legend in the map's corner (brightness $legend_mm)"
  desk_say "$kind: map $mw x $mh pixels, red $dr (window $sr), blue $db (window $sb), RMSE $difference, legend $legend_mm"
done
quit_program

# ---- fourth session: editing as a person does, kept as a project ----
# Draws the chain and an island, selects the island with a click and deletes
# it, undoes and redoes that; draws with Snap to Lines on so that an end that
# stops short lands on a line (the junction export shows it); marks an unlink
# at a crossing and sees the analysis change as vesk-cli --unlinks has it;
# runs Check Map and clicks its row; saves the work as a project, draws once
# more and quits, answering the question about the unsaved change with Save.
# Fifth session: opens the project and finds the same lines and unlink.
start_program
map_drag 50 100 350 100
map_drag 250 50 250 400
map_drag 150 350 550 350
map_drag 500 50 500 250
expect_screen island 500 150 "0,0,0" "the island is drawn"
desk_keys "$main" s
desk_click $((client_x + MapLeft + 502)) $((client_y + MapTop + 150))
expect_screen selected 500 150 "255,140,0" "a click in Select mode selects the island (drawn orange)"
desk_keys "$main" Delete
expect_screen deleted 500 150 "!0,0,0" "Delete removes the selected line"
desk_keys "$main" ctrl+z
expect_screen undeleted 500 150 "0,0,0" "Ctrl+Z brings the deleted line back"
desk_keys "$main" ctrl+y
expect_screen redeleted 500 150 "!0,0,0" "Ctrl+Y deletes it again"

# Snap to Lines on; a line from above that stops 4 pixels short of line 3.
desk_keys "$main" d alt+e l
map_drag 400 150 400 346
edit_lines="$work/edit-lines.txt"
desk_menu "$main" "Saving the Axial Lines" alt+f s a
desk_answer "Saving the Axial Lines"
desk_file_dialog "Save As" "$edit_lines"
desk_wait_file "$edit_lines" 20
"$cli" junctions "$edit_lines" -q -o "$work/edit-junctions.txt" 2>>"$DESK_LOG" || desk_fail "vesk-cli junctions failed"
grep -q '^[0-9]*,3,4,6000,5250' "$work/edit-junctions.txt" ||
  desk_fail "the snapped line does not meet line 3 at 6000,5250: $(tr '\r\n' '  ' <"$work/edit-junctions.txt")"

# An unlink at the crossing of lines 1 and 2 (250,100 on the map, 3750,1500 in twips).
desk_keys "$main" u
desk_click $((client_x + MapLeft + 252)) $((client_y + MapTop + 98))
expect_screen unlinked 250 103 "230,0,0" "the unlink is marked at the crossing"
printf 'x,y\r\n3750,1500\r\n' >"$work/unlinks.csv"
"$cli" axial "$edit_lines" -q --unlinks "$work/unlinks.csv" -o "$work/cli-unlinked.txt" 2>>"$DESK_LOG" ||
  desk_fail "vesk-cli axial --unlinks failed"
# Line 1 is now apart from the rest, which the analysis says before its window.
desk_focus "$main"
desk_click $((client_x + ButtonX)) $((client_y + AxialButtonY))
desk_answer "Data Input Warning"
desk_wait_window "$AxialTitle" 60
save_scores "$AxialTitle" "Saving the Axial Integration Values" "$work/unlinked-axial.txt"
expect_same "$work/unlinked-axial.txt" "$work/cli-unlinked.txt" "the axial scores with the unlink"
desk_wait_window "$AxialTitle" 10
xdotool windowclose "$DESK_WINDOW" 2>/dev/null || true

# Check Map: line 1 is cut off by the unlink; a click on its row selects it.
desk_menu "$main" "Check Map" alt+e m
check_window="$DESK_WINDOW"
desk_focus "$check_window"
xdotool mousemove --window "$check_window" 60 42 click 1
sleep 0.5
# The map is moved so that the problem (line 1's middle, 200,100) is at its centre.
expect_screen checked 296 296 "255,140,0" "a click on the row of line 1 shows it selected at the map's centre"
desk_keys "$check_window" Escape
desk_wait_gone "$check_window" 10 "the Check Map window"
desk_keys "$main" ctrl+0
expect_screen whole-again 300 350 "0,0,0" "View, Whole Map shows the map at 1:1 again"

project="$work/edit.gpkg"
desk_keys "$main" d
desk_menu "$main" "Saving the Project" alt+f a
desk_answer "Saving the Project"
desk_file_dialog "Save As" "$project"
desk_wait_file "$project" 20
map_drag 50 450 300 450
desk_menu "$main" "Saving the Axial Lines" alt+f s a
desk_answer "Saving the Axial Lines"
desk_file_dialog "Save As" "$work/edit-lines-6.txt"
desk_wait_file "$work/edit-lines-6.txt" 20
# A quit with the project's change unsaved asks first; Save (the default) keeps it.
desk_keys "$main" alt+f q
desk_wait_window "Quitting" 15
desk_keys "$DESK_WINDOW" Return
deadline=$((SECONDS + 20))
while kill -0 "$DESK_PID" 2>/dev/null; do
  [ "$SECONDS" -lt "$deadline" ] || desk_fail "the program was still running 20 s after Save at Quit"
  sleep 0.2
done
wait "$DESK_PID" || desk_fail "the program ended with an error after Save at Quit"
DESK_PID=""

start_program
desk_menu "$main" "Opening a Project" alt+f p
desk_answer "Opening a Project"
desk_file_dialog "Open" "$project"
desk_focus "$main"
expect_screen reopened-project 50 450 "0,0,0" "the line drawn before the quit is in the reopened project"
expect_screen reopened-unlink 250 103 "230,0,0" "the unlink is in the reopened project"
desk_menu "$main" "Saving the Axial Lines" alt+f s a
desk_answer "Saving the Axial Lines"
desk_file_dialog "Save As" "$work/reopened-project-lines.txt"
desk_wait_file "$work/reopened-project-lines.txt" 20
cmp -s "$work/reopened-project-lines.txt" "$work/edit-lines-6.txt" ||
  desk_fail "the reopened project's lines are not those saved at Quit"
quit_program

# ---- sixth session: a GIS map, worked out on its own ground ----
# Imports a GeoPackage on the British grid (a street stops a hundredth of a
# millimetre short of another, which the window's twips would join), draws a
# line that runs off the map and analyses: the result shows the line where it
# was drawn, at the map window's 1:1. Undone and analysed again, the line is
# gone from the result. All Measures as CSV equals vesk-cli measures --double on
# the file; as a GeoPackage it opens in ogrinfo with the measures and the CRS.
ground_json="$work/ground.geojson"
ground="$work/ground.gpkg"
{
  printf '{"type":"FeatureCollection","features":['
  sep=""
  for i in 0 100 200 300; do
    printf '%s{"type":"Feature","properties":{"Name":"Row %s"},"geometry":{"type":"LineString","coordinates":[[529000,%s],[529300,%s]]}}' \
      "$sep" "$i" "$((181000 + i))" "$((181000 + i))"
    sep=","
    printf ',{"type":"Feature","properties":{"Name":"Column %s"},"geometry":{"type":"LineString","coordinates":[[%s,181000],[%s,181300]]}}' \
      "$i" "$((529000 + i))" "$((529000 + i))"
  done
  printf ',{"type":"Feature","properties":{"Name":"Short"},"geometry":{"type":"LineString","coordinates":[[529150,181000.00001],[529150,181150]]}}'
  printf ']}\n'
} >"$ground_json"
ogr2ogr -f GPKG -a_srs EPSG:27700 "$ground" "$ground_json" -nln streets 2>>"$DESK_LOG" ||
  desk_fail "ogr2ogr could not make the GeoPackage to import"
"$cli" measures "$ground" --double --radius n,3 --choice -q -o "$work/cli-ground.csv" 2>>"$DESK_LOG" ||
  desk_fail "vesk-cli measures --double failed on the GeoPackage"

start_program
desk_menu "$main" "Importing Lines" alt+f i
desk_answer "Importing Lines"
desk_file_dialog "Open" "$ground"
# The grid fills the map less 15 pixels: rows and columns at 15, 203, 390, 578.
expect_screen imported 450 390 "0,0,0" "the imported grid is drawn (its second row)"
# Off the map's right edge, between the grid's rows and columns at 250,520.
map_drag 100 520 650 520
analyse "$AxialButtonY" "$AxialTitle"
result="$DESK_WINDOW"
deadline=$((SECONDS + 20))
while :; do
  result_shot ground-result "$work/ground-result.png"
  at_line="$(desk_pixel "$work/ground-result.png" 250 520)"
  [ "$at_line" != "0,0,0" ] && [ "$(desk_pixel "$work/ground-result.png" 250 508)" = "0,0,0" ] && break
  [ "$SECONDS" -lt "$deadline" ] ||
    desk_fail "the drawn line is not at 250,520 in the result (it shows $at_line): the result is not at the map's 1:1"
  sleep 1
done
desk_keys "$main" ctrl+z
analyse "$AxialButtonY" "$AxialTitle"
deadline=$((SECONDS + 20))
while :; do
  result_shot ground-undone "$work/ground-undone.png"
  at_line="$(desk_pixel "$work/ground-undone.png" 250 520)"
  [ "$at_line" = "0,0,0" ] && break
  [ "$SECONDS" -lt "$deadline" ] ||
    desk_fail "after Undo and a new analysis the undone line still shows ($at_line at 250,520)"
  sleep 1
done
for kind in csv gpkg; do
  desk_menu "$result" "Saving All Measures" alt+f s e
  desk_answer "Saving All Measures"
  desk_file_dialog "Save As" "$work/ground-measures.$kind"
  desk_wait_file "$work/ground-measures.$kind" 30
done
expect_same "$work/ground-measures.csv" "$work/cli-ground.csv" "All Measures of the imported map"
layer_info="$(ogrinfo -so -al "$work/ground-measures.gpkg" 2>>"$DESK_LOG")" ||
  desk_fail "ogrinfo cannot open the measures saved as a GeoPackage"
for want in "Feature Count: 9" "Integration \[HH\] R3: Real" "Name: String" 'ID\["EPSG",27700\]'; do
  grep -q "$want" <<<"$layer_info" || { echo "$layer_info" >&2; desk_fail "the measures' GeoPackage lacks $want"; }
done

# Analysis, "Segment Analysis...": radii n and 150 m, choice as proposed. The
# segments' window opens coloured by angular integration, and its All Measures
# equals vesk-cli segments on the file.
"$cli" segments "$ground" --radius n,150 --choice -q -o "$work/cli-segments.csv" 2>>"$DESK_LOG" ||
  desk_fail "vesk-cli segments failed on the GeoPackage"
desk_menu "$main" "Segment Analysis" alt+a s
settings="$DESK_WINDOW"
desk_focus "$settings"
xdotool key ctrl+a
xdotool type --delay 25 "n,150"
desk_keys "$settings" Return
desk_wait_window "Angular Segment Analysis" 60
result="$DESK_WINDOW"
deadline=$((SECONDS + 20))
while :; do
  result_shot segments "$work/segments.png"
  # Coloured segments: the picture holds colours besides black and white.
  colours="$(convert "$work/segments.png" -unique-colors -depth 8 txt:- |
    awk 'NR > 1 { print $3 }' | grep -vc '^#\(000000\|FFFFFF\)$' || true)"
  [ "$colours" -ge 2 ] && break
  [ "$SECONDS" -lt "$deadline" ] || desk_fail "the segment window shows no colour map (colours on a row: $colours)"
  sleep 1
done
desk_menu "$result" "Saving All Measures" alt+f s e
desk_answer "Saving All Measures"
desk_file_dialog "Save As" "$work/segments.csv"
desk_wait_file "$work/segments.csv" 30
expect_same "$work/segments.csv" "$work/cli-segments.csv" "All Measures of the segments"
quit_program

echo "e2e: passed: chain scores 1,0 2,1 3,0 and junctions 1,1 2,1, 24-bit BMP map;" \
  "7 lines saved (an eighth undone from the start-up focus), reopened, a replace asked before and refused," \
  "analysed as vesk-cli does, 2 undone, their junctions and 5 analysed as vesk-cli does;" \
  "20,000 lines seen whole, zoomed about the pointer, analysed, coloured and saved as SVG and PDF like the window;" \
  "a line selected, deleted, undone and redone, an end snapped onto a line, an unlink changing the analysis as" \
  "vesk-cli --unlinks does, Check Map's row shown, a project saved at Quit and reopened the same;" \
  "a GeoPackage imported and analysed on its ground as vesk-cli --double, its result at the map's 1:1," \
  "an undone line gone from the next result, All Measures as CSV and GeoPackage," \
  "its segments analysed and saved as vesk-cli segments does" \
  "(screenshots in ${DESK_SHOTS#"$root"/})"
