#!/usr/bin/env bash
# The programs labelled `core` (core libraries and the platform layer, no views) built and run
# once more under AddressSanitizer and UndefinedBehaviorSanitizer; scripts/test.sh runs it after
# the ordinary tests. The whole suite under them (`ctest --preset asan`) takes a second build of
# everything, which does not fit CI's time on two cores; the core programs need less than half of it.
# `build` or `run` does one half; no argument does both.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/stages.sh
what="${1:-all}"
if [ "$what" != run ]; then
  quiet configure-asan cmake --preset asan
  build_steps build-asan --preset asan --target quillora-core-tests -j "${JOBS:-$(nproc)}"
fi
if [ "$what" != build ]; then
  # Once, as the main run: a test that fails now and then is a fault to mend.
  ctest --preset asan -L '^core$' -j "${JOBS:-$(nproc)}"
fi
