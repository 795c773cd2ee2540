#pragma once
// Shared pieces of the animation tests: the small hand-written skeleton (three
// bones, two slots, a region, a bounding box, two named skins, two animations
// with events at their start, middle and end), its atlas and page image, and a
// way to run work on a thread that is not the render thread.

#include <functional>
#include <string>

#include "engine/anim/Atlas.h"
#include "engine/anim/SkeletonData.h"
#include "engine/base/Ref.h"
#include "tests/support/TempDir.h"

namespace zt {

// Bones: "root" at the origin; "body" at (10, 20) turned 90 degrees; "arm" at
// (50, 0) on "body", turned -90 degrees with x scale 2 (so its world transform
// is [2 0; 0 1] at (10, 70)). Slots: "body" (region "body", 40 x 20) and "box"
// (bounding box "box", the square +-10 on "arm"). Skins: "default", "red",
// "blue" (the body's region on other parts of the page). Events "hit" (int 1,
// string "paw") and "stop". Animations: "swing" (1 s: arm rotate 0/90/0, a
// stepped translate, body colour white to transparent red, events hit@0,
// stop@0.5 "mid", hit@1 int 3) and "nod" (0.5 s: body rotate 0/-30/0 with a
// Bezier second key, body hidden from 0.25 to 0.5, the box drawn first from
// 0.25, event stop@0.5).
extern const char* const kSkeletonJson;
// One page "fixture.png" (64 x 64, starting after an empty line): "body" green
// at (0, 0), "body_red" red at (0, 20), "body_blue" blue at (0, 40), each 40 x 20.
extern const char* const kAtlasText;

struct SkeletonFiles {
    std::string json, atlas, page;
};
// Writes the three files into the folder.
SkeletonFiles writeSkeletonFiles(const TempDir& dir);

// Runs fn on a new thread and waits for it.
void runOnWorker(const std::function<void()>& fn);

// The fixture parsed off the render thread (pages deferred, no GL needed).
ze::RefPtr<ze::Atlas> loadAtlasOnWorker(const std::string& atlasPath);
ze::RefPtr<ze::SkeletonData> loadSkeletonOnWorker(const SkeletonFiles& files, float scale = 1.0f);

} // namespace zt
