#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite,
# then the same suite under the sanitizers:
#   1. plain build (BUILD_DIR, default "build"): every test, fuzz corpus
#      replays and the crash-safe settings test included (first and fastest);
#      the build itself compiles every header on its own (tests/headers,
#      target zoo_header_check) and fails on one that does not;
#   2. in parallel, each in its own build folder:
#      - build-asan: the whole suite under AddressSanitizer +
#        UndefinedBehaviorSanitizer, leak checks on;
#      - build-tsan: the tests that run threads (caches, texture loading,
#        preloading, audio mixing, workers, platform answers from other
#        threads, the bridge through the Java VM) under ThreadSanitizer.
# ZOO_SANITIZERS=0 skips step 2. A failing step fails the script; the
# sanitizer logs are in build-asan/test.log and build-tsan/test.log.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

./scripts/setup.sh

BUILD_DIR="${BUILD_DIR:-build}"
JOBS="${JOBS:-$(nproc)}"
# The software GL driver rasterises on the calling thread: the tests already
# run one per core, and the driver's own raster threads cost a drawing test
# up to half again its processor time in handing work over.
export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j "$JOBS"
ctest --test-dir "$BUILD_DIR" -j "$JOBS" --output-on-failure --timeout 300

if [ "${ZOO_SANITIZERS:-1}" = "0" ]; then
    exit 0
fi

# The test executables that start threads; the thread-sanitizer build makes
# only these (ctest skips the placeholders of the others).
TSAN_TESTS=(
    engine_base_tests engine_data_tests engine_scene_tests engine_render_tests engine_anim_tests
    engine_audio_tests engine_runtime_tests framework_core_tests framework_documents_tests
    framework_skeleton_tests framework_platform_tests tools_resgen_tests shell_flow_tests
    zoo_java_bridge_test
)

# intercept_tls_get_addr=0: the leak checker's thread scan otherwise crashes
# ("Tracer caught signal 11") on the dynamic thread-local storage of the GL
# driver's threads, a fault of the sanitizer runtime, not of the program.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="suppressions=$ROOT/tests/engine/render/tsan-mesa.supp detect_deadlocks=0 halt_on_error=1 second_deadlock_stack=1"

# Both builds share the cores; each ninja gets all of them, as the
# compilations of one overlap the links and test runs of the other.
sanitizer() {  # sanitizer NAME KIND [TARGETS...]
    local dir=build-$1 kind=$2
    shift 2
    mkdir -p "$dir"
    {
        cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOO_SANITIZE="$kind" >/dev/null &&
        if [ $# -gt 0 ]; then
            cmake --build "$dir" -j "$JOBS" --target "$@"
        else
            cmake --build "$dir" -j "$JOBS"
        fi &&
        ctest --test-dir "$dir" -j "$JOBS" --output-on-failure --timeout 900 "${CTEST_FILTER[@]}"
    } > "$dir/test.log" 2>&1
}

started=$SECONDS
CTEST_FILTER=()
sanitizer asan address & asan=$!
# Only the programs built: the placeholders of the others, the corpus replays,
# the window test and the host scripts (label "script", the host program is
# not built here) are left to the other builds.
CTEST_FILTER=(-E '_NOT_BUILT$|^fuzz_replay\.|^app_host_window_tests$' -LE '^script$')
sanitizer tsan thread zoo_resources "${TSAN_TESTS[@]}" & tsan=$!
status=0
wait $asan || { status=1; echo "address sanitizer: FAILED"; }
wait $tsan || { status=1; echo "thread sanitizer: FAILED"; }
for run in asan tsan; do
    echo "---- build-$run"
    grep -E "tests passed|Total Test time" build-$run/test.log || true
    if [ $status -ne 0 ]; then
        grep -E "\*\*\*Failed|\*\*\*Exception|Timeout|Not Run|SUMMARY: |ERROR: |runtime error|error:" build-$run/test.log | head -40 || true
    fi
done
echo "sanitizer builds: $((SECONDS - started)) s"
exit $status
