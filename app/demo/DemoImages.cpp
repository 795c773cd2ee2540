/*
 * Each picture function packs its parameters into a file name and passes a per-pixel painter to
 * one shared writer. The writer checks the size, looks for the file and paints, encodes and saves
 * when it is missing. The name is the whole cache key, so whatever changes the pixels has to show
 * in it.
 */
#include "app/demo/DemoImages.h"

#include <cstdio>
#include <vector>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Image.h"

namespace zoo::demo {
namespace {

constexpr int kMaxSide = 2048;

// Writes the picture unless the file is there already; `paint` fills RGBA rows, top row first.
template <class Paint>
std::string writeOnce(const std::string& name, int width, int height, const Paint& paint) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        ze::logWrite(ze::LogLevel::Warn, "demo", "no picture %s of %d x %d", name.c_str(), width, height);
        return std::string();
    }
    ze::FileUtils* files = ze::FileUtils::getInstance();
    const std::string root = files->getWritablePath();
    if (root.empty()) {
        ze::logWrite(ze::LogLevel::Warn, "demo", "no writable folder for the picture %s", name.c_str());
        return std::string();
    }
    const std::string folder = root + "demo";
    const std::string path = folder + "/" + name;
    // A file that exists is returned unread, so a changed painter shows only after the old file is
    // gone.
    if (files->isFileExist(path)) return path;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) paint(x, y, &pixels[(static_cast<size_t>(y) * width + x) * 4]);
    auto image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    if (!files->createDirectory(folder) ||
        !image->initWithRawData(pixels.data(), pixels.size(), width, height, false) || !image->saveToFile(path)) {
        ze::logWrite(ze::LogLevel::Warn, "demo", "cannot write the picture %s", path.c_str());
        return std::string();
    }
    return path;
}

} // namespace

std::string solidImage(int width, int height, const ze::Color4B& c) {
    char name[64];
    // For example, a 16 x 16 picture of (255, 230, 60, 255) becomes "solid-16x16-ffe63cff.png".
    std::snprintf(name, sizeof name, "solid-%dx%d-%02x%02x%02x%02x.png", width, height, c.r, c.g, c.b, c.a);
    return writeOnce(name, width, height, [&c](int, int, uint8_t* p) {
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    });
}

std::string checkerImage(int size) {
    char name[32];
    std::snprintf(name, sizeof name, "checker-%d.png", size);
    return writeOnce(name, size, size, [size](int x, int y, uint8_t* p) {
        const bool frame = x < 6 || y < 6 || x >= size - 6 || y >= size - 6;
        // Integer division gives the square's column and row: pixel (0, 0) sums to 0 and is dark,
        // (16, 0) to 1 and is light, (16, 16) to 2 and is dark again.
        const bool dark = ((x / 16) + (y / 16)) % 2 == 0;
        p[0] = frame ? 250 : dark ? 120 : 240;
        p[1] = frame ? 220 : dark ? 40 : 200;
        p[2] = frame ? 60 : dark ? 150 : 230;
        p[3] = 255;
    });
}

} // namespace zoo::demo
