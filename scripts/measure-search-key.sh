#!/usr/bin/env bash
# Times a search key in the running application as the user meets it, beside a key typed into a
# stock QTextEdit on the same desktop, their keys taken in turns: a private desktop (Xvfb, a
# session bus with the accessibility bus, as on a desktop) where a signed-in user whose notes
# folder holds NOTES notes opens the notes room, waits until the folder is indexed, puts the
# keyboard in the search field (Ctrl+Alt+F) and types a word but its last letter: a common one
# (in every note) or a rare one (in one note in 300), in turns. The time runs from that last
# letter entering the X server to the first changed pixels of the note list under the field
# (scripts/lib/key-to-pixels.py): the list showing the refined results. Beside it a letter typed
# into a stock QTextEdit (quillora-stock-text-edit) standing right of the window, to its first
# changed pixels; the two programs' keys take turns (the order turning every key), so that a
# machine that grows busier or quieter meanwhile weighs on both alike. With each key the processor
# time its program's interface thread spends from just before the key to CPU_SECONDS after it
# (its scheduler's count, /proc/PID/task/PID/schedstat): the key restarts the fields' carets'
# blinking, so that stretch holds no blink of theirs. Prints every time, the medians, their ranges
# and ratios, for the common and the rare word apart.
#
# Usage: [KEYS=12] [NOTES=30000] [SETTLE=1.0] [CPU_SECONDS=0.4] [INDEX_WAIT=900]
#        scripts/measure-search-key.sh [path/to/quillora [path/to/quillora-stock-text-edit]]
# (KEYS: how many keys of each word's kind and of the stock editor's for each; SETTLE: the seconds
# left between a word's letters and the timed one; INDEX_WAIT: the longest wait for the folder's
# indexing)
# Build first: cmake --preset release && cmake --build --preset release -j2 --target quillora
#   quillora-stock-text-edit
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
case "${1:-}" in -h | --help) sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;; esac
binary="${1:-$root/build/release/app/quillora}"
stock="${2:-$root/build/release/bench/Notebook/quillora-stock-text-edit}"
keys="${KEYS:-12}"
notes="${NOTES:-30000}"
settle="${SETTLE:-1.0}"
export CPU_SECONDS="${CPU_SECONDS:-0.4}"
index_wait="${INDEX_WAIT:-900}"
die() { echo "measure-search-key: $*" >&2; exit 2; }
[ -x "$stock" ] || die "no stock editor at $stock (build the release preset's quillora-stock-text-edit)"
. "$root/scripts/lib/private-desktop.sh"

# The notes, as the notebook benchmark writes them: a dozen common words, 120 to a note, in one
# note in 300 a rarer pair (three pairs, each in other notes).
before_launch() {
  python3 - "$HOME/Documents/Quillora Notes" "$notes" <<'NOTES'
import os, random, sys
folder, count = sys.argv[1], int(sys.argv[2])
os.makedirs(folder, exist_ok=True)
words = ["meeting", "budget", "plan", "garden", "review", "draft", "call", "travel", "idea",
         "list", "project", "note"]
rare = {7: "lighthouse keeper ", 107: "orchard ladder ", 207: "harbour pilot "}
rng = random.Random(42)
for i in range(count):
    body = [f"# Note {i}\n\n"]
    for w in range(120):
        body.append(words[rng.randrange(12)] + " ")
        if w == 50 and i % 300 in rare:
            body.append(rare[i % 300])
        if w % 15 == 14:
            body.append("\n")
    with open(os.path.join(folder, f"n{i:05d}.md"), "w") as out:
        out.write("".join(body))
NOTES
}
desktop_size=2560x800
launch_measured search
index="$XDG_DATA_HOME/Quillora/notes.sqlite"

# How many notes the index finds by a word every note holds: the notes searchable so far.
indexed() {
  python3 - "$index" <<'COUNT'
import sqlite3, sys
try:
    db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True, timeout=1)
    print(db.execute("SELECT count(*) FROM note_fts WHERE note_fts MATCH 'note'").fetchone()[0])
except Exception:
    print(0)
COUNT
}
all_indexed() { [ "$(indexed)" -ge "$notes" ]; }

# The notes room; its first visit indexes the folder.
xdotool key ctrl+2
started=$SECONDS
wait_for "$index_wait" all_indexed || die "only $(indexed) of $notes notes were indexed in ${index_wait} s"
echo "machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "$notes notes indexed in $((SECONDS - started)) s"
# The indexing band goes and the list settles.
sleep 3

# The note list under the search field and its pinned header: the room's index column, 232 wide,
# right of the rooms' sidebar (256 from the window's left edge); the field above it echoes the
# letter at once and is left out.
lx=$((x + 256)); ly=$((y + 110)); lw=232; lh=$((h - 110 - 60))
echo "window ${w}x${h}; watching the note list, ${lw}x${lh} at +$lx+$ly"
# Key $2 into program $1's window $3, timed to the first changed pixels of the area $4..$7:
# prints the milliseconds and its interface thread's processor milliseconds.
measure_key() {
  focus "$3"
  sleep "$settle"
  THREAD_CPU=$1 python3 "$root/scripts/lib/key-to-pixels.py" "$2" "$4" "$5" "$6" "$7" 1 0 | sed -n 1p
}
# The reference beside the application: a stock QTextEdit right of its window, a letter at the
# end of its text.
launch_stock "$stock" "Stock QTextEdit"
xdotool windowmove --sync "$stock_window" $((x + w + 20)) 0 2>/dev/null || xdotool windowmove "$stock_window" $((x + w + 20)) 0
sleep 0.5
read -r sx sy sw sh < <(xwininfo -id "$stock_window" | awk '/Absolute upper-left X:/ { x = $4 }
  /Absolute upper-left Y:/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 }
  END { print x, y, w, h }')
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; }

focus "$window"
xdotool key ctrl+alt+f
sleep 0.5
common=(budget garden meeting review project travel)
# (Not "lighthouse": in trials its last letter changed nothing the list showed within 2 s.)
rare=(orchard harbour keeper ladder pilot)
declare -A shown=() spent=()
# Types word $1 but its last letter into the search field, then times the last letter and a
# letter into the stock editor, in the order $2 ("app" or "stock" first); the times go to the
# series of kind $3.
search_and_type() {
  local word=$1 order=$2 kind=$3 who ms cpu
  # A new word replaces the last one; its letters but the last settle first, as a user's pause.
  focus "$window"
  xdotool key ctrl+a
  xdotool type --delay 60 "${word:0:${#word}-1}"
  for who in app stock; do
    if [ "$order" = stock ]; then who=$([ "$who" = app ] && echo stock || echo app); fi
    if [ "$who" = app ]; then
      read -r ms cpu < <(measure_key "$pid" "${word: -1}" "$window" "$lx" "$ly" "$lw" "$lh")
      shown[$kind]="${shown[$kind]:-} $ms" spent[$kind]="${spent[$kind]:-} ${cpu:-none}"
    else
      read -r ms cpu < <(measure_key "$stock_pid" a "$stock_window" "$sx" "$sy" "$sw" "$sh")
      shown[stock-$kind]="${shown[stock-$kind]:-} $ms" spent[stock-$kind]="${spent[stock-$kind]:-} ${cpu:-none}"
    fi
  done
}
for ((i = 0; i < keys; i++)); do
  order=$([ $((i % 2)) -eq 0 ] && echo app || echo stock)
  search_and_type "${common[i % ${#common[@]}]}" "$order" common
  search_and_type "${rare[i % ${#rare[@]}]}" "$order" rare
done

for kind in common rare; do
  echo "a $kind word:"
  printf '  search key to the list (ms):%s\n' "${shown[$kind]}"
  printf '  stock QTextEdit key (ms):%s\n' "${shown[stock-$kind]}"
  printf '  search key, interface thread processor (ms):%s\n' "${spent[$kind]}"
  printf '  stock QTextEdit key, interface thread processor (ms):%s\n' "${spent[stock-$kind]}"
  echo " to the first pixels:"
  python3 "$root/scripts/lib/series.py" ms "search key" "${shown[$kind]}" "stock QTextEdit key" \
    "${shown[stock-$kind]}" 2 || true
  echo " interface thread processor over ${CPU_SECONDS} s from the key:"
  python3 "$root/scripts/lib/series.py" ms "search key" "${spent[$kind]}" "stock QTextEdit key" \
    "${spent[stock-$kind]}" || true
done
