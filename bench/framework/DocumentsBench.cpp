// Scene documents:
//   - preloading a generated document with 40 pictures and 4 skeletons on a
//     preloader with two workers beside one with a single worker, measured
//     side by side in one run (bound: two workers at least 1.7x faster). The
//     pictures are in the texture cache before timing starts: their decoding
//     runs on the engine's one loader thread whatever the worker count, so
//     what is timed is the workers' share (reading the document and the
//     atlases, parsing the skeletons) and the render thread's handling of the
//     results. The skeleton cache is emptied before every preload, so every
//     run parses the skeletons again. The render thread is pumped in a loop
//     (render-thread tasks, a scheduler tick, a 50 us pause), not in drawn
//     frames; a preload's time ends when its callback runs. Beside it,
//     "parse_two_threads_speedup" is the same four skeletons parsed on two
//     plain threads against one: the ceiling that the machine gives at that
//     moment. Those threads live across rounds and are woken through a
//     condition variable, as the preloader's workers are, so starting a
//     thread is not part of it. "serial_ms" is what a one-worker preload
//     spends outside the skeleton parses (the document scan, the hand-offs
//     to and from the render thread), and "amdahl_bound" the speed-up that
//     two workers would reach with that serial part and the plain threads'
//     two-thread parse.
//   - reading a document's JSON through our reader beside a plain rapidjson
//     DOM parse of the same file through the same entry point and flags
//     (ParseStream, iterative), both from the file (bound: within 1.3x).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "engine/base/Clock.h"
#include "engine/base/Threads.h"
#include "engine/data/FileUtils.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Scheduler.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLayerJsonPreload.h"
#include "framework/QXSkeletonDataCache.h"

namespace {

#ifdef ZOO_BENCH_RESOURCES
constexpr const char* kResources = ZOO_BENCH_RESOURCES;
#else
constexpr const char* kResources = "";
#endif

constexpr const char* kPreloadDocument = "fixtures/json/preload_characters.json";
constexpr const char* kParsedDocument = "fixtures/json/layout2_all.json";

using Clock = std::chrono::steady_clock;

class Stage {
public:
    Stage() {
        ze::setRenderThread();
        ze::EngineConfig config;
        config.clock = &clock_;
        config.searchPaths = {kResources};
        ok_ = *kResources && ze::Engine::start(config) &&
              ze::FileUtils::getInstance()->isFileExist(kPreloadDocument);
    }
    ~Stage() { ze::Engine::shutdown(); }
    bool ok() const { return ok_; }

private:
    ze::ManualClock clock_;
    bool ok_ = false;
};

// Seconds from queuing the document to its callback.
double preloadOnce(QXLayerJsonPreload* preloader) {
    QXSkeletonDataCache::getInstance()->removeAllSkeletonData();
    bool done = false;
    Clock::time_point end;
    const auto t0 = Clock::now();
    preloader->asyncPreload(kPreloadDocument, nullptr, [&](const std::string&, void*) {
        end = Clock::now();
        done = true;
    });
    while (!done) {
        ze::drainRenderThreadTasks();
        ze::Scheduler::getInstance()->update(1.0f / 60.0f);
        if (!done) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return std::chrono::duration<double>(end - t0).count();
}

// Plain threads started once; each round wakes them all through a condition
// variable and each runs work(index, count) once.
class ThreadCrew {
public:
    ThreadCrew(size_t count, std::function<void(size_t, size_t)> work) : work_(std::move(work)) {
        for (size_t i = 0; i < count; ++i) threads_.emplace_back([this, i, count] { loop(i, count); });
    }
    ~ThreadCrew() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    // Seconds from waking the threads until the last one is done.
    double round() {
        const auto t0 = Clock::now();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++round_;
            running_ = threads_.size();
        }
        wake_.notify_all();
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [this] { return running_ == 0; });
        return std::chrono::duration<double>(Clock::now() - t0).count();
    }

private:
    void loop(size_t index, size_t count) {
        unsigned seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return quit_ || round_ != seen; });
                if (quit_) return;
                seen = round_;
            }
            work_(index, count);
            std::lock_guard<std::mutex> lock(mutex_);
            if (--running_ == 0) finished_.notify_one();
        }
    }

    std::function<void(size_t, size_t)> work_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    unsigned round_ = 0;
    size_t running_ = 0;
    bool quit_ = false;
};

void BM_PreloadTwoWorkersVersusOne(benchmark::State& state) {
    Stage stage;
    if (!stage.ok()) {
        state.SkipWithError("the generated resources are not in this build");
        return;
    }
    auto one = ze::RefPtr<QXLayerJsonPreload>::adopt(new QXLayerJsonPreload(1));
    auto two = ze::RefPtr<QXLayerJsonPreload>::adopt(new QXLayerJsonPreload(2));
    // Pictures into the texture cache, and a first pass of each.
    preloadOnce(one.get());
    preloadOnce(two.get());
    // The same four skeletons parsed on one plain thread and on two: the most
    // two workers can gain on this machine at this moment.
    std::vector<std::pair<std::string, std::string>> skeletons;
    {
        PreloadJsonResourceInfo info;
        info.owner = std::make_unique<PreloadInfo>();
        info.owner->documentPath = kPreloadDocument;
        QXLayerJsonPreload::parseJson(&info);
        skeletons.assign(info.skeletons.begin(), info.skeletons.end());
    }
    auto parse = [&](size_t first, size_t stride) {
        for (size_t i = first; i < skeletons.size(); i += stride)
            QXSkeletonDataCache::getInstance()->addSkeletonData(skeletons[i].first, skeletons[i].second);
    };
    ThreadCrew alone(1, parse), pairOfThreads(2, parse);
    double single = 0, pair = 0, plainOne = 0, plainTwo = 0;
    for (auto _ : state) {
        single += preloadOnce(one.get());
        pair += preloadOnce(two.get());
        QXSkeletonDataCache::getInstance()->removeAllSkeletonData();
        plainOne += alone.round();
        QXSkeletonDataCache::getInstance()->removeAllSkeletonData();
        plainTwo += pairOfThreads.round();
    }
    QXSkeletonDataCache::getInstance()->removeAllSkeletonData();
    const double n = static_cast<double>(state.iterations());
    const double serial = std::max(0.0, single - plainOne);
    state.counters["one_worker_ms"] = single / n * 1e3;
    state.counters["two_workers_ms"] = pair / n * 1e3;
    state.counters["speedup"] = pair > 0 ? single / pair : 0;
    state.counters["bound_speedup"] = 1.7;
    state.counters["parse_two_threads_speedup"] = plainTwo > 0 ? plainOne / plainTwo : 0;
    state.counters["serial_ms"] = serial / n * 1e3;
    state.counters["amdahl_bound"] = serial + plainTwo > 0 ? single / (serial + plainTwo) : 0;
}
BENCHMARK(BM_PreloadTwoWorkersVersusOne)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadJsonVersusRawParse(benchmark::State& state) {
    Stage stage;
    if (!stage.ok()) {
        state.SkipWithError("the generated resources are not in this build");
        return;
    }
    ze::FileUtils* files = ze::FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(kParsedDocument);
    double raw = 0, ours = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            const std::string text = files->getDataFromFile(full);
            // The entry point and flags of our reader's parse.
            rapidjson::Document doc;
            rapidjson::StringStream stream(text.c_str());
            doc.ParseStream<rapidjson::kParseIterativeFlag>(stream);
            if (doc.HasParseError()) state.SkipWithError("rapidjson: parse failed");
            benchmark::DoNotOptimize(doc.MemberCount());
        }
        const auto t1 = Clock::now();
        {
            auto doc = QXLayerJson::readJsonFromFile(kParsedDocument);
            if (!doc) state.SkipWithError("reader: parse failed");
            benchmark::DoNotOptimize(doc->root().size());
        }
        const auto t2 = Clock::now();
        raw += std::chrono::duration<double>(t1 - t0).count();
        ours += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["rapidjson_us"] = raw / n * 1e6;
    state.counters["reader_us"] = ours / n * 1e6;
    state.counters["ratio"] = raw > 0 ? ours / raw : 0;
    state.counters["bound_ratio"] = 1.3;
}
BENCHMARK(BM_ReadJsonVersusRawParse)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
