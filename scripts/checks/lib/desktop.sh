# shellcheck shell=bash
# Shell helpers for driving the real program on an X display with xdotool, the
# way a person would: wait for a window, give it the keyboard, press keys,
# drag and click. Sourced by the checks; they need DISPLAY set, xdotool and
# ImageMagick.
#
# A check sets DESK_SHOTS (folder for screenshots), DESK_LOG (the program's
# output) and DESK_NAME (prefix of its messages) before use. Every wait has a
# timeout; on any failure desk_fail says what did not happen, keeps a
# screenshot in DESK_SHOTS, ends the program it started and exits 1.
#
# Functions that find a window leave its id in DESK_WINDOW instead of printing
# it, so that a failure inside them ends the whole check, not a subshell.

DESK_PID=""
DESK_WINDOW=""
DESK_FAILURES=0
DESK_XVFB_PID=""

# desk_xvfb_start FOLDER GEOMETRY: a virtual screen of its own, on the first
# free display number (the server picks it itself, so that checks running at
# the same time never share one), open only to holders of a fresh cookie kept
# in FOLDER. Sets DISPLAY and XAUTHORITY; returns 1 if no server starts.
desk_xvfb_start() {
  local folder="$1" cookie number="" deadline
  cookie="$(od -A n -N 16 -t x1 /dev/urandom | tr -d ' \n')"
  export XAUTHORITY="$folder/Xauthority"
  : >"$XAUTHORITY"
  # The server takes every cookie in its file, whatever display it names.
  xauth -q -f "$XAUTHORITY" add :0 . "$cookie"
  : >"$folder/display"
  # -noreset: the server keeps its state when the last client goes (a probe, a
  # program that quits), so the next client never meets a server in its reset.
  Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -noreset -screen 0 "$2" \
    3>"$folder/display" >"$folder/xvfb.log" 2>&1 &
  DESK_XVFB_PID=$!
  deadline=$((SECONDS + 30))
  # The number is written once the server accepts connections.
  until number="$(head -n 1 "$folder/display")" && [ -n "$number" ]; do
    if ! kill -0 "$DESK_XVFB_PID" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      echo "the virtual screen did not start:" >&2
      cat "$folder/xvfb.log" >&2
      return 1
    fi
    sleep 0.1
  done
  xauth -q -f "$XAUTHORITY" add ":$number" . "$cookie"
  export DISPLAY=":$number"
  # Ready when a client of ours is taken in with the cookie: the program started
  # next must not be the first to find out.
  until xdotool getdisplaygeometry >/dev/null 2>&1; do
    if ! kill -0 "$DESK_XVFB_PID" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      echo "the virtual screen :$number does not take clients:" >&2
      cat "$folder/xvfb.log" >&2
      return 1
    fi
    sleep 0.1
  done
}

desk_xvfb_stop() {
  if [ -n "$DESK_XVFB_PID" ]; then
    kill "$DESK_XVFB_PID" 2>/dev/null || true
    wait "$DESK_XVFB_PID" 2>/dev/null || true
  fi
  DESK_XVFB_PID=""
}

desk_say() { echo "$DESK_NAME: $*" >&2; }

# The visible windows with their names and places, for failure reports.
desk_windows() {
  local id
  for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    printf '  window %s "%s" %s\n' "$id" "$(xdotool getwindowname "$id" 2>/dev/null)" \
      "$(xdotool getwindowgeometry "$id" 2>/dev/null | tr -s ' \n' ' ')"
  done
}

# Screenshot of the whole screen into DESK_SHOTS/NAME.png.
desk_shot() {
  mkdir -p "$DESK_SHOTS"
  import -window root -strip "$DESK_SHOTS/$1.png" 2>/dev/null || desk_say "(no screenshot could be taken)"
}

desk_stop() {
  if [ -n "$DESK_PID" ] && kill -0 "$DESK_PID" 2>/dev/null; then
    kill "$DESK_PID" 2>/dev/null || true
    wait "$DESK_PID" 2>/dev/null || true
  fi
  DESK_PID=""
}

desk_fail() {
  trap - ERR
  DESK_FAILURES=$((DESK_FAILURES + 1))
  local shot="failure-$DESK_FAILURES"
  desk_say "FAILED: $*"
  desk_say "windows on screen:"
  desk_windows >&2
  desk_shot "$shot"
  desk_say "screenshot kept: $DESK_SHOTS/$shot.png"
  if [ -s "$DESK_LOG" ]; then
    desk_say "the program's output:"
    tail -n 20 "$DESK_LOG" >&2
  fi
  desk_stop
  exit 1
}

desk_start() {
  "$1" >>"$DESK_LOG" 2>&1 &
  DESK_PID=$!
}

desk_alive() {
  kill -0 "$DESK_PID" 2>/dev/null || desk_fail "the program ended unexpectedly ($1)"
}

# Escapes a window title for xdotool's regular expressions.
desk_pattern() {
  printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\\.^$*+?(){}|]/\\&/g')"
}

# desk_find TITLE: the id of a visible window of exactly that title, or empty.
desk_find() {
  xdotool search --onlyvisible --name "$(desk_pattern "$1")" 2>/dev/null | tail -n 1 || true
}

# desk_wait_window TITLE SECONDS: waits for a visible window of that title.
desk_wait_window() {
  local title="$1" deadline=$((SECONDS + $2)) id
  while :; do
    desk_alive "while waiting for the window \"$title\""
    id="$(desk_find "$title")"
    if [ -n "$id" ]; then
      DESK_WINDOW="$id"
      return 0
    fi
    [ "$SECONDS" -lt "$deadline" ] || desk_fail "the window \"$title\" did not appear within $2 s"
    sleep 0.2
  done
}

# desk_visible ID: whether window ID is on screen.
desk_visible() {
  local ids
  ids="$(xdotool search --onlyvisible --name '' 2>/dev/null || true)"
  grep -qx "$1" <<<"$ids"
}

# desk_wait_gone ID SECONDS WHAT: waits until window ID is no longer visible.
desk_wait_gone() {
  local deadline=$((SECONDS + $2))
  while desk_visible "$1"; do
    [ "$SECONDS" -lt "$deadline" ] || desk_fail "$3 did not close within $2 s"
    sleep 0.2
  done
}

# Raises a window and gives it the keyboard; without a window manager both
# are asked of the X server directly. Retried, since a loaded machine may
# hand the focus back late.
desk_focus() {
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    xdotool windowraise "$1" 2>/dev/null || true
    xdotool windowfocus "$1" 2>/dev/null || true
    sleep 0.2
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
    sleep 0.3
  done
  desk_fail "the window \"$(xdotool getwindowname "$1" 2>/dev/null)\" would not take the keyboard focus"
}

# desk_keys ID KEY...: gives ID the keyboard, then presses the keys one after
# another with a pause for menus to open.
desk_keys() {
  local id="$1"
  shift
  desk_focus "$id"
  local key
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.35
  done
}

# desk_menu ID TITLE KEY...: chooses a menu item of window ID with the
# keyboard and waits for the window TITLE that the item opens. A menu that
# did not open (the keys went elsewhere) is closed and tried again.
desk_menu() {
  local id="$1" title="$2" found
  shift 2
  for _ in 1 2 3; do
    desk_keys "$id" "$@"
    local deadline=$((SECONDS + 10))
    while [ "$SECONDS" -lt "$deadline" ]; do
      desk_alive "after choosing a menu item for \"$title\""
      found="$(desk_find "$title")"
      if [ -n "$found" ]; then
        DESK_WINDOW="$found"
        return 0
      fi
      sleep 0.2
    done
    xdotool key Escape; sleep 0.3; xdotool key Escape; sleep 0.3
  done
  desk_fail "the menu keys $* in \"$(xdotool getwindowname "$id" 2>/dev/null)\" did not open \"$title\""
}

# desk_answer TITLE: the message box TITLE is on screen (or comes); OK it.
desk_answer() {
  desk_wait_window "$1" 30
  local box="$DESK_WINDOW"
  desk_keys "$box" Return
  desk_wait_gone "$box" 15 "the message box \"$1\""
}

# desk_file_dialog TITLE PATH: types PATH into the program's file dialog
# TITLE and confirms it.
desk_file_dialog() {
  desk_wait_window "$1" 30
  local dialog="$DESK_WINDOW"
  desk_focus "$dialog"
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 25 "$2"
  sleep 0.3
  # A completion list may swallow the first Return; confirm again if needed.
  for _ in 1 2 3; do
    xdotool key Return
    local deadline=$((SECONDS + 4))
    while [ "$SECONDS" -lt "$deadline" ]; do
      desk_visible "$dialog" || return 0
      sleep 0.2
    done
    desk_focus "$dialog"
  done
  desk_fail "the file dialog \"$1\" did not accept \"$2\""
}

# desk_wait_file PATH SECONDS: waits for a file to exist and stop growing.
desk_wait_file() {
  local deadline=$((SECONDS + $2)) size=-1 now
  while :; do
    if [ -e "$1" ]; then
      now="$(stat -c %s "$1")"
      [ "$now" = "$size" ] && return 0
      size="$now"
    fi
    [ "$SECONDS" -lt "$deadline" ] || desk_fail "the file $1 was not written within $2 s"
    sleep 0.3
  done
}

# desk_drag X1 Y1 X2 Y2: one mouse drag with the left button, moved in steps
# a little apart, since the toolkit merges motion events that come together.
desk_drag() {
  xdotool mousemove "$1" "$2"; sleep 0.15
  xdotool mousedown 1; sleep 0.15
  local step
  for step in 1 2 3; do
    xdotool mousemove $(($1 + ($3 - $1) * step / 4)) $(($2 + ($4 - $2) * step / 4))
    sleep 0.1
  done
  xdotool mousemove "$3" "$4"; sleep 0.15
  xdotool mouseup 1; sleep 0.3
}

desk_click() {
  xdotool mousemove "$1" "$2"; sleep 0.15
  xdotool click 1; sleep 0.2
}

# desk_pixel IMAGE X Y: "r,g,b" of one pixel of a picture file.
desk_pixel() {
  convert "$1" -format '%[fx:int(255*r+0.5)],%[fx:int(255*g+0.5)],%[fx:int(255*b+0.5)]' \
    -crop "1x1+$2+$3" +repage info: 2>/dev/null
}
