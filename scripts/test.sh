#!/usr/bin/env bash
# Builds with warnings as errors, AddressSanitizer and UndefinedBehaviorSanitizer, and runs every
# test suite and content check. One build keeps the whole run short on a small machine; the game
# itself (scripts/play.sh) is built optimised in build/. The libraries are linked as shared ones
# here, so the many test programs do not each carry a copy of the whole game (a few GB instead of
# tens for the build folder).
# Usage: scripts/test.sh [BUILD_DIR] [CMAKE_ARGS...]   (e.g. -DMINICARS_SANITIZE=OFF)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-test}"
shift || true
mkdir -p "$build"
build="$(cd "$build" && pwd)"  # a relative folder still works after the cd below
bash "$root/scripts/build.sh" "$build" -DMINICARS_WERROR=ON -DMINICARS_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
  -DMINICARS_SHARED_LIBS=ON "$@"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cd "$build"
# A test that hangs fails after ten minutes instead of holding the run.
ctest --output-on-failure --timeout 600 -j "$(nproc)"
"$build/app/minicars" levels check --playtest --jobs "$(nproc)"
"$build/app/minicars" data check
"$build/app/minicars" strings check
# Each fuzz target runs a fixed number of inputs from a fixed seed, so the run repeats exactly
# (scripts/fuzz.sh SECONDS fuzzes for longer).
bash "$root/scripts/fuzz.sh" --runs "${MINICARS_FUZZ_RUNS:-20000}" "$build-fuzz"
