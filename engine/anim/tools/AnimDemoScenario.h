#pragma once
// The skeletal and timeline demo: a small character skeleton walks across the
// screen, driven by a document-like keyframe timeline, while its animation
// state plays a queue (idle, wave, jump, then idle looping). Every listener
// report and every timeline event is logged with the frame it came in.
// Starts and shuts down drawing itself (headless). Render thread.

#include <string>
#include <vector>

namespace ze {
namespace animdemo {

struct Result {
    bool ok = false;
    // "f<frame> skeleton <track> <animation> <report>" and "f<frame> timeline <event>".
    std::vector<std::string> log;
    // The PNG files written.
    std::vector<std::string> frames;
};

// Writes the demo's skeleton files into folder, runs frameCount frames of 1/60 s
// on a manual clock and saves the screen every saveEvery frames (0: never) as
// folder/frame_NNN.png.
Result run(const std::string& folder, int frameCount, int saveEvery);

} // namespace animdemo
} // namespace ze
