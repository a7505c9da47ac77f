#!/usr/bin/env bash
# Times a change of room in the running application as the user sees it, on a private desktop it
# starts for the purpose (Xvfb, a session bus with the accessibility bus, as on a desktop): a
# signed-in user who finished onboarding has the main window open, presses Ctrl+1 … Ctrl+6, and
# the time runs from the key entering the X server to the first changed pixels of the room's side
# of the window, read back from the server (scripts/lib/key-to-pixels.py). Prints each room's
# times, then the median and 90th percentile of every change and of the returns alone (a room's
# first entry also makes the room).
#
# Usage: [ROUNDS=3] [SETTLE=0.8] scripts/measure-room-change.sh [path/to/quillora]
# (ROUNDS: how many times each room is entered; SETTLE: the seconds left between two keys)
# Build first: cmake --preset release && cmake --build --preset release -j2 --target quillora
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
case "${1:-}" in -h | --help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;; esac
binary="${1:-$root/build/release/app/quillora}"
rounds="${ROUNDS:-3}"
settle="${SETTLE:-0.8}"

die() { echo "measure-room-change: $*" >&2; exit 2; }
. "$root/scripts/lib/private-desktop.sh"
launch_measured rooms
# The room's side: right of the sidebar, below the title.
rx=$((x + w / 3)); ry=$((y + 60)); rw=$((w - w / 3 - 10)); rh=$((h - 80))
echo "machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "window ${w}x${h}; watching ${rw}x${rh} at +$rx+$ry"
names=(Home Notes History Dictionary Snippets Style)
declare -A seen
for ((round = 0; round < rounds; round++)); do
  for key in 2 3 4 5 6 1; do
    t=$(python3 "$root/scripts/lib/key-to-pixels.py" "ctrl+$key" "$rx" "$ry" "$rw" "$rh" 1 "$settle" | sed -n 1p)
    seen[$key]="${seen[$key]:-} $t"
  done
done
all=""
for key in 1 2 3 4 5 6; do
  printf '  %-11s key to first pixels (ms):%s\n' "${names[key - 1]}" "${seen[$key]}"
  all="$all ${seen[$key]}"
done
# Every change together, then the returns alone (a room's first visit also makes the room): the
# median and the 90th percentile (the nearest rank), and how many showed no change at all.
python3 - "$rounds" $all <<'SUMMARY'
import math, statistics, sys
rounds, times = int(sys.argv[1]), sys.argv[2:]
def report(name, chosen):
    shown = sorted(float(t) for t in chosen if t != "none")
    if shown:
        p90 = shown[max(0, math.ceil(0.9 * len(shown)) - 1)]
        print(f"  {name} ({len(shown)}): median {statistics.median(shown):.1f} ms, "
              f"p90 {p90:.1f} ms, none {len(chosen) - len(shown)}")
report("all changes", times)
# Each room's times in round order: its first entry is the first of each run of `rounds`.
report("returns", [t for i, t in enumerate(times) if i % rounds])
SUMMARY
