#!/usr/bin/env bash
# Builds the game and plays it: in a window when a display exists, otherwise a headless
# autoplay run that prints each level's outcome. Extra arguments go to `minicars play`.
# Only the game itself is built (not the tests or benchmarks); the build shows its progress on
# one line and keeps its full output in build.play.log.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
log="$root/build.play.log"
echo "minicars: building the game in build/ (a few minutes the first time; output in build.play.log)" >&2
status=0
MINICARS_BUILD_TARGETS=minicars bash "$root/scripts/build.sh" "$root/build" > "$log" 2>&1 &
builder=$!
# Shows the newest "[ NN%]" of the log while the build runs.
while kill -0 "$builder" 2> /dev/null; do
  progress="$(grep -o '^\[ *[0-9]*%\]' "$log" | tail -1 | tr -d '[] ' || true)"
  [ -t 2 ] && printf '\rminicars: building %s   ' "${progress:-...}" >&2
  sleep 1
done
wait "$builder" || status=$?
[ -t 2 ] && printf '\r%40s\r' '' >&2
if [ "$status" -ne 0 ]; then
  tail -40 "$log" >&2
  echo "minicars: the build failed (full output in build.play.log)" >&2
  exit "$status"
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/build/app/minicars" play "$@"
else
  exec "$root/build/app/minicars" play --headless --autoplay "$@"
fi
