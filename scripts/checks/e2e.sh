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
# two lines with Ctrl+Z, saves the junctions and the incidence, analyses
# again, and compares the files with what vesk-cli gives for the same lines.
# Screenshots go to build/e2e-shots/; on failure the one of the moment of
# failure is kept there and named, the program is ended and the exit status
# is 1.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"

if [ "${1:-}" != "--inside" ]; then
  bin_dir="$(cd "${1:?usage: $0 BIN_DIR}" && pwd)"
  for exe in vesk vesk-cli; do
    [ -x "$bin_dir/$exe" ] || { echo "e2e: no $exe in $bin_dir (build it first)" >&2; exit 1; }
  done
  for tool in Xvfb xauth xdotool import convert od cmp timeout; do
    command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (run scripts/setup-debian.sh)" >&2; exit 1; }
  done
  shots="$root/build/e2e-shots"
  mkdir -p "$shots"
  rm -f "$shots"/*.png
  work="$(mktemp -d "${TMPDIR:-/tmp}/vesk-e2e.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
  # The run as a whole is bounded too, in case something hangs past every
  # wait (the X server itself, say).
  status=0
  timeout -k 10 300 bash "$0" --inside "$bin_dir" "$work" "$shots" || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "e2e: FAILED: the run did not finish within 300 s" >&2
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

desk_keys "$main" ctrl+z ctrl+z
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

echo "e2e: passed: chain scores 1,0 2,1 3,0 and junctions 1,1 2,1, 24-bit BMP map;" \
  "7 lines saved (an eighth undone from the start-up focus), reopened, a replace asked before and refused," \
  "analysed as vesk-cli does, 2 undone, their junctions and 5 analysed as vesk-cli does" \
  "(screenshots in ${DESK_SHOTS#"$root"/})"
