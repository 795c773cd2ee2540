#!/usr/bin/env python3
"""Prints each performance goal beside the figure measured for it.

Reads the Google Benchmark JSON files that scripts/bench-report.sh writes
(one per benchmark program) from the folder given as the argument.
"""
import json
import os
import sys


def load(folder):
    runs = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".json"):
            continue
        try:
            with open(os.path.join(folder, name)) as f:
                data = json.load(f)
        except (OSError, ValueError):
            continue
        for b in data.get("benchmarks", []):
            if b.get("error_occurred"):
                b = dict(b, _error=b.get("error_message", "error"))
            # Fixed iteration and repetition counts are not part of the name.
            key = "/".join(part for part in b.get("run_name", b["name"]).split("/")
                           if not part.startswith(("iterations:", "repeats:")))
            if b.get("run_type") == "aggregate":
                key += ":" + b.get("aggregate_name", "")
            runs[name[:-5] + "/" + key] = b
    return runs


def ms(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    return b["real_time"] * scale


# (goal, program/run name, how the figure is read, unit, bound, "max" or "min")
GOALS = [
    ("Frame logic: scheduler + actions, 10,000 running nodes",
     "bench_scene/BM_SchedulerAndActionsFrame/10000", ms, "ms a frame", 2.0, "max"),
    ("Touch dispatch among 1,000 listeners",
     "bench_scene_events/BM_TouchPhaseAmongListeners/1000", lambda b: b["us_per_phase"] * 1e6, "us a phase",
     100.0, "max"),
    ("QXBase touch dispatch, 500 nodes: began on the back-most",
     "bench_framework/BM_TouchBeganBackMost", lambda b: ms(b) * 1e3, "us a phase", 100.0, "max"),
    ("QXBase touch dispatch, 500 nodes: began on no node",
     "bench_framework/BM_TouchBeganMiss", lambda b: ms(b) * 1e3, "us a phase", 100.0, "max"),
    ("QXBase touch dispatch, 500 nodes: moved (drag)",
     "bench_framework/BM_TouchMovedDrag", lambda b: ms(b) * 1e3, "us a phase", 100.0, "max"),
    ("QXBase touch dispatch, 500 nodes: ended (click)",
     "bench_framework/BM_TouchEndedClick", lambda b: ms(b) * 1e3, "us a phase", 100.0, "max"),
    # The bound is the frame's own count of state changes + 1.
    ("Mixed frame (6 textures, 2 fonts, clip, particles): draw calls",
     "bench_render/BM_MixedFrameDrawCalls", lambda b: b["draw_calls"], "draw calls",
     lambda b: b["state_changes"] + 1, "max"),
    ("First touch after an addition / unchanged (interleaved), 500 QXBase nodes: began",
     "bench_framework/BM_FirstTouchAfterAddition/columns:25/rows:20/moved:0/manual_time", lambda b: b["ratio"], "x",
     2.0, "max"),
    ("First touch after an addition / unchanged (interleaved), 1,000 QXBase nodes: began",
     "bench_framework/BM_FirstTouchAfterAddition/columns:40/rows:25/moved:0/manual_time", lambda b: b["ratio"], "x",
     2.0, "max"),
    ("First touch after an addition / unchanged (interleaved), 2,000 QXBase nodes: began",
     "bench_framework/BM_FirstTouchAfterAddition/columns:50/rows:40/moved:0/manual_time", lambda b: b["ratio"], "x",
     2.0, "max"),
    ("First touch after an addition / unchanged (interleaved), 500 QXBase nodes: held finger moved",
     "bench_framework/BM_FirstTouchAfterAddition/columns:25/rows:20/moved:1/manual_time", lambda b: b["ratio"], "x",
     2.0, "max"),
    ("First touch after an addition / unchanged (interleaved), 2,000 QXBase nodes: held finger moved",
     "bench_framework/BM_FirstTouchAfterAddition/columns:50/rows:40/moved:1/manual_time", lambda b: b["ratio"], "x",
     2.0, "max"),
    ("Full-screen 1363x768 frame, 300 mixed sprites (median)",
     "bench_render/BM_FullScreenFrameOf300MixedSprites:median", ms, "ms", 8.0, "max"),
    ("Full-screen 300-sprite frame / its fill floor (interleaved)",
     "bench_render/BM_FullScreenFrameVersusFillFloor", lambda b: b["ratio"], "x", 1.3, "max"),
    ("Full-screen 300-sprite frame: engine render-thread CPU",
     "bench_render/BM_FullScreenFrameVersusFillFloor", lambda b: b["engine_cpu_ms"], "ms", 1.5, "max"),
    ("PNG decode + premultiply, 7 kinds: texture path / raw libpng (side by side)",
     "bench_render/BM_PngDecodeRatio", lambda b: b["ratio"], "x", 1.1, "max"),
    ("Skeleton read (60 bones, 12 animations) / raw rapidjson parse",
     "bench_anim/BM_ReadVersusRawParseRatio", lambda b: b["ratio"], "x", 2.0, "max"),
    ("20 skeletons of 30 bones updated and drawn (interleaved with empty frames)",
     "bench_anim/BM_Frame20Skeletons30Bones", lambda b: b["skeletons_ms"], "ms a frame", 1.0, "max"),
    ("Mixing 16 decoded sounds in real time",
     "bench_audio/BM_Mix16Sounds", lambda b: b["cpu_pct_of_core"], "% of a core", 5.0, "max"),
    ("Host frame overhead (not recording)",
     "bench_host/BM_HostFrameOverhead/0", ms, "ms a frame", 0.2, "max"),
    ("Host frame overhead (recording)",
     "bench_host/BM_HostFrameOverhead/1", ms, "ms a frame", 0.2, "max"),
    ("Preload, pictures not cached (cold): two workers / one (interleaved)",
     "bench_documents/BM_PreloadTwoWorkersVersusOne/cold/real_time", lambda b: b["speedup"], "x", 1.6, "min"),
    # Cached pictures leave mostly skeleton parses, which two plain threads of
    # this machine speed up by anything from 1.05x to 1.9x from run to run: the
    # goal is that two workers come as close as two plain threads with the same
    # work (the speed-up itself is printed below the table).
    ("Preload, pictures cached (warm): two workers / (scan + same work on two plain threads)",
     "bench_documents/BM_PreloadTwoWorkersVersusOne/warm/real_time",
     lambda b: b["two_workers_ms"] / (b["scan_ms"] + b["share_two_threads_ms"]), "x", 1.1, "max"),
    ("Document JSON: our reader / raw rapidjson DOM, same entry point (side by side)",
     "bench_documents/BM_ReadJsonVersusRawParse", lambda b: b["ratio"], "x", 1.3, "max"),
    ("1.2 MB scene document into its node tree / its raw parse (interleaved)",
     "bench_documents/BM_ReadLargeDocumentVersusRawParse", lambda b: b["ratio"], "x", 2.0, "max"),
    # Bound: the whole frame logic budget of a game.
    ("Document timeline, 50 bound nodes: one frame",
     "bench_documents/BM_DocumentTimeline50BoundNodes", lambda b: b["frame_ms"], "ms a frame", 1.0, "max"),
    ("Sound controller, 32 live channels: playing a key",
     "bench_shell/BM_PlayKeyAmong32LiveChannels", lambda b: ms(b) * 1e3, "us", 20.0, "max"),
    ("Sound controller, 32 live channels: one tick",
     "bench_shell/BM_TickAmong32LiveChannels", lambda b: ms(b) * 1e3, "us", 20.0, "max"),
    # Labels batched through the shared glyph pages.
    ("100 labels of one font, no sprites between them: draw calls",
     "bench_labels/BM_HundredLabelsOfOneFont", lambda b: b["draw_calls"], "draw calls", 2, "max"),
    ("1,000 sprites with 100 labels / the sprites alone (side by side)",
     "bench_labels/BM_ThousandSpritesWithHundredLabels", lambda b: b["ratio"], "x", 1.3, "max"),
    # The first change of a run also decodes the loading picture and first
    # draws it (the run's "first_ms").
    ("Scene change, game to game: own work beyond the fixed timings",
     "bench_shell_flow/BM_SceneChangeOwnWork/manual_time", lambda b: b["own_ms"], "ms", 50.0, "max"),
    ("Zoo map logic a frame: zoom step, visitors, hints (scheduler update)",
     "bench_map/BM_MapLogicFrame", lambda b: b["logic_ms"], "ms a frame", 1.0, "max"),
    ("Zoo map frame drawn headless / its fill floor",
     "bench_map/BM_MapFrameVersusFillFloor", lambda b: b["ratio"], "x", 1.3, "max"),
    # The mini-games, each over the busiest second of its win script played
    # through the host (bench/games/GameFrameBench.cpp).
    ("P001 bird rap: game logic a frame, busiest second of the win script",
     "bench_games/BM_GameFrames/P001", lambda b: b["logic_ms"], "ms a frame", 1.0, "max"),
    ("P001 bird rap: frame drawn headless 1363x768 / its fill floor, same second",
     "bench_games/BM_GameFrames/P001", lambda b: b["ratio"], "x", 1.3, "max"),
    ("P002 peacock: game logic a frame, busiest second of the win script",
     "bench_games/BM_GameFrames/P002", lambda b: b["logic_ms"], "ms a frame", 1.0, "max"),
    ("P002 peacock: frame drawn headless 1363x768 / its fill floor, same second",
     "bench_games/BM_GameFrames/P002", lambda b: b["ratio"], "x", 1.3, "max"),
    ("P003 hair salon: game logic a frame, busiest second of the win script",
     "bench_games/BM_GameFrames/P003", lambda b: b["logic_ms"], "ms a frame", 1.0, "max"),
    ("P003 hair salon: frame drawn headless 1363x768 / its fill floor, same second",
     "bench_games/BM_GameFrames/P003", lambda b: b["ratio"], "x", 1.3, "max"),
    # After a warm-up round trip to each game.
    ("200 title-game-title round trips: resident set growth",
     "bench_round_trips/BM_TitleGameTitleRoundTrips", lambda b: b["growth_pct"], "%", 2.0, "max"),
]


def fmt(v):
    if v >= 100:
        return "%.0f" % v
    if v >= 10:
        return "%.1f" % v
    return "%.3g" % v


def main():
    folder = sys.argv[1]
    runs = load(folder)
    over = missing = 0
    width = max(len(g[0]) for g in GOALS)
    print("%-*s  %12s  %14s  %s" % (width, "goal", "measured", "bound", "result"))
    for goal, key, read, unit, bound, kind in GOALS:
        b = runs.get(key)
        if b is None or "_error" in b:
            missing += 1
            why = b["_error"] if b else "not measured"
            print("%-*s  %12s  %14s  MISSING (%s)" % (width, goal, "-", "", why))
            continue
        try:
            value = float(read(b))
            # A bound may be read from the run itself.
            if callable(bound):
                bound = float(bound(b))
        except (KeyError, TypeError, ValueError):
            missing += 1
            print("%-*s  %12s  %14s  MISSING (no figure in %s)" % (width, goal, "-", "", key))
            continue
        ok = value <= bound if kind == "max" else value >= bound
        over += not ok
        limit = ("<= " if kind == "max" else ">= ") + fmt(bound) + " " + unit
        print("%-*s  %12s  %14s  %s" % (width, goal, fmt(value) + " " + unit if unit != "x" else fmt(value) + "x",
                                        limit.replace(" x", "x"), "within" if ok else "OVER"))
    print("%d goals: %d within, %d over, %d missing" % (len(GOALS), len(GOALS) - over - missing, over, missing))
    # A preload on two workers can go no faster than the document's scan
    # followed by the workers' share (decodes, skeleton parses) split evenly
    # over the two; two plain threads show what the machine gave at the time.
    for state in ("cold", "warm"):
        p = runs.get("bench_documents/BM_PreloadTwoWorkersVersusOne/%s/real_time" % state)
        if p and "_error" not in p and "ceiling" in p:
            print("preload %s: two workers %sx one; on this machine: scan %s ms, then the workers' share %s ms on"
                  " one thread (two plain threads %sx), so two workers at most %sx"
                  % (state, fmt(p["speedup"]), fmt(p["scan_ms"]), fmt(p["share_one_thread_ms"]),
                     fmt(p["plain_speedup"]), fmt(p["ceiling"])))
    # The two frames behind the labels' ratio.
    lb = runs.get("bench_labels/BM_ThousandSpritesWithHundredLabels")
    if lb and "_error" not in lb and "with_labels_ms" in lb:
        print("labels frame, median: %s ms with 100 labels, %s ms the 1,000 sprites alone (%d and %d draw calls)"
              % (fmt(lb["with_labels_ms"]), fmt(lb["sprites_alone_ms"]), lb["draw_calls_with_labels"],
                 lb["draw_calls_sprites_alone"]))
    # Where each game's busiest second lies, and its frames behind the ratio.
    for game in ("P001", "P002", "P003"):
        g = runs.get("bench_games/BM_GameFrames/" + game)
        if g and "_error" not in g and "stretch_s" in g:
            print("%s busiest second from %s s of its win script: logic median %s ms (worst %s ms), frame %s ms"
                  " (render thread: engine %s ms, GL driver %s ms; %d draw calls), floor %s ms, %s screens covered"
                  % (game, fmt(g["stretch_s"]), fmt(g["logic_ms"]), fmt(g["logic_max_ms"]), fmt(g["frame_ms"]),
                     fmt(g.get("engine_cpu_ms", 0)), fmt(g.get("driver_cpu_ms", 0)), g.get("draw_calls", 0),
                     fmt(g["floor_ms"]), fmt(g["screens"])))
    sys.exit(2 if missing else 1 if over else 0)


if __name__ == "__main__":
    main()
