#pragma once
// GameApp: the application object, the one instance the library's start entry
// (startLibrary) creates, alive for the whole run. At launch it sets the
// design size 1363 x 768 (no border), the scale ratios, the language (English
// on every start), 60 frames a second, runs the splash, starts the platform
// bridge (first-run flags), seeds the random generator, starts the session
// timer and preloads the common sounds. Going to the background stops the
// frames, pauses every sound and notes the time; coming back resumes them and,
// after 30 s or more away, asks for an interstitial at location 2 and starts
// the resume timer.
//
// The desktop host starts the library the same way, many times in one
// process: each launch first brings the shell's process-wide state back to a
// launch's. Render thread only.

#include <cstdint>
#include <memory>

#include "engine/runtime/Application.h"
#include "shell/GameAppTimer.h"

class GameApp : public ze::Application {
public:
    static constexpr int64_t kAwayMs = 30000;

    GameApp();
    ~GameApp() override;

    // RGBA 8888, depth 24, stencil 8: the engine's own choice.
    void initGLContextAttrs() override {}
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The framework clock at the last move to the background; the launch time
    // until the first one.
    int64_t backgroundTime = 0;
    GameAppTimer timer;
};

// The library's start entry, called by the platform side when it starts the
// native part: one line to the log under the tag "main", and the application
// object.
std::unique_ptr<GameApp> startLibrary();
