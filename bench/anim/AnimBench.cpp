// Skeletal runtime speed: reading a 60-bone, 12-animation skeleton beside a
// plain rapidjson parse of the same text (bound: 2x), and a frame that updates
// and draws 20 skeletons of 30 bones headless, timed interleaved with an
// empty frame (bound: 1 ms).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <rapidjson/document.h>

#include "bench/support/BenchWorld.h"
#include "engine/anim/Atlas.h"
#include "engine/anim/SkeletonJson.h"
#include "engine/anim/SkeletonNode.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/base/Threads.h"
#include "engine/data/FileUtils.h"
#include "engine/render/GL.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

namespace {

// Maps a draw from the engine's shared generator onto lo to hi: a draw of 0.5 for real(10, 80)
// gives 45.
double real(double lo, double hi) { return lo + (hi - lo) * ze::Random::instance().uniform01(); }

// A skeleton like the ones the games use: a bone tree from "root", one region
// slot per second bone, a bounding box, two skins, events, and animations with
// rotate / translate / scale keys (Bezier and stepped curves), slot colour and
// attachment keys and events.
std::string skeletonJson(int boneCount, int animationCount, int keys) {
    // The fixed seed makes equal arguments give equal text, so the 60-bone benchmarks all measure
    // the same document. It reseeds the shared generator, which affects later users of it in the
    // process.
    ze::Random::instance().seed(11);
    std::string s;
    s.reserve(1 << 20);
    char buf[256];
    s += "{\"skeleton\":{\"hash\":\"bench\",\"spine\":\"3.6\",\"width\":300,\"height\":400},\"bones\":[{\"name\":\"root\"}";
    for (int b = 1; b < boneCount; ++b) {
        // The first three bones hang from the root and later ones pick a parent with a lower
        // index, so a parent is written before its children. Index 0 is the root, which has its
        // own name rather than a number.
        int parent = b < 4 ? 0 : ze::Random::instance().nextInt(b);
        std::snprintf(buf, sizeof buf,
                      ",{\"name\":\"bone%d\",\"parent\":\"%s%d\",\"length\":%.2f,\"x\":%.2f,\"y\":%.2f,\"rotation\":%.2f}",
                      b, parent ? "bone" : "root", parent, real(10, 80), real(-40, 40), real(-40, 40), real(-180, 180));
        // Replaces the text just formatted, since "root0" is not a bone. Bones under the root also
        // go without a rotation.
        if (!parent) std::snprintf(buf, sizeof buf,
                                   ",{\"name\":\"bone%d\",\"parent\":\"root\",\"length\":%.2f,\"x\":%.2f,\"y\":%.2f}", b,
                                   real(10, 80), real(-40, 40), real(-40, 40));
        s += buf;
    }
    s += "],\"slots\":[";
    int slotCount = boneCount / 2;
    for (int k = 0; k < slotCount; ++k) {
        // Slots sit on the odd bones: slot0 on bone1, slot1 on bone3, and with 60 bones slot29 on
        // bone59. Attachment names repeat after eight, matching the eight regions of atlasText().
        std::snprintf(buf, sizeof buf, "%s{\"name\":\"slot%d\",\"bone\":\"bone%d\",\"attachment\":\"part%d\"}", k ? "," : "",
                      k, 1 + k * 2 % (boneCount - 1), k % 8);
        s += buf;
    }
    // The leading comma relies on at least one region slot before it, so boneCount must be 2 or
    // more.
    s += ",{\"name\":\"box\",\"bone\":\"bone1\",\"attachment\":\"box\"}],\"skins\":{\"default\":{";
    for (int k = 0; k < slotCount; ++k) {
        std::snprintf(buf, sizeof buf,
                      "%s\"slot%d\":{\"part%d\":{\"x\":%.2f,\"y\":%.2f,\"rotation\":%.2f,\"width\":32,\"height\":32}}",
                      k ? "," : "", k, k % 8, real(-10, 10), real(-10, 10), real(-90, 90));
        s += buf;
    }
    s += ",\"box\":{\"box\":{\"type\":\"boundingbox\",\"vertexCount\":6,\"vertices\":[-50,-50,0,-70,50,-50,50,50,0,70,-50,50]}}},"
         "\"alt\":{";
    // The second skin covers slots 0, 3, 6 and so on, and takes its picture from the next region:
    // in slot3 the attachment part3 uses the path part4, and in slot15 part7 wraps round to part0.
    for (int k = 0; k < slotCount; k += 3) {
        std::snprintf(buf, sizeof buf, "%s\"slot%d\":{\"part%d\":{\"path\":\"part%d\",\"width\":32,\"height\":32}}",
                      k ? "," : "", k, k % 8, (k + 1) % 8);
        s += buf;
    }
    // The three events are declared here because each animation's event timeline below refers to
    // them by name.
    s += "}},\"events\":{\"stop\":{},\"emptyOn\":{\"int\":1},\"sound\":{\"string\":\"Common:sfx_04\"}},\"animations\":{";
    for (int a = 0; a < animationCount; ++a) {
        std::snprintf(buf, sizeof buf, "%s\"anim%02d\":{\"bones\":{", a ? "," : "", a);
        s += buf;
        float duration = 0.5f;
        for (int b = 1; b < boneCount; ++b) {
            std::snprintf(buf, sizeof buf, "%s\"bone%d\":{\"rotate\":[", b > 1 ? "," : "", b);
            s += buf;
            for (int k = 0; k < keys; ++k) {
                // Spreads the keys evenly from 0 to duration: with 6 keys they fall at 0, 0.1,
                // 0.2, 0.3, 0.4 and 0.5 s. It needs at least two keys, as the divisor is keys - 1.
                float t = duration * k / (keys - 1);
                // Keys 1, 4, 7 and so on carry a Bezier curve; the others leave the curve out and
                // so interpolate linearly.
                if (k % 3 == 1)
                    std::snprintf(buf, sizeof buf, "%s{\"time\":%.4f,\"angle\":%.2f,\"curve\":[0.25,0,0.75,1]}", k ? "," : "",
                                  t, real(-30, 30));
                else
                    std::snprintf(buf, sizeof buf, "%s{\"time\":%.4f,\"angle\":%.2f}", k ? "," : "", t, real(-30, 30));
                s += buf;
            }
            s += "],\"translate\":[";
            for (int k = 0; k < keys; ++k) {
                float t = duration * k / (keys - 1);
                std::snprintf(buf, sizeof buf, "%s{\"time\":%.4f,\"x\":%.2f,\"y\":%.2f%s}", k ? "," : "", t, real(-5, 5),
                              real(-5, 5), k == 2 ? ",\"curve\":\"stepped\"" : "");
                s += buf;
            }
            s += "]";
            // Every fourth bone also gets scale keys: bones 4 to 56 of a 60-bone skeleton, 14 in
            // all.
            if (b % 4 == 0) {
                s += ",\"scale\":[";
                for (int k = 0; k < keys; ++k) {
                    float t = duration * k / (keys - 1);
                    std::snprintf(buf, sizeof buf, "%s{\"time\":%.4f,\"x\":%.3f,\"y\":%.3f}", k ? "," : "", t, real(0.9, 1.1),
                                  real(0.9, 1.1));
                    s += buf;
                }
                s += "]";
            }
            s += "}";
        }
        // These times are written out by hand and end at 0.5 s, so they go with the duration
        // above. The slot names are fixed as well: slot3 exists only from 8 bones upwards.
        s += "},\"slots\":{\"slot0\":{\"color\":[{\"time\":0,\"color\":\"ffffffff\"},{\"time\":0.5,\"color\":\"ff8080c0\"}],"
             "\"attachment\":[{\"time\":0,\"name\":\"part0\"},{\"time\":0.25,\"name\":null},{\"time\":0.4,\"name\":\"part0\"}]}},"
             "\"drawOrder\":[{\"time\":0.2,\"offsets\":[{\"slot\":\"slot3\",\"offset\":2}]},{\"time\":0.4}],"
             "\"events\":[{\"time\":0.1,\"name\":\"sound\"},{\"time\":0.3,\"name\":\"stop\"},{\"time\":0.45,\"name\":\"emptyOn\"}]}";
    }
    s += "}}";
    return s;
}

// Eight regions of 32 by 32 in rows of four: part5 lies at (32, 32). Together they fill 128 by 64,
// the size of the page image that Files writes, so a change here must be made there too.
std::string atlasText() {
    std::string s = "\nbench.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    char buf[160];
    for (int k = 0; k < 8; ++k) {
        std::snprintf(buf, sizeof buf, "part%d\n  rotate: false\n  xy: %d, %d\n  size: 32, 32\n  orig: 32, 32\n  offset: 0, 0\n  index: -1\n",
                      k, (k % 4) * 32, (k / 4) * 32);
        s += buf;
    }
    return s;
}

// The page image in a temporary folder, and the atlas parsed on a worker (so
// no texture is needed for reading).
struct Files {
    // Writes the page first and then parses the atlas that names it. The folder name is unique to
    // the run, so parallel runs do not share files.
    Files() {
        char tmpl[] = "/tmp/zoo-anim-bench-XXXXXX";
        folder = mkdtemp(tmpl);
        ze::RefPtr<ze::Image> image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
        image->initWithSize(128, 64, false);
        // Steps through the pixels four bytes at a time. The casts keep the low byte, giving a
        // repeating pattern in the first two channels, while the fourth stays at 255.
        for (size_t i = 0; i < image->getDataLen(); i += 4) {
            uint8_t* p = image->getData() + i;
            p[0] = static_cast<uint8_t>(i * 7);
            p[1] = static_cast<uint8_t>(i * 3);
            p[2] = 200;
            p[3] = 255;
        }
        image->saveToFile(folder + "/bench.png");
        // The thread is joined at once, so atlas is set before the constructor returns and nothing
        // runs at the same time as it.
        std::thread([this] { atlas = ze::Atlas::createFromText(atlasText(), folder, "bench.atlas"); }).join();
    }
    ~Files() {
        // Lets go of the atlas before the folder holding its page is deleted.
        atlas = nullptr;
        ze::FileUtils::getInstance()->removeDirectory(folder);
    }
    std::string folder;
    ze::RefPtr<ze::Atlas> atlas;
};

// Built on first use and shared by the benchmarks that read skeletons; a run filtered to the raw
// parse creates no folder. The folder is removed when the static is destroyed at normal process
// exit.
Files& files() {
    static Files f;
    return f;
}

void BM_RawRapidjsonParse(benchmark::State& state) {
    // Generated outside the loop, so writing the text is not timed.
    std::string text = skeletonJson(60, 12, 6);
    for (auto _ : state) {
        // Declared inside the loop, so allocating and freeing the document count towards the time,
        // as they do for the skeleton data in the next benchmark.
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(doc.IsObject());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RawRapidjsonParse)->Unit(benchmark::kMicrosecond);

void BM_ReadSkeleton60Bones12Animations(benchmark::State& state) {
    std::string text = skeletonJson(60, 12, 6);
    // The reader takes a bare pointer; the static in files() keeps the atlas alive for the whole
    // run.
    ze::SkeletonJson reader(files().atlas.get());
    for (auto _ : state) {
        ze::RefPtr<ze::SkeletonData> data = reader.readSkeletonData(text);
        if (!data) {
            state.SkipWithError(reader.getError().c_str());
            return;
        }
        benchmark::DoNotOptimize(data.get());
    }
    // Total bytes over all iterations, from which the library works out the bytes per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["json_kb"] = static_cast<double>(text.size()) / 1024;
}
BENCHMARK(BM_ReadSkeleton60Bones12Animations)->Unit(benchmark::kMicrosecond);

// Both in one loop: ratio = our read / the raw parse.
void BM_ReadVersusRawParseRatio(benchmark::State& state) {
    std::string text = skeletonJson(60, 12, 6);
    ze::SkeletonJson reader(files().atlas.get());
    double raw = 0, ours = 0;
    using clock = std::chrono::steady_clock;
    // Timing both parses in turn within one loop lets changes in machine speed fall on both sides
    // alike.
    for (auto _ : state) {
        auto t0 = clock::now();
        {
            // The inner block frees the document before t1 is taken, so its teardown is part of
            // the raw time.
            rapidjson::Document doc;
            doc.Parse(text.data(), text.size());
            benchmark::DoNotOptimize(doc.IsObject());
        }
        auto t1 = clock::now();
        ze::RefPtr<ze::SkeletonData> data = reader.readSkeletonData(text);
        benchmark::DoNotOptimize(data.get());
        auto t2 = clock::now();
        raw += std::chrono::duration<double>(t1 - t0).count();
        ours += std::chrono::duration<double>(t2 - t1).count();
    }
    // Both sums cover the same iterations, so they need no averaging: 30 ms against 20 ms in total
    // gives 1.5. The bound is reported beside the ratio and does not make the run fail.
    state.counters["ratio"] = raw > 0 ? ours / raw : 0;
    state.counters["bound_ratio"] = 2.0;
}
BENCHMARK(BM_ReadVersusRawParseRatio)->Unit(benchmark::kMicrosecond);

// Frames of 20 skeletons of 30 bones (15 region slots each), every bone keyed,
// timed interleaved with empty frames of the same world: in turn, one frame
// with the skeletons running and drawn, then one with them paused and hidden
// (the clear and the wait for the rasteriser only). skeletons_ms = the median
// skeleton frame less the median empty frame.
void BM_Frame20Skeletons30Bones(benchmark::State& state) {
    ze::RefPtr<ze::SkeletonData> data;
    {
        // The block ends the reader early. The data is declared before the world and is therefore
        // destroyed after it, outliving the nodes made from it.
        ze::SkeletonJson reader(files().atlas.get());
        data = reader.readSkeletonData(skeletonJson(30, 2, 5));
    }
    zb::BenchWorld world(640, 480, true);
    if (!world.ok || !data) {
        state.SkipWithError("no headless GL context or no skeleton");
        return;
    }
    std::vector<ze::SkeletonNode*> nodes;
    ze::Node* holder = ze::Node::create();
    world.scene->addChild(holder);
    // Lays the nodes out five to a row: the last one, i = 19, is at (560, 390), inside the 640 by
    // 480 view.
    for (int i = 0; i < 20; ++i) {
        ze::SkeletonNode* node = ze::SkeletonNode::createWithData(data.get());
        node->setPosition(40.0f + (i % 5) * 130, 60.0f + (i / 5) * 110);
        node->setScale(0.5f);
        // Even nodes play anim01 and odd ones anim00, with start times 0.05 s apart, so the
        // skeletons are not all in the same pose.
        node->setAnimation(0, i % 2 ? "anim00" : "anim01", true)->setTrackTime(0.05f * i);
        holder->addChild(node);
        nodes.push_back(node);
    }
    // One frame goes by untimed, which keeps first-frame work out of the samples.
    world.frame();
    using clock = std::chrono::steady_clock;
    auto timed = [&world]() {
        const auto t0 = clock::now();
        world.frame();
        return std::chrono::duration<double, std::milli>(clock::now() - t0).count();
    };
    std::vector<double> full, empty;
    uint32_t drawCalls = 0;
    // An iteration holds two frames plus the switching between them, so the time the library
    // prints is not the result; the counters are.
    for (auto _ : state) {
        full.push_back(timed());
        // Read before the empty frame runs, because the statistics describe the last frame.
        drawCalls = ze::Renderer::getInstance()->getLastFrameStats().drawCalls;
        holder->setVisible(false);
        for (ze::SkeletonNode* n : nodes) n->pause();
        empty.push_back(timed());
        // Undoes the hiding and pausing, so the next iteration starts with a full frame again.
        holder->setVisible(true);
        for (ze::SkeletonNode* n : nodes) n->resume();
    }
    // Takes a copy, since sorting would reorder the samples. An even count averages the middle
    // pair: for 300 samples, those at indices 149 and 150. No samples gives 0.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    const double f = median(full), e = median(empty);
    state.counters["frame_ms"] = f;
    state.counters["empty_frame_ms"] = e;
    state.counters["skeletons_ms"] = f - e;
    state.counters["bound_ms"] = 1;
    state.counters["draw_calls"] = drawCalls;
}
// The fixed count yields 300 samples of each kind of frame, however long a frame takes.
BENCHMARK(BM_Frame20Skeletons30Bones)->Unit(benchmark::kMillisecond)->Iterations(300);

// The update part alone (animation state, pose, world transforms), no GL.
void BM_Update20Skeletons30Bones(benchmark::State& state) {
    ze::SkeletonJson reader(files().atlas.get());
    ze::RefPtr<ze::SkeletonData> data = reader.readSkeletonData(skeletonJson(30, 2, 5));
    if (!data) {
        state.SkipWithError("no skeleton");
        return;
    }
    // States point at their state data, so each object is held by unique_ptr: its address stays
    // the same while the vectors grow. The vectors are destroyed in reverse order, the states
    // before the state data they use.
    std::vector<std::unique_ptr<ze::Skeleton>> skeletons;
    std::vector<std::unique_ptr<ze::AnimationStateData>> stateData;
    std::vector<std::unique_ptr<ze::AnimationState>> states;
    for (int i = 0; i < 20; ++i) {
        skeletons.push_back(std::make_unique<ze::Skeleton>(data.get()));
        stateData.push_back(std::make_unique<ze::AnimationStateData>(data.get()));
        states.push_back(std::make_unique<ze::AnimationState>(stateData.back().get()));
        states.back()->setAnimation(0, i % 2 ? "anim00" : "anim01", true);
    }
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            // The order matters: time moves on, the animation then sets the local pose, and the
            // world transforms are worked out from that pose. One iteration is one 60 Hz step for
            // all 20 skeletons.
            states[i]->update(1.0f / 60);
            states[i]->apply(*skeletons[i]);
            skeletons[i]->updateWorldTransform();
        }
    }
    // The time is printed in microseconds, so this bound corresponds to 1000 in that column.
    state.counters["bound_ms"] = 1;
}
BENCHMARK(BM_Update20Skeletons30Bones)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
