#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts VESK.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
cmake --preset release >/dev/null
cmake --build --preset release --target vesk
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'MSG'
VESK needs a display, and this session has none (DISPLAY is not set).
Start it on a virtual screen instead:
  xvfb-run -a -s '-screen 0 1600x1000x24' build/release/bin/vesk
or from a desktop session, run build/release/bin/vesk.
MSG
  exit 1
fi
exec build/release/bin/vesk "$@"
