#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing VESK need.
# Safe to run again: packages already there are skipped.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev
  libgdal-dev gdal-bin
  libgtest-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick librsvg2-bin poppler-utils
  fonts-liberation2 fonts-urw-base35
  clang libclang-rt-14-dev clang-format clang-tidy
  python3-qgis qgis-providers
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Run as root or install sudo: need ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
