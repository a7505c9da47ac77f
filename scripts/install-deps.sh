#!/usr/bin/env bash
# Installs the Debian packages Quillora needs to build and test, when any is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-websockets-dev libgl-dev
  qcoro-qt6-dev libicu-dev libsqlite3-dev libsqlitecpp-dev
  libcmark-gfm-dev libcmark-gfm-extensions-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang-format python3 git
  qt6-svg-dev fonts-inter fonts-noto-color-emoji fonts-noto-mono
  libsamplerate0-dev libx11-dev libxcb1-dev libxtst-dev libatspi2.0-dev libpulse-dev
  libpocketsphinx-dev pocketsphinx-en-us
  xvfb x11-xkb-utils xdotool openbox mutter dbus at-spi2-core pulseaudio pulseaudio-utils espeak-ng sox
  xdg-utils trayer dunst
  mousepad
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
