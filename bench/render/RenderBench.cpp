// Drawing and image-decoding benchmarks, headless:
//   - a mixed frame (sprites of six textures in random order and z, labels of
//     two fonts, a clipped layer, a particle system): its draw calls against
//     the state changes along its draw order (bound: state changes + 1);
//   - a 1363 x 768 frame of 300 sprites of mixed textures, timed interleaved
//     with its fill floor (bound: 1.3 times the floor), with the engine's own
//     render-thread CPU time of the frame (bound: 1.5 ms); and the same frame
//     alone (median bound: 8 ms);
//   - PNG decoding through the texture path (decode and premultiplication)
//     against raw libpng doing the same on the same files, RGBA, RGB,
//     palette, grey, 16-bit and interlaced ones (bound: 1.1 times). The files
//     are written to a temporary folder that is removed at exit.
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/BenchWorld.h"
#include "bench/support/DriverTime.h"
#include "bench/support/FillFloor.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/base/Threads.h"
#include "engine/data/FileUtils.h"
#include "engine/render/GL.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "framework/QXLayer.h"

namespace {

#ifdef ZOO_BENCH_RESOURCES
constexpr const char* kResources = ZOO_BENCH_RESOURCES;
#else
constexpr const char* kResources = "";
#endif

constexpr float kScreenW = 1363, kScreenH = 768;

ze::Random& rng() { return ze::Random::instance(); }
float randomIn(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(rng().uniform01()); }

using zb::median;
using zb::patternTexture;

// --- Draw calls of a mixed frame ------------------------------------------------------

// A game-like frame whose draw order changes state often: 200 sprites of six
// textures in random order over seven local z values, 24 labels of each of two
// TrueType fonts among them, a clipped layer holding 40 more sprites and 6
// labels, and a running particle system. draw_calls is read against the
// renderer's count of state changes along the frame's draw order (a change of
// texture, program, uniforms or blend function, and the first draw after a
// custom command such as the clip's scissor steps): batching that works never
// needs more than one draw call per change, plus the first.
void BM_MixedFrameDrawCalls(benchmark::State& state) {
    zb::BenchWorld world(1363, 768, true);
    if (!world.ok || !*kResources) {
        state.SkipWithError("no headless GL context or no generated resources");
        return;
    }
    ze::FileUtils::getInstance()->setSearchPaths({kResources});
    rng().seed(4);
    std::vector<ze::RefPtr<ze::Texture2D>> textures;
    for (int k = 0; k < 6; ++k) textures.push_back(patternTexture(32 << (k % 3), k));
    const char* fonts[2] = {"fonts/zoo.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    auto addSprite = [&](ze::Node* parent, float w, float h) {
        ze::Sprite* s = ze::Sprite::createWithTexture(textures[static_cast<size_t>(rng().nextInt(6))].get());
        s->setPosition(randomIn(0, w), randomIn(0, h));
        s->setRotation(randomIn(0, 360));
        parent->addChild(s, rng().nextInt(7) - 3);
    };
    auto addLabel = [&](ze::Node* parent, int font, float w, float h) -> bool {
        ze::Label* l = ze::Label::createWithTTF("Score " + std::to_string(rng().nextInt(1000)), fonts[font],
                                                font ? 18.0f : 24.0f);
        if (!l) return false;
        l->setTextColor(ze::Color4B(static_cast<uint8_t>(rng().nextInt(256)), 200, 80, 255));
        l->setPosition(randomIn(0, w), randomIn(0, h));
        parent->addChild(l, rng().nextInt(7) - 3);
        return true;
    };
    for (int i = 0; i < 200; ++i) {
        addSprite(world.scene.get(), kScreenW, kScreenH);
        if (i % 4 == 0 && !addLabel(world.scene.get(), (i / 4) % 2, kScreenW, kScreenH)) {
            state.SkipWithError("a font did not load");
            return;
        }
    }
    QXLayer* clipped = QXLayer::create();
    clipped->setPosition(400, 200);
    clipped->setClipArea(ze::Rect(0, 0, 420, 300), false);
    for (int i = 0; i < 40; ++i) addSprite(clipped, 420, 300);
    for (int i = 0; i < 6; ++i) addLabel(clipped, i % 2, 420, 300);
    world.scene->addChild(clipped, 1);
    ze::ParticleSystem* particles = ze::ParticleSystem::create("fixtures/particles/stream.plist");
    if (!particles) {
        state.SkipWithError("no particle system");
        return;
    }
    particles->setPosition(900, 300);
    world.scene->addChild(particles, 2);
    for (int i = 0; i < 60; ++i) world.frame();  // particles under way
    for (auto _ : state) world.frame();
    const ze::Renderer::Stats& stats = ze::Renderer::getInstance()->getLastFrameStats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["state_changes"] = stats.stateChanges;
    state.counters["bound_draw_calls"] = stats.stateChanges + 1;
    state.counters["particles"] = particles->getParticleCount();
}
BENCHMARK(BM_MixedFrameDrawCalls)->Unit(benchmark::kMillisecond)->Iterations(30);

// --- The full-screen frame and its fill floor -------------------------------------------

// The area of a sprite's quad (centre, size, rotation in degrees) inside the
// screen: the quad clipped to the screen rectangle, by the shoelace formula.
double visibleArea(float cx, float cy, float w, float h, float degrees) {
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    std::vector<std::pair<double, double>> poly;
    const double hx[4] = {-w / 2.0, w / 2.0, w / 2.0, -w / 2.0}, hy[4] = {-h / 2.0, -h / 2.0, h / 2.0, h / 2.0};
    for (int k = 0; k < 4; ++k) poly.emplace_back(cx + hx[k] * c + hy[k] * s, cy - hx[k] * s + hy[k] * c);
    // Clip against x >= 0, x <= W, y >= 0, y <= H in turn.
    for (int edge = 0; edge < 4; ++edge) {
        auto inside = [edge](const std::pair<double, double>& p) {
            switch (edge) {
            case 0: return p.first >= 0;
            case 1: return p.first <= kScreenW;
            case 2: return p.second >= 0;
            default: return p.second <= kScreenH;
            }
        };
        auto cross = [edge](const std::pair<double, double>& p, const std::pair<double, double>& q) {
            const double limit = edge == 0 || edge == 2 ? 0 : edge == 1 ? kScreenW : kScreenH;
            const bool onX = edge < 2;
            const double t = ((onX ? p.first : p.second) - limit) /
                             ((onX ? p.first : p.second) - (onX ? q.first : q.second));
            return std::make_pair(p.first + t * (q.first - p.first), p.second + t * (q.second - p.second));
        };
        std::vector<std::pair<double, double>> out;
        for (size_t k = 0; k < poly.size(); ++k) {
            const auto& p = poly[k];
            const auto& q = poly[(k + 1) % poly.size()];
            if (inside(p)) {
                out.push_back(p);
                if (!inside(q)) out.push_back(cross(p, q));
            } else if (inside(q)) {
                out.push_back(cross(p, q));
            }
        }
        poly.swap(out);
        if (poly.empty()) return 0;
    }
    double area = 0;
    for (size_t k = 0; k < poly.size(); ++k) {
        const auto& p = poly[k];
        const auto& q = poly[(k + 1) % poly.size()];
        area += p.first * q.second - q.first * p.second;
    }
    return std::fabs(area) / 2;
}

// A game-like frame: an opaque full-screen background and 299 sprites of eight
// textures (32 to 128 pixels, scaled 0.5 to 1.5, rotated) that cover 1.7
// screens of pixels, so 2.7 times the screen's pixels are drawn. heavy =
// sprites of 64 to 256 pixels (several times the screen). Answers the pixels
// the sprites cover on the screen (the background not counted).
double addFullScreenFrame(ze::Node* parent, bool heavy, std::vector<ze::RefPtr<ze::Texture2D>>& textures) {
    rng().seed(2);
    for (int k = 0; k < 8; ++k) textures.push_back(patternTexture((heavy ? 64 : 32) << (k % 3), k));
    textures.push_back(patternTexture(256, 9, true));
    ze::Sprite* bg = ze::Sprite::createWithTexture(textures.back().get());
    bg->setPosition(kScreenW / 2, kScreenH / 2);
    bg->setScale(kScreenW / 256, kScreenH / 256);
    parent->addChild(bg, -1);
    double covered = 0;
    for (int i = 0; i < 299; ++i) {
        ze::Texture2D* t = textures[static_cast<size_t>(rng().nextInt(8))].get();
        ze::Sprite* s = ze::Sprite::createWithTexture(t);
        const float x = static_cast<float>(rng().nextInt(1363)), y = static_cast<float>(rng().nextInt(768));
        const float rotation = static_cast<float>(rng().nextInt(360));
        const float scale = 0.5f + static_cast<float>(rng().uniform01());
        s->setPosition(x, y);
        s->setRotation(rotation);
        s->setScale(scale);
        parent->addChild(s);
        const float side = static_cast<float>(t->getPixelsWide()) * scale;
        covered += visibleArea(x, y, side, side, rotation);
    }
    return covered;
}

void fullScreenFrame(benchmark::State& state, bool heavy) {
    zb::BenchWorld world(1363, 768, true);
    if (!world.ok) {
        state.SkipWithError("no headless GL context");
        return;
    }
    std::vector<ze::RefPtr<ze::Texture2D>> textures;
    addFullScreenFrame(world.scene.get(), heavy, textures);
    world.frame();
    for (auto _ : state) world.frame();
    state.counters["draw_calls"] = ze::Renderer::getInstance()->getLastFrameStats().drawCalls;
    if (!heavy) state.counters["bound_ms"] = 8;
}

void BM_FullScreenFrameOf300MixedSprites(benchmark::State& state) { fullScreenFrame(state, false); }
BENCHMARK(BM_FullScreenFrameOf300MixedSprites)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

void BM_FullScreenFrameOf300LargeSprites(benchmark::State& state) { fullScreenFrame(state, true); }
BENCHMARK(BM_FullScreenFrameOf300LargeSprites)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The 300-sprite frame and its fill floor drawn alternately in one world, one
// frame each in turn: the floor is the same opaque background under
// full-screen sprites of one screen-sized picture, blended as the sprites are,
// covering as many pixels as the frame's sprites do (the last one cut to the
// height that makes up the rest). Its time is what filling those pixels costs
// this renderer at the least. ratio = median frame time / median floor time.
// engine_cpu_ms is the median render-thread CPU time of a frame less the part
// spent inside the GL driver (bench/support/DriverTime.h); render_thread_cpu_ms
// and driver_cpu_ms are the two parts.
void BM_FullScreenFrameVersusFillFloor(benchmark::State& state) {
    zb::BenchWorld world(1363, 768, true);
    if (!world.ok) {
        state.SkipWithError("no headless GL context");
        return;
    }
    std::vector<ze::RefPtr<ze::Texture2D>> textures;
    ze::Node* frame = ze::Node::create();
    ze::Node* floor = ze::Node::create();
    world.scene->addChild(frame);
    world.scene->addChild(floor);
    const double covered = addFullScreenFrame(frame, false, textures);
    const double screens = covered / (kScreenW * kScreenH);
    zb::addFillFloor(floor, kScreenW, kScreenH, screens, textures);
    world.frame();
    zb::compareWithFloor(state, world, frame, floor, [] {});
    state.counters["bound_ratio"] = 1.3;
    state.counters["screens_of_sprites"] = screens;
    state.counters["bound_engine_cpu_ms"] = 1.5;
}
BENCHMARK(BM_FullScreenFrameVersusFillFloor)->Unit(benchmark::kMillisecond)->Iterations(150);

// --- PNG decoding ------------------------------------------------------------------------

void pngWriteToFile(png_structp png, png_bytep data, png_size_t n) {
    if (std::fwrite(data, 1, n, static_cast<FILE*>(png_get_io_ptr(png))) != n) png_error(png, "short write");
}
void pngFlushFile(png_structp png) { std::fflush(static_cast<FILE*>(png_get_io_ptr(png))); }

// The decoding inputs, in a temporary folder that the destructor removes:
// a photo-like RGBA picture, an opaque RGB one, a palette one with
// transparent entries, grey and grey with alpha, 16-bit RGBA and an
// interlaced RGBA one.
struct PngFiles {
    struct Kind {
        const char* name;
        int width, height, colorType, depth;
        bool interlaced;
    };

    PngFiles() {
        char tmpl[] = "/tmp/zoo-bench-png-XXXXXX";
        if (const char* d = mkdtemp(tmpl)) dir = d;
        rng().seed(3);
        const Kind kinds[] = {
            {"photo.png", 1024, 768, PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
            {"opaque.png", 1363, 768, PNG_COLOR_TYPE_RGB, 8, false},
            {"palette.png", 512, 512, PNG_COLOR_TYPE_PALETTE, 8, false},
            {"grey.png", 512, 512, PNG_COLOR_TYPE_GRAY, 8, false},
            {"grey_alpha.png", 512, 512, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
            {"deep.png", 512, 512, PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
            {"interlaced.png", 512, 512, PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
        };
        if (dir.empty()) return;
        for (const Kind& k : kinds) {
            const std::string path = dir + "/" + k.name;
            if (write(path, k)) files.push_back(path);
        }
    }
    ~PngFiles() {
        for (const std::string& f : files) std::remove(f.c_str());
        if (!dir.empty()) rmdir(dir.c_str());
    }

    static bool write(const std::string& path, const Kind& k) {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        int channels = k.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : k.colorType == PNG_COLOR_TYPE_RGB ? 3
                       : k.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
        const int bytes = k.depth / 8;
        std::vector<uint8_t> pixels(static_cast<size_t>(k.width) * k.height * channels * bytes);
        size_t i = 0;
        for (int y = 0; y < k.height; ++y)
            for (int x = 0; x < k.width; ++x)
                for (int c = 0; c < channels; ++c) {
                    const int noise = rng().nextInt(24);
                    const int v = k.colorType == PNG_COLOR_TYPE_PALETTE ? ((x / 8) ^ (y / 8)) & 0xff
                                  : c == 0 ? x + noise : c == 1 ? y * 2 + noise : c == 2 ? x ^ y : x * y + noise;
                    for (int b = 0; b < bytes; ++b) pixels[i++] = static_cast<uint8_t>((v + b * 37) & 0xff);
                }
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        std::vector<png_bytep> rows(static_cast<size_t>(k.height));
        for (int y = 0; y < k.height; ++y)
            rows[y] = pixels.data() + static_cast<size_t>(y) * k.width * channels * bytes;
        std::vector<png_color> palette(256);
        std::vector<png_byte> alphas(64);
        bool ok = false;
        if (!setjmp(png_jmpbuf(png))) {
            png_set_write_fn(png, f, pngWriteToFile, pngFlushFile);
            png_set_IHDR(png, info, static_cast<png_uint_32>(k.width), static_cast<png_uint_32>(k.height), k.depth,
                         k.colorType, k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            if (k.colorType == PNG_COLOR_TYPE_PALETTE) {
                for (int c = 0; c < 256; ++c)
                    palette[c] = {static_cast<png_byte>(c), static_cast<png_byte>(255 - c), static_cast<png_byte>(c * 3)};
                for (int c = 0; c < 64; ++c) alphas[c] = static_cast<png_byte>(c * 4);
                png_set_PLTE(png, info, palette.data(), 256);
                png_set_tRNS(png, info, alphas.data(), 64, nullptr);
            }
            png_write_info(png, info);
            png_write_image(png, rows.data());
            png_write_end(png, nullptr);
            ok = true;
        }
        png_destroy_write_struct(&png, &info);
        return std::fclose(f) == 0 && ok;
    }

    std::string dir;
    std::vector<std::string> files;
};

PngFiles& pngFiles() {
    static PngFiles f;
    return f;
}

void pngReadMem(png_structp png, png_bytep out, png_size_t n) {
    auto* src = static_cast<std::pair<const std::string*, size_t>*>(png_get_io_ptr(png));
    if (src->second + n > src->first->size()) png_error(png, "short");
    std::copy(src->first->data() + src->second, src->first->data() + src->second + n, out);
    src->second += n;
}

// Raw libpng: read the file, decode to RGBA rows with the usual transforms
// (the ones any RGBA8 loader needs), then premultiply the colours by alpha.
bool rawLibpngDecode(const std::string& path, std::vector<uint8_t>& out) {
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        long n = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
        if (n > 0 && std::fread(&bytes[0], 1, bytes.size(), f) != bytes.size()) bytes.clear();
        std::fclose(f);
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    std::pair<const std::string*, size_t> src(&bytes, 0);
    png_set_read_fn(png, &src, pngReadMem);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    int type = png_get_color_type(png, info);
    bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (trns) png_set_tRNS_to_alpha(png);
    if (png_get_bit_depth(png, info) == 16) png_set_scale_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(type & PNG_COLOR_MASK_ALPHA) && !trns) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out.resize(static_cast<size_t>(w) * h * 4);
    std::vector<png_bytep> rows(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = out.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    for (size_t i = 0; i < out.size(); i += 4) {
        const unsigned a = out[i + 3];
        for (int c = 0; c < 3; ++c) out[i + c] = static_cast<uint8_t>((out[i + c] * a + 127) / 255);
    }
    return true;
}

// What the texture cache's loader runs for a premultiplied texture.
bool engineDecode(const std::string& file) {
    ze::RefPtr<ze::Image> img = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    return img->initWithImageFile(file, true);
}

void BM_PngDecodeEngineLoader(benchmark::State& state) {
    ze::setRenderThread();
    for (auto _ : state)
        for (const std::string& f : pngFiles().files) benchmark::DoNotOptimize(engineDecode(f));
}
BENCHMARK(BM_PngDecodeEngineLoader)->Unit(benchmark::kMillisecond);

void BM_PngDecodeRawLibpng(benchmark::State& state) {
    std::vector<uint8_t> out;
    for (auto _ : state)
        for (const std::string& f : pngFiles().files) {
            benchmark::DoNotOptimize(rawLibpngDecode(f, out));
            benchmark::ClobberMemory();
        }
}
BENCHMARK(BM_PngDecodeRawLibpng)->Unit(benchmark::kMillisecond);

// Both, interleaved file by file, so the ratio is taken under the same
// conditions; a ratio per kind of file beside the overall one.
void BM_PngDecodeRatio(benchmark::State& state) {
    ze::setRenderThread();
    const std::vector<std::string>& files = pngFiles().files;
    if (files.size() != 7) {
        state.SkipWithError("the PNG inputs could not be written");
        return;
    }
    std::vector<double> engine(files.size()), raw(files.size());
    std::vector<uint8_t> out;
    bool ok = true;
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        for (size_t k = 0; k < files.size(); ++k) {
            auto a = clock::now();
            ok = engineDecode(files[k]) && ok;
            auto b = clock::now();
            ok = rawLibpngDecode(files[k], out) && ok;
            benchmark::ClobberMemory();
            auto c = clock::now();
            engine[k] += std::chrono::duration<double>(b - a).count();
            raw[k] += std::chrono::duration<double>(c - b).count();
        }
    }
    if (!ok) state.SkipWithError("a PNG did not decode");
    double e = 0, r = 0;
    for (size_t k = 0; k < files.size(); ++k) {
        e += engine[k];
        r += raw[k];
        std::string name = files[k].substr(files[k].find_last_of('/') + 1);
        state.counters["ratio_" + name.substr(0, name.size() - 4)] = raw[k] > 0 ? engine[k] / raw[k] : 0;
    }
    state.counters["ratio"] = r > 0 ? e / r : 0;
    state.counters["bound_ratio"] = 1.1;
}
BENCHMARK(BM_PngDecodeRatio)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
