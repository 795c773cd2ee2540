// Scene documents built into node trees, over generated layout-2 documents
// written to a temporary folder (removed at exit) that use the pictures of
// the build's generated resources:
//   - a large scene document (1.2 MB, about 3,000 nodes of the usual kinds:
//     sprites, image views, buttons, labels, layers, plain nodes, with a
//     timeline) read into its node tree with every picture already in the
//     texture cache, against the raw rapidjson parse of the same file (the
//     entry point and flags the reader uses), timed interleaved (bound: 2x);
//   - the document timeline of a scene with 50 bound nodes, each with tweened
//     position, scale, rotation skew, colour and opacity key frames, playing
//     in a loop: the time one frame of it takes (the scheduler's tick, which
//     runs it); bound: the 1 ms that a game's whole frame logic may take.
// Part of bench_documents.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include <rapidjson/document.h>

#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/base/Threads.h"
#include "engine/data/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "framework/QXActionTimeline.h"
#include "framework/QXLayerJson.h"

namespace {

#ifdef ZOO_BENCH_RESOURCES
constexpr const char* kTreeResources = ZOO_BENCH_RESOURCES;
#else
constexpr const char* kTreeResources = "";
#endif

using Clock = std::chrono::steady_clock;

// The modulo keeps the number between 1 and 40 for non-negative k: 0 gives pic01, 39 gives pic40
// and 40 starts again at pic01. Node ids can therefore grow freely while the document still names
// just 40 pictures, the same 40 that the reading benchmark loads beforehand.
std::string pictureName(int k) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "fixtures/images/bench/pic%02d.png", 1 + k % 40);
    return buf;
}

// Writes layout-2 documents.
class DocumentWriter {
public:
    // The large scene: nodes until the text reaches targetBytes.
    std::string scene(size_t targetBytes) {
        // Reseeding the shared generator makes the document independent of numbers drawn earlier.
        // Adding, dropping or reordering a draw changes everything written after it.
        ze::Random::instance().seed(17);
        out_.clear();
        // The size is tested only between top-level nodes, so the last one, with all its
        // descendants, may run past targetBytes. The extra 64 KB leaves room for that.
        out_.reserve(targetBytes + 65536);
        begin("bench_scene", 120);
        for (int t = 0; t < 200; ++t) {
            if (t) out_ += ',';
            // The tags run 1, 8, 15 and so on up to 1 + 199 * 7 = 1394. Nodes carry the tag 1 +
            // id, so these timelines name every seventh node, and the scene needs at least 1,394
            // nodes for each to have one.
            timeline(1 + t * 7, "Position", t);
        }
        middle("bench_scene");
        int n = 0;
        while (out_.size() < targetBytes) {
            if (n++) out_ += ',';
            node(0);
        }
        end();
        return out_;
    }

    // 50 sprites, each bound to five tweened timelines.
    std::string timelines(int nodes) {
        ze::Random::instance().seed(19);
        out_.clear();
        begin("bench_timeline", 120);
        static const char* properties[] = {"Position", "Scale", "RotationSkew", "CColor", "Alpha"};
        for (int i = 0; i < nodes; ++i)
            for (int p = 0; p < 5; ++p) {
                // One comma rule serves both loops: it is skipped only for the very first
                // timeline, where i and p are both 0.
                if (i || p) out_ += ',';
                timeline(1 + i, properties[p], i * 5 + p);
            }
        middle("bench_timeline");
        for (int i = 0; i < nodes; ++i) {
            if (i) out_ += ',';
            // The tag 1 + i must match the one passed to timeline() above, since it is what ties a
            // sprite to its five timelines. The benchmark later looks up the name animated_0 to
            // see whether its node moves.
            out_ += "{\"Name\":\"animated_" + std::to_string(i) + "\",\"ActionTag\":" + std::to_string(1 + i) + ",";
            out_ += "\"FileData\":{\"Type\":\"Normal\",\"Path\":\"" + pictureName(i) + "\",\"Plist\":\"\"},";
            general();
            out_ += "\"ctype\":\"SpriteObjectData\"}";
        }
        end();
        return out_;
    }

private:
    double real(double lo, double hi) { return lo + (hi - lo) * ze::Random::instance().uniform01(); }
    int integer(int n) { return ze::Random::instance().nextInt(n); }
    // Values are written with two decimals, and no comma follows: as with point() and color(), the
    // caller places the separators.
    void number(const char* key, double v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "\"%s\":%.2f", key, v);
        out_ += buf;
    }
    void point(const char* key, const char* x, double vx, const char* y, double vy) {
        out_ += '"';
        out_ += key;
        out_ += "\":{";
        number(x, vx);
        out_ += ',';
        number(y, vy);
        out_ += '}';
    }
    void color(const char* key) {
        out_ += '"';
        out_ += key;
        out_ += "\":{\"A\":255,\"R\":" + std::to_string(integer(256)) + ",\"G\":" + std::to_string(integer(256)) +
                ",\"B\":" + std::to_string(integer(256)) + "}";
    }

    // Leaves five levels open: the root, two nested Content objects, Animation and its Timelines
    // array. middle() closes the last two and opens ObjectData with its Children array; end()
    // closes the rest. The three must be called in this order, with timelines written before
    // middle() and nodes after it.
    void begin(const char* name, int duration) {
        out_ += "{\"ID\":\"bench\",\"Version\":\"3.10.0.0\",\"Name\":\"";
        out_ += name;
        out_ += "\",\"Content\":{\"Content\":{\"Animation\":{\"Duration\":" + std::to_string(duration) +
                ",\"Speed\":1,\"Timelines\":[";
    }
    void middle(const char* name) {
        out_ += "]},\"AnimationList\":[{\"Name\":\"idle\",\"StartIndex\":0,\"EndIndex\":60,\"ctype\":\"AnimationInfoData\"}],";
        out_ += "\"ObjectData\":{\"Name\":\"";
        out_ += name;
        out_ += "\",\"Size\":{\"X\":1363,\"Y\":768},\"ctype\":\"LayerObjectData\",\"Children\":[";
    }
    void end() { out_ += "]}}},\"Type\":\"Layer\"}"; }

    // Key frames every 20 frames from 0 to 120, tweened with varied easing.
    void timeline(int tag, const char* property, int seed) {
        // Each timeline gets seven key frames, at 0, 20, 40, 60, 80, 100 and 120, which fill the
        // duration of 120 given to begin().
        out_ += "{\"ActionTag\":" + std::to_string(tag) + ",\"Property\":\"" + property + "\",\"Frames\":[";
        // Held as a std::string so that the comparisons below compare characters, not pointers.
        const std::string prop = property;
        for (int f = 0; f <= 120; f += 20) {
            if (f) out_ += ',';
            out_ += "{\"FrameIndex\":" + std::to_string(f) + ",\"Tween\":true,";
            if (prop == "Position") {
                number("X", real(0, 1363));
                out_ += ',';
                number("Y", real(0, 768));
                out_ += ",\"ctype\":\"PointFrameData\"";
            } else if (prop == "Scale" || prop == "RotationSkew") {
                // A single draw serves both X and Y, so scaling stays uniform and the two skew
                // angles stay equal.
                const double v = prop == "Scale" ? real(0.5, 1.5) : real(-180, 180);
                number("X", v);
                out_ += ',';
                number("Y", v);
                out_ += ",\"ctype\":\"ScaleValueFrameData\"";
            } else if (prop == "CColor") {
                color("Color");
                out_ += ",\"ctype\":\"ColorFrameData\"";
            } else {
                // Alpha arrives here, as would any property name not tested above.
                out_ += "\"Value\":" + std::to_string(integer(256)) + ",\"ctype\":\"IntFrameData\"";
            }
            // The easing type steps by one per key frame and wraps after 30. With seed 29 the
            // seven frames get 29, 30, 0, 1, 2, 3 and 4.
            out_ += ",\"EasingData\":{\"Type\":" + std::to_string((seed + f / 20) % 31) + "}}";
        }
        out_ += "],\"ctype\":\"TimelineData\"}";
    }

    // Writes the fields that all node kinds share and ends with a comma, so the caller must append
    // another field; here that is always ctype. Positions reach 100 units beyond the 1363 width
    // and 50 beyond the 768 height on either side, and alpha starts at 155.
    void general() {
        point("Position", "X", real(-100, 1463), "Y", real(-50, 818));
        out_ += ',';
        point("Scale", "ScaleX", real(0.5, 1.5), "ScaleY", real(0.5, 1.5));
        out_ += ',';
        point("AnchorPoint", "ScaleX", 0.5, "ScaleY", 0.5);
        out_ += ',';
        number("Rotation", real(-30, 30));
        out_ += ',';
        color("CColor");
        out_ += ",\"Alpha\":" + std::to_string(155 + integer(101)) + ",\"Tag\":" + std::to_string(integer(1000)) + ',';
    }

    void node(int depth) {
        // The id is taken before any child is written, so numbering is depth first: a parent has a
        // lower id than its descendants.
        const int id = counter_++;
        const std::string name = "node_" + std::to_string(id);
        out_ += "{\"Name\":\"" + name + "\",\"ActionTag\":" + std::to_string(1 + id) + ",";
        // Out of 20 values, 12 make a sprite, 2 an image view, 1 a button, 1 a label, 2 a layer
        // and 2 a plain node. The thresholds below are cumulative, so their order matters.
        const int kind = integer(20);
        bool container = false;
        if (kind < 12) {  // sprite
            out_ += "\"FileData\":{\"Type\":\"Normal\",\"Path\":\"" + pictureName(id) + "\",\"Plist\":\"\"},";
            general();
            out_ += "\"ctype\":\"SpriteObjectData\"";
        } else if (kind < 14) {  // image view
            out_ += "\"FileData\":{\"Type\":\"Normal\",\"Path\":\"" + pictureName(id) + "\",\"Plist\":\"\"},";
            point("Size", "X", real(40, 300), "Y", real(40, 300));
            out_ += ',';
            general();
            out_ += "\"ctype\":\"ImageViewObjectData\"";
        } else if (kind < 15) {  // button
            out_ += "\"NormalFileData\":{\"Type\":\"Normal\",\"Path\":\"" + pictureName(id) + "\",\"Plist\":\"\"},";
            // Using id + 1 gives the pressed state a different picture from the normal one, even
            // at the wrap: id 39 takes pic40 and pic01.
            out_ += "\"PressedFileData\":{\"Type\":\"Normal\",\"Path\":\"" + pictureName(id + 1) + "\",\"Plist\":\"\"},";
            general();
            out_ += "\"ctype\":\"ButtonObjectData\"";
        } else if (kind < 16) {  // label
            out_ += "\"FontResource\":{\"Type\":\"Normal\",\"Path\":\"fonts/zoo.ttf\",\"Plist\":\"\"},\"FontSize\":" +
                    std::to_string(18 + integer(20)) + ",\"LabelText\":\"Label " + std::to_string(id) + "\",";
            general();
            out_ += "\"ctype\":\"TextObjectData\"";
        } else if (kind < 18) {  // layer
            point("Size", "X", real(100, 800), "Y", real(100, 600));
            out_ += ',';
            general();
            out_ += "\"ctype\":\"LayerObjectData\"";
            container = true;
        } else {  // plain node
            general();
            out_ += "\"ctype\":\"SingleNodeObjectData\"";
            container = true;
        }
        // Containers at depths 0 to 2 get 2 to 9 children; at depth 3 they are written without
        // any. The limit is essential: a fifth of the nodes are containers with 5.5 children on
        // average, about 1.1 children per node, so unlimited recursion would tend to grow instead
        // of dying out.
        if (container && depth < 3) {
            out_ += ",\"Children\":[";
            const int children = 2 + integer(8);
            for (int c = 0; c < children; ++c) {
                if (c) out_ += ',';
                node(depth + 1);
            }
            out_ += ']';
        }
        out_ += '}';
    }

    std::string out_;
    // Runs on across top-level nodes and is not reset by scene(). The timeline tags count on ids
    // starting at 0, which holds for the first scene a writer produces.
    int counter_ = 0;
};

// The generated documents in a temporary folder, removed by the destructor.
struct GeneratedDocuments {
    GeneratedDocuments() {
        // mkdtemp replaces the X characters in place, so this must be a writable array. If it
        // fails, both paths stay empty and the benchmarks skip themselves.
        char tmpl[] = "/tmp/zoo-bench-documents-XXXXXX";
        if (const char* d = mkdtemp(tmpl)) dir = d;
        if (dir.empty()) return;
        scenePath = dir + "/bench_scene.json";
        timelinePath = dir + "/bench_timeline.json";
        DocumentWriter writer;
        // An empty path is the sign of failure that the benchmarks test before they read.
        if (!write(scenePath, writer.scene(1200 * 1024))) scenePath.clear();
        if (!write(timelinePath, writer.timelines(50))) timelinePath.clear();
    }
    ~GeneratedDocuments() {
        // The names are rebuilt from dir because a failed write clears the stored path but may
        // leave a partial file behind. The files must go first, as rmdir removes only an empty
        // folder.
        std::remove((dir + "/bench_scene.json").c_str());
        std::remove((dir + "/bench_timeline.json").c_str());
        if (!dir.empty()) rmdir(dir.c_str());
    }
    static bool write(const std::string& path, const std::string& text) {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        // fclose comes first in the condition so that the file is closed even after a short write.
        // Its result counts too, since buffered data may fail to reach the disk only at that
        // point.
        return std::fclose(f) == 0 && ok;
    }
    std::string dir, scenePath, timelinePath;
};

GeneratedDocuments& documents() {
    // Built on the first call and shared by both benchmarks. They call it before their loops, so
    // generating the documents is never part of a measurement.
    static GeneratedDocuments d;
    return d;
}

// A started engine (drawing, so that pictures become textures) with the
// generated resources on its search path and a running scene.
class TreeStage {
public:
    TreeStage() {
        ze::setRenderThread();
        ze::EngineConfig config;
        config.clock = &clock_;
        config.searchPaths = {kTreeResources};
        // The path is tested first, so with an empty one the engine is not started and ok()
        // answers false.
        ok_ = *kTreeResources && ze::Engine::start(config);
        if (!ok_) return;
        scene_ = ze::Scene::create();
        ze::Director::getInstance()->runWithScene(scene_.get());
        ze::Director::getInstance()->stepFrame();
    }
    ~TreeStage() {
        // Members are destroyed only after this body ends, so the scene reference is dropped by
        // hand while the engine still runs.
        scene_ = nullptr;
        ze::Engine::shutdown();
    }
    bool ok() const { return ok_; }
    ze::Scene* scene() const { return scene_.get(); }

private:
    // The engine is given this clock's address, so the clock has to outlive it; shutdown in the
    // destructor body comes before the members go.
    ze::ManualClock clock_;
    ze::RefPtr<ze::Scene> scene_;
    bool ok_ = false;
};

int countNodes(const ze::Node* node) {
    // Starts at 1 for the node itself, so a tree's root is included and a childless node counts as
    // 1.
    int n = 1;
    for (const ze::Node* child : node->getChildren()) n += countNodes(child);
    return n;
}

void BM_ReadLargeDocumentVersusRawParse(benchmark::State& state) {
    TreeStage stage;
    const std::string& path = documents().scenePath;
    if (!stage.ok() || path.empty()) {
        state.SkipWithError("no engine, no generated resources or no document");
        return;
    }
    for (int k = 0; k < 40; ++k) ze::TextureCache::getInstance()->addImage(pictureName(k));
    ze::FileUtils* files = ze::FileUtils::getInstance();
    size_t bytes = 0;
    int nodes = 0;
    {
        // A first reading: every picture, font and lookup warm.
        ze::RefPtr<QXLayerJson> warm = QXLayerJson::create(path);
        if (!warm) {
            state.SkipWithError("the document does not read");
            return;
        }
        nodes = countNodes(warm.get());
    }
    // The warm tree's own reference ended with the block above. Clearing the pool drops those
    // still waiting there, so the first timed round starts as the later ones do.
    ze::AutoreleasePool::current().clear();
    std::vector<double> raw, ours;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            // The file is read inside the timed span because the reader also starts from the path.
            // The block ends before t1, so freeing the text and the DOM counts towards the raw
            // time.
            const std::string text = files->getDataFromFile(path);
            bytes = text.size();
            rapidjson::Document doc;
            rapidjson::StringStream stream(text.c_str());
            doc.ParseStream<rapidjson::kParseIterativeFlag>(stream);
            if (doc.HasParseError()) state.SkipWithError("rapidjson: parse failed");
            benchmark::DoNotOptimize(doc.MemberCount());
        }
        const auto t1 = Clock::now();
        ze::RefPtr<QXLayerJson> tree = QXLayerJson::create(path);
        const auto t2 = Clock::now();
        if (!tree) state.SkipWithError("reader: the document does not read");
        raw.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        ours.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        // Releasing the tree and then clearing the pool keeps trees from piling up between rounds.
        // This happens after t2, so it stays out of reader_ms, though the benchmark's own time
        // column includes it along with both readings.
        tree = nullptr;
        ze::AutoreleasePool::current().clear();
    }
    std::sort(raw.begin(), raw.end());
    std::sort(ours.begin(), ours.end());
    // With the 15 fixed iterations this takes index 7, the true middle value. A median keeps a few
    // disturbed rounds from shifting the ratio.
    const double r = raw[raw.size() / 2], o = ours[ours.size() / 2];
    state.counters["rapidjson_ms"] = r;
    state.counters["reader_ms"] = o;
    state.counters["ratio"] = r > 0 ? o / r : 0;
    // The bound is only reported beside the ratio; nothing here fails when it is exceeded.
    state.counters["bound_ratio"] = 2.0;
    state.counters["MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_ReadLargeDocumentVersusRawParse)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_DocumentTimeline50BoundNodes(benchmark::State& state) {
    TreeStage stage;
    const std::string& path = documents().timelinePath;
    if (!stage.ok() || path.empty()) {
        state.SkipWithError("no engine, no generated resources or no document");
        return;
    }
    QXLayerJson* layer = QXLayerJson::create(path);
    if (!layer) {
        state.SkipWithError("the document does not read");
        return;
    }
    stage.scene()->addChild(layer);
    QXActionTimeline* timeline = layer->playAllAnimation(true, true);
    ze::Node* probe = layer->getSubNode("animated_0");
    if (!timeline || !probe) {
        state.SkipWithError("no timeline or no bound node");
        return;
    }
    // Counts timelines that found a node, not nodes: 50 sprites with five timelines each give 250
    // when all are bound. A lower figure means that the frame time covers less work than intended.
    int bound = 0;
    for (const auto& t : timeline->getTimelines())
        if (t->getNode()) ++bound;
    ze::Scheduler* scheduler = ze::Scheduler::getInstance();
    // One untimed tick comes first, so the position kept for comparison is taken with the
    // animation already under way.
    scheduler->update(1.0f / 60);
    const ze::Vec2 before = probe->getPosition();
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        scheduler->update(1.0f / 60);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    // Guards against a fast but meaningless result: if the first sprite stands exactly where it
    // did before the loop, the ticks are taken not to have driven the timeline.
    if (probe->getPosition() == before) state.SkipWithError("the timeline moved nothing");
    std::sort(ms.begin(), ms.end());
    // For 2,000 samples this is index 1000, the upper of the two middle values.
    state.counters["frame_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters["bound_ms"] = 1.0;
    state.counters["bound_timelines"] = bound;
    stage.scene()->removeChild(layer);
}
BENCHMARK(BM_DocumentTimeline50BoundNodes)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace
