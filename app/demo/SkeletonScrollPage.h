#pragma once
// The demo page of skeletons and scroll layers, in design space:
//   - "critter": a skeleton that plays its animations one after the other
//     ("jump", "wave", "dance", again and again, each queued when the one
//     before is the last), with its head slot showing a replaced image; a tap
//     on it swaps that image between a picture file and a render texture;
//   - "flickStrip": a horizontal scroll layer of items that flicks with
//     inertia and bounces at its ends (tapped items pulse);
//   - "pageStrip": a horizontal scroll layer in page mode with a page
//     indicator below it.
// The skeleton's files are written into the writable folder (under "demo/")
// the first time the page is made.

#include <string>

namespace ze {
class Scene;
}

namespace zoo::demo {

// Autoreleased, or null when the page cannot be made.
ze::Scene* createSkeletonScrollPage();

// Writes (once) the demo skeleton's JSON, atlas and page pictures; answers the
// JSON path with the atlas beside it (same name, ".atlas"), or empty.
std::string demoSkeletonFiles();

} // namespace zoo::demo
