// Particle effects with their sounds: the key from the file's base name, files
// without a row or without a folder playing silently, unreadable files giving
// null and no sound; and the kit's plain particle bursts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "helpers/ParticleEffectEx.h"
#include "helpers/YHUtil.h"
#include "helpers/ZK.h"
#include "tests/helpers/HelpersFixture.h"

namespace {

class ParticleEffectTest : public zt::HelpersTest {};

TEST_F(ParticleEffectTest, AnEffectPlaysTheSoundOfItsFileWhenTheTableHasIt) {
    struct Row {
        const char* file;
        bool made;
        std::vector<std::string> sounds;
    } rows[] = {
        {"particles/star.plist", true, {"Effect:star"}},
        {"particles/correct01.plist", true, {"Effect:correct01"}},
        {"particles/end.plist", true, {}},   // no row for "Effect:end"
        {"particles/none-such.plist", false, {}},
        {"game/common/arrow.png", false, {}},  // not a particle definition
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        activity_.clear();
        ParticleEffectEx* effect = ParticleEffectEx::create(r.file);
        EXPECT_EQ(effect != nullptr, r.made);
        EXPECT_EQ(activity("sound"), r.sounds);
    }
    // The key needs a folder and an extension; the effect itself is made as usual.
    activity_.clear();
    ParticleEffectEx::playSoundEffect("star.plist");
    ParticleEffectEx::playSoundEffect("particles/star");
    EXPECT_TRUE(activity("sound").empty());
    ParticleEffectEx::playSoundEffect("a.b/particles/blink.plist");
    EXPECT_EQ(activity("sound"), std::vector<std::string>{"Effect:blink"});
}

TEST_F(ParticleEffectTest, BurstsAndEmittersGoAwayByThemselves) {
    ze::Node* holder = ze::Node::create();
    holder->setPosition(200, 100);
    scene_->addChild(holder, 5);
    ze::ParticleSystem* at = ZK::create_emmiter_at_node(holder, "particles/end.plist");
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->getParent(), scene_);
    EXPECT_EQ(at->getLocalZOrder(), 6);
    EXPECT_EQ(at->getPosition(), ze::Vec2(200, 100));
    ze::ParticleSystem* world = ZK::create_emmiter_at_world_vec({250, 150}, holder, 3, "particles/end.plist");
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->getPosition(), ze::Vec2(50, 50));
    EXPECT_EQ(ZK::create_emmiter_at_node(holder, "particles/none-such.plist"), nullptr);
    YHUtil::playTinyFinishParticle(scene_, "particles/vary01.plist", {10, 10});
    YHUtil::playGameFinishParticle(scene_, "particles/vary02.plist");
    YHUtil::playTinyFinishParticle(scene_, "particles/none-such.plist", {10, 10});
    EXPECT_EQ(scene_->getChildrenCount(), 4u);
    runFor(1.5);
    // The tiny burst is removed after 1 s, the others when they finish.
    EXPECT_EQ(holder->getChildrenCount(), 0u);
    EXPECT_EQ(scene_->getChildrenCount(), 1u);
}

} // namespace
