#!/usr/bin/env bash
# Runs one libFuzzer target for a number of executions.
#
#   scripts/fuzz.sh TARGET [EXECUTIONS] [JOBS]
#
# TARGET is a name of fuzz/CMakeLists.txt (json, plist, atlas, skeleton, image,
# sound, particle, font, tilemap, curves, timeline, layout1, layout2, preload,
# shapes).
# EXECUTIONS (default 1000000) are shared out over JOBS processes (default 1),
# each with its own seed, all growing one working corpus that starts from
# fuzz/corpus/TARGET (the committed corpus is not written to). Builds with
# clang into FUZZ_BUILD_DIR (default build-fuzz). Findings (crash-*, leak-*,
# timeout-*, oom-*) go to FUZZ_BUILD_DIR/findings/TARGET/; the script exits
# non-zero when there is one, and prints the executions run.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

TARGET="${1:?usage: scripts/fuzz.sh TARGET [EXECUTIONS] [JOBS]}"
EXECUTIONS="${2:-1000000}"
JOBS="${3:-1}"
BUILD_DIR="${FUZZ_BUILD_DIR:-build-fuzz}"

./scripts/setup.sh
# Several runs may start at once: the configure and build steps take turns.
mkdir -p "$BUILD_DIR"
(
    flock 9
    if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
        CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DZOO_FUZZ=ON -DZOO_BUILD_TESTS=OFF -DZOO_BUILD_BENCH=OFF >/dev/null
    fi
    cmake --build "$BUILD_DIR" -j "$(nproc)" --target "fuzz_$TARGET" >/dev/null
) 9>"$BUILD_DIR/.build-lock"

BIN="$BUILD_DIR/fuzz/fuzz_$TARGET"
WORK="$BUILD_DIR/corpus-work/$TARGET"
FINDINGS="$BUILD_DIR/findings/$TARGET"
LOGS="$BUILD_DIR/logs/$TARGET"
mkdir -p "$WORK" "$FINDINGS" "$LOGS"
rm -f "$LOGS"/*.log

# Documents and images are the largest inputs; the rest are text files of a
# few KB.
case "$TARGET" in
    layout1|layout2|timeline|preload) MAX_LEN=65536 ;;
    *) MAX_LEN=16384 ;;
esac

# The sanitizer runtime of Debian's clang misreads some dynamic TLS blocks
# (those of the GL driver, loaded at run time) as an old glibc layout, and the
# leak checker then dies in the middle of a run ("Tracer caught signal 11").
# Without that interception the leak checks work.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0"

per=$(( (EXECUTIONS + JOBS - 1) / JOBS ))
pids=()
for ((j = 0; j < JOBS; ++j)); do
    "$BIN" -runs="$per" -seed=$((1000 + j)) -max_len="$MAX_LEN" -timeout=10 -rss_limit_mb=2048 \
        -malloc_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$FINDINGS/" \
        "$WORK" "$ROOT/fuzz/corpus/$TARGET" > "$LOGS/job$j.log" 2>&1 &
    pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done

total=0
for log in "$LOGS"/job*.log; do
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    total=$((total + ${n:-0}))
done
echo "fuzz $TARGET: $total executions in $JOBS job(s); working corpus $(ls "$WORK" | wc -l) inputs"
found=$(ls "$FINDINGS" | wc -l)
if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    echo "fuzz $TARGET: FINDINGS in $FINDINGS (logs in $LOGS)"
    ls "$FINDINGS"
    exit 1
fi
