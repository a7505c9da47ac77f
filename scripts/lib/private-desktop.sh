# A private desktop for the measuring scripts: sourced after the caller defines die(). Gives
# wait_for, and start_private_desktop <name>, which makes $work (removed at exit, with every
# process the script started: add their ids to children), a private home, an X display (Xvfb),
# a session bus and the accessibility bus's launcher on it; sign_in <data folder> <token>, a
# stored session and a finished onboarding; and main_window, the application's ($pid) main
# window once one shows.

children=()
cleanup() {
  # Ends only what this script started, newest first, then removes its folder.
  local i
  for ((i = ${#children[@]} - 1; i >= 0; i--)); do
    kill "${children[i]}" 2>/dev/null || true
  done
  for ((i = ${#children[@]} - 1; i >= 0; i--)); do
    wait "${children[i]}" 2>/dev/null || true
  done
  [ -z "${work:-}" ] || rm -rf "$work"
}

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
  local limit=$1; shift
  local deadline=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

start_private_desktop() { # $1: a word for the folder's name
  work=$(mktemp -d "/tmp/quillora-$1.XXXXXX")
  trap cleanup EXIT
  trap 'exit 2' INT TERM

  # A private home: the application reads and writes nothing of the developer's.
  mkdir -p "$work/home" "$work/runtime" "$work/home/.config" "$work/home/.local/share" \
    "$work/home/.cache"
  chmod 700 "$work/runtime"
  export HOME="$work/home"
  export XDG_RUNTIME_DIR="$work/runtime"
  export XDG_CONFIG_HOME="$HOME/.config"
  export XDG_DATA_HOME="$HOME/.local/share"
  export XDG_CACHE_HOME="$HOME/.cache"
  export QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS PULSE_SERVER SESSION_MANAGER

  # The display: Xvfb picks a free number and writes it to the descriptor it is given. A caller
  # that sets desktop_size (WIDTHxHEIGHT) gets a screen of that size.
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${desktop_size:-1280x800}x24" 3>"$work/display" \
    2>"$work/xvfb.log" &
  children+=($!)
  wait_for 10 grep -q . "$work/display" || die "Xvfb did not start (see $work/xvfb.log)"
  export DISPLAY=":$(head -n1 "$work/display")"

  # The session bus and the accessibility bus on it.
  dbus-daemon --session --nofork --nopidfile --print-address=1 >"$work/bus" 2>/dev/null &
  children+=($!)
  wait_for 10 grep -q . "$work/bus" || die "the session bus did not start"
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
  export DBUS_SESSION_BUS_ADDRESS
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  children+=($!)
}

# A sound server with a null sink, as on a desktop: the audio engine meets a live server. With
# "microphone", the sink's monitor is also the default source, so what is played into the sink is
# heard. Its log goes to $work/pulse.log.
start_sound_server() { # [microphone]
  cat >"$work/pulse.pa" <<EOF
load-module module-native-protocol-unix auth-anonymous=1 socket=$work/runtime/pulse-native
load-module module-null-sink sink_name=desktop_sink
set-default-sink desktop_sink
EOF
  if [ "${1:-}" = microphone ]; then
    cat >>"$work/pulse.pa" <<EOF
load-module module-remap-source master=desktop_sink.monitor source_name=desktop_mic
set-default-source desktop_mic
EOF
  fi
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    --system=false -F "$work/pulse.pa" >"$work/pulse.log" 2>&1 &
  children+=($!)
  export PULSE_SERVER="unix:$work/runtime/pulse-native"
  wait_for 10 pactl info || die "the sound server never answered"
}

# Signed in: a stored session and a finished onboarding, so a plain launch shows the main window
# with the rooms (the service is never reached: the session is taken as stored).
sign_in() { # $1: the data folder, $2: the tokens' text
  mkdir -p "$1"
  local expires
  expires=$(python3 -c 'import time; print(time.time() - 978307200 + 3600)')
  (umask 077 && printf '{"accessToken":"%s","accessTokenExpiresAt":%s,"refreshToken":"%s"}' \
    "$2" "$expires" "$2" >"$1/session.json")
  printf '{"hasCompletedOnboarding":true}' >"$1/onboarding.json"
}

# The main window, when one shows (onboarding, or the rooms). The pill carries the same title:
# the main window is the one at least 600 pixels wide.
main_window() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$pid" --name '^Quillora$' 2>/dev/null); do
    if [ "$(xwininfo -id "$w" | awk '/Width:/ { print $2 }')" -ge 600 ]; then
      echo "$w"
      return
    fi
  done
}
has_main_window() { [ -n "$(main_window)" ]; }

# For the measuring scripts: fails with the script's `die` unless the application at $binary and
# the desktop's tools are there; then a private desktop named $1 whose service addresses point at
# a free port on 127.0.0.1 ($port, for a stand-in service), a signed-in user, and the application
# started with its main window in front: $pid, $window, and the window's area $x $y $w $h. A
# function before_launch, where the caller defines one, runs once the private home is there and
# before the application starts (the notes it opens, say).
launch_measured() { # $1: the desktop's name
  [ -x "$binary" ] || die "no application at $binary (build the release preset first)"
  local tool
  for tool in Xvfb dbus-daemon dbus-send xwininfo xdotool python3; do
    command -v "$tool" >/dev/null || die "$tool is not installed (scripts/install-deps.sh)"
  done
  start_private_desktop "$1"
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  export QUILLORA_API_URL="http://127.0.0.1:$port"
  export QUILLORA_ACCOUNT_URL="http://127.0.0.1:$port/account"
  sign_in "$XDG_DATA_HOME/Quillora" "$1"
  if declare -F before_launch >/dev/null; then before_launch; fi
  # A stand-in service the caller names (the array $service, given the port last) starts
  # before the application asks it anything.
  if [ -n "${service+set}" ]; then
    "${service[@]}" "$port" &
    children+=($!)
    listening() { python3 -c "import socket, sys; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null; }
    wait_for 20 listening || die "the stand-in service never listened on port $port"
  fi
  "$binary" >"$work/quillora.log" 2>&1 &
  pid=$!
  children+=($pid)
  wait_for 30 has_main_window || { cat "$work/quillora.log" >&2; die "the main window never showed"; }
  window=$(main_window)
  xdotool windowfocus --sync "$window" || true
  sleep 2
  read -r x y w h < <(xwininfo -id "$window" | awk '/Absolute upper-left X:/ { x = $4 }
    /Absolute upper-left Y:/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 }
    END { print x, y, w, h }')
}

# For the measuring scripts' references: starts the stock program $1 with the arguments after
# $2 on the desktop, waits for its window named $2 and puts it in front: $stock_window, and the
# window's area $sx $sy $sw $sh.
launch_stock() { # $1: the program, $2: its window's name, then its arguments
  local program=$1 name=$2
  shift 2
  "$program" "$@" >"$work/stock.log" 2>&1 &
  children+=($!)
  stock_pid=$!
  stock_window_of() { xdotool search --onlyvisible --pid "$stock_pid" --name "^$name\$" 2>/dev/null | head -n1; }
  has_stock_window() { [ -n "$(stock_window_of)" ]; }
  wait_for 30 has_stock_window || die "the window of $program never showed"
  stock_window=$(stock_window_of)
  xdotool windowactivate --sync "$stock_window" 2>/dev/null || xdotool windowfocus --sync "$stock_window" || true
  sleep 1
  read -r sx sy sw sh < <(xwininfo -id "$stock_window" | awk '/Absolute upper-left X:/ { x = $4 }
    /Absolute upper-left Y:/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 }
    END { print x, y, w, h }')
}

# For the measuring scripts that take the application's and a stock program's rounds in turns:
# the application's window at the desktop's left edge and the stock window right of it, both in
# full view (the application centres its window on a wide desktop); updates $x $y $w $h and
# $sx $sy $sw $sh.
stand_side_by_side() {
  local screen_width
  xdotool windowmove --sync "$window" 0 0 2>/dev/null || xdotool windowmove "$window" 0 0
  read -r x y w h < <(xwininfo -id "$window" | awk '/Absolute upper-left X:/ { x = $4 }
    /Absolute upper-left Y:/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 }
    END { print x, y, w, h }')
  xdotool windowmove --sync "$stock_window" $((x + w + 20)) 0 2>/dev/null ||
    xdotool windowmove "$stock_window" $((x + w + 20)) 0
  sleep 0.5
  read -r sx sy sw sh < <(xwininfo -id "$stock_window" | awk '/Absolute upper-left X:/ { x = $4 }
    /Absolute upper-left Y:/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 }
    END { print x, y, w, h }')
  screen_width=$(xwininfo -root | awk '/Width:/ { print $2 }')
  [ "$sx" -ge $((x + w)) ] && [ $((sx + sw)) -le "$screen_width" ] ||
    die "the desktop holds no room for the stock window beside the application's"
}
