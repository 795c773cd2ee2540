// Drawing and image-decoding benchmarks, headless:
//   - 2,000 sprites of one texture: the draw calls of the frame (bound: 2);
//   - a 1363 x 768 frame of 300 sprites of mixed textures (median bound: 8 ms);
//   - PNG decoding through the engine's loader against raw libpng on the same
//     files (bound: 1.1 times).
#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/BenchWorld.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/base/Threads.h"
#include "engine/data/FileUtils.h"
#include "engine/render/GL.h"
#include "engine/render/Image.h"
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

namespace {

ze::Texture2D* patternTexture(int size, int seed, bool opaque = false) {
    ze::Image* image = ze::Image::create();
    image->initWithSize(size, size, false);
    uint8_t* p = image->getData();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x, p += 4) {
            p[0] = static_cast<uint8_t>(x * 255 / size);
            p[1] = static_cast<uint8_t>(y * 255 / size);
            p[2] = static_cast<uint8_t>(seed * 40);
            int dx = x - size / 2, dy = y - size / 2;
            p[3] = opaque || dx * dx + dy * dy < size * size / 4 ? 255 : 0;
        }
    return ze::Texture2D::createWithImage(image);
}

void BM_TwoThousandSpritesOfOneTexture(benchmark::State& state) {
    zb::BenchWorld world(1363, 768, true);
    if (!world.ok) {
        state.SkipWithError("no headless GL context");
        return;
    }
    ze::Random::instance().seed(1);
    ze::RefPtr<ze::Texture2D> tex = patternTexture(32, 1);
    for (int i = 0; i < 2000; ++i) {
        ze::Sprite* s = ze::Sprite::createWithTexture(tex.get());
        s->setPosition(static_cast<float>(ze::Random::instance().nextInt(1363)),
                       static_cast<float>(ze::Random::instance().nextInt(768)));
        s->setRotation(static_cast<float>(ze::Random::instance().nextInt(360)));
        world.scene->addChild(s, i % 7);
    }
    world.frame();
    for (auto _ : state) world.frame();
    state.counters["draw_calls"] = ze::Renderer::getInstance()->getLastFrameStats().drawCalls;
    state.counters["vertices"] = ze::Renderer::getInstance()->getLastFrameStats().vertices;
    state.counters["bound_draw_calls"] = 2;
}
BENCHMARK(BM_TwoThousandSpritesOfOneTexture)->Unit(benchmark::kMillisecond)->Iterations(30);

// A game-like frame: an opaque full-screen background and 299 sprites of eight
// textures (32 to 128 pixels, scaled 0.5 to 1.5, rotated), about 3.3 times
// the screen's pixels drawn. heavy = sprites of 64 to 256 pixels (about nine
// times the screen), shown for comparison without a bound.
void fullScreenFrame(benchmark::State& state, bool heavy) {
    zb::BenchWorld world(1363, 768, true);
    if (!world.ok) {
        state.SkipWithError("no headless GL context");
        return;
    }
    ze::Random::instance().seed(2);
    std::vector<ze::RefPtr<ze::Texture2D>> textures;
    for (int k = 0; k < 8; ++k) textures.push_back(patternTexture((heavy ? 64 : 32) << (k % 3), k));
    ze::RefPtr<ze::Texture2D> backdrop = patternTexture(256, 9, true);
    ze::Sprite* bg = ze::Sprite::createWithTexture(backdrop.get());
    bg->setPosition(681.5f, 384);
    bg->setScale(1363.0f / 256, 768.0f / 256);
    world.scene->addChild(bg, -1);
    for (int i = 0; i < 299; ++i) {
        ze::Texture2D* t = textures[static_cast<size_t>(ze::Random::instance().nextInt(8))].get();
        ze::Sprite* s = ze::Sprite::createWithTexture(t);
        s->setPosition(static_cast<float>(ze::Random::instance().nextInt(1363)),
                       static_cast<float>(ze::Random::instance().nextInt(768)));
        s->setRotation(static_cast<float>(ze::Random::instance().nextInt(360)));
        s->setScale(0.5f + static_cast<float>(ze::Random::instance().uniform01()));
        world.scene->addChild(s);
    }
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

// --- PNG decoding ------------------------------------------------------------------------

struct PngFiles {
    PngFiles() {
        char tmpl[] = "/tmp/zoo-bench-png-XXXXXX";
        const char* d = mkdtemp(tmpl);
        dir = d ? d : "/tmp";
        ze::FileUtils::getInstance()->setSearchPaths({dir});
        ze::Random::instance().seed(3);
        // A photo-like RGBA picture, an opaque RGB one and a palette one.
        auto make = [&](const char* name, int w, int h, bool alpha, int noise) {
            ze::RefPtr<ze::Image> img = ze::RefPtr<ze::Image>::adopt(new ze::Image());
            img->initWithSize(w, h, false);
            uint8_t* p = img->getData();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x, p += 4) {
                    int n = noise ? ze::Random::instance().nextInt(noise) : 0;
                    p[0] = static_cast<uint8_t>((x + n) & 0xff);
                    p[1] = static_cast<uint8_t>((y * 2 + n) & 0xff);
                    p[2] = static_cast<uint8_t>((x ^ y) & 0xff);
                    p[3] = alpha ? static_cast<uint8_t>((x * y + n) & 0xff) : 255;
                }
            std::string path = dir + "/" + name;
            img->saveToFile(path, !alpha);
            files.push_back(path);
        };
        make("photo.png", 1024, 768, true, 24);
        make("opaque.png", 1363, 768, false, 8);
        make("flat.png", 512, 512, true, 0);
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

// Raw libpng: read the file, decode to RGBA rows with the usual transforms.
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
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (png_get_bit_depth(png, info) == 16) png_set_scale_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(type & PNG_COLOR_MASK_ALPHA)) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    out.resize(static_cast<size_t>(w) * h * 4);
    std::vector<png_bytep> rows(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = out.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void decodeAllWithLoader() {
    for (const std::string& f : pngFiles().files) {
        ze::RefPtr<ze::Image> img = ze::RefPtr<ze::Image>::adopt(new ze::Image());
        benchmark::DoNotOptimize(img->initWithImageFile(f));
    }
}

void decodeAllRaw() {
    std::vector<uint8_t> out;
    for (const std::string& f : pngFiles().files) {
        benchmark::DoNotOptimize(rawLibpngDecode(f, out));
        benchmark::ClobberMemory();
    }
}

void BM_PngDecodeEngineLoader(benchmark::State& state) {
    ze::setRenderThread();
    pngFiles();
    for (auto _ : state) decodeAllWithLoader();
}
BENCHMARK(BM_PngDecodeEngineLoader)->Unit(benchmark::kMillisecond);

void BM_PngDecodeRawLibpng(benchmark::State& state) {
    pngFiles();
    for (auto _ : state) decodeAllRaw();
}
BENCHMARK(BM_PngDecodeRawLibpng)->Unit(benchmark::kMillisecond);

// Both, interleaved, so the ratio is taken under the same conditions.
void BM_PngDecodeRatio(benchmark::State& state) {
    ze::setRenderThread();
    pngFiles();
    double engine = 0, raw = 0;
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto a = clock::now();
        decodeAllWithLoader();
        auto b = clock::now();
        decodeAllRaw();
        auto c = clock::now();
        engine += std::chrono::duration<double>(b - a).count();
        raw += std::chrono::duration<double>(c - b).count();
    }
    state.counters["ratio"] = raw > 0 ? engine / raw : 0;
    state.counters["bound_ratio"] = 1.1;
}
BENCHMARK(BM_PngDecodeRatio)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
