#!/usr/bin/env bash
# Installs what is missing, checks the sources, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
scripts/check-deps.py
cmake --preset dev
cmake --build --preset dev -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
# Once: a test that fails now and then is a fault to mend, never one to run again until it passes.
ctest --preset dev -j "$(nproc)"
# The core-labelled programs once more under AddressSanitizer and UndefinedBehaviorSanitizer.
scripts/test-sanitized.sh
# The fuzz targets, built with clang, replay their corpora under the sanitizers.
scripts/fuzz-replay.sh
