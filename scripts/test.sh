#!/usr/bin/env bash
# Builds with warnings as errors and runs every test and content check.
# Usage: scripts/test.sh [BUILD_DIR] [CMAKE_ARGS...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true
bash "$root/scripts/build.sh" "$build" -DMINICARS_WERROR=ON "$@"
cd "$build"
ctest --output-on-failure -j "$(nproc)"
if "$build/app/minicars" levels --help > /dev/null 2>&1; then
  "$build/app/minicars" levels check
fi
"$build/app/minicars" data check
"$build/app/minicars" strings check
