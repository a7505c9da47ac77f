#!/usr/bin/env bash
# Times opening a long note in the running application as the user sees it, beside stock widgets
# doing the same on the same desktop, their rounds taken in turns: a private desktop (Xvfb, a
# session bus with the accessibility bus, as on a desktop) where a signed-in user's notes folder
# holds a varied note of SIZE characters (headings, paragraphs with inline styles, lists, tasks,
# quotes, code and tables, as the benchmarks' note) and a short one; the notebook is open, and
# beside its window a list beside a stock QTextEdit that shows a file's bytes with setPlainText
# (reference_NoteOpen). A round clicks the short note, then the long one, in one program and then
# the other (the order turns every round). Two times run from the click entering the X server
# (scripts/lib/click-to-end.py): to the first changed pixels of the page, and to the whole note in
# place: at its first pixels a click into the page and Ctrl+End go in, and the time ends when the
# page shows the note's last line as it does at rest with the whole note open (taken once before
# the rounds), which it cannot before the whole note is there. Prints each time, the medians, their
# ranges and ratios, and the memory each process holds (resident set) with the long note open.
#
# Usage: [ROUNDS=7] [SIZE=1000000] [SETTLE=1.5] scripts/measure-note-open.sh [path/to/quillora]
# (SETTLE: the seconds left after each open, for the page to finish what it does after it)
# Build first: cmake --preset release &&
#   cmake --build --preset release -j2 --target quillora reference_NoteOpen
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
case "${1:-}" in -h | --help) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;; esac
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
  PYTHONPATH="$root/scripts/lib" python3 - "$size" "$notes/Long note.md" "$notes/Short note.md" <<'NOTES'
import os
import sys
import time

from varied_note import varied_note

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

desktop_size=2600x820
launch_measured notes
xdotool key ctrl+2
sleep 2
echo "machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "note: $(wc -c <"$notes/Long note.md") bytes"

# The stock widgets on the same desktop, right of the application's window.
launch_stock "$reference" Reference "$notes"
reference_pid=$stock_pid
stand_side_by_side
rx=$sx ry=$sy rw=$sw rh=$sh

# Each program's places: its window, the long note's row, the short note's row, a place in the
# page, and the page's area watched (x y width height).
# The notebook: the list's rows (56 pixels each, below the search field and the day's heading)
# right of the sidebar, the page right of the list. Watched below the short note's few lines: a
# long note is read away from the window's thread, and the page it leaves is cleared before the
# long note's text comes; the text is what the user waits for.
app_places=("$window" "$((x + 370)),$((y + 223))" "$((x + 370)),$((y + 166))"
  "$((x + 500 + (w - 510) / 2)),$((y + 260 + (h - 360) / 2))"
  $((x + 500)) $((y + 260)) $((w - 510)) $((h - 360)))
# The stock list is sorted by name: the long note first, the short one second. Watched below the
# short note's three lines, as the application's page.
stock_places=("$stock_window" "$((rx + 116)),$((ry + 28))" "$((rx + 116)),$((ry + 84))"
  "$((rx + 240 + (rw - 250) / 2)),$((ry + 100 + (rh - 110) / 2))"
  $((rx + 240)) $((ry + 100)) $((rw - 250)) $((rh - 110)))

# Gives a program's window the keyboard and opens its short note.
short_note() { # $1: the window, $2: the short note's row
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  xdotool mousemove "${2%,*}" "${2#*,}" click 1
  sleep "$settle"
}
# What the page shows with the whole note open, its caret after the last line: taken once for
# each program before the rounds (which it also warms, as a user's first open).
calibrate() { # $1 … $8: the program's places; $9: the picture's file
  short_note "$1" "$3"
  python3 "$root/scripts/lib/click-to-end.py" calibrate "$2" "$4" "$5" "$6" "$7" "$8" "$9" 60
}
# One open of the long note after the short one: prints the milliseconds to the first pixels and
# to the whole note.
open_long() { # the same
  short_note "$1" "$3"
  python3 "$root/scripts/lib/click-to-end.py" time "$2" "$4" "$5" "$6" "$7" "$8" "$9" 60
  sleep "$settle"
}
calibrate "${app_places[@]}" "$work/app-end"
calibrate "${stock_places[@]}" "$work/stock-end"

app_first="" app_whole="" stock_first="" stock_whole=""
for ((i = 0; i < rounds; i++)); do
  for who in app stock; do
    # The order turns every round: neither program always goes first after the other's open.
    if [ $((i % 2)) -eq 1 ]; then who=$([ "$who" = app ] && echo stock || echo app); fi
    if [ "$who" = app ]; then
      read -r first whole < <(open_long "${app_places[@]}" "$work/app-end")
      app_first="$app_first $first" app_whole="$app_whole $whole"
    else
      read -r first whole < <(open_long "${stock_places[@]}" "$work/stock-end")
      stock_first="$stock_first $first" stock_whole="$stock_whole $whole"
    fi
  done
done
printf '  the note, click to first pixels (ms):%s\n' "$app_first"
printf '  setPlainText, click to first pixels (ms):%s\n' "$stock_first"
printf '  the note, click to the whole note in place (ms):%s\n' "$app_whole"
printf '  setPlainText, click to the whole note in place (ms):%s\n' "$stock_whole"
# Each page's memory once what it does after the note opened is done.
sleep 2
resident() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
app_kb=$(resident "$pid")
stock_kb=$(resident "$reference_pid")

echo "first pixels:"
python3 "$root/scripts/lib/series.py" ms "the note" "$app_first" "setPlainText" "$stock_first" || true
echo "the whole note in place:"
python3 "$root/scripts/lib/series.py" ms "the note" "$app_whole" "setPlainText" "$stock_whole" || true
echo "  memory with the note open: application $((app_kb / 1024)) MB, setPlainText" \
  "$((stock_kb / 1024)) MB, $(python3 -c "print(f'{$app_kb / $stock_kb:.2f}')")x"
