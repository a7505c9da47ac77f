#!/usr/bin/env bash
# Times a change of room in the running application as the user sees it, on a private desktop it
# starts for the purpose (Xvfb, a session bus with the accessibility bus, as on a desktop): a
# signed-in user who finished onboarding has the main window open, presses Ctrl+1 … Ctrl+6, and
# the time runs from the key entering the X server to the first changed pixels of the room's side
# of the window, read back from the server (scripts/lib/key-to-pixels.py). Prints each room's
# times, then the median and 90th percentile of every change and of the returns alone (a room's
# first entry also makes the room). Then the same keys on the same desktop in stock widgets of the
# window's size (quillora-stock-rooms: a list of the rooms beside a QStackedWidget), and the
# application's medians against theirs.
#
# Usage: [ROUNDS=3] [SETTLE=0.8] scripts/measure-room-change.sh [path/to/quillora
#        [path/to/quillora-stock-rooms]]
# (ROUNDS: how many times each room is entered; SETTLE: the seconds left between two keys)
# Build first: cmake --preset release &&
#   cmake --build --preset release -j2 --target quillora quillora-stock-rooms
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
case "${1:-}" in -h | --help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;; esac
binary="${1:-$root/build/release/app/quillora}"
stock="${2:-$root/build/release/bench/Shell/quillora-stock-rooms}"
rounds="${ROUNDS:-3}"
settle="${SETTLE:-0.8}"

die() { echo "measure-room-change: $*" >&2; exit 2; }
[ -x "$stock" ] || die "no stock rooms at $stock (build the release preset's quillora-stock-rooms)"
. "$root/scripts/lib/private-desktop.sh"
launch_measured rooms
# The room's side: right of the sidebar, below the title.
rx=$((x + w / 3)); ry=$((y + 60)); rw=$((w - w / 3 - 10)); rh=$((h - 80))
echo "machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "window ${w}x${h}; watching ${rw}x${rh} at +$rx+$ry"
names=(Home Notes History Dictionary Snippets Style)
# Presses Ctrl+2 … Ctrl+6, Ctrl+1, $rounds times, each timed to the first changed pixels of the
# area $1 $2 $3 $4 (x y width height); prints each room's times and leaves them all, room by room,
# in $all.
changes() {
  local -A seen=()
  local round key t
  for ((round = 0; round < rounds; round++)); do
    for key in 2 3 4 5 6 1; do
      t=$(python3 "$root/scripts/lib/key-to-pixels.py" "ctrl+$key" "$1" "$2" "$3" "$4" 1 "$settle" | sed -n 1p)
      seen[$key]="${seen[$key]:-} $t"
    done
  done
  all=""
  for key in 1 2 3 4 5 6; do
    printf '  %-11s key to first pixels (ms):%s\n' "${names[key - 1]}" "${seen[$key]}"
    all="$all ${seen[$key]}"
  done
}
changes "$rx" "$ry" "$rw" "$rh"
rooms="$all"

# The reference: stock widgets of the window's size on the same desktop (a list of the rooms
# beside a QStackedWidget of six pages of rows), the same keys, the same side watched.
launch_stock "$stock" "Stock rooms" "$w" "$h"
echo "the stock rooms, ${sw}x${sh}:"
changes $((sx + sw / 3)) $((sy + 60)) $((sw - sw / 3 - 10)) $((sh - 80))
reference="$all"

# Every change together, then the returns alone (a room's first visit also makes the room): the
# median and the 90th percentile (the nearest rank), and how many showed no change at all; then
# the application's medians against the stock widgets'.
python3 - "$rounds" "$rooms" "$reference" <<'SUMMARY'
import math, statistics, sys
rounds = int(sys.argv[1])
def report(name, chosen):
    shown = sorted(float(t) for t in chosen if t != "none")
    if not shown:
        return None
    p90 = shown[max(0, math.ceil(0.9 * len(shown)) - 1)]
    median = statistics.median(shown)
    print(f"  {name} ({len(shown)}): median {median:.1f} ms, p90 {p90:.1f} ms, "
          f"none {len(chosen) - len(shown)}")
    return median
medians = {}
for who, times in (("application", sys.argv[2].split()), ("stock", sys.argv[3].split())):
    # Each room's times in round order: its first entry is the first of each run of `rounds`.
    medians[who] = (report(f"{who}, all changes", times),
                    report(f"{who}, returns", [t for i, t in enumerate(times) if i % rounds]))
for i, name in enumerate(("all changes", "returns")):
    app, stock = medians["application"][i], medians["stock"][i]
    if app and stock:
        print(f"  ratio, {name}: {app / stock:.2f}x the stock widgets")
SUMMARY
