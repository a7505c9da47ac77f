# Stage-by-stage progress for the README's commands: sourced by scripts/test.sh and scripts/run.sh.
# A stage prints one line when it starts and one when it ends, with its time; a build prints a line
# every tenth of its steps instead of one line per file; a failure prints the log it kept.

QUILLORA_STAGE_START=$(date +%s)
QUILLORA_STAGE_INDEX=0
QUILLORA_STAGE_COUNT=${QUILLORA_STAGE_COUNT:-0}
QUILLORA_LOGS=${QUILLORA_LOGS:-build/logs}
mkdir -p "$QUILLORA_LOGS"

quillora_clock() {
  local seconds=$(($(date +%s) - $1))
  printf '%dm%02ds' $((seconds / 60)) $((seconds % 60))
}

# stage <title>: announces the next stage.
stage() {
  QUILLORA_STAGE_INDEX=$((QUILLORA_STAGE_INDEX + 1))
  QUILLORA_CURRENT_STAGE="$1"
  QUILLORA_CURRENT_STAGE_START=$(date +%s)
  printf '\n== [%d/%d] %s\n' "$QUILLORA_STAGE_INDEX" "$QUILLORA_STAGE_COUNT" "$1"
}

# stage_done [detail]: closes the current stage with its time and the time so far.
stage_done() {
  printf '== [%d/%d] %s: done in %s%s (%s in all)\n' "$QUILLORA_STAGE_INDEX" "$QUILLORA_STAGE_COUNT" \
    "$QUILLORA_CURRENT_STAGE" "$(quillora_clock "$QUILLORA_CURRENT_STAGE_START")" \
    "${1:+, $1}" "$(quillora_clock "$QUILLORA_STAGE_START")"
}

# quiet <log name> <command…>: runs a command with its output in a log, shown only if it fails.
quiet() {
  local log="$QUILLORA_LOGS/$1.log"
  shift
  if ! "$@" >"$log" 2>&1; then
    tail -n 200 "$log"
    echo "failed: $* (whole output in $log)" >&2
    return 1
  fi
}

# build_steps <log name> <cmake --build arguments…>: builds with one progress line per tenth of the
# steps; the compiler's messages of a failed step are printed whole.
build_steps() {
  local - log="$QUILLORA_LOGS/$1.log"
  shift
  set -o pipefail
  # Debian's awk is mawk, which fills its whole input buffer before it reads a line from a pipe: a
  # first build's progress lines came minutes late. Told it reads interactively, it takes each line
  # as it arrives.
  local awk=(awk)
  if awk -W version 2>&1 | grep -q '^mawk'; then
    awk=(awk -W interactive)
  fi
  if NINJA_STATUS='[%f/%t] ' cmake --build "$@" 2>&1 | tee "$log" | "${awk[@]}" -v start="$(date +%s)" '
    /^\[[0-9]+\/[0-9]+\] / {
      split(substr($1, 2, length($1) - 2), n, "/")
      tenth = int(n[1] * 10 / n[2])
      if (n[2] > 0 && (tenth > shown || n[1] == n[2])) {
        shown = tenth
        "date +%s" | getline now
        close("date +%s")
        elapsed = now - start
        printf "   %d of %d steps (%d%%), %dm%02ds\n", n[1], n[2], n[1] * 100 / n[2], elapsed / 60, elapsed % 60
        fflush()
      }
      next
    }
    /^FAILED: / { failing = 1 }
    failing { print; fflush() }
    /^ninja: no work to do/ { print "   nothing to build"; fflush() }
  '; then
    return 0
  fi
  echo "the build failed (whole output in $log)" >&2
  return 1
}
