#!/usr/bin/env bash
# The programs labelled `core` (core libraries and the platform layer, no views) built and run
# once more under AddressSanitizer and UndefinedBehaviorSanitizer; scripts/test.sh runs it after
# the ordinary tests. The whole suite under them (`ctest --preset asan`) takes a second full
# build, 1.4 times the compile time of the main one, which does not fit CI's time on two cores;
# these programs need 515 of its 833 compilations. From nothing, at -j2 without ccache, they took
# 49 minutes on a loaded machine (76 minutes of processor time, so about 38 on two idle cores)
# and their run 70 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset asan
cmake --build --preset asan --target quillora-core-tests -j "$(nproc)"
# Once, as the main run: a test that fails now and then is a fault to mend.
ctest --preset asan -L '^core$' -j "$(nproc)"
