#!/usr/bin/env bash
# Installs what is missing, builds the project and runs the desktop host `zoo`:
# in a window when a display is present, else headless, writing a few
# screenshots into the build folder's shots folder. Arguments go to zoo.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh

BUILD_DIR="${BUILD_DIR:-build}"
JOBS="$(nproc)"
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
# No display: a few seconds of virtual time, a screenshot now and then.
1 shot play-01s
4 shot play-04s
8 shot play-08s
8.1 quit
SCRIPT
"$ZOO" --headless --script "$SCRIPT" --shots "$SHOTS" "$@"
echo "play: screenshots in $SHOTS"
