#!/usr/bin/env bash
# Builds a fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for SECONDS seconds (default 60), starting
# from its seed corpus in fuzz/corpus/TARGET. TARGET is line_reader (the text line
# reader, the default) or layer_reader (GIS and CAD layers through GDAL, the first
# byte of an input choosing the format). New inputs go to a working corpus under
# build/fuzz, never into the repository; a crashing input is kept there as crash-*.
# FUZZ_SEED=N repeats the same mutations run after run (the test command's short runs);
# without it every run explores anew. Leaks inside the libraries a target reads through
# are suppressed by fuzz/TARGET.lsan where there is one.
# Prints the number of executions at the end; exits non-zero on a finding.
#
#   bash scripts/fuzz.sh 900
#   bash scripts/fuzz.sh 300 layer_reader
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
target="${2:-line_reader}"
out="build/fuzz/$target"
mkdir -p "$out/corpus" "$out/artifacts"

cxx="$(command -v clang++ || command -v clang++-14 || true)"
if [ -z "$cxx" ]; then
  echo "fuzz.sh: clang++ is needed (apt-get install clang)" >&2
  exit 2
fi

case "$target" in
  line_reader)
    sources=(src/io/line_reader.cpp)
    libraries=()
    ;;
  layer_reader)
    sources=(src/io/layer_reader.cpp src/io/drawing_scan.cpp src/io/layer_formats.cpp src/io/gdal_session.cpp src/io/attribute_table.cpp
      src/io/line_reader.cpp)
    # shellcheck disable=SC2207
    libraries=($(pkg-config --cflags --libs gdal))
    ;;
  *)
    echo "fuzz.sh: no fuzz target $target (line_reader or layer_reader)" >&2
    exit 2
    ;;
esac

binary="$out/${target}_fuzz"
if [ ! -x "$binary" ] || [ -n "$(find "fuzz/${target}_fuzz.cpp" "${sources[@]}" src/io/*.h src/state/*.h \
     -newer "$binary" 2>/dev/null)" ]; then
  "$cxx" -std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined \
    -fno-sanitize-recover=all -Isrc \
    "fuzz/${target}_fuzz.cpp" "${sources[@]}" "${libraries[@]}" -o "$binary"
fi

log="$out/last-run.log"
status=0
suppressions="fuzz/$target.lsan"
if [ -f "$suppressions" ]; then
  export LSAN_OPTIONS="suppressions=$PWD/$suppressions${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
fi
# -rss_limit_mb and -malloc_limit_mb turn unbounded allocation into a finding;
# -timeout turns a hang into one; -max_len lets single inputs grow to 1 MiB.
"$binary" "$out/corpus" "fuzz/corpus/$target" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=512 \
  -max_len=1048576 -len_control=200 -artifact_prefix="$out/artifacts/" \
  -print_final_stats=1 ${FUZZ_SEED:+-seed="$FUZZ_SEED"} >"$log" 2>&1 || status=$?

executions="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)"
echo "executions: ${executions:-unknown} in ${seconds} s (log: $log)"
if [ "$status" -ne 0 ]; then
  echo "fuzz.sh: the target found a fault; see $log and $out/artifacts/" >&2
  tail -40 "$log" >&2
fi
exit "$status"
