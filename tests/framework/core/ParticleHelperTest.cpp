// QXUtils::playParticle: where the system goes on framework and plain parents,
// how it is set up and named, and what a missing plist or parent gives.
#include <string>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Node.h"
#include "framework/QXLayer.h"
#include "framework/QXSprite.h"
#include "framework/QXUtils.h"
#include "tests/framework/core/CoreFixture.h"

namespace {

const char* const kPlist = "particles/spark.plist";

class ParticleHelperTest : public zt::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        writePng("particles/dot.png", 4, 4, ze::Color4B(255, 255, 255, 255));
        writePng("img/box.png", 100, 100, ze::Color4B(255, 0, 0, 255));
        // The plist names its texture as plain dot.png, and the image written above lies in the
        // same particles folder.
        dir_.write(std::string("res/") + kPlist,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                   "<key>maxParticles</key><integer>5</integer><key>duration</key><real>0.1</real>"
                   "<key>particleLifespan</key><real>0.2</real><key>speed</key><real>10</real>"
                   "<key>textureFileName</key><string>dot.png</string></dict></plist>\n");
    }
};

TEST_F(ParticleHelperTest, PlacesSetsUpAndNamesTheSystem) {
    // A framework layer's content rectangle is that of its framework children:
    // here one 100 x 100 sprite centred at (300, 200), not half the layer's size.
    QXLayer* layer = QXLayer::create();
    // Half of this size would be (500, 500), so centring by content size cannot pass for the
    // expected (300, 200).
    layer->setContentSize(ze::Size(1000, 1000));
    scene()->addChild(layer);
    QXSprite* sprite = QXSprite::create("img/box.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(300, 200);
    layer->addChild(sprite);
    ze::Node* plain = ze::Node::create();
    plain->setContentSize(ze::Size(80, 40));
    scene()->addChild(plain);

    // The position (12, 34) is passed for each row, so the two centred rows also show that
    // centring overrides it. The plain node has only its content size to go by: 80 x 40 gives (40,
    // 20).
    const struct {
        const char* name;
        ze::Node* parent;
        bool centred, autoRemove;
        ze::Vec2 expected;
    } rows[] = {
        {"centred on a framework node", layer, true, true, ze::Vec2(300, 200)},
        {"centred on a plain node", plain, true, false, ze::Vec2(40, 20)},
        {"at the given position", layer, false, true, ze::Vec2(12, 34)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ze::ParticleSystem* p =
            QXUtils::playParticle(kPlist, r.parent, 7, r.autoRemove, r.centred, ze::Vec2(12, 34), 0.5f, 30);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getParent(), r.parent);
        EXPECT_EQ(p->getPosition(), r.expected);
        EXPECT_EQ(p->isAutoRemoveOnFinish(), r.autoRemove);
        EXPECT_EQ(p->getScaleX(), 0.5f);
        EXPECT_EQ(p->getScaleY(), 0.5f);
        EXPECT_EQ(p->getRotation(), 30.0f);
        EXPECT_EQ(p->getLocalZOrder(), 7);
        // The system is named after the plist path it was played from, so it can be found again
        // among the parent's children by that name.
        EXPECT_EQ(p->getName(), kPlist);
        // The layer is the parent in two rows, so each system is taken off before the next one is
        // played.
        p->removeFromParent();
    }
}

// Both failures are reported by a null result. The child count shows that a plist that cannot be
// found leaves nothing behind on the parent, and the second call uses a plist that exists, so only
// the null parent can be the cause.
TEST_F(ParticleHelperTest, MissingPlistOrParentGivesNull) {
    ze::Node* parent = ze::Node::create();
    scene()->addChild(parent);
    EXPECT_EQ(QXUtils::playParticle("particles/none.plist", parent, 0, true, true, ze::Vec2(), 1, 0), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(QXUtils::playParticle(kPlist, nullptr, 0, true, true, ze::Vec2(), 1, 0), nullptr);
}

} // namespace
