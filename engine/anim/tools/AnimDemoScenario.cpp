/*
 * Runs one complete engine session around a scripted character and collects what happens in it.
 * The run first writes the skeleton, atlas and page image to disk, then brings up clock, director,
 * scheduler and renderer, and loads the character back from those files. Two sources append to the
 * same log: the skeleton's report hook and the callbacks of the keyframe timeline. Both stamp
 * their lines with one frame counter that the main loop advances before each step. Teardown
 * mirrors the setup and has to finish before the local clock goes out of scope.
 */
#include "engine/anim/tools/AnimDemoScenario.h"

#include <cstdio>
#include <memory>

#include "engine/anim/ActionTimeline.h"
#include "engine/anim/SkeletonNode.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Threads.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

namespace ze {
namespace animdemo {

namespace {

// root; body at (0, 60); head on the body at (0, 70); arm on the body at (35, 30).
const char* const kSkeleton = R"({
  "skeleton": {"width": 140, "height": 200},
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "y": 60},
    {"name": "head", "parent": "body", "y": 70},
    {"name": "arm", "parent": "body", "x": 35, "y": 30}
  ],
  "slots": [
    {"name": "arm", "bone": "arm", "attachment": "arm"},
    {"name": "body", "bone": "body", "attachment": "body"},
    {"name": "head", "bone": "head", "attachment": "head"},
    {"name": "glow", "bone": "head", "attachment": "glow", "color": "FFFFFF80", "blend": "additive"}
  ],
  "skins": {"default": {
    "arm": {"arm": {"x": 30, "width": 60, "height": 20}},
    "body": {"body": {"width": 80, "height": 100}},
    "head": {"head": {"width": 60, "height": 60}},
    "glow": {"glow": {"path": "head", "width": 80, "height": 80}}
  }},
  "events": {"blink": {}, "up": {}, "done": {}, "land": {}},
  "animations": {
    "idle": {
      "bones": {"head": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.25, "angle": 8}, {"time": 0.5, "angle": 0}]}},
      "events": [{"time": 0.25, "name": "blink"}]
    },
    "wave": {
      "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.25, "angle": 70, "curve": [0.25, 0, 0.75, 1]},
                                   {"time": 0.5, "angle": 0}]}},
      "events": [{"time": 0.25, "name": "up"}, {"time": 0.5, "name": "done"}]
    },
    "jump": {
      "bones": {"body": {"translate": [{"time": 0, "y": 0}, {"time": 0.2, "y": 50}, {"time": 0.4, "y": 0}]}},
      "slots": {"glow": {"color": [{"time": 0, "color": "FFFFFF80"}, {"time": 0.2, "color": "FFFF00FF"},
                                   {"time": 0.4, "color": "FFFFFF80"}]}},
      "events": [{"time": 0.4, "name": "land"}]
    }
  }
})";

// The rectangles must agree with the pixels writePage draws: body at (0, 0), head at (80, 0), arm
// at (80, 64). The glow attachment needs no region of its own because its path in kSkeleton points
// at the head.
const char* const kAtlas =
    "\ndemo.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
    "body\n  rotate: false\n  xy: 0, 0\n  size: 78, 100\n  orig: 78, 100\n  offset: 0, 0\n  index: -1\n"
    "head\n  rotate: false\n  xy: 80, 0\n  size: 48, 48\n  orig: 48, 48\n  offset: 0, 0\n  index: -1\n"
    "arm\n  rotate: false\n  xy: 80, 64\n  size: 48, 16\n  orig: 48, 16\n  offset: 0, 0\n  index: -1\n";

// The page: an orange body with a lighter belly, a yellow round head with eyes,
// a brown arm.
bool writePage(const std::string& path) {
    RefPtr<Image> image = RefPtr<Image>::adopt(new Image());
    image->initWithSize(128, 128, false);
    // Rows are 128 pixels of 4 bytes, so (80, 64) lands at byte (64 * 128 + 80) * 4 = 33088.
    // Nothing checks the range; callers must keep x and y within 0 to 127.
    auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        uint8_t* p = image->getData() + (y * 128 + x) * 4;
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    };
    // Columns 78 and 79 stay clear, so filtering at the regions' edges blends nothing in.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 78; ++x) {
            // The belly is a disc of radius 22 around (39, 60), centred across the 78 columns.
            int dx = x - 39, dy = y - 60;
            bool belly = dx * dx + dy * dy < 22 * 22;
            put(x, y, 240, belly ? 200 : 140, belly ? 120 : 40, 255);
        }
    for (int y = 0; y < 48; ++y)
        for (int x = 80; x < 128; ++x) {
            // Radius 23 around (104, 24) reaches columns 82 to 126 only, so the outermost pixels
            // of the 48 by 48 region are left unwritten.
            int dx = x - 104, dy = y - 24;
            bool inside = dx * dx + dy * dy < 23 * 23;
            // Two discs of radius 3, each 8 columns from the head's centre and 4 rows before it.
            bool eye = (x - 96) * (x - 96) + (y - 20) * (y - 20) < 9 || (x - 112) * (x - 112) + (y - 20) * (y - 20) < 9;
            if (inside) put(x, y, eye ? 30 : 250, eye ? 30 : 220, eye ? 30 : 60, 255);
        }
    for (int y = 64; y < 80; ++y)
        for (int x = 80; x < 128; ++x) put(x, y, 150, 90, 40, 255);
    return image->saveToFile(path);
}

// These words become the last field of a log line. Event and Complete carry extra data and are
// formatted by the hook itself, so it asks for the other names only.
const char* reportName(AnimationEventType t) {
    switch (t) {
    case AnimationEventType::Start: return "start";
    case AnimationEventType::Interrupt: return "interrupt";
    case AnimationEventType::End: return "end";
    case AnimationEventType::Complete: return "complete";
    case AnimationEventType::Event: return "event";
    }
    return "?";
}

// The node records every report through its hook.
class DemoSkeleton : public SkeletonNode {
public:
    // Neither pointer is owned, and the hook follows both without a check. They must be set before
    // the first animation is started.
    std::vector<std::string>* log = nullptr;
    const uint64_t* frame = nullptr;
    // Lets the base class handle the report first, then logs it. ev is read only for Event and
    // loops only for Complete. A line looks like "f15 skeleton 0 idle event blink"; one longer
    // than 159 characters is cut by snprintf.
    void onAnimationStateEvent(TrackEntry* e, AnimationEventType type, const SkeletonEvent* ev, int loops) override {
        SkeletonNode::onAnimationStateEvent(e, type, ev, loops);
        char line[160];
        if (type == AnimationEventType::Event)
            std::snprintf(line, sizeof line, "f%llu skeleton %d %s event %s", static_cast<unsigned long long>(*frame),
                          e->getTrackIndex(), e->getAnimation()->getName().c_str(), ev->data->name.c_str());
        else if (type == AnimationEventType::Complete)
            std::snprintf(line, sizeof line, "f%llu skeleton %d %s complete %d", static_cast<unsigned long long>(*frame),
                          e->getTrackIndex(), e->getAnimation()->getName().c_str(), loops);
        else
            std::snprintf(line, sizeof line, "f%llu skeleton %d %s %s", static_cast<unsigned long long>(*frame),
                          e->getTrackIndex(), e->getAnimation()->getName().c_str(), reportName(type));
        log->push_back(line);
    }
};

// Adds the key before its value is known and returns it, so the caller sets the value on a frame
// that is already in the timeline.
template <class F>
F* key(Timeline* t, int index, int tweenType = 0) {
    F* f = F::create();
    f->setFrameIndex(index);
    f->setTweenType(tweenType);
    t->addFrame(f);
    return f;
}

// A document-like timeline of 90 frames on action tag 1: the walk from x 380
// to x 980 (sine in-out) with a squash on the way, and the scene texts of a
// document: a sound key at 1, "Aniend" one frame before the end.
ActionTimeline* walkTimeline() {
    // All three tracks carry tag 1, so a single bindTag call in run() attaches them to the
    // character.
    ActionTimeline* a = ActionTimeline::create();
    a->setFrameDuration(90);
    Timeline* pos = Timeline::create();
    pos->setActionTag(1);
    pos->setProperty("Position");
    // The tween type sits on the key that begins the span. The key at 90 begins none and keeps the
    // default.
    key<PositionFrame>(pos, 0, 3)->setPosition(Vec2(380, 160));
    key<PositionFrame>(pos, 90)->setPosition(Vec2(980, 160));
    a->addTimeline(pos);
    Timeline* scale = Timeline::create();
    scale->setActionTag(1);
    scale->setProperty("Scale");
    key<ScaleFrame>(scale, 0)->setScale(1);
    // Halfway through the walk, on the same frame as the "half" event, the character is 15% wider
    // and 10% lower.
    ScaleFrame* squash = key<ScaleFrame>(scale, 45);
    squash->setScaleX(1.15f);
    squash->setScaleY(0.9f);
    key<ScaleFrame>(scale, 90)->setScale(1);
    a->addTimeline(scale);
    Timeline* events = Timeline::create();
    events->setActionTag(1);
    events->setProperty("FrameEvent");
    key<EventFrame>(events, 1)->setEvent("Common:sfx_04");
    key<EventFrame>(events, 45)->setEvent("half");
    key<EventFrame>(events, 89)->setEvent("Aniend");
    a->addTimeline(events);
    // run() plays the range by this name, so the two strings must stay equal.
    a->addAnimationInfo({"walk", 0, 90});
    return a;
}

} // namespace

// ok turns true once the skeleton has loaded and the loop has finished. A screenshot that fails
// does not clear it; that file is just absent from frames. A frameCount of 0 or less steps no
// numbered frame and still succeeds.
Result run(const std::string& folder, int frameCount, int saveEvery) {
    Result result;
    FileUtils* files = FileUtils::getInstance();
    files->createDirectory(folder);
    std::string json = folder + "/demo.json", atlas = folder + "/demo.atlas";
    // Nothing global has been touched yet, so this return needs no cleanup.
    if (!files->writeFile(json, kSkeleton) || !files->writeFile(atlas, kAtlas) || !writePage(folder + "/demo.png")) {
        ZE_LOG("anim demo: cannot write into %s", folder.c_str());
        return result;
    }

    setRenderThread();
    ManualClock clock;
    // The clock is a local variable, so every return from here on must uninstall it first.
    installClock(&clock);
    Director* director = Director::getInstance();
    director->reset();
    ActionManager::getInstance()->reset();
    Scheduler::getInstance()->reset();
    // Connects action updates to the scheduler. The same line follows the scheduler's reset at the
    // end, which leaves it connected for whoever runs next.
    Scheduler::getInstance()->setActionPass([](float dt) { ActionManager::getInstance()->update(dt); });
    RenderConfig config;
    config.frameWidth = 682;
    config.frameHeight = 384;
    if (!RenderSystem::start(config)) {
        installClock(nullptr);
        return result;
    }
    director->setFrameSize(682, 384);
    {
        RefPtr<Scene> scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(90, 170, 220, 255)));
        director->runWithScene(scene.get());
        // One step before the character exists, so its animations begin with the numbered frames.
        director->stepFrame();
        // Still 0 during the setup below, so a report raised there is logged as f0.
        uint64_t frame = 0;

        RefPtr<DemoSkeleton> critter = createObject<DemoSkeleton>(json, atlas, 1.0f);
        // If loading fails, ok stays false but the whole teardown below still runs.
        if (critter) {
            critter->log = &result.log;
            critter->frame = &frame;
            scene->addChild(critter.get());
            // Set before the queue is built. Only the change from idle to wave gets a mix time.
            critter->setMix("idle", "wave", 0.1f);
            // The last keys lie at 0.5, 0.5 and 0.4 s, so without overlap the three single plays
            // take 1.4 s, or 84 frames. The default 150 frames therefore reach the looping idle.
            critter->setAnimation(0, "idle", false);
            critter->addAnimation(0, "wave", false, 0);
            critter->addAnimation(0, "jump", false, 0);
            critter->addAnimation(0, "idle", true, 0);

            RefPtr<ActionTimeline> walk = walkTimeline()->clone();
            walk->bindTag(1, critter.get());
            // Both callbacks capture frame and result by reference, so they must not fire after
            // this block ends.
            walk->setFrameEventCallback([&](EventFrame* e) {
                result.log.push_back("f" + std::to_string(frame) + " timeline " + e->getEvent());
            });
            walk->setLastFrameCallback([&] { result.log.push_back("f" + std::to_string(frame) + " timeline last"); });
            critter->runAction(walk.get());
            walk->play("walk", false);

            for (int i = 1; i <= frameCount; ++i) {
                // Set before the step, so that reports raised inside it carry this frame's number.
                frame = static_cast<uint64_t>(i);
                director->stepFrame();
                // The first test also keeps the modulo from dividing by zero. With 150 frames and
                // a step of 10, this saves 15 files, frame_010.png to frame_150.png.
                if (saveEvery > 0 && i % saveEvery == 0) {
                    char name[32];
                    std::snprintf(name, sizeof name, "/frame_%03d.png", i);
                    RefPtr<Image> screen = RenderSystem::readScreen();
                    if (screen && screen->saveToFile(folder + name)) result.frames.push_back(folder + name);
                }
            }
            result.ok = true;
        }
        // Detaches the character while frame still exists. The scene was declared earlier and so
        // is destroyed later than the counter the hook points to.
        scene->removeAllChildren();
    }
    director->reset();
    ActionManager::getInstance()->reset();
    Scheduler::getInstance()->reset();
    Scheduler::getInstance()->setActionPass([](float dt) { ActionManager::getInstance()->update(dt); });
    EventDispatcher::getInstance()->reset();
    // Pooled objects are released while the render system is still up; tasks left for the render
    // thread are drained after the shutdown.
    AutoreleasePool::framePool().clear();
    RenderSystem::shutdown();
    drainRenderThreadTasks();
    installClock(nullptr);
    return result;
}

} // namespace animdemo
} // namespace ze
