#!/usr/bin/env bash
# Times a change of room in the running application as the user sees it, beside stock widgets
# doing the same on the same desktop, their keys taken in turns: a private desktop (Xvfb, a
# session bus with the accessibility bus, as on a desktop) where a signed-in user who finished
# onboarding has the main window open, and beside it stock widgets of the window's size
# (quillora-stock-rooms: a list of the rooms beside a QStackedWidget). Each of Ctrl+2 … Ctrl+6,
# Ctrl+1 goes to one program and then the other (the order turns every round); the time runs from
# the key entering the X server to the first changed pixels of the room's side of the window, read
# back from the server (scripts/lib/key-to-pixels.py). Prints each room's times, then the median
# and range of every change and of the returns alone (a room's first entry also makes the room),
# and the application's medians against the stock widgets'.
#
# Usage: [ROUNDS=3] [SETTLE=0.8] scripts/measure-room-change.sh [path/to/quillora
#        [path/to/quillora-stock-rooms]]
# (ROUNDS: how many times each room is entered; SETTLE: the seconds left between two keys)
# Build first: cmake --preset release &&
#   cmake --build --preset release -j2 --target quillora quillora-stock-rooms
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
case "${1:-}" in -h | --help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;; esac
binary="${1:-$root/build/release/app/quillora}"
stock="${2:-$root/build/release/bench/Shell/quillora-stock-rooms}"
rounds="${ROUNDS:-3}"
settle="${SETTLE:-0.8}"

die() { echo "measure-room-change: $*" >&2; exit 2; }
[ -x "$stock" ] || die "no stock rooms at $stock (build the release preset's quillora-stock-rooms)"
. "$root/scripts/lib/private-desktop.sh"
desktop_size=2600x820
launch_measured rooms
echo "machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg)"

# The reference: stock widgets of the window's size right of it on the same desktop (a list of
# the rooms beside a QStackedWidget of six pages of rows).
launch_stock "$stock" "Stock rooms" "$w" "$h"
stand_side_by_side
# Each program's window and the room's side of it (x y width height): right of the sidebar,
# below the title.
app_side=("$window" $((x + w / 3)) $((y + 60)) $((w - w / 3 - 10)) $((h - 80)))
stock_side=("$stock_window" $((sx + sw / 3)) $((sy + 60)) $((sw - sw / 3 - 10)) $((sh - 80)))
echo "window ${w}x${h}, stock widgets ${sw}x${sh}; watching ${app_side[3]}x${app_side[4]} of each"

names=(Home Notes History Dictionary Snippets Style)
# Key $1 into the window $2, timed to the first changed pixels of the area $3 $4 $5 $6.
time_key() {
  xdotool windowfocus --sync "$2" 2>/dev/null || xdotool windowfocus "$2"
  sleep "$settle"
  python3 "$root/scripts/lib/key-to-pixels.py" "ctrl+$1" "$3" "$4" "$5" "$6" 1 0 | sed -n 1p
}
declare -A app_times=() stock_times=()
for ((round = 0; round < rounds; round++)); do
  for key in 2 3 4 5 6 1; do
    # The order turns every round: neither program always follows the other's key.
    if [ $((round % 2)) -eq 0 ]; then
      app_times[$key]="${app_times[$key]:-} $(time_key "$key" "${app_side[@]}")"
      stock_times[$key]="${stock_times[$key]:-} $(time_key "$key" "${stock_side[@]}")"
    else
      stock_times[$key]="${stock_times[$key]:-} $(time_key "$key" "${stock_side[@]}")"
      app_times[$key]="${app_times[$key]:-} $(time_key "$key" "${app_side[@]}")"
    fi
  done
done

# Each room's times in round order, then every change together and the returns alone (a room's
# first visit also makes the room).
app_all="" app_returns="" stock_all="" stock_returns=""
for key in 1 2 3 4 5 6; do
  printf '  %-11s application, key to first pixels (ms):%s\n' "${names[key - 1]}" "${app_times[$key]}"
  printf '  %-11s stock widgets, key to first pixels (ms):%s\n' "${names[key - 1]}" "${stock_times[$key]}"
  app_all="$app_all ${app_times[$key]}"
  stock_all="$stock_all ${stock_times[$key]}"
  read -r _ rest <<<"${app_times[$key]}"
  app_returns="$app_returns $rest"
  read -r _ rest <<<"${stock_times[$key]}"
  stock_returns="$stock_returns $rest"
done
echo "every change:"
python3 "$root/scripts/lib/series.py" ms application "$app_all" "stock widgets" "$stock_all" || true
if [ "$rounds" -gt 1 ]; then
  echo "returns to a room:"
  python3 "$root/scripts/lib/series.py" ms application "$app_returns" "stock widgets" "$stock_returns" || true
fi
