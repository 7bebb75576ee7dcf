#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (ASan + UBSan) and runs each for SECONDS on a
# corpus seeded from content/, fuzz/seeds/ and fuzz/regressions/. A finding fails the run and is
# left in build-fuzz/findings/<target>/.
# Usage: scripts/fuzz.sh [SECONDS | --runs N] [BUILD_DIR]
# --runs N runs N inputs per target from a fixed seed, so a run repeats exactly (the test command).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
limit=(-max_total_time="${1:-60}")
what="${1:-60} s"
runs=""
if [ "${1:-}" = "--runs" ]; then
  runs="$2"
  what="$2 inputs"
  shift
fi
build="${2:-$root/build-fuzz}"
mkdir -p "$build"
build="$(cd "$build" && pwd)"
bash "$root/scripts/deps.sh"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMINICARS_FUZZ=ON \
  -DMINICARS_TESTS=OFF -DMINICARS_BENCH=OFF -DMINICARS_WERROR=ON > "$build.configure.log" 2>&1 || {
  cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)" --target minicars_fuzz_all

# Seeds per target: shipped content first, then the kept inputs of fuzz/.
declare -A content=(
  [leveldata]="content/Levels" [getout_board]="content/Levels/GetOut" [overtake_level]="content/Levels/Overtake"
  [parkingjam_lot]="content/Levels/ParkingJam" [ini]="content/Data"
  [roadfill_grid]="content/Levels/RoadFill" [roadbuild_board]="content/Levels/RoadBuild" [amaze_maze]="content/Levels/Amaze"
  [records]="content/Config tools/devserver/fixtures" [scene_json]="content/Scenes content/Prefabs"
  [wav]="content/Sounds" [png]="content/UI/Emoji content/UI/Icons" [beatmap]="content/Songs"
)
# Inputs longer than a target's parser ever needs only slow the run (a template expands within
# its work budget, but a long one takes the whole budget every time).
declare -A maxlen=([ogg]=16384 [templates]=512 [leveldata]=16384 [getout_board]=16384 [overtake_level]=1024 [ini]=16384
                   [roadfill_grid]=4096 [roadbuild_board]=8192 [amaze_maze]=8192 [parkingjam_lot]=8192)
# A template input often spends the expansion's whole work budget (milliseconds), so a fixed run
# gives that target a sixth of the inputs.
declare -A slowness=([templates]=6)
declare -A dict=([records]=json [scene_json]=json [preferences]=json [templates]=templates [leveldata]=leveldata
                 [getout_board]=leveldata [overtake_level]=leveldata [parkingjam_lot]=leveldata [roadfill_grid]=leveldata
                 [roadbuild_board]=leveldata [amaze_maze]=leveldata)
# A game's level reader, one line a game: its target, its levels folder (the seeds) and the
# longest input it needs; the level-data words are its dictionary.
level_target() { content[$1]="content/Levels/$2"; maxlen[$1]=$3; dict[$1]=leveldata; }
level_target drivepark_level DrivePark 1024
level_target roadturn_level RoadTurn 1024
level_target carramp_level CarRamp 1024
level_target carwash_level CarWash 1024
level_target roadchase_level RoadChase 1024
level_target trafficrun_level TrafficRun 4096
level_target roadcrash_level RoadCrash 256
level_target carhill_level CarHill 1024
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# One target per core at a time; each writes its log and, on a finding, its input.
run_target() {
  local name="$1" corpus="$build/corpus/$1" findings="$build/findings/$1"
  mkdir -p "$corpus" "$findings"
  for d in ${content[$name]:-}; do
    [ -d "$root/$d" ] && find "$root/$d" -type f -size -256k -exec cp -n {} "$corpus/" \; 2>/dev/null || true
  done
  cp -rn "$root/fuzz/seeds/$name/." "$root/fuzz/regressions/$name/." "$corpus/" 2>/dev/null || true
  [ -n "$runs" ] && limit=(-runs="$((runs / ${slowness[$name]:-1}))" -seed=1)
  local args=("${limit[@]}" -timeout=10 -rss_limit_mb=2048 -max_len="${maxlen[$name]:-65536}" -print_final_stats=0
              -artifact_prefix="$findings/")
  [ -n "${dict[$name]:-}" ] && args+=(-dict="$root/fuzz/dicts/${dict[$name]}.dict")
  local status=0
  (cd "$findings" && "$build/fuzz/fuzz_$name" "${args[@]}" "$corpus" > "$build/fuzz_$name.log" 2>&1) || status=$?
  echo "$status" > "$build/fuzz_$name.status"
}
names=()
for src in "$root"/fuzz/targets/*.cpp; do names+=("$(basename "$src" .cpp)"); done
for name in "${names[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
  echo "fuzz $name: $what"
  rm -f "$build/fuzz_$name.status"
  run_target "$name" &
done
wait
failed=()
for name in "${names[@]}"; do
  if [ "$(cat "$build/fuzz_$name.status" 2>/dev/null)" != "0" ]; then
    tail -40 "$build/fuzz_$name.log"
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz findings in: ${failed[*]} (inputs under $build/findings/)"
  exit 1
fi
echo "fuzz: every target ran $what without a finding"
