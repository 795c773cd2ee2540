#pragma once
// Helpers of the host tests: headless runs with captured output, and pixels of
// written screenshots.

#include <cstdio>
#include <string>

#include "app/host/Host.h"
#include "app/host/HostOptions.h"
#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/TempDir.h"

namespace zt {

inline std::string readAll(std::FILE* f) {
    std::string text;
    std::rewind(f);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    return text;
}

inline std::string readFileText(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        text = readAll(f);
        std::fclose(f);
    }
    return text;
}

struct HostRun {
    int status = -1;
    std::string out, err;
};

// Options for a headless run of the demo pages inside `dir`: its own data
// folder and shots folder.
inline zoo::host::HostOptions headlessOptions(const TempDir& dir) {
    zoo::host::HostOptions o;
    o.headless = true;
    o.demo = true;
    o.resources = dir.path();
    o.dataDir = dir.file("data");
    o.shots = dir.file("shots");
    return o;
}

inline HostRun runHostCaptured(const zoo::host::HostOptions& options) {
    HostRun run;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    run.status = zoo::host::runHost(options, out, err);
    run.out = readAll(out);
    run.err = readAll(err);
    std::fclose(out);
    std::fclose(err);
    return run;
}

inline ze::RefPtr<ze::Image> loadShot(const std::string& path) {
    auto image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    if (!image->initWithImageFile(path)) return nullptr;
    return image;
}

inline ze::Color3B pixelAt(const ze::Image& image, int x, int y) {
    const uint8_t* p = image.getData() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
    return ze::Color3B(p[0], p[1], p[2]);
}

// The pixel of a shot at a design point, under the no-border policy of the shot's size.
inline ze::Color3B pixelAtDesign(const ze::Image& image, float x, float y) {
    ze::Rect vp = ze::RenderSystem::noBorderViewport(image.getWidth(), image.getHeight(), ze::Size(1363, 768));
    float s = vp.size.width / 1363.0f;
    return pixelAt(image, static_cast<int>(x * s + vp.origin.x),
                   static_cast<int>(image.getHeight() - (y * s + vp.origin.y)));
}

} // namespace zt
