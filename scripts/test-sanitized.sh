#!/usr/bin/env bash
# The programs labelled `core` (core libraries and the platform layer, no views) run under
# AddressSanitizer and UndefinedBehaviorSanitizer with leak checking. The dev preset compiles the
# core and those programs under the sanitizers (QUILLORA_SANITIZE_CORE), so they come from the
# ordinary Debug build; scripts/test.sh runs this after the other tests. The whole suite under the
# sanitizers is the `asan` preset's (`ctest --preset asan`, a build of its own).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/stages.sh
if [ ! -f build/dev/CMakeCache.txt ]; then
  quiet configure-dev cmake --preset dev
fi
build_steps build-dev-core --preset dev --target quillora-core-tests -j "${JOBS:-$(nproc)}"
# Once, as the main run: a test that fails now and then is a fault to mend. The tests' own
# environment turns leak checking on (cmake/QuilloraHelpers.cmake).
ctest --preset dev -L '^core$' -j "${JOBS:-$(nproc)}"
