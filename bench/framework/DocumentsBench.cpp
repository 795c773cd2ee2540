// Scene documents:
//   - preloading a generated document with 40 pictures and 4 skeletons (whose
//     atlas pages are 4 more pictures) on a preloader with two workers beside
//     one with a single worker, the two interleaved round by round in one
//     run, in two states. Cold: the document's pictures are not in the
//     texture cache (removed before every preload, as at a real scene
//     change), so they are decoded and uploaded again (bound: two workers at
//     least 1.6x faster). Warm: the pictures are cached and what is timed is
//     the workers' reading of the document and the atlases, their parse of
//     the skeletons and the render thread's handling of the results. The
//     skeleton cache is emptied before every preload in both states. The
//     render thread is pumped in a loop (render-thread tasks, a scheduler
//     tick, a 50 us pause), not in drawn frames; a preload's time ends when
//     its callback runs. Each round also times the document's scan alone
//     and the workers' share of that state (the same skeletons parsed into
//     the emptied cache, then in the cold state the same pictures decoded
//     with premultiplied alpha) on one plain thread and on two that take the
//     items one by one as the workers do. "ceiling" is the one-worker time
//     over the scan plus half the one-thread share: two workers start
//     nothing before the scan ends, cannot halve the share better than
//     perfectly, and the render thread's uploads and hand-offs only add to
//     that, so no run can go above it. "plain_speedup" is what two plain
//     threads gained on the share at that moment (on a loaded machine, well
//     below 2). Every figure is the median of its rounds.
//   - reading a document's JSON through our reader beside a plain rapidjson
//     DOM parse of the same file through the same entry point and flags
//     (ParseStream, iterative), both from the file (bound: within 1.3x).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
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
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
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

// The document's pictures (its own and its atlas pages) and skeletons, as the
// preloader's scan lists them.
struct PreloadWork {
    std::vector<std::string> pictures;
    std::vector<std::pair<std::string, std::string>> skeletons;

    PreloadWork() {
        PreloadJsonResourceInfo info;
        scan(info);
        pictures.assign(info.images.begin(), info.images.end());
        skeletons.assign(info.skeletons.begin(), info.skeletons.end());
    }

    // The first stage of a preload: the document read and scanned. Answers seconds.
    static double scan(PreloadJsonResourceInfo& info) {
        const auto t0 = Clock::now();
        info.owner = std::make_unique<PreloadInfo>();
        info.owner->documentPath = kPreloadDocument;
        QXLayerJsonPreload::parseJson(&info);
        return std::chrono::duration<double>(Clock::now() - t0).count();
    }

    // The state a preload starts from: no skeleton parsed, and in the cold
    // state none of the pictures in the texture cache.
    void reset(bool cold) const {
        QXSkeletonDataCache::getInstance()->removeAllSkeletonData();
        if (!cold) return;
        for (const std::string& path : pictures) ze::TextureCache::getInstance()->removeTextureForKey(path);
    }
};

// Seconds from queuing the document to its callback.
double preloadOnce(QXLayerJsonPreload* preloader) {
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
// variable, and they take the items of the work one by one until none is
// left, as the preloader's workers take requests.
class ThreadCrew {
public:
    ThreadCrew(size_t count, size_t items, std::function<void(size_t)> work) : items_(items), work_(std::move(work)) {
        for (size_t i = 0; i < count; ++i) threads_.emplace_back([this] { loop(); });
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
            next_ = 0;
            running_ = threads_.size();
        }
        wake_.notify_all();
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [this] { return running_ == 0; });
        return std::chrono::duration<double>(Clock::now() - t0).count();
    }

private:
    void loop() {
        unsigned seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return quit_ || round_ != seen; });
                if (quit_) return;
                seen = round_;
            }
            for (size_t i = next_++; i < items_; i = next_++) work_(i);
            std::lock_guard<std::mutex> lock(mutex_);
            if (--running_ == 0) finished_.notify_one();
        }
    }

    const size_t items_;
    std::function<void(size_t)> work_;
    std::vector<std::thread> threads_;
    std::atomic<size_t> next_{0};
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    unsigned round_ = 0;
    size_t running_ = 0;
    bool quit_ = false;
};

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One worker against two, cold (pictures decoded and uploaded again) or warm
// (pictures cached), with the workers' share on plain threads beside them.
void BM_PreloadTwoWorkersVersusOne(benchmark::State& state, bool cold) {
    Stage stage;
    if (!stage.ok()) {
        state.SkipWithError("the generated resources are not in this build");
        return;
    }
    auto one = ze::RefPtr<QXLayerJsonPreload>::adopt(new QXLayerJsonPreload(1));
    auto two = ze::RefPtr<QXLayerJsonPreload>::adopt(new QXLayerJsonPreload(2));
    const PreloadWork work;
    // A first pass of each, which also leaves the pictures cached.
    work.reset(false);
    preloadOnce(one.get());
    preloadOnce(two.get());
    // The workers' share, in the order the preloader queues it: every skeleton
    // parsed, then in the cold state every picture decoded.
    const size_t skeletons = work.skeletons.size();
    auto share = [&](size_t i) {
        if (i < skeletons) {
            QXSkeletonDataCache::getInstance()->addSkeletonData(work.skeletons[i].first, work.skeletons[i].second);
        } else {
            ze::RefPtr<ze::Image> image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
            benchmark::DoNotOptimize(image->initWithImageFile(work.pictures[i - skeletons], true));
        }
    };
    const size_t items = skeletons + (cold ? work.pictures.size() : 0);
    ThreadCrew alone(1, items, share), pairOfThreads(2, items, share);
    std::vector<double> single, pair, speedup, scans, shareOne, shareTwo, plainSpeedup, ceiling;
    bool oneFirst = true;
    for (auto _ : state) {
        // Which goes first alternates, so that neither gains from the other's wake-up.
        double t1 = 0, t2 = 0;
        for (int pass = 0; pass < 2; ++pass) {
            const bool single = (pass == 0) == oneFirst;
            work.reset(cold);
            (single ? t1 : t2) = preloadOnce(single ? one.get() : two.get());
        }
        oneFirst = !oneFirst;
        PreloadJsonResourceInfo scanned;
        const double scan = PreloadWork::scan(scanned);
        work.reset(cold);
        const double p1 = alone.round();
        work.reset(cold);
        const double p2 = pairOfThreads.round();
        single.push_back(t1);
        pair.push_back(t2);
        speedup.push_back(t1 / t2);
        scans.push_back(scan);
        shareOne.push_back(p1);
        shareTwo.push_back(p2);
        plainSpeedup.push_back(p1 / p2);
        ceiling.push_back(t1 / (scan + p1 / 2));
    }
    QXSkeletonDataCache::getInstance()->removeAllSkeletonData();
    state.counters["one_worker_ms"] = median(single) * 1e3;
    state.counters["two_workers_ms"] = median(pair) * 1e3;
    state.counters["speedup"] = median(speedup);
    state.counters["scan_ms"] = median(scans) * 1e3;
    state.counters["share_one_thread_ms"] = median(shareOne) * 1e3;
    state.counters["share_two_threads_ms"] = median(shareTwo) * 1e3;
    state.counters["plain_speedup"] = median(plainSpeedup);
    state.counters["ceiling"] = median(ceiling);
    state.counters["pictures"] = static_cast<double>(work.pictures.size());
}
BENCHMARK_CAPTURE(BM_PreloadTwoWorkersVersusOne, cold, true)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);
BENCHMARK_CAPTURE(BM_PreloadTwoWorkersVersusOne, warm, false)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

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
