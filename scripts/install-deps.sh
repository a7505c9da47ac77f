#!/usr/bin/env bash
# Installs the Debian packages Quillora needs to build and test, when any is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ pkg-config ccache mold clang
  qt6-base-dev qt6-base-dev-tools qt6-websockets-dev libgl-dev
  qcoro-qt6-dev libicu-dev libsqlite3-dev libsqlitecpp-dev
  libcmark-gfm-dev libcmark-gfm-extensions-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang-format python3 git
  qt6-svg-dev fonts-inter fonts-noto-color-emoji fonts-noto-mono
  libsamplerate0-dev libx11-dev libxcb1-dev libxtst-dev libatspi2.0-dev libpulse-dev
  libpocketsphinx-dev pocketsphinx-en-us
  libenchant-2-dev hunspell-en-us hunspell-en-gb hunspell-de-de hunspell-fr hunspell-es
  xvfb x11-xkb-utils xdotool openbox xcompmgr mutter dbus at-spi2-core pulseaudio pulseaudio-utils espeak-ng sox
  xdg-utils trayer dunst
  mousepad
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "   all ${#packages[@]} packages are installed"
  exit 0
fi

echo "   installing ${#missing[@]} packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# apt's own lines go to a log, shown only when it fails.
log=build/logs/apt.log
mkdir -p build/logs
if ! { $sudo apt-get update && $sudo apt-get install -y --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  tail -n 50 "$log"
  echo "apt-get failed (whole output in $log)" >&2
  exit 1
fi
echo "   installed (apt's output in $log)"
