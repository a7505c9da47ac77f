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
pin=()
[ -z "$cpus" ] || pin=(taskset -c "$cpus")
echo "load average before the runs: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors${cpus:+; runs held to processors $cpus}"
results=()
for program in "${programs[@]}"; do
  binary=$(find build/release/bench -type f -name "$program" -perm -u+x | head -n 1)
  [ -n "$binary" ] || { echo "no $program was built" >&2; continue; }
  echo "running $program"
  args=(--benchmark_out="$out/$program.json" --benchmark_out_format=json)
  [ -z "${BENCH_FILTER:-}" ] || args+=(--benchmark_filter="$BENCH_FILTER")
  # shellcheck disable=SC2206 # BENCH_ARGS is a list of flags
  [ -z "${BENCH_ARGS:-}" ] || args+=($BENCH_ARGS)
  if "${pin[@]}" "$binary" "${args[@]}" >"$out/$program.log" 2>&1; then
    results+=("$out/$program.json")
  else
    echo "  $program failed (output in $out/$program.log)" >&2
  fi
done
echo "load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 scripts/lib/bench-table.py "${results[@]}"
