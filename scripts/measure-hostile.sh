#!/usr/bin/env bash
# Tries the built application as a user would against a hostile service: on a private desktop in
# a network of its own (only its own 127.0.0.1), a stand-in service and a stand-in local Ollama
# answer as usual except for one exchange, whose answer never ends (scripts/lib/hostile-service.py).
# The script drives the action that makes the exchange (a launch, a dictation held on the right
# Alt key with a tone in the microphone, the settings' keys page, the style room), then follows the
# application's resident memory for a while and reports its peak, the bytes the service sent and
# whether the application hung up on them.
#
# Usage: scripts/measure-hostile.sh [path/to/quillora] EXCHANGE [--seconds N] [--cap MiB]
#                                   [--most-rss MiB]
#   EXCHANGE  sign-in, me, refresh, vocabulary-sync, upload, polish, polish-comments, readyz, feed,
#             ollama-tags, ollama-chat (feed needs a build whose update feed is
#             http://127.0.0.1:8930/feed.json)
#   --seconds   how long memory is followed after the action (45 by default)
#   --cap       the service stops sending by itself after this many MiB (8192 by default)
#   --most-rss  the application is ended once its memory passes this many MiB (4096 by
#               default), for the machine's sake; the report then says so
# Build first: cmake --preset release && cmake --build --preset release -j2 --target quillora
# Prints one line: the exchange, the peak resident memory, and for each endless answer the MiB sent,
# the seconds it lasted and how it ended; an answer still going out when the time is up is named
# with what it sent so far. KEEP_TRIAL=<folder> keeps the desktop's files (diag.log) there.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
binary="$root/build/release/app/quillora"
exchange=""
seconds=45
cap_mib=8192
most_rss=4096
args=("$@")
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --cap) cap_mib=$2; shift 2 ;;
    --most-rss) most_rss=$2; shift 2 ;;
    -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    */*) binary=$1; shift ;;
    *) exchange=$1; shift ;;
  esac
done
die() { echo "measure-hostile: $*" >&2; exit 2; }
[ -n "$exchange" ] || die "name the exchange to flood (see --help)"

# A network of its own, so the fixed ports (the service's and Ollama's 11434) meet nobody else's.
if [ -z "${QUILLORA_HOSTILE_NETWORK:-}" ]; then
  QUILLORA_HOSTILE_NETWORK=1 exec unshare -n -- "$0" "${args[@]}"
fi
ip link set lo up

[ -x "$binary" ] || die "no application at $binary (build the release preset first)"
for tool in Xvfb dbus-daemon xdotool xwininfo python3 pulseaudio pactl paplay; do
  command -v "$tool" >/dev/null || die "$tool is not installed (scripts/install-deps.sh)"
done
. "$root/scripts/lib/private-desktop.sh"
start_private_desktop hostile

port=8930
export QUILLORA_API_URL="http://127.0.0.1:$port"
export QUILLORA_ACCOUNT_URL="http://127.0.0.1:$port/account"
export QUILLORA_DIAG=1
export QUILLORA_UPDATE_CHECK_NOW=1
data="$XDG_DATA_HOME/Quillora"
sign_in "$data" hostile
if [ "$exchange" = refresh ]; then
  # The stored access token has run out: the launch renews it first.
  expires=$(python3 -c 'import time; print(time.time() - 978307200 - 3600)')
  printf '{"accessToken":"a1","accessTokenExpiresAt":%s,"refreshToken":"r1"}' "$expires" \
    >"$data/session.json"
fi
case "$exchange" in
  ollama-*) export QUILLORA_POLISH=ollama ;;
  sign-in)
    # Nobody signed in: the launch signs in with the address and password it is given.
    rm "$data/session.json"
    export QUILLORA_EMAIL=sam@example.com QUILLORA_PASSWORD=trial ;;
esac

# A sound server whose microphone hears what is played into its null sink.
start_sound_server microphone
python3 - "$work/tone.wav" <<'EOF'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(1); out.setsampwidth(2); out.setframerate(16000)
    out.writeframes(b"".join(struct.pack("<h", int(9000 * math.sin(2 * math.pi * (180 + 40 * math.sin(i / 2000)) * i / 16000)))
                             for i in range(16000 * 3)))
EOF

sent_log="$work/sent.log"
: >"$sent_log"
python3 "$root/scripts/lib/hostile-service.py" "$exchange" "$sent_log" $((cap_mib * 1024 * 1024)) \
  "$port" 11434 &
children+=($!)
listening() { python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)"; }
wait_for 20 listening || die "the stand-in service never listened"

"$binary" >"$work/quillora.log" 2>&1 &
pid=$!
children+=($pid)
started=$SECONDS

# Follows the application's memory in the background, ending it past the most allowed.
rss_of() { awk '/^VmRSS:/ { print int($2 / 1024) }' "/proc/$pid/status" 2>/dev/null || echo 0; }
peak_of() { awk '/^VmHWM:/ { print int($2 / 1024) }' "/proc/$pid/status" 2>/dev/null || echo 0; }
peak=0
ended=""
follow() { # $1: seconds
  local until=$((SECONDS + $1)) now
  while [ $SECONDS -lt $until ] && kill -0 "$pid" 2>/dev/null; do
    now=$(peak_of)
    [ "$now" -le "$peak" ] || peak=$now
    if [ "$(rss_of)" -gt "$most_rss" ]; then
      ended="ended at ${most_rss} MiB after $((SECONDS - started)) s"
      kill "$pid"
      return
    fi
    sleep 0.2
  done
}

follow 2
# The main window shows (the application's memory followed meanwhile).
for _ in $(seq 30); do
  [ -z "$ended" ] || break
  window=$(main_window)
  [ -z "$window" ] || break
  follow 1
done
case "$exchange" in
  upload|polish|polish-comments)
    follow 2
    # A dictation: the right Alt key held for two seconds while a tone plays into the microphone.
    [ -z "$window" ] || xdotool windowfocus --sync "$window" 2>/dev/null || true
    paplay --device=desktop_sink "$work/tone.wav" &
    children+=($!)
    sleep 0.3
    xdotool keydown Alt_R
    follow 2
    xdotool keyup Alt_R
    ;;
  readyz)
    [ -z "$window" ] || { xdotool windowfocus --sync "$window"; xdotool key ctrl+comma; sleep 1;
      xdotool key Return; } ;;
  ollama-*)
    [ -z "$window" ] || { xdotool windowfocus --sync "$window"; xdotool key ctrl+6; } ;;
esac
[ -n "$ended" ] || follow "$seconds"
if kill -0 "$pid" 2>/dev/null; then
  final=$(peak_of)
  [ "$final" -le "$peak" ] || peak=$final
fi
# An answer still going out when the time is up is one the application never hung up on.
still=$(awk '{ printf "%s%s %d MiB", (n++ ? ", " : ""), $1, $2 / 1048576 }' "$sent_log.progress" 2>/dev/null || true)
kill "$pid" 2>/dev/null || true
sleep 1
answers=$(awk '$2 != "started" { printf "%s%s %d MiB in %s s, %s %s", (n++ ? "; " : ""), $1, $2 / 1048576, $3, $4, $5 }' \
  "$sent_log")
abandoned=$(grep -c "larger than its ceiling" "$data/diag.log" 2>/dev/null || true)
echo "$exchange: peak RSS ${peak} MiB${ended:+ ($ended)}; answers: ${answers:-none}${still:+ (still sending after $((SECONDS - started)) s: $still)}; abandoned in diag.log: ${abandoned:-0}"
[ -z "${KEEP_TRIAL:-}" ] || cp -r "$work" "$KEEP_TRIAL"
