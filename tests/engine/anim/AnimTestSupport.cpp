/*
 * Provides a small skeleton fixture and loads it on a second thread. The JSON, the atlas text and
 * the painted page depend on each other by name and by position, and writeSkeletonFiles puts all
 * three in one folder. The loaders take those paths, do their work through runOnWorker and return
 * once it has finished, with null when loading did not get through.
 */
#include "tests/engine/anim/AnimTestSupport.h"

#include <thread>

#include "engine/anim/SkeletonJson.h"
#include "engine/render/Image.h"

namespace zt {

// In the setup pose the arm's -90 cancels the body's 90, so the arm lies unrotated at (10, 70):
// the body's (10, 20) plus 50 along its turned x axis. With scaleX 2 the box spans x -10 to 30 and
// y 60 to 80. Skins red and blue replace only the body, leaving box to the default skin. "swing"
// lasts 1 s and its last "hit" overrides the int 1 with 3; "nod" lasts 0.5 s and hides the body
// from 0.25 to 0.5.
const char* const kSkeletonJson = R"({
  "skeleton": {"width": 100, "height": 100},
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "x": 10, "y": 20, "rotation": 90},
    {"name": "arm", "parent": "body", "x": 50, "y": 0, "rotation": -90, "scaleX": 2}
  ],
  "slots": [
    {"name": "body", "bone": "body", "attachment": "body"},
    {"name": "box", "bone": "arm", "attachment": "box", "color": "FF8000FF", "blend": "additive"}
  ],
  "skins": {
    "default": {
      "body": {"body": {"x": 0, "y": 0, "width": 40, "height": 20}},
      "box": {"box": {"type": "boundingbox", "vertexCount": 4, "vertices": [-10, -10, 10, -10, 10, 10, -10, 10]}}
    },
    "red": {"body": {"body": {"path": "body_red", "width": 40, "height": 20}}},
    "blue": {"body": {"body": {"path": "body_blue", "width": 40, "height": 20}}}
  },
  "events": {"hit": {"int": 1, "string": "paw"}, "stop": {}},
  "animations": {
    "swing": {
      "bones": {
        "arm": {
          "rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 90}, {"time": 1, "angle": 0}],
          "translate": [{"time": 0, "x": 0, "y": 0, "curve": "stepped"}, {"time": 0.5, "x": 10, "y": 0}]
        }
      },
      "slots": {"body": {"color": [{"time": 0, "color": "FFFFFFFF"}, {"time": 1, "color": "FF000000"}]}},
      "events": [
        {"time": 0, "name": "hit"},
        {"time": 0.5, "name": "stop", "string": "mid"},
        {"time": 1, "name": "hit", "int": 3}
      ]
    },
    "nod": {
      "bones": {
        "body": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.25, "angle": -30, "curve": [0.25, 0, 0.75, 1]},
                            {"time": 0.5, "angle": 0}]}
      },
      "slots": {"body": {"attachment": [{"time": 0.25, "name": null}, {"time": 0.5, "name": "body"}]}},
      "drawOrder": [{"time": 0.25, "offsets": [{"slot": "box", "offset": -1}]}],
      "events": [{"time": 0.5, "name": "stop"}]
    }
  }
})";

// Three 40 by 20 regions stacked from the top of the page. Their names have to match the
// attachment name or path in the JSON.
const char* const kAtlasText =
    "\n"
    "fixture.png\n"
    "format: RGBA8888\n"
    "filter: Nearest,Nearest\n"
    "repeat: none\n"
    "body\n"
    "  rotate: false\n"
    "  xy: 0, 0\n"
    "  size: 40, 20\n"
    "  orig: 40, 20\n"
    "  offset: 0, 0\n"
    "  index: -1\n"
    "body_red\n"
    "  rotate: false\n"
    "  xy: 0, 20\n"
    "  size: 40, 20\n"
    "  orig: 40, 20\n"
    "  offset: 0, 0\n"
    "  index: -1\n"
    "body_blue\n"
    "  rotate: false\n"
    "  xy: 0, 40\n"
    "  size: 40, 20\n"
    "  orig: 40, 20\n"
    "  offset: 0, 0\n"
    "  index: -1\n";

SkeletonFiles writeSkeletonFiles(const TempDir& dir) {
    ze::RefPtr<ze::Image> image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    image->initWithSize(64, 64, false);
    // Paints the atlas regions: rows 0 to 19 green for body, 20 to 39 red, 40 to 59 blue. Moving a
    // region means changing both places.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 40; ++x) {
            // Four bytes a pixel and 64 pixels a row: (5, 20) starts at byte 5140.
            uint8_t* p = image->getData() + (y * 64 + x) * 4;
            p[0] = y >= 20 && y < 40 ? 255 : 0;
            p[1] = y < 20 ? 255 : 0;
            p[2] = y >= 40 ? 255 : 0;
            p[3] = 255;
        }
    std::vector<uint8_t> png = image->encodePNG();
    SkeletonFiles f;
    // The name must stay the one on the page line of kAtlasText.
    f.page = dir.write("fixture.png", std::string(png.begin(), png.end()));
    f.atlas = dir.write("fixture.atlas", kAtlasText);
    f.json = dir.write("fixture.json", kSkeletonJson);
    return f;
}

// Joining before the return is what lets callers capture locals by reference. An exception leaving
// fn would end the program, as it has no way back to the caller.
void runOnWorker(const std::function<void()>& fn) {
    std::thread t(fn);
    t.join();
}

ze::RefPtr<ze::Atlas> loadAtlasOnWorker(const std::string& atlasPath) {
    ze::RefPtr<ze::Atlas> atlas;
    runOnWorker([&] { atlas = ze::Atlas::createFromFile(atlasPath); });
    return atlas;
}

ze::RefPtr<ze::SkeletonData> loadSkeletonOnWorker(const SkeletonFiles& files, float scale) {
    ze::RefPtr<ze::SkeletonData> data;
    runOnWorker([&] {
        ze::RefPtr<ze::Atlas> atlas = ze::Atlas::createFromFile(files.atlas);
        // Leaves data null, which the caller gets as the sign of failure.
        if (!atlas) return;
        // The reader gets a bare pointer; the atlas is declared first and so outlives it.
        ze::SkeletonJson json(atlas.get());
        json.setScale(scale);
        data = json.readSkeletonDataFile(files.json);
    });
    return data;
}

} // namespace zt
