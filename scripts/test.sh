#!/usr/bin/env bash
# Installs what is missing, builds every target and runs every test: the unit and
# window tests in the debug build (warnings as errors, every file formatted, the
# core clean under clang-tidy), the QGIS Processing provider in a headless QGIS, the
# unit and window tests again under the address and undefined-behaviour sanitizers,
# short runs of the line and layer readers' fuzz targets, then the checks of the real
# program under Xvfb (release build).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh

export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 0700 "$XDG_RUNTIME_DIR"
jobs="$(nproc)"

# The first build treats every compiler warning as an error; then the style:
# every file formatted, the core clean under clang-tidy.
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"
bash scripts/style.sh build/ci
ctest --preset ci -j "$jobs"
# The QGIS Processing provider in a headless QGIS (Debian's Python, which has PyQGIS).
QT_QPA_PLATFORM=offscreen /usr/bin/python3 -W ignore::ResourceWarning tests/qgis/test_provider.py \
  build/ci/bin/vesk-cli "${VESK_PEERS_DIR:-../shared/peers}"

# Any sanitizer report ends the test that made it, and so fails the run.
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --preset asan -j "$jobs"

bash scripts/fuzz.sh 20
# GDAL's own faults on hostile files are found by long runs by hand; here the same
# mutations each time, so a run passes or fails for the code, not for the dice.
FUZZ_SEED=1 bash scripts/fuzz.sh 20 layer_reader

# Checks of the real program, started as a user would start it.
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
for check in scripts/checks/*.sh; do
  [ -e "$check" ] || continue
  echo "== $check"
  bash "$check" build/release/bin
done
echo "All tests and checks passed."
