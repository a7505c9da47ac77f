#!/usr/bin/env bash
# Times a change of room in the running application as the user sees it, on a private desktop it
# starts for the purpose (Xvfb, a session bus with the accessibility bus, as on a desktop): a
# signed-in user who finished onboarding has the main window open, presses Ctrl+1 … Ctrl+6, and
# the time runs from the key entering the X server to the first changed pixels of the room's side
# of the window, read back from the server (scripts/lib/key-to-pixels.py).
#
# Usage: scripts/measure-room-change.sh [path/to/quillora] [--rounds N] [--settle SECONDS]
# Build first: cmake --preset release && cmake --build --preset release -j2 --target quillora
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
binary="$root/build/release/app/quillora"
rounds=3
settle=0.8
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) binary=$1; shift ;;
  esac
done

die() { echo "measure-room-change: $*" >&2; exit 2; }
[ -x "$binary" ] || die "no application at $binary (build the release preset first)"
at_spi=/usr/libexec/at-spi-bus-launcher
for tool in Xvfb dbus-daemon dbus-send xwininfo xdotool python3; do
  command -v "$tool" >/dev/null || die "$tool is not installed (scripts/install-deps.sh)"
done

work=$(mktemp -d /tmp/quillora-rooms.XXXXXX)
children=()
cleanup() {
  # Ends only what this script started, newest first, then removes its folder.
  local i
  for ((i = ${#children[@]} - 1; i >= 0; i--)); do
    kill "${children[i]}" 2>/dev/null || true
  done
  for ((i = ${#children[@]} - 1; i >= 0; i--)); do
    wait "${children[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

wait_for() {
  local limit=$1; shift
  local deadline=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

# A private home: the application reads and writes nothing of the developer's.
mkdir -p "$work/home/.config" "$work/home/.local/share" "$work/home/.cache" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home"
export XDG_RUNTIME_DIR="$work/runtime"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS PULSE_SERVER SESSION_MANAGER

Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x800x24 3>"$work/display" \
  2>"$work/xvfb.log" &
children+=($!)
wait_for 10 grep -q . "$work/display" || die "Xvfb did not start (see $work/xvfb.log)"
export DISPLAY=":$(head -n1 "$work/display")"

dbus-daemon --session --nofork --nopidfile --print-address=1 >"$work/bus" 2>/dev/null &
children+=($!)
wait_for 10 grep -q . "$work/bus" || die "the session bus did not start"
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS
if [ -x "$at_spi" ]; then
  "$at_spi" --launch-immediately >/dev/null 2>&1 &
  children+=($!)
fi

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
export QUILLORA_API_URL="http://127.0.0.1:$port"
export QUILLORA_ACCOUNT_URL="http://127.0.0.1:$port/account"

data="$XDG_DATA_HOME/Quillora"
mkdir -p "$data"
expires=$(python3 -c 'import time; print(time.time() - 978307200 + 3600)')
(umask 077 && printf '{"accessToken":"rooms","accessTokenExpiresAt":%s,"refreshToken":"rooms"}' \
  "$expires" >"$data/session.json")
printf '{"hasCompletedOnboarding":true}' >"$data/onboarding.json"

"$binary" >"$work/quillora.log" 2>&1 &
pid=$!
children+=($pid)
main_window() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$pid" --name '^Quillora$' 2>/dev/null); do
    if [ "$(xwininfo -id "$w" | awk '/Width:/ { print $2 }')" -ge 600 ]; then
      echo "$w"
      return
    fi
  done
}
has_main_window() { [ -n "$(main_window)" ]; }
wait_for 20 has_main_window || { cat "$work/quillora.log" >&2; die "the main window never showed"; }
window=$(main_window)
xdotool windowfocus --sync "$window" || true
sleep 2
read -r x y w h < <(xwininfo -id "$window" | awk '/Absolute upper-left X:/ { x = $4 }
  /Absolute upper-left Y:/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 }
  END { print x, y, w, h }')
# The room's side: right of the sidebar, below the title.
rx=$((x + w / 3)); ry=$((y + 60)); rw=$((w - w / 3 - 10)); rh=$((h - 80))
echo "machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "window ${w}x${h}; watching ${rw}x${rh} at +$rx+$ry"
names=(Home Notes History Dictionary Snippets Style)
declare -A seen
for ((round = 0; round < rounds; round++)); do
  for key in 2 3 4 5 6 1; do
    t=$(python3 "$root/scripts/lib/key-to-pixels.py" "ctrl+$key" "$rx" "$ry" "$rw" "$rh" 1 "$settle" | head -n1)
    seen[$key]="${seen[$key]:-} $t"
  done
done
for key in 1 2 3 4 5 6; do
  printf '  %-11s key to first pixels (ms):%s\n' "${names[key - 1]}" "${seen[$key]}"
done
