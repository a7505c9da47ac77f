#!/usr/bin/env bash
# on-private-display.sh <program> [arguments…]: runs a desktop test program on an Xvfb of its own.
# The server picks a free display number itself and writes it to the descriptor it is given
# (-displayfd), so programs started side by side, and other desktops on the machine, never race for
# a number as a guessed one does ("server already running"). The program's exit status is this
# script's; the server ends with it, also when CTest ends the program at its time-out.
set -uo pipefail

log=$(mktemp "${TMPDIR:-/tmp}/quillora-xvfb.XXXXXX")
xvfb=""
program=""
finish() {
  [ -z "$program" ] || kill -TERM "$program" 2>/dev/null
  [ -z "$xvfb" ] || kill -TERM "$xvfb" 2>/dev/null
  [ -z "$xvfb" ] || wait "$xvfb" 2>/dev/null
  rm -f "$log"
}
trap finish EXIT
trap 'exit 143' TERM INT HUP

# The number arrives on the pipe once the server accepts connections; the pipe closes unread if it
# could not start.
exec {numbers}< <(exec Xvfb -displayfd 1 -nolisten tcp -noreset -screen 0 1280x800x24 2>"$log")
xvfb=$!
if ! read -r -u "$numbers" number || [ -z "$number" ]; then
  echo "Xvfb did not start:" >&2
  cat "$log" >&2
  exit 1
fi
exec {numbers}<&-
export DISPLAY=":$number"
unset WAYLAND_DISPLAY

"$@" &
program=$!
wait "$program"
status=$?
program=""
exit "$status"
