#pragma once
// The demo's pages: scenes that the "next" button in the top-right corner of
// every page walks through, in the order of demoPages(), wrapping around.

#include <functional>
#include <string>
#include <vector>

namespace ze {
class Scene;
}

namespace zoo::demo {

struct DemoPage {
    std::string name;
    // Makes the page's scene (autoreleased), or null when it cannot be made.
    std::function<ze::Scene*()> create;
};

// Every page of the demo; the first one is shown at launch.
const std::vector<DemoPage>& demoPages();

// The sound of the demo's buttons, registered with the sound layer under its
// base name ("button") at launch when the file exists.
constexpr const char* kDemoTapSound = "sound/button.mp3";
constexpr const char* kDemoTapSoundKey = "button";

} // namespace zoo::demo
