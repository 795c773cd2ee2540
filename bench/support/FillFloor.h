#pragma once
// The fill floor of a drawn frame, for the benchmarks that compare a frame
// with it (bench/render's full-screen frame, the zoo map's frame): an opaque
// full-screen background under full-screen sprites of one screen-sized
// picture, blended as sprites are, covering a given number of screens of
// pixels (the last one cut to the height that makes up the rest). Its time is
// what filling those pixels costs the renderer at the least. The frame and
// its floor are drawn alternately in one world, one frame each in turn, and
// the medians compared; the render-thread CPU time of a frame less the part
// spent inside the GL driver is reported as well (DriverTime.h).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/support/BenchWorld.h"
#include "bench/support/DriverTime.h"
#include "engine/base/Ref.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace zb {

// A gradient picture; unless opaque, a disc of opaque texels with transparent corners.
inline ze::Texture2D* patternTexture(int width, int height, int seed, bool opaque = false) {
    ze::Image* image = ze::Image::create();
    image->initWithSize(width, height, false);
    uint8_t* p = image->getData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, p += 4) {
            p[0] = static_cast<uint8_t>(x * 255 / width);
            p[1] = static_cast<uint8_t>(y * 255 / height);
            p[2] = static_cast<uint8_t>(seed * 40);
            const float dx = (x - width / 2.0f) / width, dy = (y - height / 2.0f) / height;
            p[3] = opaque || dx * dx + dy * dy < 0.25f ? 255 : 0;
        }
    return ze::Texture2D::createWithImage(image);
}
inline ze::Texture2D* patternTexture(int size, int seed, bool opaque = false) {
    return patternTexture(size, size, seed, opaque);
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Adds the floor of `screens` screens of sprite pixels over its background to
// parent (hidden); the textures it makes are kept in textures.
inline void addFillFloor(ze::Node* parent, float screenW, float screenH, double screens,
                         std::vector<ze::RefPtr<ze::Texture2D>>& textures) {
    textures.push_back(patternTexture(256, 9, true));
    ze::Sprite* bg = ze::Sprite::createWithTexture(textures.back().get());
    bg->setPosition(screenW / 2, screenH / 2);
    bg->setScale(screenW / 256, screenH / 256);
    parent->addChild(bg, -1);
    textures.push_back(patternTexture(static_cast<int>(screenW), static_cast<int>(screenH), 5));
    ze::Texture2D* sheet = textures.back().get();
    const int whole = static_cast<int>(screens);
    for (int i = 0; i <= whole; ++i) {
        const float h = i < whole ? screenH : static_cast<float>((screens - whole) * screenH);
        if (h < 1) break;
        ze::Sprite* s = ze::Sprite::createWithTexture(sheet, ze::Rect(0, screenH - h, screenW, h));
        s->setAnchorPoint(ze::Vec2(0, 0));
        s->setPosition(0, 0);
        parent->addChild(s);
    }
    parent->setVisible(false);
}

// Draws frame and floor alternately, one frame each per iteration, with
// `beforeFrame` run ahead of each frame of the frame node (its logic, untimed
// by the comparison only when it is empty), and sets the counters: frame_ms,
// floor_ms, ratio (median frame / median floor), the two nodes' draw calls and
// the render thread's CPU split (render_thread_cpu_ms, driver_cpu_ms, engine_cpu_ms).
template <typename BeforeFrame>
void compareWithFloor(benchmark::State& state, BenchWorld& world, ze::Node* frame, ze::Node* floor,
                      BeforeFrame beforeFrame) {
    using clock = std::chrono::steady_clock;
    auto timed = [&world]() {
        const auto t0 = clock::now();
        world.frame();
        return std::chrono::duration<double, std::milli>(clock::now() - t0).count();
    };
    std::vector<double> frameMs, floorMs, cpuMs, driverMs, engineMs;
    uint32_t frameCalls = 0, floorCalls = 0;
    for (auto _ : state) {
        frame->setVisible(true);
        floor->setVisible(false);
        beforeFrame();
        const int64_t cpu0 = DriverTime::threadCpuNanos(), drv0 = DriverTime::driverNanos();
        frameMs.push_back(timed());
        const double cpu = (DriverTime::threadCpuNanos() - cpu0) * 1e-6;
        const double drv = (DriverTime::driverNanos() - drv0) * 1e-6;
        cpuMs.push_back(cpu);
        driverMs.push_back(drv);
        engineMs.push_back(cpu - drv);
        frameCalls = ze::Renderer::getInstance()->getLastFrameStats().drawCalls;
        frame->setVisible(false);
        floor->setVisible(true);
        floorMs.push_back(timed());
        floorCalls = ze::Renderer::getInstance()->getLastFrameStats().drawCalls;
    }
    const double f = median(frameMs), fl = median(floorMs);
    state.counters["frame_ms"] = f;
    state.counters["floor_ms"] = fl;
    state.counters["ratio"] = fl > 0 ? f / fl : 0;
    state.counters["frame_draw_calls"] = frameCalls;
    state.counters["floor_draw_calls"] = floorCalls;
    state.counters["render_thread_cpu_ms"] = median(cpuMs);
    state.counters["driver_cpu_ms"] = median(driverMs);
    state.counters["engine_cpu_ms"] = median(engineMs);
}

} // namespace zb
