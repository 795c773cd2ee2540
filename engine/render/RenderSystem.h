#pragma once
// Start and shutdown of drawing: the surface, the GL context, the renderer and
// the caches that hold GL objects. Render thread.

#include <memory>
#include <string>

#include "engine/base/Math.h"

namespace ze {

class Image;
class RenderHost;
class RenderSurface;

struct RenderConfig {
    int frameWidth = 1363;
    int frameHeight = 768;
    // A window host's surface (its context must be current); null makes a
    // headless EGL surface of the frame size. The engine does not own it.
    RenderSurface* surface = nullptr;
    // Forces the plain vertex-buffer path even where vertex array objects exist.
    bool disableVertexArrayObjects = false;
    // Installs the screen host with the director, so stepped frames draw.
    bool attachToDirector = true;
    // The system font (a TrueType file found through the search paths).
    std::string systemFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
};

class RenderSystem {
public:
    // Answers false (with a log line) when no context can be made.
    static bool start(const RenderConfig& config = RenderConfig());
    // Stops the image loader, empties the caches, drops the renderer's GL objects
    // and destroys the engine's own surface and context.
    static void shutdown();
    static bool isRunning();
    static RenderSurface* getSurface();
    // What the director calls once a frame: visits the scene into the screen
    // pass, executes it and presents the frame. The screen follows the
    // director's frame size, design size and viewport.
    static RenderHost* getRenderHost();
    static void attachToDirector();
    // The system font file of the start-up configuration.
    static const std::string& getSystemFontFile();
    // A read-back of the screen as drawn by the last frame, top row first.
    static Image* readScreen();

    // Maps the design space onto the viewport (pixels) of the screen.
    static void setScreenViewport(const Rect& viewportPixels, const Size& designSize);
    // The viewport rectangle of the no-border policy for a frame and design size.
    static Rect noBorderViewport(int frameWidth, int frameHeight, const Size& designSize);
};

} // namespace ze
