#!/usr/bin/env bash
# The crash-safe settings test with many trials: writer processes are killed at
# seeded random moments while they flush the persistent store (one writer; two
# writers and a reader sharing the store) or replace a file, and what they
# wrote must read back whole each time.
#
#   scripts/crash-settings.sh [TRIALS] [SEED]     default 1000 trials
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"

./scripts/setup.sh
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target engine_data_crash_tests
ZOO_CRASH_TRIALS="${1:-1000}" ZOO_CRASH_SEED="${2:-20240611}" \
    "$BUILD_DIR/tests/engine/data/engine_data_crash_tests"
