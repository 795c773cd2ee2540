#!/usr/bin/env bash
# Installs what is missing, builds the project and runs the game in the
# desktop host `zoo`: in a window when a display is present, else headless,
# writing screenshots of the splash, the title, the title's start leading
# through the loading iris to the zoo map, and a game opened from the map,
# into the build folder's shots folder. Arguments go to zoo; JOBS caps the
# build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh

BUILD_DIR="${BUILD_DIR:-build}"
JOBS="${JOBS:-$(nproc)}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The generated resources, once the project has a generator for them.
if cmake --build "$BUILD_DIR" --target help | grep -q '^zoo_resources:'; then
  cmake --build "$BUILD_DIR" -j "$JOBS" --target zoo_resources
fi
cmake --build "$BUILD_DIR" -j "$JOBS" --target zoo
ZOO="$BUILD_DIR/app/host/zoo"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$ZOO" "$@"
fi

SHOTS="$BUILD_DIR/shots"
SCRIPT="$(mktemp)"
trap 'rm -f "$SCRIPT"' EXIT
cat > "$SCRIPT" <<'SCRIPT'
# No display: the splash, the title, a tap on its start button, the loading
# iris closing, the loading scene, the zoo map's first visit, then a tap on a
# game's trigger once the map's intro has ended: the game with its story.
1 shot play-01s-splash
4 shot play-04s-title
6 tap 681.5 170
6.9 shot play-06.9s-iris
7.8 shot play-07.8s-loading
11.5 shot play-11.5s-map
20 tapnode triggerLayer_1
30 shot play-30s-game
30.1 quit
SCRIPT
"$ZOO" --headless --script "$SCRIPT" --shots "$SHOTS" "$@"
echo "play: screenshots in $SHOTS"
