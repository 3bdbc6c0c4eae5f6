#!/usr/bin/env bash
# Times vesk-cli beside depthmapX's own command-line tool on the same maps and
# settings, runs interleaved, the least of each kept, and prints the ratios as a
# table. depthmapX is fetched from its public source and built in a work folder
# outside the repository (kept there between runs, so only the first run builds).
#
#   bash bench/side_by_side.sh [--runs N] [--load N] [--segments [--stubs PCT |
#                               --road-centre-lines] [--radius LIST]] [MAP ...]
#
#   --runs N     runs of each tool per row, interleaved; the least is kept (default 3)
#   --load N     N busy processes run beside the timings, as on a shared machine
#   --segments   the angular segment analysis (tulip 1024, metric radii, choice)
#                instead of the axial rows, each output then compared column by
#                column (bench/compare_segments.py); the map is cut at its
#                junctions (--stubs PCT: stubs under PCT % of their line removed)
#                or taken as road-centre lines; --radius (default n,400,1200)
#   MAP          lines as "i,x1,y1,x2,y2" records or a CSV naming x1, y1, x2, y2;
#                by default the Barnsbury maps in $VESK_PEERS_DIR (../shared/peers)
#                and two generated towns
#
# Environment: SIDE_BY_SIDE_DIR (work folder, default /tmp/vesk-side-by-side),
# DEPTHMAPX_SOURCE (a git address or a local clone, default the public repository).
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"
work="${SIDE_BY_SIDE_DIR:-/tmp/vesk-side-by-side}"
source="${DEPTHMAPX_SOURCE:-https://github.com/varoudis/depthmapX.git}"
runs=3 load=0 segments=0 stubs=0 rcl=0 radius=n,400,1200 maps=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --load) load="$2"; shift 2 ;;
    --segments) segments=1; shift ;;
    --stubs) stubs="$2"; shift 2 ;;
    --road-centre-lines) rcl=1; shift ;;
    --radius) radius="$2"; shift 2 ;;
    -h|--help) sed -n '2,23p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) [ -f "$1" ] || { echo "$1: no such map" >&2; exit 2; }
       maps+=("$(realpath "$1")"); shift ;;
  esac
done
case "$(realpath -m "$work")/" in "$repo"/*) echo "the work folder must be outside the repository" >&2; exit 2 ;; esac
mkdir -p "$work"

# depthmapX's command-line tool, without its window program and its tests (they
# need Qt 5 and Catch, and are not timed here).
dmx="$work/depthmapX/build/depthmapXcli/depthmapXcli"
if [ ! -x "$dmx" ]; then
  rm -rf "$work/depthmapX"
  # Its history holds large release archives: only the newest sources are taken.
  if [ -d "$source" ]; then
    git clone -q --shared --no-checkout "$source" "$work/depthmapX"
  else
    git clone -q --depth 1 --filter=blob:none --no-checkout "$source" "$work/depthmapX"
  fi
  git -C "$work/depthmapX" ls-tree --name-only HEAD | grep -vx 'dist\|testdata' |
    xargs git -C "$work/depthmapX" checkout HEAD --
  sed -i -E 's/^add_subdirectory\((genlibTest|mgraph440Test|salaTest|cliTest|depthmapXTest|depthmapX|GuiUnitTest|moduleTest)\)/# &/' \
    "$work/depthmapX/CMakeLists.txt"
  cmake -S "$work/depthmapX" -B "$work/depthmapX/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$work/depthmapX/build" --target depthmapXcli -j "$(nproc)" >/dev/null
fi

cmake --preset release >/dev/null
cmake --build --preset release --target vesk-cli vesk-mapgen -j "$(nproc)" >/dev/null
vesk="$repo/build/release/bin/vesk-cli"

if [ ${#maps[@]} -eq 0 ]; then
  peers="${VESK_PEERS_DIR:-$repo/../shared/peers}"
  for m in barnsbury-1100 barnsbury-7987; do
    [ -f "$peers/$m.txt" ] && maps+=("$(realpath "$peers/$m.txt")")
  done
  for n in 2000 10000; do
    "$repo/build/release/bin/vesk-mapgen" --family town "$n" 1 >"$work/town-$n.txt"
    maps+=("$work/town-$n.txt")
  done
fi

# A map as depthmapX's graph: the lines as a drawing, made an axial map and a
# segment map (or the drawing made a segment map of road-centre lines), once,
# before any timing.
graph_of() { # MAP -> $work/NAME.axial.graph and NAME.segment.graph
  local map="$1" name; name="$(basename "${map%.*}")"
  local csv="$work/$name.csv" g="$work/$name"
  if head -1 "$map" | grep -qi 'x1'; then
    tr -d '\r' <"$map" >"$csv"
  else
    { echo "Ref,x1,y1,x2,y2"; tr -d '\r' <"$map"; } >"$csv"
  fi
  "$dmx" -m IMPORT -f "$csv" -o "$g.drawing.graph" -if "$csv" -it drawing >/dev/null
  "$dmx" -m MAPCONVERT -f "$g.drawing.graph" -o "$g.axial.graph" -co axial -con axial >/dev/null
  if [ "$rcl" = 1 ]; then
    "$dmx" -m MAPCONVERT -f "$g.drawing.graph" -o "$g.segment.graph" -co segment -con segment >/dev/null
  elif [ "$stubs" != 0 ]; then
    "$dmx" -m MAPCONVERT -f "$g.axial.graph" -o "$g.segment.graph" -co segment -con segment -crsl "$stubs" >/dev/null
  else
    "$dmx" -m MAPCONVERT -f "$g.axial.graph" -o "$g.segment.graph" -co segment -con segment >/dev/null
  fi
}

# Wall, user and system seconds of one run of a command, its output thrown away;
# a run that fails ends the whole comparison, so no failure is timed as a result.
TIMEFORMAT='%R %U %S'
timed() { # COMMAND... -> the seconds in $work/last.time
  local status=0
  { time "$@" >/dev/null 2>"$work/last.err" || status=$?; } 2>"$work/last.time"
  if [ "$status" -ne 0 ]; then
    echo "failed ($status): $*" >&2
    cat "$work/last.err" >&2
    exit 1
  fi
}

busy=() compared=()
stop_load() { [ ${#busy[@]} -eq 0 ] || kill "${busy[@]}" 2>/dev/null || true; }
trap stop_load EXIT
for _ in $(seq 1 "$load"); do
  (while :; do :; done) &
  busy+=($!)
done

# One row: the least wall and the least CPU (user + system) of each tool over the
# runs, taken in turn so that both see the same machine.
row() { # LABEL MAP -- VESK ARGS -- DEPTHMAPX ARGS
  local label="$1" map="$2"; shift 3
  local vargs=() dargs=()
  while [ "$1" != "--" ]; do vargs+=("$1"); shift; done
  shift
  dargs=("$@")
  local vw=1e9 vc=1e9 dw=1e9 dc=1e9 w u s
  for _ in $(seq 1 "$runs"); do
    timed "$vesk" "${vargs[@]}"
    read -r w u s <"$work/last.time"
    vw=$(awk -v a="$vw" -v b="$w" 'BEGIN{print (b<a)?b:a}')
    vc=$(awk -v a="$vc" -v b="$u" -v c="$s" 'BEGIN{print (b+c<a)?b+c:a}')
    timed "$dmx" "${dargs[@]}"
    read -r w u s <"$work/last.time"
    dw=$(awk -v a="$dw" -v b="$w" 'BEGIN{print (b<a)?b:a}')
    dc=$(awk -v a="$dc" -v b="$u" -v c="$s" 'BEGIN{print (b+c<a)?b+c:a}')
  done
  awk -v l="$label" -v m="$(basename "$map" .txt)" -v vw="$vw" -v vc="$vc" -v dw="$dw" -v dc="$dc" \
    'BEGIN{printf "| %s | %s | %.2f s, %.2f s CPU | %.2f s, %.2f s CPU | %.1fx | %.1fx |\n", m, l, dw, dc, vw, vc, dw/vw, dc/vc}'
}

echo "Least of $runs interleaved runs; $load busy processes beside them; $(nproc) cores."
echo
echo "| map | run | depthmapX (wall, CPU) | VESK (wall, CPU) | wall ratio | CPU ratio |"
echo "|---|---|---|---|---|---|"
# VESK writes its own CSV text (.txt), as depthmapX writes its own graph: neither run
# pays for a GIS library.
out="$work/out"
status=0
for map in "${maps[@]}"; do
  graph_of "$map"
  g="$work/$(basename "${map%.*}")"
  if [ "$segments" = 0 ]; then
    row "axial, radius n and 3, choice" "$map" -- measures --double --radius n,3 --choice "$map" -o "$out.txt" -- \
      -m AXIAL -f "$g.axial.graph" -o "$out.graph" -xa n,3 -xac -xal -xar
    row "axial, radius n" "$map" -- measures --double --radius n "$map" -o "$out.txt" -- \
      -m AXIAL -f "$g.axial.graph" -o "$out.graph" -xa n
  else
    kind=(--stubs "$stubs") label="segments, stubs $stubs %"
    [ "$rcl" = 1 ] && kind=(--road-centre-lines) label="road-centre lines"
    row "$label, $radius metric, choice" "$map" -- \
      segments "${kind[@]}" --tulip 1024 --radius "$radius" --radius-type metric --choice "$map" -o "$out.txt" -- \
      -m SEGMENT -f "$g.segment.graph" -o "$out.graph" -st tulip -stb 1024 -sr "$radius" -srt metric -sic
    "$dmx" -m EXPORT -f "$out.graph" -o "$out.depthmapx.csv" -em shapegraph-map-csv >/dev/null
    python3 "$repo/bench/compare_segments.py" "$out.txt" "$out.depthmapx.csv" >"$g.compared.txt" || status=1
    compared+=("$g.compared.txt")
  fi
done
for c in "${compared[@]}"; do
  echo
  echo "$(basename "$c" .compared.txt), VESK against depthmapX:"
  cat "$c"
done
exit "$status"
