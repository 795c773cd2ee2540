#!/usr/bin/env bash
# Builds and runs the benchmarks (bench/) and prints, for every performance
# goal, the measured figure beside its bound, each line marked "within" or
# "OVER". Comparisons (decode and parse ratios, the preload speed-up) are
# measured side by side in one benchmark run.
#
#   scripts/bench-report.sh              build folder BUILD_DIR (default "build")
#
# The raw results are kept as BUILD_DIR/bench-results/*.json. Exit status 0
# when every figure is within its bound, 1 when one is over, 2 when a
# benchmark is missing or failed.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
BENCHES=(bench_scene bench_scene_events bench_framework bench_render bench_anim bench_audio bench_host bench_documents
         bench_shell bench_labels bench_shell_flow bench_round_trips bench_map bench_games)

./scripts/setup.sh
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
known=$(cmake --build "$BUILD_DIR" --target help)
targets=()
for b in "${BENCHES[@]}"; do
    if grep -q "^$b:" <<<"$known"; then targets+=("$b"); fi
done
cmake --build "$BUILD_DIR" -j "$(nproc)" --target "${targets[@]}" zoo_resources >/dev/null

OUT="$BUILD_DIR/bench-results"
rm -rf "$OUT"
mkdir -p "$OUT"
for b in "${targets[@]}"; do
    bin=$(find "$BUILD_DIR/bench" -type f -name "$b" -perm -u+x | head -1)
    echo "running $b" >&2
    if ! "$bin" --benchmark_format=json --benchmark_out="$OUT/$b.json" --benchmark_out_format=json \
            >/dev/null 2>"$OUT/$b.err"; then
        echo "$b failed (see $OUT/$b.err)" >&2
    fi
done
exec python3 scripts/bench_report.py "$OUT"
