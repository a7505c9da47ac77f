#!/usr/bin/env bash
# Times a search key in the running application as the user meets it, on a private desktop it
# starts for the purpose (Xvfb, a session bus with the accessibility bus, as on a desktop): a
# signed-in user whose notes folder holds NOTES notes opens the notes room, waits until the folder
# is indexed, puts the keyboard in the search field (Ctrl+Alt+F) and types a common word but its
# last letter; the time runs from that last letter entering the X server to the first changed
# pixels of the note list under the field (scripts/lib/key-to-pixels.py): the list showing the
# refined results. Beside it, on the same desktop, a letter typed into a stock QTextEdit
# (quillora-stock-text-edit, built with the release preset) to its first changed pixels. Prints
# every time, the medians and their ratio; then the same for the processor time each program's
# interface thread spent on a key: its scheduler's count (/proc/PID/task/PID/schedstat) from just
# before the key to AFTER seconds past its first pixels, less what the thread spends in as long
# when no key comes (a caret blinking; counted over as long before each key). The two programs
# stand side by side on a wide screen and their keys take turns, one of each, so that a machine
# that grows busier or quieter meanwhile weighs on both alike.
#
# Usage: [KEYS=12] [NOTES=30000] [SETTLE=1.0] [AFTER=0.5] [INDEX_WAIT=900]
#        scripts/measure-search-key.sh [path/to/quillora [path/to/quillora-stock-text-edit]]
# (KEYS: how many keys of each; SETTLE: the seconds left between a word's letters and the timed
# one; AFTER: the seconds a key's processor time is counted past its first pixels; INDEX_WAIT:
# the longest wait for the folder's indexing)
# Build first: cmake --preset release && cmake --build --preset release -j2 --target quillora
#   quillora-stock-text-edit
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
case "${1:-}" in -h | --help) sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;; esac
binary="${1:-$root/build/release/app/quillora}"
stock="${2:-$root/build/release/bench/Notebook/quillora-stock-text-edit}"
keys="${KEYS:-12}"
notes="${NOTES:-30000}"
settle="${SETTLE:-1.0}"
after="${AFTER:-0.5}"
index_wait="${INDEX_WAIT:-900}"

die() { echo "measure-search-key: $*" >&2; exit 2; }
[ -x "$stock" ] || die "no stock editor at $stock (build the release preset's quillora-stock-text-edit)"
. "$root/scripts/lib/private-desktop.sh"

# The notes, as the notebook benchmark writes them: a dozen common words, 120 to a note, in one
# note in 300 a rarer pair.
before_launch() {
  python3 - "$HOME/Documents/Quillora Notes" "$notes" <<'NOTES'
import os, random, sys
folder, count = sys.argv[1], int(sys.argv[2])
os.makedirs(folder, exist_ok=True)
words = ["meeting", "budget", "plan", "garden", "review", "draft", "call", "travel", "idea",
         "list", "project", "note"]
rng = random.Random(42)
for i in range(count):
    body = [f"# Note {i}\n\n"]
    for w in range(120):
        body.append(words[rng.randrange(12)] + " ")
        if w == 50 and i % 300 == 7:
            body.append("lighthouse keeper ")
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
time_key() { python3 "$root/scripts/lib/key-to-pixels.py" "$1" "$2" "$3" "$4" "$5" 1 0 | sed -n 1p; }
# The processor time of a program's interface thread (its main thread) so far, in nanoseconds, and
# the clock's.
thread_ns() { cut -d' ' -f1 "/proc/$1/task/$1/schedstat"; }
now_ns() { date +%s%N; }
# Times key $2 into program $1 over the region $3..$6: appends the milliseconds to its first
# pixels to $shown, and the interface thread's processor and clock nanoseconds from just before
# the key to AFTER seconds past its first pixels to $spent ("cpu:wall").
measure_key() {
  local program=$1 c0 t0 c1 t1 ms
  c0=$(thread_ns "$program"); t0=$(now_ns)
  ms=$(time_key "$2" "$3" "$4" "$5" "$6")
  sleep "$after"
  c1=$(thread_ns "$program"); t1=$(now_ns)
  shown="$shown $ms"
  spent="$spent $((c1 - c0)):$((t1 - t0))"
}
# The same count over as long with no key (the caret blinking, timers): appended to $rest. Taken
# before every key, so that what a program spends at rest is known from as many moments as its
# keys, not from one stretch that a stray event may swell.
measure_rest() {
  local program=$1 c0 t0 c1 t1
  c0=$(thread_ns "$program"); t0=$(now_ns)
  sleep "$after"
  c1=$(thread_ns "$program"); t1=$(now_ns)
  rest="$rest $((c1 - c0)):$((t1 - t0))"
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
words=(budget garden meeting review project travel)
searched="" searched_cpu="" searched_rest="" typed="" typed_cpu="" typed_rest=""
for ((i = 0; i < keys; i++)); do
  word=${words[i % ${#words[@]}]}
  # A new word replaces the last one; its letters but the last settle first, as a user's pause.
  focus "$window"
  xdotool key ctrl+a
  xdotool type --delay 60 "${word:0:${#word}-1}"
  sleep "$settle"
  shown="" spent="" rest=""
  measure_rest "$pid"
  measure_key "$pid" "${word: -1}" "$lx" "$ly" "$lw" "$lh"
  searched="$searched$shown" searched_cpu="$searched_cpu$spent" searched_rest="$searched_rest$rest"
  focus "$stock_window"
  sleep "$settle"
  shown="" spent="" rest=""
  measure_rest "$stock_pid"
  measure_key "$stock_pid" a "$sx" "$sy" "$sw" "$sh"
  typed="$typed$shown" typed_cpu="$typed_cpu$spent" typed_rest="$typed_rest$rest"
done
# Each key's processor time less what its program spends at rest over as long: the rate at rest
# is the whole series' (every key's stretch at rest together).
less_rest() {
  python3 - "$1" "$2" <<'REST'
import sys
pairs = lambda text: [tuple(int(v) for v in item.split(":")) for item in text.split()]
keys, rest = pairs(sys.argv[1]), pairs(sys.argv[2])
rate = sum(c for c, _ in rest) / max(1, sum(w for _, w in rest))
print(" ".join(f"{max(0.0, c - rate * w) / 1e6:.2f}" for c, w in keys))
REST
}
searched_cpu=$(less_rest "$searched_cpu" "$searched_rest")
typed_cpu=$(less_rest "$typed_cpu" "$typed_rest")

printf '  search key to the list (ms):%s\n' "$searched"
printf '  stock QTextEdit key (ms):%s\n' "$typed"
printf '  search key, interface thread processor (ms): %s\n' "$searched_cpu"
printf '  stock QTextEdit key, interface thread processor (ms): %s\n' "$typed_cpu"
python3 - "$searched" "$typed" "$searched_cpu" "$typed_cpu" <<'SUMMARY'
import statistics, sys
def summary(what, names, series):
    medians = []
    for name, times in zip(names, series):
        shown = [float(t) for t in times.split() if t != "none"]
        medians.append(statistics.median(shown) if shown else None)
        if shown:
            print(f"  {name} {what}: median {medians[-1]:.2f} ms, mean "
                  f"{statistics.fmean(shown):.2f} ms, max {max(shown):.2f} ms, "
                  f"none {len(times.split()) - len(shown)}")
    if all(medians) and medians[1] > 0:
        print(f"  ratio {medians[0] / medians[1]:.2f}x")
names = ("search key", "stock QTextEdit key")
summary("to pixels", names, sys.argv[1:3])
summary("interface thread processor", names, sys.argv[3:5])
SUMMARY
