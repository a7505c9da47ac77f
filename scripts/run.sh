#!/usr/bin/env bash
# Installs what is missing, builds the application (optimised, `app` preset) and starts it, stage by
# stage; the whole output of each stage is kept in build/logs/ (printed when it fails).
set -euo pipefail
cd "$(dirname "$0")/.."
QUILLORA_STAGE_COUNT=3
. scripts/lib/stages.sh
jobs="${JOBS:-$(nproc)}"

stage "Debian packages"
scripts/install-deps.sh
stage_done

stage "Build the application (app preset, $jobs jobs)"
quiet configure-app cmake --preset app
build_steps build-app --preset app -j "$jobs" --target quillora
stage_done

stage "Start Quillora"
exec build/app/app/quillora "$@"
