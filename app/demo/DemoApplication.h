#pragma once
// A small application object that shows the demo scene: what the desktop host
// runs until the game's application object takes its place.

#include "engine/runtime/Application.h"

namespace zoo::demo {

class DemoApplication : public ze::Application {
public:
    bool applicationDidFinishLaunching() override;
    // Going away stops the frames and pauses the sounds; coming back resumes both.
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

} // namespace zoo::demo
