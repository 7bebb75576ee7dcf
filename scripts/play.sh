#!/usr/bin/env bash
# Builds the game and plays it: in a window when a display exists, otherwise a headless
# autoplay run that prints each level's outcome. Extra arguments go to `minicars play`.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh" "$root/build" > /dev/null
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/build/app/minicars" play "$@"
else
  exec "$root/build/app/minicars" play --headless --autoplay "$@"
fi
