#!/usr/bin/env bash
# Makes the window replay fixture again: GetOut_05 played by its bot in a real window (under a
# virtual display when there is none), at the window's own uneven frame times. Run it after a
# change to that level or to the game's objects makes the fixture's replay part from it.
# Usage: scripts/make_replay_fixture.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out="$root/tests/fixtures/replay/window_GetOut_05.mcreplay"
mkdir -p "$(dirname "$out")"
bash "$root/scripts/with_display.sh" "$build/app/minicars" play --level GetOut_05 --autoplay --seed 5 --record "$out"
"$build/app/minicars" replay info "$out"
