#!/usr/bin/env bash
# Times shared choice (Brandes' betweenness, ties shared) beside igraph's own
# betweenness (C, one thread, called from Python) on the same line graphs, each
# tool held to one core, and prints the ratios per core as a table. VESK's time
# is its whole command (reading the map, finding the junctions, every radius-n
# measure and choice); igraph's is its betweenness call alone, on a graph built
# from VESK's junction records. python3-igraph comes from Debian; it is
# installed when missing.
#
#   bash bench/igraph_choice.sh [--runs N] [--core C] [MAP ...]
#
#   --runs N   runs of each tool per row, interleaved; the least is kept (default 3)
#   --core C   the core both tools are held to (default the last one)
#   MAP        lines as "i,x1,y1,x2,y2" records; by default Barnsbury-7987 in
#              $VESK_PEERS_DIR (../shared/peers) and two generated maps
#
# Environment: IGRAPH_CHOICE_DIR (work folder, default /tmp/vesk-igraph-choice).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=3 core=$(($(nproc) - 1)) maps=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --core) core="$2"; shift 2 ;;
    -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) [ -f "$1" ] || { echo "$1: no such map" >&2; exit 2; }
       maps+=("$(realpath "$1")"); shift ;;
  esac
done
work="${IGRAPH_CHOICE_DIR:-/tmp/vesk-igraph-choice}"
mkdir -p "$work"
# Debian's Python, which Debian's igraph is built for.
py=/usr/bin/python3
"$py" -c 'import igraph' 2>/dev/null || apt-get install -y -qq python3-igraph >/dev/null
cmake --preset release >/dev/null && cmake --build --preset release --target vesk-cli vesk-mapgen >/dev/null
vesk="$PWD/build/release/bin/vesk-cli"
if [ ${#maps[@]} -eq 0 ]; then
  maps=("$(realpath "${VESK_PEERS_DIR:-../shared/peers}")/barnsbury-7987.txt")
  for family in town grid; do
    build/release/bin/vesk-mapgen --family "$family" 10000 >"$work/$family-10000.txt"
    maps+=("$work/$family-10000.txt")
  done
fi

echo "Least of $runs interleaved runs, both tools on core $core."
echo
echo "| map | lines, links | igraph betweenness, CPU | VESK measures --radius n --choice=shared, CPU | ratio |"
echo "|---|---|---|---|---|"
for map in "${maps[@]}"; do
  pairs="$work/$(basename "$map" .txt).junctions.csv"
  "$vesk" junctions "$map" -o "$pairs" -q
  vesk_cpu=1e9 igraph_cpu=1e9 graph=""
  for _ in $(seq 1 "$runs"); do
    /usr/bin/time -f '%U %S' -o "$work/last.time" taskset -c "$core" \
      "$vesk" measures --double --radius n --choice=shared "$map" -o "$work/out.txt" -q
    vesk_cpu=$(awk -v a="$vesk_cpu" '{c=$1+$2} END{print (c<a)?c:a}' "$work/last.time")
    read -r graph seconds < <(taskset -c "$core" "$py" - "$pairs" <<'PY'
import csv, sys, time
import igraph
# Junction records: x, y, then the two lines (1-based); a pair of lines counts once.
rows = csv.reader(open(sys.argv[1]))
next(rows)
links, lines = set(), 0
for row in rows:
    a, b = int(row[2]) - 1, int(row[3]) - 1
    lines = max(lines, a + 1, b + 1)
    if a != b:
        links.add((min(a, b), max(a, b)))
g = igraph.Graph(n=lines, edges=sorted(links))
start = time.process_time()
g.betweenness(directed=False)
print(f"{lines},{len(links)}", time.process_time() - start)
PY
)
    igraph_cpu=$(awk -v a="$igraph_cpu" -v b="$seconds" 'BEGIN{print (b<a)?b:a}')
  done
  awk -v m="$(basename "$map" .txt)" -v g="$graph" -v i="$igraph_cpu" -v v="$vesk_cpu" \
    'BEGIN{split(g, n, ","); printf "| %s | %d, %d | %.2f s | %.2f s | %.2fx |\n", m, n[1], n[2], i, v, i/v}'
done
