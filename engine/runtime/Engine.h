#pragma once
// Start and shutdown of the whole engine layer. The engine can be started and
// shut down several times in one process; each start gets fresh caches, clock,
// store file and search paths.

#include <cstdint>
#include <string>
#include <vector>

namespace ze {

class Clock;
class RenderSurface;

struct EngineConfig {
    // Frame size in pixels; the design size is 1363 x 768 (no-border policy).
    int frameWidth = 1363;
    int frameHeight = 768;
    // Draw frames (headless EGL unless a window surface is given). Tests of pure
    // logic may run without drawing.
    bool drawing = true;
    RenderSurface* surface = nullptr;
    bool disableVertexArrayObjects = false;
    // A real audio device (SDL) instead of the null output.
    bool audioDevice = false;
    // Resource roots, first one first.
    std::vector<std::string> searchPaths;
    // The writable folder (persistent store, screenshots); empty = the user's data folder.
    std::string writablePath;
    // Null = the system clock. The caller keeps it alive until shutdown.
    const Clock* clock = nullptr;
    // The system font: a TrueType file name or path (found through the search paths).
    std::string systemFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    uint32_t randomSeed = 5489u;
    double frameInterval = 1.0 / 60.0;
};

class Engine {
public:
    // Answers false (with a log line) when drawing was asked for and no GL
    // context can be made; the logic modules are started either way.
    static bool start(const EngineConfig& config);
    static void shutdown();
    static bool isRunning();
    static const EngineConfig& config();
};

} // namespace ze
