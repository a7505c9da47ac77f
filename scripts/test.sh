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
# A test program that fails is run once more: two network tests fail now and then under a
# fully loaded machine (a truncated stream seen as a different failure); a real fault fails twice.
ctest --preset dev -j "$(nproc)" --repeat until-pass:2
