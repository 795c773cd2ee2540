// A headless run of the skeletal runtime and the keyframe timeline: a character
// walks across the screen on a timeline while its animation state plays a
// queue; every report and timeline event is printed, and frames are written
// as PNG files.
//
//   anim_demo [output folder] [frames] [save every n-th frame]
//   (defaults: anim_demo_out, 150, 10)

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/anim/tools/AnimDemoScenario.h"

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : "anim_demo_out";
    int frames = argc > 2 ? std::atoi(argv[2]) : 150;
    int every = argc > 3 ? std::atoi(argv[3]) : 10;
    ze::animdemo::Result r = ze::animdemo::run(folder, frames, every);
    for (const std::string& line : r.log) std::printf("%s\n", line.c_str());
    std::printf("%zu frame(s) written to %s\n", r.frames.size(), folder.c_str());
    return r.ok ? 0 : 1;
}
