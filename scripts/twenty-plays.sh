#!/usr/bin/env bash
# Twenty plays of each mini-game in one process: its win script looped
# through the zoo map by the host, headless at 341x192
# (bench/games/TwentyPlaysBench.cpp).
# Prints each game's growth of the resident set from the end of its first play
# to the end of its twentieth beside the bound (under 2 %). A few minutes a
# game, so neither the test suite nor the bench report runs it.
#
#   scripts/twenty-plays.sh [GAME...]     e.g. P003; default every game
#
# Build folder BUILD_DIR (default "build"). Exit status 0 when every game is
# within the bound, 1 when one is over, 2 when a loop did not play through.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"

./scripts/setup.sh
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target bench_game_plays zoo_resources >/dev/null

# Each game in a process of its own, side by side.
bin="$BUILD_DIR/bench/games/bench_game_plays"
games=("$@")
if [ ${#games[@]} -eq 0 ]; then
    mapfile -t games < <("$bin" --benchmark_list_tests | sed -n 's|^BM_TwentyPlays/\([^/]*\)/.*|\1|p')
fi
OUT="$BUILD_DIR/bench-results"
mkdir -p "$OUT"
pids=()
for game in "${games[@]}"; do
    "$bin" --benchmark_filter="BM_TwentyPlays/$game/" --benchmark_format=json \
        --benchmark_out="$OUT/twenty-plays-$game.json" --benchmark_out_format=json \
        >/dev/null 2>"$OUT/twenty-plays-$game.err" &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done
files=()
for game in "${games[@]}"; do files+=("$OUT/twenty-plays-$game.json"); done
exec python3 - "${files[@]}" <<'PY'
import json
import sys

status = 0
print("%-6s %10s %10s %10s %8s %6s  %s" % ("game", "first kB", "tenth kB", "last kB", "growth", "plays", "bound 2 %"))
for path in sys.argv[1:]:
    game = path.rsplit("twenty-plays-", 1)[1][:-5]
    try:
        with open(path) as f:
            runs = json.load(f).get("benchmarks", [])
    except (OSError, ValueError):
        runs = []
    if not runs:
        print("%-6s no result (see %s)" % (game, path[:-5] + ".err"))
        status = 2
        continue
    b = runs[0]
    if b.get("error_occurred"):
        print("%-6s failed: %s" % (game, b.get("error_message", "")))
        status = 2
        continue
    growth = b["growth_pct"]
    mark = "within" if growth < 2.0 else "OVER"
    if mark == "OVER" and status == 0:
        status = 1
    print("%-6s %10.0f %10.0f %10.0f %7.2f%% %6.0f  %s" % (game, b["rss_first_kb"], b["rss_tenth_kb"],
                                                          b["rss_last_kb"], growth, b["plays"], mark))
sys.exit(status)
PY
