#!/usr/bin/env bash
# Times adding a word to a long dictionary in the running application as the user meets it, on a
# private desktop it starts for the purpose: a signed-in user whose account holds WORDS words opens
# the dictionary, presses "Add a word", types a word and presses Return. Four times are read, from
# a key entering the X server to the first changed pixels of the room (scripts/lib/key-to-pixels.py):
# the word's last letter typed into its field, for reference; Return itself; a room key pressed
# while the sync that edit sets off runs (it goes 0.8 s after the edit, and merges the account's
# whole vocabulary); and the same room key at rest, for reference. Each pair ends with its ratio.
#
# Usage: [ADDS=5] [WORDS=10000] scripts/measure-word-add.sh [path/to/quillora]
# Build first: cmake --preset release && cmake --build --preset release -j2 --target quillora
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$root/build/release/app/quillora}
adds=${ADDS:-5}
words=${WORDS:-10000}

die() { echo "measure-word-add: $*" >&2; exit 2; }
. "$root/scripts/lib/private-desktop.sh"
service=(python3 "$root/scripts/lib/vocabulary-service.py" "$words")
launch_measured words
# The dictionary, once the first sync has brought the account's words in.
xdotool key ctrl+4
stored() {
  python3 - "$XDG_DATA_HOME/Quillora/words.json" <<'COUNT'
import json, sys
try:
    print(len(json.load(open(sys.argv[1]))["vocabulary"]))
except (OSError, ValueError, KeyError):
    print(0)
COUNT
}
has_words() { [ "$(stored)" -ge "$words" ]; }
wait_for 60 has_words || die "the account's $words words never reached words.json"
sleep 2
# The room's side, and the page's "Add a word" at the top right of it.
rx=$((x + w / 3)); ry=$((y + 60)); rw=$((w - w / 3 - 10)); rh=$((h - 80))
echo "machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "$(stored) words; watching ${rw}x${rh} at +$rx+$ry"
time_key() { python3 "$root/scripts/lib/key-to-pixels.py" "$1" "$rx" "$ry" "$rw" "$rh" 1 0 | sed -n 1p; }
# The room the timed room key goes to, visited once: its first showing is timed by
# scripts/measure-room-change.sh, not here.
xdotool key ctrl+5; sleep 1; xdotool key ctrl+4; sleep 1.5
typed="" returns="" during="" rest=""
for ((i = 1; i <= adds; i++)); do
  before=$(stored)
  xdotool mousemove $((x + w - 190)) $((y + 162)); sleep 0.4; xdotool click 1; sleep 0.8
  xdotool type --delay 30 "measured$i"; sleep 0.5
  typed="$typed $(time_key x)"
  sleep 0.5
  returns="$returns $(time_key Return)"
  sleep 0.75
  during="$during $(time_key ctrl+5)"
  sleep 1.5
  xdotool key ctrl+4; sleep 1.5
  # The same key from the same room, the sync long over.
  rest="$rest $(time_key ctrl+5)"
  sleep 1
  xdotool key ctrl+4; sleep 1.5
  [ "$(stored)" -gt "$before" ] || die "add $i did not reach words.json (is \"Add a word\" where it was?)"
done
printf '  a typed letter to first pixels (ms):%s\n' "$typed"
printf '  Return to first pixels (ms):%s\n' "$returns"
printf '  a room key during the sync (ms):%s\n' "$during"
printf '  the same key at rest (ms):%s\n' "$rest"
python3 - "$typed" "$returns" "$during" "$rest" <<'SUMMARY'
import statistics, sys
medians = {}
for name, times in zip(("typed letter", "Return", "during the sync", "at rest"), sys.argv[1:]):
    shown = [float(t) for t in times.split() if t != "none"]
    if shown:
        medians[name] = statistics.median(shown)
        print(f"  {name}: median {medians[name]:.1f} ms, "
              f"max {max(shown):.1f} ms, none {len(times.split()) - len(shown)}")
for piece, reference in (("Return", "typed letter"), ("during the sync", "at rest")):
    if piece in medians and medians.get(reference):
        print(f"  {piece} / {reference}: {medians[piece] / medians[reference]:.2f}x")
SUMMARY
