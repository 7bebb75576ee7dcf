#!/usr/bin/env bash
# Makes the README's gallery (docs/screenshots/*.png) from the game itself: each picture is a
# fresh run in a 360 x 640 window that taps its way to one screen and writes the last frame.
# Runs under scripts/with_display.sh (a virtual X server with Mesa's software renderer when
# there is no display). Usage: scripts/make_gallery.sh [BUILD_DIR] (default build-dev, else build)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/.."
build="${1:-}"
if [ -z "$build" ]; then
  if [ -x "$root/build-dev/app/minicars" ]; then build="$root/build-dev"; else build="$root/build"; fi
fi
game="$build/app/minicars"
out="$root/docs/screenshots"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Pictures are not timed: they get the multisampled edges a graphics driver would draw, even on
# the software renderer.
export MINICARS_SAMPLES=4

# [SIZE=WxH] shot NAME FRAMES [play options...]: a fresh data folder per picture, so every run
# starts new; SIZE is the window's (360x640 unless given).
shot() {
  local name="$1" frames="$2"
  shift 2
  "$here/with_display.sh" "$game" play --offline --seed 7 --data-dir "$work/$name" --window-size "${SIZE:-360x640}" \
    --frames "$frames" --screenshot "$out/$name.png" "$@" > "$work/$name.log" 2>&1 ||
    { echo "make_gallery: $name failed:" >&2; tail -5 "$work/$name.log" >&2; exit 1; }
  echo "$out/$name.png"
}

# Taps are fractions of the game area from its top left (the 720 x 1280 layout scaled).
GARAGE=0.153,0.859
SETTINGS=0.089,0.05
TAB_SKINS=0.5,0.477
TAB_SONGS=0.806,0.477
LANGUAGE=0.5,0.422
ITEM_2=0.486,0.61

shot splash 40
shot home 400
shot shop_cars 540 --tap "$GARAGE@400" --tap "$ITEM_2@450"
shot shop_skins 520 --tap "$GARAGE@400" --tap "$TAB_SKINS@450"
shot shop_songs 520 --tap "$GARAGE@400" --tap "$TAB_SONGS@450"
shot settings 460 --tap "$SETTINGS@400"
shot language 520 --tap "$SETTINGS@400" --tap "$LANGUAGE@450"
# The first level's result, before the bot takes the cash (the bonus level left for later).
shot result 376 --autoplay --no-bonus
# The end of the game: a save on which the bots have finished every level.
"$game" play --headless --autoplay --no-bonus --seed 7 --data-dir "$work/endgame" > "$work/finish.log" 2>&1 ||
  { echo "make_gallery: finishing every level failed:" >&2; tail -5 "$work/finish.log" >&2; exit 1; }
shot endgame 600
shot getout 40 --level GetOut_05
shot getout_hard 40 --level GetOut_43
# Windows of other shapes show more of the scene around the 9:16 game area.
SIZE=800x600 shot getout_wide 60 --level GetOut_05
SIZE=360x780 shot getout_tall 60 --level GetOut_05
shot parkingjam 40 --level ParkingJam_12
