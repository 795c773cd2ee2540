// Label drawing benchmarks, headless on a 1363 x 768 frame:
//   - 100 TrueType labels of one font and size in five text colours, nothing
//     drawn between them: the draw calls of the frame (bound: 2);
//   - 1,000 sprites of one texture with 100 such labels over them, against the
//     same sprites alone; the two frames alternate within one run, so both are
//     measured under the same load (bound: 1.3 times; the glyphs' quads cover
//     about a sixth of the pixels the sprites do).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/support/BenchWorld.h"
#include "engine/base/Random.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace {

// 100 labels ("Score 0" to "Score 99", 24 px, five colours) on a 10 x 10 grid
// over the screen, children of one node.
ze::Node* hundredLabels() {
    ze::Node* layer = ze::Node::create();
    const ze::Color4B colours[] = {{255, 255, 255, 255}, {255, 220, 0, 255}, {80, 200, 255, 255},
                                   {255, 90, 90, 255},   {120, 255, 120, 255}};
    const std::string& font = ze::RenderSystem::getSystemFontFile();
    for (int i = 0; i < 100; ++i) {
        ze::Label* l = ze::Label::createWithTTF("Score " + std::to_string(i), font, 24);
        if (!l) return nullptr;
        l->setTextColor(colours[i % 5]);
        l->setPosition(70.0f + 136.0f * static_cast<float>(i % 10), 40.0f + 76.0f * static_cast<float>(i / 10));
        layer->addChild(l);
    }
    return layer;
}

void BM_HundredLabelsOfOneFont(benchmark::State& state) {
    zb::BenchWorld world(1363, 768, true);
    if (!world.ok) {
        state.SkipWithError("no headless GL context");
        return;
    }
    ze::Node* labels = hundredLabels();
    if (!labels) {
        state.SkipWithError("the system font cannot be loaded");
        return;
    }
    world.scene->addChild(labels);
    world.frame();
    for (auto _ : state) world.frame();
    state.counters["draw_calls"] = ze::Renderer::getInstance()->getLastFrameStats().drawCalls;
    state.counters["vertices"] = ze::Renderer::getInstance()->getLastFrameStats().vertices;
    state.counters["bound_draw_calls"] = 2;
}
BENCHMARK(BM_HundredLabelsOfOneFont)->Unit(benchmark::kMillisecond)->Iterations(30);

ze::Texture2D* discTexture(int size) {
    ze::Image* image = ze::Image::create();
    image->initWithSize(size, size, false);
    uint8_t* p = image->getData();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x, p += 4) {
            int dx = x - size / 2, dy = y - size / 2;
            p[0] = static_cast<uint8_t>(x * 255 / size);
            p[1] = static_cast<uint8_t>(y * 255 / size);
            p[2] = 160;
            p[3] = dx * dx + dy * dy < size * size / 4 ? 255 : 0;
        }
    return ze::Texture2D::createWithImage(image);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One iteration draws the frame with the labels and the frame without them;
// the figures are the medians of each.
void BM_ThousandSpritesWithHundredLabels(benchmark::State& state) {
    zb::BenchWorld world(1363, 768, true);
    if (!world.ok) {
        state.SkipWithError("no headless GL context");
        return;
    }
    ze::Random::instance().seed(7);
    ze::RefPtr<ze::Texture2D> tex = discTexture(32);
    for (int i = 0; i < 1000; ++i) {
        ze::Sprite* s = ze::Sprite::createWithTexture(tex.get());
        s->setPosition(static_cast<float>(ze::Random::instance().nextInt(1363)),
                       static_cast<float>(ze::Random::instance().nextInt(768)));
        s->setRotation(static_cast<float>(ze::Random::instance().nextInt(360)));
        world.scene->addChild(s);
    }
    ze::Node* labels = hundredLabels();
    if (!labels) {
        state.SkipWithError("the system font cannot be loaded");
        return;
    }
    world.scene->addChild(labels, 1);
    world.frame();
    labels->setVisible(false);
    world.frame();
    using clock = std::chrono::steady_clock;
    std::vector<double> with, without;
    uint32_t callsWith = 0, callsWithout = 0;
    for (auto _ : state) {
        labels->setVisible(true);
        auto a = clock::now();
        world.frame();
        auto b = clock::now();
        callsWith = ze::Renderer::getInstance()->getLastFrameStats().drawCalls;
        labels->setVisible(false);
        world.frame();
        auto c = clock::now();
        callsWithout = ze::Renderer::getInstance()->getLastFrameStats().drawCalls;
        with.push_back(std::chrono::duration<double, std::milli>(b - a).count());
        without.push_back(std::chrono::duration<double, std::milli>(c - b).count());
    }
    const double w = median(with), wo = median(without);
    state.counters["with_labels_ms"] = w;
    state.counters["sprites_alone_ms"] = wo;
    state.counters["ratio"] = wo > 0 ? w / wo : 0;
    state.counters["draw_calls_with_labels"] = callsWith;
    state.counters["draw_calls_sprites_alone"] = callsWithout;
    state.counters["bound_ratio"] = 1.3;
}
BENCHMARK(BM_ThousandSpritesWithHundredLabels)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

BENCHMARK_MAIN();
