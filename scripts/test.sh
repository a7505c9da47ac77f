#!/usr/bin/env bash
# Installs what is missing, checks the sources, builds everything and runs every test, stage by
# stage: each stage says when it starts and how long it took, a build prints a line per tenth of its
# steps, and the whole output of each stage is kept in build/logs/ (printed when it fails).
set -euo pipefail
cd "$(dirname "$0")/.."
QUILLORA_STAGE_COUNT=6
. scripts/lib/stages.sh
jobs="${JOBS:-$(nproc)}"

stage "Debian packages"
scripts/install-deps.sh
stage_done

stage "Formatting, layering and build weight"
scripts/check-format.sh
scripts/check-deps.py
scripts/check-joins.py
quiet configure-dev cmake --preset dev
scripts/check-build-weight.py build/dev
# The Debug build and the compiler cache take about 3 GB: said here, a full disk is read at once.
echo "   free disk where the build goes: $(df -h --output=avail . | tail -n 1 | tr -d ' ')"
stage_done

stage "Build (dev preset, $jobs jobs; the core programs under AddressSanitizer and UBSan)"
build_steps build-dev --preset dev -j "$jobs"
stage_done

# The programs labelled `core` run in the next stage, with leak checking: between the two, every
# test runs exactly once.
stage "Tests (ctest, $(ctest --preset dev -N -LE '^core$' | sed -n 's/^Total Tests: //p') tests)"
export QT_QPA_PLATFORM=offscreen
# Once: a test that fails now and then is a fault to mend, never one to run again until it passes.
ctest --preset dev -LE '^core$' -j "$jobs"
stage_done

stage "Core programs run under the sanitizers ($(ctest --preset dev -N -L '^core$' | sed -n 's/^Total Tests: //p') tests)"
scripts/test-sanitized.sh
stage_done

stage "Fuzz corpora replayed under the sanitizers (clang)"
scripts/fuzz-replay.sh
stage_done
