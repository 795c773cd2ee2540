/*
 * Plays one timed script of touches against the demo's first scene and checks its nodes between
 * the scripted steps. All input goes through the host session, while the results are read straight
 * from the running scene. The checks depend on their order: runTo moves the session's virtual time
 * forward, and each stop lies between two events of the script.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/demo/DemoScene.h"
#include "app/host/HostSession.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/scene/Director.h"
#include "framework/QXButton.h"
#include "framework/QXLayer.h"
#include "framework/QXSprite.h"
#include "tests/app/HostTestSupport.h"

namespace {

using zoo::demo::DemoScene;

// The first page's framework nodes driven through the host: the button bounces
// and switches colour on every click (a click during the bounce is swallowed),
// one finger drags the pinch layer, and a second finger zooms and turns it
// about its place.
TEST(DemoScene, ButtonBouncesAndTogglesLayerDragsAndPinches) {
    zt::TempDir dir;
    std::FILE* sink = std::tmpfile();
    zoo::host::HostSession session(zt::headlessOptions(dir), sink, sink);
    ASSERT_TRUE(session.loadScriptText("0.1 tap 280 475\n"
                                       "0.3 tap 280 475\n"   // inside the bounce: no click
                                       "0.9 tap 280 475\n"
                                       "1.5 down 0 1080 420\n"
                                       "1.5 down 1 790 330\n"
                                       "1.6 move 1 780 320\n"
                                       "1.7 move 1 600 160\n"   // zooms; turns from the next move on
                                       "1.75 move 1 620 80\n"
                                       "1.8 up 1 620 80\n"
                                       "1.8 up 0 1080 420\n"
                                       "2.0 drag 1090 430 1110 450 0.1\n",
                                       "demo"));
    ASSERT_TRUE(session.start());
    auto runTo = [&session](double seconds) {
        // Runs the frames that start before the given time and leaves the next one pending:
        // runTo(0.05) runs those at 0, 16667 and 33334 microseconds.
        while (session.nextFrameMicros() < static_cast<int64_t>(seconds * 1e6)) {
            session.applyDueEvents();
            session.runFrame();
        }
    };
    runTo(0.05);
    auto* scene = dynamic_cast<DemoScene*>(ze::Director::getInstance()->getRunningScene());
    ASSERT_NE(scene, nullptr);
    QXButton* button = scene->button();
    auto pictureColour = [button] { return button->getScale9Sprite()->getColor(); };
    EXPECT_TRUE(pictureColour() == DemoScene::kButtonIdle);

    // Between the taps at 0.1 and 0.3 s, so the bounce found here is the one that the second tap
    // runs into.
    runTo(0.2);
    EXPECT_EQ(scene->taps(), 1);
    EXPECT_NE(button->getActionByTag(QXButton::kTagClickBounce), nullptr);
    EXPECT_GT(button->getScale(), 1.0f);
    EXPECT_TRUE(pictureColour() == DemoScene::kButtonToggled);
    runTo(0.85);
    EXPECT_EQ(scene->taps(), 1);
    // The bounce has to be over by now, or the tap at 0.9 s would be swallowed too.
    EXPECT_EQ(button->getActionByTag(QXButton::kTagClickBounce), nullptr);
    EXPECT_EQ(button->getScale(), 1.0f);
    runTo(1.0);
    EXPECT_EQ(scene->taps(), 2);
    EXPECT_TRUE(pictureColour() == DemoScene::kButtonIdle);

    QXLayer* pinch = scene->pinch();
    runTo(1.9);
    // The fingers start 290 by 90 apart, about 304, and end 460 by 340 apart, about 572, so the
    // scale has ample room above 1.1.
    EXPECT_GT(pinch->getScale(), 1.1f) << "the fingers moved apart";
    EXPECT_NE(pinch->getRotation(), 0.0f);
    EXPECT_EQ(ze::pointToString(pinch->getPosition()), "{1080,420}") << "a pinch does not move the layer";
    runTo(2.3);
    // The drag goes 20 right and 20 up, from {1080,420}.
    EXPECT_EQ(ze::pointToString(pinch->getPosition()), "{1100,440}");
    EXPECT_EQ(ze::pointToString(scene->box()->getPosition()), "{620,260}");

    EXPECT_EQ(session.finish(), 0);
    std::fclose(sink);
}

} // namespace
