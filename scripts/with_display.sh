#!/usr/bin/env bash
# Runs a command that needs a display: directly when one exists, else inside a virtual X server
# with Mesa's software renderer. Without either it runs the command with MINICARS_NO_DISPLAY=1,
# so window tests skip with a message instead of failing.
set -euo pipefail
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$@"
elif command -v xvfb-run > /dev/null; then
  export LIBGL_ALWAYS_SOFTWARE=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
else
  echo "no display and no xvfb-run (install xvfb): window tests are skipped" >&2
  MINICARS_NO_DISPLAY=1 exec "$@"
fi
