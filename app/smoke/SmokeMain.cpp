// A headless run of the engine: a scene with actions, timers and injected
// touches, stepped for a few hundred frames on a virtual clock. It prints what
// happened, one line per event, and can write its last frame as a PNG.
//
//   zoo_smoke [--frames N] [--shot FILE.png]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Touch.h"
#include "engine/scene/actions/Actions.h"

namespace {

// Advanced by the loop in main() and printed by say(), which is how callbacks deep in the engine
// get the right frame number on their lines.
int g_frame = 0;

// fmt must contain exactly one %s, since text is the single argument passed to it. A percent sign
// inside text is printed as it is.
void say(const char* fmt, const std::string& text) {
    std::printf("[frame %3d] ", g_frame);
    std::printf(fmt, text.c_str());
    std::printf("\n");
}

// A coloured box that reports taps and follows drags.
ze::LayerColor* makeBox(ze::Scene* scene, const std::string& name, const ze::Color4B& colour, ze::Vec2 at) {
    ze::LayerColor* box = ze::LayerColor::create(colour, 120, 120);
    box->setName(name);
    box->setPosition(at);
    scene->addChild(box, 1);
    auto* listener = ze::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [box](ze::Touch* t, ze::Event*) {
        // Testing in the box's own space keeps the hit area right after the box has been dragged.
        ze::Vec2 p = box->convertTouchToNodeSpace(t);
        bool inside = ze::Rect(0, 0, 120, 120).containsPoint(p);
        if (inside) say("touch began on %s", box->getName());
        return inside;
    };
    // Adding the touch's delta keeps the box at the same offset from the finger instead of jumping
    // to it.
    listener->onTouchMoved = [box](ze::Touch* t, ze::Event*) { box->setPosition(box->getPosition() + t->getDelta()); };
    listener->onTouchEnded = [box](ze::Touch* t, ze::Event*) {
        ze::Vec2 moved = t->getLocation() - t->getStartLocation();
        // Less than 15 units between start and end counts as a tap. The scripted tap moves by (2,
        // 1), about 2.2 units; the scripted drag moves by 240.
        if (moved.length() < 15) say("tap on %s", box->getName());
        else say("%s", box->getName() + " dragged by " + ze::pointToString(moved));
    };
    ze::EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(listener, box);
    return box;
}

// Takes scene coordinates and converts them to the view coordinates that are queued. The touch id
// is 0 throughout, so the script plays a single finger.
void inject(ze::TouchPhase phase, float x, float y) {
    ze::Vec2 view = ze::Director::getInstance()->convertToUI(ze::Vec2(x, y));
    ze::EventDispatcher::getInstance()->queueTouches(phase, {{0, view.x, view.y}});
}

} // namespace

int main(int argc, char** argv) {
    int frames = 300;
    std::string shot;
    for (int i = 1; i < argc; ++i) {
        // An option given last without its value fails the i + 1 < argc test and ends in the usage
        // message with status 2. A frame count that is not a number becomes 0, and the loop then
        // runs no frames.
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--shot") && i + 1 < argc) shot = argv[++i];
        else {
            std::fprintf(stderr, "usage: zoo_smoke [--frames N] [--shot FILE.png]\n");
            return 2;
        }
    }

    // The engine is given the address of this local, so the clock has to stay alive until
    // Engine::shutdown() at the end of main().
    ze::ManualClock clock;
    ze::EngineConfig config;
    config.clock = &clock;
    bool drawing = ze::Engine::start(config);
    std::printf("zoo smoke run: %d frames, %s\n", frames, drawing ? "drawing headless" : "without drawing");

    ze::Director* director = ze::Director::getInstance();
    ze::RefPtr<ze::Scene> scene = ze::Scene::create();
    scene->addChild(ze::LayerColor::create(ze::Color4B(40, 90, 60, 255)), 0);
    director->runWithScene(scene.get());

    ze::LayerColor* bouncer = makeBox(scene.get(), "bouncer", {230, 180, 40, 255}, {200, 300});
    ze::LayerColor* spinner = makeBox(scene.get(), "spinner", {60, 140, 230, 255}, {700, 300});

    int bounces = 0;
    // One round takes 0.5 s up and 0.5 s down and has no net movement. The callback holds a
    // reference to the local counter, which outlives the scene's release below.
    bouncer->runAction(ze::RepeatForever::create(ze::Sequence::create(
        ze::EaseSineInOut::create(ze::MoveBy::create(0.5f, {0, 120})),
        ze::EaseSineInOut::create(ze::MoveBy::create(0.5f, {0, -120})),
        ze::CallFunc::create([&bounces] { say("bounce %s", std::to_string(++bounces)); }))));
    spinner->runAction(ze::Sequence::create(ze::DelayTime::create(1.0f), ze::FadeTo::create(1.0f, 80),
                                            ze::CallFunc::create([] { say("%s", "spinner faded"); }),
                                            ze::FadeTo::create(0.5f, 255)));
    int ticks = 0;
    scene->schedule([&ticks](float dt) { say("timer tick %s", std::to_string(++ticks)); }, 1.0f, "smoke.timer");

    for (g_frame = 0; g_frame < frames && !director->hasEnded(); ++g_frame) {
        switch (g_frame) {
        // The tap and the drag both start 60 units in from the spinner's position (700, 300) on
        // each axis, inside its 120 by 120 area. Touches are queued before stepFrame(), so they
        // are waiting when that frame runs.
        case 60: inject(ze::TouchPhase::Began, 760, 360); break;
        case 62: inject(ze::TouchPhase::Ended, 762, 361); break;
        case 120: inject(ze::TouchPhase::Began, 760, 360); break;
        default:
            // Moves 8 units per frame: frame 121 is at x = 768, frame 149 at 992, and the touch
            // ends at 1000 in frame 150. A run of fewer than 151 frames stops before the drag is
            // finished.
            if (g_frame > 120 && g_frame < 150) inject(ze::TouchPhase::Moved, 760 + (g_frame - 120) * 8.0f, 360);
            if (g_frame == 150) inject(ze::TouchPhase::Ended, 760 + 30 * 8.0f, 360);
            break;
        }
        director->stepFrame();
    }

    std::printf("zoo smoke run: %d bounces, %d timer ticks, spinner at %s, bouncer at %s\n", bounces, ticks,
                ze::pointToString(spinner->getPosition()).c_str(),
                ze::pointToString(bouncer->getPosition()).c_str());
    int status = 0;
    // Without drawing there is no frame to read, so the request is passed over and the status
    // stays 0.
    if (!shot.empty() && drawing) {
        ze::Image* image = ze::RenderSystem::readScreen();
        if (image && image->saveToFile(shot)) std::printf("zoo smoke run: frame written to %s\n", shot.c_str());
        else {
            std::printf("zoo smoke run: could not write %s\n", shot.c_str());
            status = 1;
        }
    }
    // Dropped by hand because the RefPtr would otherwise release the scene when main() returns,
    // after the engine has shut down.
    scene = nullptr;
    ze::Engine::shutdown();
    return status;
}
