#!/usr/bin/env bash
# Times adding a word to a long dictionary in the running application as the user meets it,
# beside a key typed into a stock QLineEdit on the same desktop, their rounds taken in turns: a
# private desktop (Xvfb, a session bus with the accessibility bus, as on a desktop) where a
# signed-in user whose account holds WORDS words has the dictionary open, and beside its window a
# stock QLineEdit (quillora-stock-line-edit). A round adds a word twice (presses "Add a word",
# types the word and presses Return) and types a letter into the stock field twice, the order
# turning every round:
#   - Return, and the letter, from the key entering the X server to the first changed pixels of
#     the room, and of the field (scripts/lib/key-to-pixels.py);
#   - the longest stretch the interface thread spends away from its events from the key to
#     STRETCH seconds after it, which holds the sync the edit sets off (0.8 s after it, merging the
#     account's whole vocabulary): a window manager's ping goes to the window every millisecond
#     and the longest wait for its answer is taken (scripts/lib/thread-stretch.py).
# Prints each time, the medians, their ranges and ratios.
#
# Usage: [ROUNDS=5] [WORDS=10000] [STRETCH=4] scripts/measure-word-add.sh [path/to/quillora
#        [path/to/quillora-stock-line-edit]]
# Build first: cmake --preset release &&
#   cmake --build --preset release -j2 --target quillora quillora-stock-line-edit
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
case "${1:-}" in -h | --help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;; esac
binary=${1:-$root/build/release/app/quillora}
stock=${2:-$root/build/release/bench/Words/quillora-stock-line-edit}
rounds=${ROUNDS:-${ADDS:-5}}
words=${WORDS:-10000}
stretch=${STRETCH:-4}

die() { echo "measure-word-add: $*" >&2; exit 2; }
[ -x "$stock" ] || die "no stock field at $stock (build the release preset's quillora-stock-line-edit)"
. "$root/scripts/lib/private-desktop.sh"
service=(python3 "$root/scripts/lib/vocabulary-service.py" "$words")
desktop_size=2600x820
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

# The stock field right of the application's window.
launch_stock "$stock" "Stock QLineEdit"
stand_side_by_side

# The room's side, and the page's "Add a word" at the top right of it.
rx=$((x + w / 3)); ry=$((y + 60)); rw=$((w - w / 3 - 10)); rh=$((h - 80))
echo "machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "$(stored) words; watching ${rw}x${rh} at +$rx+$ry, and the stock field ${sw}x${sh}"
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; }
added=0
# Opens the add field and types a word into it, but not its Return.
start_add() {
  local before
  focus "$window"
  xdotool mousemove $((x + w - 126)) $((y + 119)); sleep 0.4; xdotool click 1; sleep 0.8
  added=$((added + 1))
  xdotool type --delay 30 "measured$added"; sleep 0.5
}
# After a Return: the word reached words.json, and the sync it set off is over.
end_add() {
  local count=$((words + added))
  has_added() { [ "$(stored)" -ge "$count" ]; }
  wait_for 20 has_added || die "add $added did not reach words.json (is \"Add a word\" where it was?)"
  sleep 2.5
}
app_return() {
  start_add
  python3 "$root/scripts/lib/key-to-pixels.py" Return "$rx" "$ry" "$rw" "$rh" 1 0 | sed -n 1p
  end_add >&2
}
# The longest stretch's milliseconds; where it fell goes to $work/stretches.
app_stretch() {
  local seen
  start_add
  seen=$(python3 "$root/scripts/lib/thread-stretch.py" "$window" "$stretch" Return)
  echo "  the add: $(sed -n 2p <<<"$seen")" >>"$work/stretches"
  sed -n 1p <<<"$seen"
  end_add >&2
}
stock_key() {
  focus "$stock_window"; sleep 0.5
  python3 "$root/scripts/lib/key-to-pixels.py" x "$sx" "$sy" "$sw" "$sh" 1 0 | sed -n 1p
  sleep 0.5; xdotool key BackSpace; sleep 1
}
stock_stretch() {
  local seen
  focus "$stock_window"; sleep 0.5
  seen=$(python3 "$root/scripts/lib/thread-stretch.py" "$stock_window" "$stretch" x)
  echo "  the stock key: $(sed -n 2p <<<"$seen")" >>"$work/stretches"
  sed -n 1p <<<"$seen"
  xdotool key BackSpace; sleep 1
}

returns="" keys="" app_stretches="" stock_stretches=""
for ((i = 0; i < rounds; i++)); do
  # The order turns every round: neither program always follows the other.
  if [ $((i % 2)) -eq 0 ]; then
    returns="$returns $(app_return)"
    keys="$keys $(stock_key)"
    app_stretches="$app_stretches $(app_stretch)"
    stock_stretches="$stock_stretches $(stock_stretch)"
  else
    keys="$keys $(stock_key)"
    returns="$returns $(app_return)"
    stock_stretches="$stock_stretches $(stock_stretch)"
    app_stretches="$app_stretches $(app_stretch)"
  fi
done
printf '  Return in the add field to first pixels (ms):%s\n' "$returns"
printf '  a key into a stock QLineEdit to first pixels (ms):%s\n' "$keys"
printf '  the add, longest interface-thread stretch (ms):%s\n' "$app_stretches"
printf '  the stock key, longest interface-thread stretch (ms):%s\n' "$stock_stretches"
cat "$work/stretches"
echo "key to first pixels:"
python3 "$root/scripts/lib/series.py" ms "Return, the add" "$returns" "a key, stock QLineEdit" "$keys" || true
echo "longest interface-thread stretch over the ${stretch} s from the key (goal at most 16 ms for the add):"
python3 "$root/scripts/lib/series.py" ms "the add" "$app_stretches" "the stock key" "$stock_stretches" || true
