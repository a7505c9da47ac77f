#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (only they and the libraries they need) and replays
# every input of their corpora under AddressSanitizer and UndefinedBehaviorSanitizer, stopping at
# the first finding. The ordinary tests replay the corpora too, but without the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/stages.sh
build=build/fuzz
jobs="${JOBS:-$(nproc)}"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DQUILLORA_FUZZ=ON -DQUILLORA_BUILD_TESTS=OFF -DQUILLORA_BUILD_BENCH=OFF >"$QUILLORA_LOGS/configure-fuzz.log"
build_steps build-fuzz "$build" -j "$jobs" --target fuzz_markdown_roundtrip fuzz_search_pattern

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for target in markdown:fuzz_markdown_roundtrip search:fuzz_search_pattern; do
  corpus="fuzz/corpus/${target%%:*}"
  program="$build/fuzz/${target#*:}"
  count=$(find "$corpus" -type f | wc -l)
  echo "replaying $count inputs of $corpus under ASan and UBSan"
  # Each input once, named on the command line: libFuzzer runs it and stops at the first fault.
  find "$corpus" -type f -print0 | sort -z | xargs -0 "$program" >/dev/null 2>"$build/${target#*:}.log" \
    || { cat "$build/${target#*:}.log"; exit 1; }
done
