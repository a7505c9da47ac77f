#!/usr/bin/env bash
# Measures the memory the running application holds, beside stock Qt widgets doing the same, on a
# private desktop it starts for the purpose (Xvfb, a session bus with the accessibility bus):
#   - at rest: with a sound server that has a microphone, a signed-in user with 10 short notes, the main window open on Home; beside it a
#     bare Qt window of the same size (a list of the same notes beside an empty stock QTextEdit,
#     reference_NoteOpen);
#   - a long note open: the same user with a varied note of SIZE characters (headings, paragraphs
#     with inline styles, lists, tasks, quotes, code and tables, as the benchmarks' note) beside
#     the short ones, opened from the notebook's list with a click; beside it the same window of
#     stock widgets showing the same bytes in its QTextEdit with setPlainText.
# Each round starts each program afresh, the application and the reference taking turns, and reads
# /proc/PID/smaps_rollup once the program has been left SETTLE seconds and its resident set has
# then held still for four seconds: the resident set (RSS),
# the proportional set (PSS: shared pages divided among the processes mapping them, so it moves
# with whatever else runs on the machine) and the pages the process alone holds (USS). Prints each
# round, the medians with their ranges, and the application's RSS over the reference's.
# The notes' index is built by one launch before the rounds, as a user's index already is.
#
# Usage: [ROUNDS=5] [SIZE=4000000] [SETTLE=6] [CASES="rest note"] [CPUS=0,1]
#        scripts/measure-memory.sh [--breakdown] [path/to/quillora]
#   --breakdown  after the rounds, where the application's resident memory lies in its last
#                round of each case: its mappings by kind (heap, thread stacks, libraries by
#                name, fonts, shared memory, other files, anonymous maps).
# CPUS pins every program the script starts to those processors (taskset), when given; SHOTS, a
# folder, keeps a picture of the screen at each reading (to see what was measured).
# Build first: cmake --preset release &&
#   cmake --build --preset release -j2 --target quillora reference_NoteOpen
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
breakdown=0
binary="$root/build/release/app/quillora"
while [ $# -gt 0 ]; do
  case "$1" in
    -h | --help) sed -n '2,27p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    --breakdown) breakdown=1; shift ;;
    *) binary=$1; shift ;;
  esac
done
reference="${REFERENCE:-$root/build/release/bench/Notebook/reference_NoteOpen}"
rounds="${ROUNDS:-5}"
size="${SIZE:-4000000}"
settle="${SETTLE:-6}"
cases="${CASES:-rest note}"
pin=()
[ -z "${CPUS:-}" ] || pin=(taskset -c "$CPUS")

die() { echo "measure-memory: $*" >&2; exit 2; }
[ -x "$binary" ] || die "no application at $binary (build the release preset first)"
[ -x "$reference" ] || die "no reference program at $reference (build reference_NoteOpen)"
for tool in Xvfb dbus-daemon dbus-send xwininfo xdotool python3; do
  command -v "$tool" >/dev/null || die "$tool is not installed (scripts/install-deps.sh)"
done
. "$root/scripts/lib/private-desktop.sh"
start_private_desktop memory

# A sound server with a null sink and a source to record from, as on a desktop: the application
# finds a microphone, and Home shows what it shows a user who can dictate.
if command -v pulseaudio >/dev/null && command -v pactl >/dev/null; then
  start_sound_server microphone
fi

# Nothing reaches the network: the service's addresses are an unused port on 127.0.0.1.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
export QUILLORA_API_URL="http://127.0.0.1:$port"
export QUILLORA_ACCOUNT_URL="http://127.0.0.1:$port/account"

# One home per case, each with a signed-in user and its notes: 10 short ones, and for "note" the
# long one too, the newest, so it is the notebook list's first row (and sorted first by name in
# the reference's list).
make_home() { # $1: the case
  local home="$work/home-$1" notes long=""
  notes="$home/Documents/Quillora Notes"
  mkdir -p "$notes" "$home/.config" "$home/.local/share" "$home/.cache"
  HOME=$home sign_in "$home/.local/share/Quillora" memory
  [ "$1" = note ] && long="$notes/A long note.md"
  PYTHONPATH="$root/scripts/lib" python3 - "$size" "$notes" "$long" <<'NOTES'
import os
import sys
import time

from varied_note import varied_note

size, notes, long_path = int(sys.argv[1]), sys.argv[2], sys.argv[3]
now = time.time()
for i in range(10):
    path = os.path.join(notes, f"Note {i + 1}.md")
    with open(path, "w", encoding="utf-8") as f:
        f.write(f"# Note {i + 1}\n\n" + varied_note(600 + 100 * i))
    then = now - 3600 * (i + 1)
    os.utime(path, (then, then))
if long_path:
    with open(long_path, "w", encoding="utf-8") as f:
        f.write("# A long note\n\n" + varied_note(size))
    os.utime(long_path, (now, now))
NOTES
}

# The figures of a process from smaps_rollup, in kB: "rss pss uss".
figures() {
  awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } /^Private_(Clean|Dirty):/ { u += $2 }
    END { print r, p, u }' "/proc/$1/smaps_rollup"
}

# Where a process's resident memory lies, by kind of mapping, largest first (kB).
breakdown_of() { # $1: the process
  python3 - "/proc/$1/smaps" <<'BREAKDOWN'
import collections, re, sys
kinds = collections.Counter()
private = collections.Counter()
name = None
for line in open(sys.argv[1]):
    head = re.match(r"^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$", line)
    if head:
        path = head.group(1).strip()
        if path == "[heap]":
            name = "heap (brk)"
        elif path.startswith("[stack"):
            name = "main stack"
        elif path.startswith("["):
            name = path
        elif path == "":
            name = "anonymous (other heaps, stacks, large blocks)"
        elif path.startswith("/memfd:") or path.startswith("/dev/shm") or "SYSV" in path:
            name = "shared memory (backing stores)"
        elif re.search(r"\.(ttf|otf|ttc|pfb|pcf)(\.gz)?", path) or "/fonts/" in path:
            name = "fonts"
        elif re.search(r"\.so(\.|$)", path):
            name = "library " + re.sub(r"\.so.*$", "", path.rsplit("/", 1)[-1])
        else:
            name = "file " + path
        continue
    field = re.match(r"^(Rss|Private_Clean|Private_Dirty):\s+(\d+) kB", line)
    if field and name:
        if field.group(1) == "Rss":
            kinds[name] += int(field.group(2))
        else:
            private[name] += int(field.group(2))
total = sum(kinds.values())
print(f"    {'mapping':<52} {'RSS kB':>9} {'private kB':>11}")
for kind, kb in kinds.most_common(25):
    print(f"    {kind[:52]:<52} {kb:>9} {private[kind]:>11}")
rest = total - sum(kb for _, kb in kinds.most_common(25))
print(f"    {'(the rest)':<52} {rest:>9}")
print(f"    {'total':<52} {total:>9} {sum(private.values()):>11}")
BREAKDOWN
}

# A program of this round: its process, and the window to wait for.
run_app() { # $1: the case; leaves $pid
  local home="$work/home-$1"
  HOME=$home XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" "${pin[@]}" "$binary" >"$work/quillora-$1.log" 2>&1 &
  pid=$!
  children+=($pid)
  wait_for 30 has_main_window || { cat "$work/quillora-$1.log" >&2; die "the main window never showed"; }
  window=$(main_window)
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window" || true
  sleep 1
  if [ "$1" = note ]; then
    local x y
    read -r x y < <(xwininfo -id "$window" | awk '/Absolute upper-left X:/ { x = $4 }
      /Absolute upper-left Y:/ { y = $4 } END { print x, y }')
    # The notebook, then the list's first row (56 pixels tall, below the search field and the
    # day's heading, right of the sidebar).
    xdotool key ctrl+2
    sleep 1
    xdotool mousemove $((x + 370)) $((y + 166)) click 1
  fi
}
run_reference() { # $1: the case; leaves $pid
  "${pin[@]}" "$reference" "$work/home-$1/Documents/Quillora Notes" >"$work/reference-$1.log" 2>&1 &
  pid=$!
  children+=($pid)
  reference_window() { xdotool search --onlyvisible --pid "$pid" --name '^Reference$' | head -n1; }
  has_reference_window() { [ -n "$(reference_window)" ]; }
  wait_for 30 has_reference_window || die "the reference window never showed"
  window=$(reference_window)
  sleep 1
  if [ "$1" = note ]; then
    local x y
    read -r x y < <(xwininfo -id "$window" | awk '/Absolute upper-left X:/ { x = $4 }
      /Absolute upper-left Y:/ { y = $4 } END { print x, y }')
    xdotool mousemove $((x + 116)) $((y + 28)) click 1
  fi
}
# Waits until the process's resident set holds still: a long note is laid out (and a stock editor
# lays its text out) for a while after it shows, and a reading half way through tells nothing.
# Still: the last four readings, a second apart, within 1 MB of each other; at most 120 s.
settled() { # $1: the process
  local readings=() i
  for ((i = 0; i < 120; i++)); do
    readings+=("$(awk '/^Rss:/ { print $2 }' "/proc/$1/smaps_rollup")")
    if [ ${#readings[@]} -ge 4 ]; then
      if printf '%s\n' "${readings[@]: -4}" | sort -n | awk 'NR == 1 { low = $1 } { high = $1 }
        END { exit !(high - low <= 1024) }'; then
        return
      fi
    fi
    sleep 1
  done
}
# Ends the round's program as the session would, and waits for it.
stop() {
  kill "$pid" 2>/dev/null || true
  local i
  for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

echo "machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg)${CPUS:+, pinned to $CPUS}"
echo "application: $binary"
declare -A results
for c in $cases; do
  case "$c" in rest | note) ;; *) die "no case $c (rest, note)" ;; esac
  make_home "$c"
  # The index is built once, as a user's already is.
  run_app "$c"
  sleep "$settle"
  stop
  [ "$c" = note ] && echo "note: $(wc -c <"$work/home-note/Documents/Quillora Notes/A long note.md") bytes"
  for ((r = 1; r <= rounds; r++)); do
    for program in app reference; do
      if [ $program = app ]; then run_app "$c"; else run_reference "$c"; fi
      sleep "$settle"
      kill -0 "$pid" 2>/dev/null || die "the $program ended (see $work)"
      settled "$pid"
      read -r rss pss uss < <(figures "$pid")
      [ -z "${SHOTS:-}" ] || import -window root "$SHOTS/$c-$r-$program.png" 2>/dev/null || true
      results[$c-$program]+="$rss,$pss,$uss "
      printf '  %-5s round %d %-9s RSS %7.1f MB  PSS %7.1f MB  USS %7.1f MB\n' "$c" "$r" "$program" \
        "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" "$(awk -v k="$pss" 'BEGIN { print k / 1024 }')" \
        "$(awk -v k="$uss" 'BEGIN { print k / 1024 }')"
      if [ $breakdown = 1 ] && [ $program = app ] && [ $r = "$rounds" ]; then
        echo "  where the application's memory lies ($c):"
        breakdown_of "$pid"
      fi
      stop
    done
  done
done

echo "summary (median, range over $rounds rounds):"
for c in $cases; do
  python3 - "$c" "${results[$c-app]}" "${results[$c-reference]}" <<'SUMMARY'
import statistics, sys
case, app, ref = sys.argv[1], sys.argv[2].split(), sys.argv[3].split()
title = {"rest": "at rest on Home, 10 notes", "note": "the long note open"}[case]
reference = {"rest": "bare Qt window", "note": "stock QTextEdit with the note"}[case]
print(f"  {title}:")
def column(rows, i):
    return [int(r.split(",")[i]) / 1024 for r in rows]
for name, rows in (("application", app), (reference, ref)):
    parts = []
    for i, label in enumerate(("RSS", "PSS", "USS")):
        v = column(rows, i)
        parts.append(f"{label} {statistics.median(v):6.1f} MB ({min(v):.1f}-{max(v):.1f})")
    print(f"    {name:<30} " + "   ".join(parts))
a, r = column(app, 0), column(ref, 0)
ratios = sorted(x / y for x, y in zip(a, r))
print(f"    RSS application / reference: {statistics.median(a) / statistics.median(r):.2f}x "
      f"(rounds {ratios[0]:.2f}-{ratios[-1]:.2f}); difference {statistics.median(a) - statistics.median(r):.1f} MB")
SUMMARY
done
