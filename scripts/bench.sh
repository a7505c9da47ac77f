#!/usr/bin/env bash
# Builds the release preset's benchmark programs (and nothing else), runs them one after the other
# and prints one table: every benchmark's time beside its reference's, as a ratio, with the
# longest main-thread stretch where a benchmark reports one.
#
#   scripts/bench.sh                 every program
#   scripts/bench.sh Notebook Rooms  only these (bench_Notebook, bench_Rooms)
#
# Environment: JOBS (build jobs, 2 by default), CPUS (the processors the runs are held to with
# taskset, 0-1 by default; empty runs them anywhere), BENCH_FILTER (a --benchmark_filter for every
# program), BENCH_ARGS (more flags for every program). The programs' own output and their JSON go
# to build/release/bench-results/. On a shared machine absolute times are noisy; the ratio to the
# reference measured in the same run is the figure to read.
#
# Each program runs in a process group of its own. Whatever of it is still running once it ends
# (a display, a bus, a sound server its fixtures started) is named and ended, and so is the whole
# group when the script is interrupted. A program that fails, or leaves anything behind, makes the
# script fail once the table is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-2}"
cpus="${CPUS-0-1}"
out=build/release/bench-results

cmake --preset release >/dev/null
mapfile -t all < <(ninja -C build/release -t targets all | sed -n 's/^\(bench_[A-Za-z]*\): .*/\1/p' | sort -u)
if [ $# -gt 0 ]; then
  programs=()
  for name in "$@"; do programs+=("bench_${name#bench_}"); done
else
  programs=("${all[@]}")
fi
echo "building ${programs[*]} (release, $jobs jobs)"
cmake --build --preset release -j "$jobs" --target "${programs[@]}" >"$out.build.log" 2>&1 || {
  tail -n 60 "$out.build.log"
  echo "build failed (whole output in $out.build.log)" >&2
  exit 1
}

mkdir -p "$out"
rm -f "$out"/*.json
pin=()
[ -z "$cpus" ] || pin=(taskset -c "$cpus")

# Job control puts every program started in the background in a process group of its own, away
# from the terminal's: an interrupt reaches this script, which ends the running program's group.
set -m
running=""
end_group() {
  local group=$1
  kill -TERM -- "-$group" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 -- "-$group" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL -- "-$group" 2>/dev/null || true
}
interrupted() {
  trap - INT TERM
  echo "interrupted: ending ${running:-nothing}" >&2
  exit 130
}
trap 'if [ -n "$running" ]; then end_group "${running##* }"; fi' EXIT
trap interrupted INT TERM

echo "load average before the runs: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors${cpus:+; runs held to processors $cpus}"
results=()
failed=()
timings=()
started_all=$SECONDS
for program in "${programs[@]}"; do
  binary=$(find build/release/bench -type f -name "$program" -perm -u+x | head -n 1)
  if [ -z "$binary" ]; then
    echo "  no $program was built" >&2
    failed+=("$program (not built)")
    continue
  fi
  echo "running $program"
  args=(--benchmark_out="$out/$program.json" --benchmark_out_format=json)
  [ -z "${BENCH_FILTER:-}" ] || args+=(--benchmark_filter="$BENCH_FILTER")
  # shellcheck disable=SC2206 # BENCH_ARGS is a list of flags
  [ -z "${BENCH_ARGS:-}" ] || args+=($BENCH_ARGS)
  started=$SECONDS
  "${pin[@]}" "$binary" "${args[@]}" >"$out/$program.log" 2>&1 </dev/null &
  group=$!
  running="$program $group"
  status=0
  wait "$group" || status=$?
  timings+=("$program $((SECONDS - started))")
  # What its fixtures ended may take a moment to go, and an ended process the system has not
  # reaped yet (a zombie) holds nothing: only what still runs after that counts.
  left=""
  for _ in $(seq 30); do
    left=$(ps -eo pgid=,pid=,stat=,args= | awk -v g="$group" '$1 == g && $3 !~ /^Z/ { $1 = ""; print }')
    [ -n "$left" ] || break
    sleep 0.1
  done
  if [ -n "$left" ]; then
    echo "  $program left these running; ending them:" >&2
    sed 's/^/    /' <<<"$left" >&2
    failed+=("$program (left processes running)")
  fi
  end_group "$group"
  running=""
  if [ "$status" -eq 0 ]; then
    results+=("$out/$program.json")
  else
    echo "  $program failed with status $status (output in $out/$program.log):" >&2
    tail -n 15 "$out/$program.log" | sed 's/^/    /' >&2
    failed+=("$program (status $status)")
  fi
done
echo "load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg); the runs took $((SECONDS - started_all)) s"
echo "seconds per program:"
printf '  %s\n' "${timings[@]}" | sort -k2 -n -r | awk '{ printf "  %-28s %5d\n", $1, $2 }'
table=0
python3 scripts/lib/bench-table.py "${results[@]}" || table=$?
if [ "${#failed[@]}" -gt 0 ]; then
  echo >&2
  echo "FAILED: ${#failed[@]} of ${#programs[@]} programs:" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
exit "$table"
