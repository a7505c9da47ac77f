#!/usr/bin/env bash
# Installs what is missing, builds the application and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset app
cmake --build --preset app -j "$(nproc)" --target quillora
exec build/app/app/quillora "$@"
