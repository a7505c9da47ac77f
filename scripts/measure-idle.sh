#!/usr/bin/env bash
# Measures the built application at rest, on a private desktop it starts for the purpose:
#   - start to tray: from exec to the tray icon's window standing in the tray host, seen from
#     outside by polling the X window tree;
#   - idle CPU over a window of seconds (20 by default), from its threads' time on a processor;
#   - resident memory (VmRSS), sampled every second;
#   - wake-ups per second and the threads that did any work, to find what runs when idle.
# The floating pill stays on screen between dictations, so the idle figures include it.
# Nothing reaches the network: the service's address is an unused port on 127.0.0.1.
#
# Usage: scripts/measure-idle.sh [path/to/quillora] [--seconds N] [--settle N] [--trace]
#                                [--signed-in | --keys-page] [--no-microphone]
#   --trace      afterwards counts the system calls of the idle application (strace -c) for the
#                same window, apart from the figures above since tracing costs time itself.
#   --signed-in  measures a signed-in user who finished onboarding, with the main window closed
#                (Ctrl+W) once it showed: the application as it waits in the tray for dictation.
#   --keys-page  measures with the main window open on the settings' keys page, as a signed-in
#                user who finished onboarding sees it: its recorders run no timer until one
#                records; what the page keeps running is the readiness poll of its requirements.
#   --no-microphone  the sound server has no input to record from, so the microphone blocks
#                dictation: what the application does at rest while something blocks.
#   --no-sound-server  no sound server answers at all (nothing follows its events): what the
#                readiness poll costs while it looks for one.
# Build first: cmake --preset release && cmake --build --preset release -j2
# Exit status: 0 when every goal is met, 1 when one is missed, 2 when the desktop cannot start.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
binary="$root/build/release/app/quillora"
seconds=20
settle=3
trace=0
keys_page=0
signed_in=0
microphone=1
sound_server=1
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --trace) trace=1; shift ;;
    --keys-page) keys_page=1; signed_in=1; shift ;;
    --signed-in) signed_in=1; shift ;;
    --no-microphone) microphone=0; shift ;;
    --no-sound-server) sound_server=0; shift ;;
    -h|--help) sed -n '2,25p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) binary=$1; shift ;;
  esac
done

# Goals: start to tray in seconds, idle CPU in percent of one core, resident memory in MB.
goal_start=0.5
goal_cpu=0.5
goal_rss=80

die() { echo "measure-idle: $*" >&2; exit 2; }

[ -x "$binary" ] || die "no application at $binary (build the release preset first)"
at_spi=/usr/libexec/at-spi-bus-launcher
for tool in Xvfb dbus-daemon dbus-send trayer xwininfo xdotool python3; do
  command -v "$tool" >/dev/null || die "$tool is not installed (scripts/install-deps.sh)"
done
[ -x "$at_spi" ] || die "at-spi-bus-launcher is not installed (scripts/install-deps.sh)"

. "$root/scripts/lib/private-desktop.sh"
start_private_desktop idle
now_ns() { date +%s%N; }

a11y_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q "boolean true"
}
wait_for 10 a11y_up || die "the accessibility bus never took its name"
# On a desktop the accessibility registry already runs; here it would be started by the
# application's first question and that wait would count as the application's start.
a11y_address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
  org.a11y.Bus.GetAddress | tr -d ' ')
registry_up() {
  dbus-send --bus="$a11y_address" --print-reply --dest=org.a11y.atspi.Registry \
    /org/a11y/atspi/accessible/root org.freedesktop.DBus.Peer.Ping
}
wait_for 10 registry_up || die "the accessibility registry did not start"

# A sound server with a null sink, as on a desktop: the audio engine meets a live server.
if [ $sound_server = 0 ]; then
  # Where a server would listen, so that nothing looks for one elsewhere.
  export PULSE_SERVER="unix:$work/runtime/pulse-native"
elif command -v pulseaudio >/dev/null && command -v pactl >/dev/null; then
  start_sound_server $([ "$microphone" = 1 ] && echo microphone)
fi

# The tray host: it must own the tray before the application asks whether there is one.
trayer --edge top --align right --widthtype request --height 24 --SetDockType true \
  >/dev/null 2>&1 &
children+=($!)
# The host's panel, whose class is ("panel" "trayer"), is where the icons are embedded.
tray_window() { xwininfo -root -tree 2>/dev/null | awk '/\("panel" "trayer"\)/ { print $1; exit }'; }
tray_up() { [ -n "$(tray_window)" ]; }
wait_for 10 tray_up || die "the tray host did not start"
tray=$(tray_window)

# An unused port: the service, the account pages and sign-in all point at nothing.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
export QUILLORA_API_URL="http://127.0.0.1:$port"
export QUILLORA_ACCOUNT_URL="http://127.0.0.1:$port/account"
export QUILLORA_DIAG=1

[ $signed_in = 0 ] || sign_in "$XDG_DATA_HOME/Quillora" idle

# Start to tray: exec, then poll the tray host's window tree for the application's icon.
in_tray() { xwininfo -tree -id "$tray" 2>/dev/null | grep -qi '"quillora"'; }
started=$(now_ns)
"$binary" >"$work/quillora.log" 2>&1 &
pid=$!
children+=($pid)
# The first window of the application anywhere tells its own start from the tray host's answer.
has_window() { xwininfo -root -tree 2>/dev/null | grep -qi '"quillora"'; }
tray_ns=""
window_ns=""
deadline=$((started + 15 * 1000000000))
while [ "$(now_ns)" -lt $deadline ]; do
  kill -0 "$pid" 2>/dev/null || { cat "$work/quillora.log" >&2; die "the application ended"; }
  if [ -z "$window_ns" ] && has_window; then
    window_ns=$(now_ns)
  fi
  if [ -n "$window_ns" ] && in_tray; then
    tray_ns=$(now_ns)
    break
  fi
  sleep 0.005
done

sleep "$settle"
kill -0 "$pid" 2>/dev/null || { cat "$work/quillora.log" >&2; die "the application ended"; }

[ $signed_in = 0 ] || wait_for 15 has_main_window || true
window=$(main_window)
main_window_state="${window:+open}"
# Signed in with the window closed: closed as a user closes it, then left to settle.
if [ $signed_in = 1 ] && [ $keys_page = 0 ]; then
  [ -n "$window" ] || die "the main window never showed (see $work/quillora.log)"
  xdotool windowfocus --sync "$window"
  xdotool key ctrl+w
  window_gone() { [ -z "$(main_window)" ]; }
  wait_for 10 window_gone || die "the main window did not close"
  window=""
  main_window_state="closed (Ctrl+W)"
  sleep "$settle"
fi
# The keys page as a keyboard user reaches it: Ctrl+, opens the settings with the first row of
# the index (Keys) focused, and Return opens it.
keys="not asked for"
if [ $keys_page = 1 ]; then
  [ -n "$window" ] || die "the main window never showed (see $work/quillora.log)"
  xdotool windowfocus --sync "$window"
  xdotool key ctrl+comma
  sleep 1
  xdotool key Return
  sleep "$settle"
  keys="open in the main window ($(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'))"
fi

# The pill and any other window the application shows.
windows=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true)
pill="not on screen"
for w in $windows; do
  size=$(xwininfo -id "$w" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 }
    /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    END { print w "x" h "+" x "+" y }')
  case "$size" in 22x22*) continue ;; esac # the tray icon
  [ "$w" != "$window" ] || continue # the main window
  pill="shown, $size"
done

# Process and per-thread figures from /proc. CPU time is read in nanoseconds from schedstat
# where the kernel keeps it (clock ticks, 1/CLK_TCK s, are too coarse for a process at rest),
# else from the ticks of stat.
hz=$(getconf CLK_TCK)
if [ -r "/proc/self/schedstat" ]; then
  unit="ms"
  ticks_of() { # nanoseconds on a processor, of a stat file's schedstat beside it
    local fields
    read -ra fields <"${1%/stat}/schedstat" || return 1
    echo "${fields[0]}"
  }
  per_second=1000000000
else
  unit="ticks"
  ticks_of() { # utime + stime of a /proc stat file; the name may hold spaces
    local line rest fields
    line=$(<"$1") || return 1
    rest=${line##*) }
    read -ra fields <<<"$rest"
    echo $((fields[11] + fields[12]))
  }
  per_second=$hz
fi
# A figure of ticks_of as shown: milliseconds or ticks.
shown() { awk -v t="$1" -v u="$unit" 'BEGIN { if (u == "ms") printf "%.1f", t / 1e6; else print t }'; }
switches_of() { # voluntary and involuntary context switches of a /proc status file
  awk '/ctxt_switches/ { n += $2 } END { print n + 0 }' "$1"
}
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }
declare -A thread_ticks thread_switches thread_name
snapshot() { # $1: a prefix for the variables written
  local task id t s
  for task in /proc/"$pid"/task/*; do
    id=${task##*/}
    # A pooled thread may end between the listing and the reading: it is left out of this
    # reading rather than read as 0, which would count its earlier time as negative.
    t=$(ticks_of "$task/stat" 2>/dev/null) || continue
    s=$(switches_of "$task/status" 2>/dev/null) || continue
    [ -n "$t" ] && [ -n "$s" ] && [ -d "$task" ] || continue
    thread_ticks[$1$id]=$t
    thread_switches[$1$id]=$s
    thread_name[$id]=$(cat "$task/comm" 2>/dev/null || echo "?")
  done
}

snapshot a
rss_peak=0
sample_start=$(now_ns)
for ((i = 0; i < seconds; i++)); do
  sleep 1
  kill -0 "$pid" 2>/dev/null || die "the application ended while idle"
  rss=$(rss_kb)
  [ "$rss" -gt "$rss_peak" ] && rss_peak=$rss
done
snapshot b
sample_ns=$(($(now_ns) - sample_start))
rss_end=$(rss_kb)

# The figures against the goals.
missed=0
judge() { # $1: whether the goal holds (0 or 1); sets mark
  if [ "$1" = 1 ]; then mark="ok"; else missed=1; mark="MISSED"; fi
}
# How far a per-thread counter moved over the window, summed over the threads alive at its end
# (a thread that ended within the window is left out). $1: the name of the counter's readings,
# keyed a<thread> before and b<thread> after.
moved() {
  local -n readings=$1
  local sum=0 key id
  for key in "${!readings[@]}"; do
    case "$key" in
      b*)
        id=${key#b}
        # A thread id the kernel gave again to a new thread reads less than the old one did.
        [ "${readings[$key]}" -ge "${readings[a$id]:-0}" ] || continue
        sum=$((sum + readings[$key] - ${readings[a$id]:-0}))
        ;;
    esac
  done
  echo "$sum"
}
# The process's time is its threads'.
ticks=$(moved thread_ticks)
cpu=$(awk -v t=$ticks -v hz="$per_second" -v ns=$sample_ns 'BEGIN { printf "%.2f", 100 * t / hz / (ns / 1e9) }')
total_switches=$(moved thread_switches)
wakeups=$(awk -v n=$total_switches -v ns=$sample_ns 'BEGIN { printf "%.1f", n / (ns / 1e9) }')

echo "Quillora at rest: $binary"
echo "  machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg) (a busy machine slows the start)"
echo "  desktop: Xvfb $DISPLAY 1280x800, session and accessibility buses, trayer, service at $QUILLORA_API_URL (nothing listens)"
if [ -n "$window_ns" ]; then
  first=$(awk -v ns=$((window_ns - started)) 'BEGIN { printf "%.3f", ns / 1e9 }')
  printf '  %-26s %9s s\n' "start to first window" "$first"
fi
if [ -n "$tray_ns" ]; then
  start=$(awk -v ns=$((tray_ns - started)) 'BEGIN { printf "%.3f", ns / 1e9 }')
  judge "$(awk -v s="$start" -v g=$goal_start 'BEGIN { print (s <= g) ? 1 : 0 }')"
  printf '  %-26s %9s s    goal <= %s s    %s\n' "start to tray icon" "$start" "$goal_start" "$mark"
else
  judge 0
  printf '  %-26s %9s      goal <= %s s    %s\n' "start to tray icon" "never" "$goal_start" "$mark"
fi
judge "$(awk -v c="$cpu" -v g=$goal_cpu 'BEGIN { print (c < g) ? 1 : 0 }')"
printf '  %-26s %9s %%    goal ~0 %% (< %s)  %s   (%s %s in %d s)\n' \
  "idle CPU" "$cpu" "$goal_cpu" "$mark" "$(shown "$ticks")" "$unit" "$seconds"
rss_mb=$(awk -v k="$rss_end" 'BEGIN { printf "%.1f", k / 1024 }')
peak_mb=$(awk -v k="$rss_peak" 'BEGIN { printf "%.1f", k / 1024 }')
judge "$(awk -v k="$rss_peak" -v g=$goal_rss 'BEGIN { print (k / 1024 <= g) ? 1 : 0 }')"
printf '  %-26s %9s MB   goal <= %s MB    %s   (peak %s MB)\n' "resident (VmRSS)" "$rss_mb" \
  "$goal_rss" "$mark" "$peak_mb"
printf '  %-26s %9s /s\n' "wake-ups (all threads)" "$wakeups"
printf '  %-26s %s\n' "pill" "$pill"
printf '  %-26s %s\n' "keys page" "$keys"
printf '  %-26s %s\n' "main window" "${main_window_state:-none shown}"
printf '  %-26s %s\n' "microphone" \
  "$(if [ $sound_server = 0 ]; then echo "no sound server: it blocks dictation"
     elif [ $microphone = 1 ]; then echo "a source to record from"
     else echo "none: it blocks dictation"; fi)"
diag=$(grep -h "pill · persistent" "$XDG_DATA_HOME"/*/diag.log 2>/dev/null | tail -n1 | cut -d' ' -f2- || true)
[ -n "$diag" ] && printf '  %-26s %s\n' "pill at start" "$diag"
echo "  threads that ran while idle ($unit of CPU, wake-ups):"
busy=0
for id in $(printf '%s\n' "${!thread_name[@]}" | sort -n); do
  t=$((${thread_ticks[b$id]:-0} - ${thread_ticks[a$id]:-0}))
  s=$((${thread_switches[b$id]:-0} - ${thread_switches[a$id]:-0}))
  [ -n "${thread_ticks[b$id]:-}" ] || continue
  if [ $t -gt 0 ] || [ $s -gt 0 ]; then
    busy=1
    tag=""
    [ "$id" = "$pid" ] && tag=" (main)"
    printf '    %-22s %8s %s %7d wake-ups\n' "${thread_name[$id]}$tag" "$(shown "$t")" "$unit" "$s"
  fi
done
[ $busy = 1 ] || echo "    none"

if [ $trace = 1 ]; then
  if command -v strace >/dev/null; then
    echo "  system calls over $seconds s (strace -c -f):"
    timeout -s INT "$seconds" strace -c -f -p "$pid" -o "$work/strace" >/dev/null 2>&1 || true
    sed 's/^/    /' "$work/strace"
  else
    echo "  strace is not installed: no system-call count"
  fi
fi

exit $missed
