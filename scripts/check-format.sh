#!/usr/bin/env bash
# Fails when any C++ file of the tree differs from what clang-format (the repo's .clang-format)
# would write. Fix with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
