// Parsing a large scene-like document: our reader beside a plain rapidjson DOM
// parse of the same text, so the ratio of the two times can be read off.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <rapidjson/document.h>

#include "engine/base/Random.h"
#include "engine/data/Json.h"

namespace {

// Appends JSON piece by piece to one string, drawing its values from the seeded shared generator.
// An instance is good for one build(), which moves the text out and leaves the id counter where it
// stopped.
class SceneWriter {
public:
    std::string build(size_t targetBytes) {
        // A fixed seed gives the same document on each run, so timings can be compared between
        // runs.
        ze::Random::instance().seed(7);
        // The spare 64 KiB leaves room for the closing text and for the last node, which may run
        // past the target.
        out_.reserve(targetBytes + 65536);
        out_ += "{\"Version\":\"3.10.0.0\",\"Name\":\"p041_main\",\"Content\":{\"Content\":{";
        out_ += "\"Animation\":{\"Duration\":120,\"Speed\":1.0,\"Timelines\":[";
        for (int t = 0; t < 40; ++t) {
            if (t) out_ += ',';
            timeline(t);
        }
        out_ += "]},\"ObjectData\":{\"Name\":\"Scene\",\"ctype\":\"GameNodeObjectData\",\"Size\":{\"X\":1363,\"Y\":768},";
        out_ += "\"Children\":[";
        int n = 0;
        // The size is checked between top-level nodes, so a node is always finished and the result
        // is at least targetBytes long.
        while (out_.size() < targetBytes) {
            if (n++) out_ += ',';
            node(0);
        }
        out_ += "]}}}}";
        // The explicit move is needed because out_ is a member; returning it plainly would copy
        // the whole text.
        return std::move(out_);
    }

private:
    double real(double lo, double hi) { return lo + (hi - lo) * ze::Random::instance().uniform01(); }
    int integer(int n) { return ze::Random::instance().nextInt(n); }

    // Writes the pair without a comma, which is left to the caller. A value of 12.5 under "X"
    // becomes "X":12.5000.
    void number(const char* key, double v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "\"%s\":%.4f", key, v);
        out_ += buf;
    }

    void timeline(int t) {
        out_ += "{\"ActionTag\":" + std::to_string(1000 + t) + ",\"Property\":\"Position\",\"Frames\":[";
        // Twelve frames at indices 0, 10, up to 110, which stay within the duration of 120 written
        // in build().
        for (int f = 0; f < 12; ++f) {
            if (f) out_ += ',';
            out_ += "{\"FrameIndex\":" + std::to_string(f * 10) + ",\"Tween\":true,";
            number("X", real(0, 1363));
            out_ += ',';
            number("Y", real(0, 768));
            out_ += ",\"EasingData\":{\"Type\":" + std::to_string(integer(31)) + "}}";
        }
        out_ += "]}";
    }

    // Writes one node and, by recursion, its children. Ids are handed out in writing order, a
    // parent before its children, and the image path repeats after 300 ids: node 301 uses
    // image_1.png.
    void node(int depth) {
        static const char* kinds[] = {"SpriteObjectData", "SingleNodeObjectData", "TextObjectData",
                                      "ButtonObjectData", "ProjectNodeObjectData"};
        int id = counter_++;
        out_ += "{\"Name\":\"node_" + std::to_string(id) + "\",\"ActionTag\":" + std::to_string(id) +
                ",\"Tag\":" + std::to_string(id % 4000) + ",\"ctype\":\"" + kinds[integer(5)] + "\",";
        out_ += "\"Position\":{";
        number("X", real(-200, 1563));
        out_ += ',';
        number("Y", real(-100, 868));
        out_ += "},\"Scale\":{";
        number("ScaleX", real(0.5, 1.5));
        out_ += ',';
        number("ScaleY", real(0.5, 1.5));
        out_ += "},\"AnchorPoint\":{\"ScaleX\":0.5,\"ScaleY\":0.5},";
        number("RotationSkewX", real(-180, 180));
        out_ += ",\"Size\":{";
        number("X", real(10, 400));
        out_ += ',';
        number("Y", real(10, 400));
        out_ += "},\"CColor\":{\"A\":255,\"R\":" + std::to_string(integer(256)) + ",\"G\":" +
                std::to_string(integer(256)) + ",\"B\":" + std::to_string(integer(256)) + "},";
        out_ += "\"FileData\":{\"Type\":\"Normal\",\"Path\":\"game/p041/image_" + std::to_string(id % 300) +
                ".png\",\"Plist\":\"\"},\"VisibleForFrame\":" + (integer(8) ? "true" : "false");
        // The depth test stops the recursion: top-level nodes have depth 0 and nodes at depth 3
        // get no children, so the tree is at most four levels deep. About one node in three above
        // that has children, between 1 and 5 of them.
        if (depth < 3 && integer(3) == 0) {
            out_ += ",\"Children\":[";
            int children = 1 + integer(5);
            for (int c = 0; c < children; ++c) {
                if (c) out_ += ',';
                node(depth + 1);
            }
            out_ += ']';
        }
        out_ += '}';
    }

    std::string out_;
    int counter_ = 0;
};

// Built on the first call and then shared, so both benchmarks parse the very same text of at least
// 1.5 MiB. They fetch it before their loops, which keeps the building out of the timing.
const std::string& sceneText() {
    static const std::string text = SceneWriter().build(1536 * 1024);
    return text;
}

void BM_RapidjsonDom(benchmark::State& state) {
    const std::string& text = sceneText();
    for (auto _ : state) {
        // Made anew in each iteration, so building and freeing the tree are both timed.
        rapidjson::Document doc;
        doc.Parse(text.c_str());
        if (doc.HasParseError()) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.MemberCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
}

void BM_JsonDocument(benchmark::State& state) {
    const std::string& text = sceneText();
    for (auto _ : state) {
        auto doc = ze::JsonDocument::parse(text);
        if (!doc) state.SkipWithError("parse failed");
        // Touching the root gives the parse a visible result, so the compiler cannot drop it as
        // unused; MemberCount() does the same above.
        benchmark::DoNotOptimize(doc->root().size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
}

// Registered next to each other in the same unit, so the two times appear on adjacent rows and can
// be divided directly.
BENCHMARK(BM_RapidjsonDom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonDocument)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
