#!/usr/bin/env bash
# Installs what is missing, builds every target and runs every test: the unit and
# window tests (debug build), then the checks of the real program under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh

export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 0700 "$XDG_RUNTIME_DIR"
jobs="$(nproc)"

cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"

# Checks of the real program, started as a user would start it.
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
for check in scripts/checks/*.sh; do
  [ -e "$check" ] || continue
  echo "== $check"
  bash "$check" build/release/bin
done
