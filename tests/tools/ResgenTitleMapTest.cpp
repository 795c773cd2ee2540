// The title scene's and the zoo map's generated documents read back through
// the framework's document reader (with drawing, so pictures have their
// sizes): every node the scenes look up is there with its kind, place and
// animations, and the map's geometry keeps scrolls and scripted taps short.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/SkeletonData.h"
#include "engine/base/Clock.h"
#include "engine/base/Ref.h"
#include "engine/render/Label.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "framework/QXButton.h"
#include "framework/QXLayer.h"
#include "framework/QXLayerJson.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSkeletonDataCache.h"
#include "framework/QXSprite.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ResgenTestSupport.h"

namespace {

std::string text(const ze::Vec2& p) { return ze::pointToString(p); }
std::string text(const ze::Size& s) { return ze::pointToString(ze::Vec2(s.width, s.height)); }

class ResgenTitleMap : public ::testing::Test {
protected:
    void SetUp() override {
        ze::EngineConfig config;
        config.clock = &clock_;
        config.searchPaths = {zt::resourcesDir()};
        config.writablePath = dir_.file("writable");
        ASSERT_TRUE(ze::Engine::start(config));
        scene_ = ze::Scene::create();
        ze::Director::getInstance()->runWithScene(scene_.get());
        ze::Director::getInstance()->stepFrame();
    }
    void TearDown() override {
        scene_ = nullptr;
        QXSkeletonDataCache::getInstance()->removeAllSkeletonData();
        ze::Engine::shutdown();
    }

    QXLayerJson* load(const std::string& path) {
        QXLayerJson* doc = QXLayerJson::create(path);
        if (doc) scene_->addChild(doc);
        return doc;
    }

    // The skeleton has every named animation, each finite and short.
    static void expectAnimations(QXSkeletonAnimation* skeleton, const std::vector<std::string>& names) {
        ASSERT_NE(skeleton, nullptr);
        for (const std::string& name : names) {
            const ze::SkeletonAnimation* animation = skeleton->getAnimation(name);
            ASSERT_NE(animation, nullptr) << skeleton->getName() << " " << name;
            EXPECT_GE(animation->getDuration(), 0.2f) << skeleton->getName() << " " << name;
            EXPECT_LE(animation->getDuration(), 0.5f) << skeleton->getName() << " " << name;
        }
    }

    zt::TempDir dir_;
    ze::ManualClock clock_;
    ze::RefPtr<ze::Scene> scene_;
};

// The title: the background covers the design area, the intro sign's entrance
// completes (its first completion shows the start button), the start button
// has its picture's size and "starOut" can be played.
TEST_F(ResgenTitleMap, TitleDocumentHoldsWhatTheTitleSceneLooksUp) {
    QXLayerJson* home = load("game/json/p042_home.json");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(text(home->getContentSize()), "{1363,768}");
    QXSprite* background = home->getSubSprite("homeBg");
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(text(background->getContentSize()), "{1363,768}");
    EXPECT_EQ(text(background->getPosition()), "{681.5,384}");

    QXSkeletonAnimation* sign = home->getSubSkeleton("SP_In");
    expectAnimations(sign, {"aniIn", "aniIdle"});
    EXPECT_FLOAT_EQ(sign->getAnimation("aniIn")->getDuration(), 0.5f);
    EXPECT_EQ(text(sign->getPosition()), "{681.5,430}");
    ASSERT_NE(sign->playAnimation("aniIn", false), nullptr);
    ze::Director::getInstance()->runFor(0.6);
    EXPECT_TRUE(sign->isSkeletonAniCompleted());

    QXButton* start = home->getSubButton("start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(text(start->getContentSize()), "{240,110}");
    EXPECT_EQ(text(start->getPosition()), "{681.5,170}");
    EXPECT_GT(home->getAnimationDuration("starOut"), 0.0f);
    EXPECT_NE(home->playAnimation("starOut", true, false), nullptr);
}

// The map: the triggers on the map with their animations, repair marks, tap
// areas and hint arrows; the trash points, gate, band sign, visitors, walk
// points, vehicle and hearts counter; the code-made trash bag.
TEST_F(ResgenTitleMap, MapDocumentHoldsEveryNodeTheMapLooksUp) {
    QXLayerJson* map = load("game/json/p041_main.json");
    ASSERT_NE(map, nullptr);
    QXLayer* zooMap = map->getSubLayer("zooMap");
    ASSERT_NE(zooMap, nullptr);
    EXPECT_EQ(text(zooMap->getContentSize()), "{2726,1536}");
    EXPECT_EQ(zooMap->getScale(), 1.0f);
    EXPECT_EQ(text(zooMap->getAnchorPoint()), "{0,0}");
    ASSERT_NE(map->getSubSprite("mapGround"), nullptr);
    EXPECT_EQ(text(map->getSubSprite("mapGround")->getContentSize()), "{2726,1536}");

    for (int i = 0; i <= 10; ++i) {
        SCOPED_TRACE("trigger " + std::to_string(i));
        const std::string n = std::to_string(i);
        QXSkeletonAnimation* trigger = map->getSubSkeleton("trigger_" + n);
        expectAnimations(trigger, {"aniIdle", "aniClick"});
        EXPECT_EQ(trigger->getParent(), zooMap);
        EXPECT_EQ(trigger->getTag(), -1);
        QXLayer* area = map->getSubLayer("triggerLayer_" + n);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->getParent(), trigger);
        // The tap area is centred on the trigger.
        const ze::Rect r = area->getContentRectInWorld();
        EXPECT_EQ(text(ze::Vec2(r.getMidX(), r.getMidY())), text(trigger->getPosition()));
        EXPECT_EQ(text(r.size), "{200,200}");
        // The code tags the tap area i + 1 before it asks for the child with
        // tag 1: the repair mark comes first.
        area->setTag(i + 1);
        ze::Node* mark = trigger->getChildByTag(1);
        if (i == 10) {
            EXPECT_EQ(mark, nullptr);
            EXPECT_EQ(map->getSubSprite("tip_10"), nullptr);
            continue;
        }
        expectAnimations(dynamic_cast<QXSkeletonAnimation*>(mark), {"aniIn", "aniIdle"});
        QXSprite* tip = map->getSubSprite("tip_" + n);
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->getParent(), trigger);
        EXPECT_EQ(text(tip->getContentSize()), "{60,40}");
    }
    expectAnimations(map->getSubSkeleton("trigger_child_0"), {"aniClick"});

    for (int i = 0; i < 4; ++i) {
        QXLayer* point = map->getSubLayer("trash_" + std::to_string(i));
        ASSERT_NE(point, nullptr) << i;
        EXPECT_EQ(point->getParent(), zooMap) << i;
    }
    struct Picture {
        const char* name;
        const char* size;
    };
    for (const Picture& p : {Picture{"gate", "{200,160}"}, Picture{"gate01", "{200,60}"}, Picture{"new", "{80,40}"}}) {
        ASSERT_NE(map->getSubSprite(p.name), nullptr) << p.name;
        EXPECT_EQ(text(map->getSubSprite(p.name)->getContentSize()), p.size) << p.name;
    }
    EXPECT_GT(map->getAnimationDuration("ani_newIdle"), 0.0f);

    // Visitors and every walk point share the visitors' parent and lie on the
    // map; the three walk starts stand apart.
    const ze::Rect onMap(0, 0, 2726, 1536);
    std::vector<std::string> points;
    for (int k = 1; k <= 4; ++k) {
        const std::string p = "person0" + std::to_string(k);
        QXSkeletonAnimation* visitor = map->getSubSkeleton(p);
        expectAnimations(visitor, {"aniWalk01", "aniWalk02"});
        EXPECT_EQ(visitor->getParent(), zooMap);
        points.push_back(p + "_node01");
        points.push_back(p + "_node02");
    }
    for (const char* p : {"person01_walkPos_01", "person03_walkPos_01", "person03_walkPos_02", "person03_walkPos_03",
                          "person04_walkPos_01", "person04_walkPos_02", "person04_walkPos_03", "person04_walkPos_04",
                          "person04_walkPos_05", "travel_start", "travel_node01"})
        points.push_back(p);
    for (const std::string& p : points) {
        ze::Node* node = map->getSubNode(p);
        ASSERT_NE(node, nullptr) << p;
        EXPECT_EQ(node->getParent(), zooMap) << p;
        EXPECT_TRUE(onMap.containsPoint(node->getPosition())) << p;
    }
    const ze::Vec2 a = map->getSubNode("person01_walkPos_01")->getPosition();
    const ze::Vec2 b = map->getSubNode("person03_walkPos_01")->getPosition();
    const ze::Vec2 c = map->getSubNode("person04_walkPos_01")->getPosition();
    EXPECT_TRUE(a != b && b != c && a != c);
    expectAnimations(map->getSubSkeleton("travle"), {"animation2"});
    EXPECT_EQ(text(map->getSubNode("travel_start")->getPosition()), "{200,250}");
    EXPECT_EQ(text(map->getSubNode("travel_node01")->getPosition()), "{600,250}");

    QXLayer* counter = map->getSubLayer("UI");
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(text(counter->getContentSize()), "{150,80}");
    ASSERT_NE(map->getSubLabel("number"), nullptr);
    EXPECT_EQ(map->getSubLabel("number")->getParent(), counter);
    EXPECT_EQ(map->getSubLabel("number")->getString(), "0");

    // The trash bag the code makes from its name: its pose is the 60 x 60 tap
    // rectangle.
    QXSkeletonAnimation* bag = QXSkeletonAnimation::createWithFile("game/skeleton/p041_main/bag/fly", 1.0f);
    expectAnimations(bag, {"aniIdle", "aniClick"});
    EXPECT_EQ(text(bag->getContentRectInNode().size), "{60,60}");
    QXSprite* arrow = QXSprite::create("game/p041_main/tip_12.png");
    ASSERT_NE(arrow, nullptr);
    EXPECT_GT(arrow->getContentSize().width, 0.0f);
    ASSERT_NE(QXSprite::create("game/p041_main/temp_number/star.png"), nullptr);
}

// Every trigger and trash point (and the bag's default place) lies where an
// auto-scroll can bring it within 60 units of the screen's centre at scale 1:
// 640 or more from the side edges, 340 or more from the bottom and top. After
// a first entry (scale 0.667 from the map's lower left corner) every trigger's
// tap-area centre is on screen, so a script can tap any game without a pan.
TEST_F(ResgenTitleMap, MapGeometryKeepsScrollsFiniteAndEveryTriggerOnScreen) {
    QXLayerJson* map = load("game/json/p041_main.json");
    ASSERT_NE(map, nullptr);
    std::vector<std::pair<std::string, ze::Vec2>> places = {{"bag default", ze::Vec2(857, 529)}};
    for (int i = 0; i < 4; ++i) {
        const std::string n = "trash_" + std::to_string(i);
        ASSERT_NE(map->getSubNode(n), nullptr) << n;
        places.emplace_back(n, map->getSubNode(n)->getPosition());
    }
    for (int i = 0; i <= 10; ++i) {
        const std::string n = "trigger_" + std::to_string(i);
        ASSERT_NE(map->getSubNode(n), nullptr) << n;
        places.emplace_back(n, map->getSubNode(n)->getPosition());
    }
    for (const auto& p : places) {
        EXPECT_GE(p.second.x, 640) << p.first;
        EXPECT_LE(p.second.x, 2726 - 640) << p.first;
        EXPECT_GE(p.second.y, 340) << p.first;
        EXPECT_LE(p.second.y, 1536 - 340) << p.first;
    }

    QXLayer* zooMap = map->getSubLayer("zooMap");
    ASSERT_NE(zooMap, nullptr);
    zooMap->setScale(0.667f);
    const ze::Rect screen(0, 0, 1363, 768);
    for (int i = 0; i <= 10; ++i) {
        QXLayer* area = map->getSubLayer("triggerLayer_" + std::to_string(i));
        ASSERT_NE(area, nullptr) << i;
        const ze::Rect r = area->getContentRectInWorld();
        EXPECT_TRUE(screen.containsPoint(ze::Vec2(r.getMidX(), r.getMidY()))) << i;
    }
}

} // namespace
