#!/usr/bin/env bash
# Times opening a long note in the running application as the user sees it, on a private desktop
# it starts for the purpose (Xvfb, a session bus with the accessibility bus, as on a desktop): a
# signed-in user whose notes folder holds a varied note of SIZE characters (headings, paragraphs
# with inline styles, lists, tasks, quotes, code and tables, as the benchmarks' note) and a short
# one opens the notebook and clicks the long note in the notes list; the time runs from the click
# entering the X server to the first changed pixels of the page, read back from the server
# (scripts/lib/key-to-pixels.py). The short note is clicked between two opens. Then the same on
# the same desktop with stock widgets: a list beside a QTextEdit that shows the same file's bytes
# with setPlainText (reference_NoteOpen). Prints each time, the medians and their ratio, and the
# memory each process holds (resident set) with the long note open after its last open.
#
# Usage: [ROUNDS=7] [SIZE=1000000] [SETTLE=1.5] scripts/measure-note-open.sh [path/to/quillora]
# (SETTLE: the seconds left after each click, for the page to finish what it does after its
# first frame)
# Build first: cmake --preset release &&
#   cmake --build --preset release -j2 --target quillora reference_NoteOpen
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
case "${1:-}" in -h | --help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;; esac
binary="${1:-$root/build/release/app/quillora}"
reference="${REFERENCE:-$root/build/release/bench/Notebook/reference_NoteOpen}"
rounds="${ROUNDS:-7}"
size="${SIZE:-1000000}"
settle="${SETTLE:-1.5}"

die() { echo "measure-note-open: $*" >&2; exit 2; }
[ -x "$reference" ] || die "no reference program at $reference (build reference_NoteOpen)"
. "$root/scripts/lib/private-desktop.sh"

# The notes, written before the application starts; the short one newer, so it is listed first.
before_launch() {
  notes="$HOME/Documents/Quillora Notes"
  mkdir -p "$notes"
  python3 - "$size" "$notes/Long note.md" "$notes/Short note.md" <<'NOTES'
import os
import sys
import time

def varied_note(size):
    # The benchmarks' varied note (bench/support/VariedNote.h), character for character.
    out, length, i = [], 0, 0
    while length < size:
        n = str(i)
        part = [
            f"## Section {n}\n\n",
            f"Paragraph {n} with **bold**, _italic_, `code` and a [link](https://example.com/{n}).\n\n",
            f"- item {n}\n- [ ] task {n}\n- [x] done\n\n",
            f"> quoted {n} line, long enough to wrap once or twice on the page of a note.\n\n",
            f"```js\nconst x = {n};\n```\n\n",
            f"| a | b |\n|---|---|\n| {n} | x |\n\n",
            f"1. first\n2. second {n}\n\n",
            f"Plain text {n} that runs on for a little while to look like prose, the way a "
            "dictated note would, with a second sentence after the first.\n\n",
        ][i % 8]
        out.append(part)
        length += len(part)
        i += 1
    return "".join(out)

size, long_path, short_path = int(sys.argv[1]), sys.argv[2], sys.argv[3]
with open(long_path, "w", encoding="utf-8") as f:
    f.write("# Long note\n\n" + varied_note(size))
with open(short_path, "w", encoding="utf-8") as f:
    f.write("# Short note\n\nA few words.\n")
# The long note a little older, but of today too at any hour: the list shows them under one
# heading, in the rows the clicks below aim at.
now = time.time()
midnight = time.mktime(time.localtime(now)[:3] + (0, 0, 0, 0, 0, -1))
older = now - min(60, (now - midnight) / 2)
os.utime(long_path, (older, older))
os.utime(short_path, (now, now))
NOTES
}

launch_measured notes
xdotool key ctrl+2
sleep 2
echo "machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "note: $(wc -c <"$notes/Long note.md") bytes"

# Clicks `rounds` times on ($1, $2) with a click on ($3, $4) before each, watching the area
# $5 $6 $7 $8; prints the times.
time_opens() {
  local i times=""
  for ((i = 0; i < rounds; i++)); do
    xdotool mousemove "$3" "$4" click 1
    sleep "$settle"
    times="$times $(python3 "$root/scripts/lib/key-to-pixels.py" "click:$1,$2" "$5" "$6" "$7" "$8" 1 "$settle" | sed -n 1p)"
  done
  echo "$times"
}

# The notebook: the list's rows (56 pixels each, below the search field and the day's heading)
# right of the sidebar, the page right of the list. Watched below the short note's few lines: a
# long note is read away from the window's thread, and the page it leaves is cleared before the
# long note's text comes; the text is what the user waits for.
list_x=$((x + 370))
app=$(time_opens "$list_x" $((y + 223)) "$list_x" $((y + 166)) \
  $((x + 500)) $((y + 260)) $((w - 510)) $((h - 360)))
printf '  the note, click to first pixels (ms):%s\n' "$app"
# The page's memory once what it does after the first frame is done.
sleep 2
resident() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
app_kb=$(resident "$pid")

# The stock widgets on the same desktop, in front of the application's window.
"$reference" "$notes" >"$work/reference.log" 2>&1 &
children+=($!)
reference_pid=$!
reference_window() { xdotool search --onlyvisible --pid "$reference_pid" --name '^Reference$' | head -n1; }
has_reference_window() { [ -n "$(reference_window)" ]; }
wait_for 30 has_reference_window || die "the reference window never showed"
rwindow=$(reference_window)
sleep 1
read -r rx ry rw rh < <(xwininfo -id "$rwindow" | awk '/Absolute upper-left X:/ { x = $4 }
  /Absolute upper-left Y:/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 }
  END { print x, y, w, h }')
# Sorted by name: the long note first, the short one second.
# Watched below the short note's three lines, as the application's page.
stock=$(time_opens $((rx + 116)) $((ry + 28)) $((rx + 116)) $((ry + 84)) \
  $((rx + 240)) $((ry + 100)) $((rw - 250)) $((rh - 110)))
printf '  setPlainText, click to first pixels (ms):%s\n' "$stock"
sleep 2
stock_kb=$(resident "$reference_pid")

python3 - "$app" "$stock" "$app_kb" "$stock_kb" <<'SUMMARY'
import statistics, sys
medians = []
for name, times in zip(("the note", "setPlainText"), sys.argv[1:3]):
    shown = [float(t) for t in times.split() if t != "none"]
    if not shown:
        print(f"  {name}: no change seen")
        sys.exit(1)
    medians.append(statistics.median(shown))
    print(f"  {name}: median {medians[-1]:.1f} ms, max {max(shown):.1f} ms, "
          f"none {len(times.split()) - len(shown)}")
print(f"  ratio: {medians[0] / medians[1]:.2f}x setPlainText of the same bytes")
app_kb, stock_kb = int(sys.argv[3]), int(sys.argv[4])
print(f"  memory with the note open: application {app_kb / 1024:.0f} MB, setPlainText "
      f"{stock_kb / 1024:.0f} MB, {app_kb / stock_kb:.2f}x")
SUMMARY
