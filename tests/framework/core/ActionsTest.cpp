// The framework's instant actions and the random delay.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/Random.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXActions.h"
#include "framework/QXLayer.h"
#include "framework/QXUtils.h"
#include "tests/framework/core/CoreFixture.h"

namespace {

class ActionsTest : public zt::CoreTest {};

TEST_F(ActionsTest, RandomDelayDrawsWithinItsBounds) {
    // A fixed seed makes the 200 draws repeatable; the same seed below must give the same delays
    // in the same order.
    ze::Random::instance().seed(7);
    std::vector<float> first;
    for (int i = 0; i < 200; ++i) {
        const float d = QXActionDelayTimeRandom::create(1, 2)->getDuration();
        EXPECT_GE(d, 1.0f);
        EXPECT_LT(d, 2.0f);
        // Turns the delay into a count of 0.0001 s steps above the minimum: 1.2345 gives 2345. The
        // tolerance absorbs float rounding, which is far smaller than one step.
        const double steps = (d - 1.0) * 10000.0;
        EXPECT_NEAR(steps, std::round(steps), 0.02) << "steps of 0.0001 s";
        first.push_back(d);
    }
    ze::Random::instance().seed(7);
    for (float d : first) EXPECT_EQ(QXActionDelayTimeRandom::create(1, 2)->getDuration(), d) << "seeded";
    EXPECT_EQ(QXActionDelayTimeRandom::create(3, 3)->getDuration(), 3.0f);
    EXPECT_EQ(QXActionDelayTimeRandom::create(3, 1)->getDuration(), 3.0f) << "max below min waits min";
    // The span of 0.00005 is less than one step, so no whole step fits and the minimum is
    // returned.
    EXPECT_EQ(QXActionDelayTimeRandom::create(0.5f, 0.50005f)->getDuration(), 0.5f);

    // Spans beyond 214,748 s (more steps than an int counts) still reach the whole
    // span; bounds that are not finite count as 0 (min) and as no span (max).
    const float nan = std::nanf(""), inf = INFINITY;
    // For 0 to 300000 there are 3,000,000,000 steps, above the int limit of 2,147,483,647. A count
    // capped there would stop near 214,748 s, so reaching 250000 shows that the upper part of the
    // span is drawn too. Rows with low equal to high expect that exact value.
    const struct {
        float min, max;
        float low, high;  // the waits lie in [low, high) and, with reach, above it
        float reach;
    } rows[] = {
        {0, 300000, 0, 300000, 250000}, {100, 1e30f, 100, 1e30f, 5e29f}, {nan, 2, 0, 2, 1},
        {1, nan, 1, 1, 0},              {1, inf, 1, 1, 0},              {-inf, -inf, 0, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.min << " " << r.max);
        // Below any accepted wait, so the first draw replaces it.
        float highest = -1;
        for (int i = 0; i < 40; ++i) {
            QXActionDelayTimeRandom* a = QXActionDelayTimeRandom::create(r.min, r.max);
            const float d = a->getDuration();
            ASSERT_TRUE(std::isfinite(d));
            EXPECT_GE(d, r.low);
            if (r.high > r.low) {
                EXPECT_LT(d, r.high);
            } else {
                EXPECT_EQ(d, r.low);
            }
            highest = std::max(highest, d);
        }
        EXPECT_GE(highest, r.reach);
    }
}

// The delay has to draw anew on each pass of the repeat. A value drawn once at creation would
// satisfy the range checks but give gaps that differ by no more than frame rounding.
TEST_F(ActionsTest, RepeatedRandomDelayWaitsDifferentlyEachPass) {
    ze::Random::instance().seed(11);
    ze::Node* node = ze::Node::create();
    scene()->addChild(node);
    std::vector<int64_t> calls;
    node->runAction(ze::RepeatForever::create(ze::Sequence::create(
        QXActionDelayTimeRandom::create(1, 2), ze::CallFunc::create([&] { calls.push_back(QXUtils::millisecond()); }))));
    runFor(12);
    // At least one gap must exist, because gaps[0] is read below.
    ASSERT_GE(calls.size(), 6u);
    std::vector<int64_t> gaps;
    for (size_t i = 1; i < calls.size(); ++i) gaps.push_back(calls[i] - calls[i - 1]);
    for (int64_t g : gaps) {
        // A call can only land on a frame, so a gap may be off by up to one frame either way: 983
        // ms is accepted, and so is 2016 ms.
        EXPECT_GE(g, 1000 - 17);  // frame steps of 16.7 ms
        EXPECT_LT(g, 2000 + 17);
    }
    bool differ = false;
    // More than 20 ms is wider than one frame of 16.7 ms, so rounding to frames alone cannot make
    // two gaps count as different.
    for (int64_t g : gaps) differ = differ || std::llabs(g - gaps[0]) > 20;
    EXPECT_TRUE(differ);
}

TEST_F(ActionsTest, InstantActionsAct) {
    ze::Node* a = ze::Node::create();
    ze::Node* other = ze::Node::create();
    QXLayer* layer = QXLayer::create();
    scene()->addChild(a);
    scene()->addChild(other);
    scene()->addChild(layer);
    other->setVisible(false);
    // Show and hide act on the node they are given, not on the node that runs them, which is why a
    // is checked for staying visible. The z order action is the opposite case: it changes its
    // runner.
    a->runAction(QXActionShow::create(other));
    a->runAction(QXActionSetZOrder::create(5));
    step();
    EXPECT_TRUE(other->isVisible());
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->getLocalZOrder(), 5);
    a->runAction(QXActionHide::create(other));
    step();
    EXPECT_FALSE(other->isVisible());
    EXPECT_TRUE(a->isVisible());

    // The shown node is held weakly: gone by then, nothing happens.
    {
        // The RefPtr keeps the action itself alive across the step in which other is destroyed, so
        // that it can be run afterwards with its node gone.
        ze::RefPtr<QXActionShow> late(QXActionShow::create(other));
        other->removeFromParent();
        step();  // other is released
        a->runAction(late.get());
        step();
    }

    // Enabled and user tag need a framework target; others are left alone.
    layer->runAction(ze::Sequence::create(QXActionSetEnabled::create(false, true), QXActionSetUserTag::create(4.5f)));
    // The same sequence on a plain node has no state to compare; it only has to run through
    // without effect.
    a->runAction(ze::Sequence::create(QXActionSetEnabled::create(false, true), QXActionSetUserTag::create(4.5f)));
    step();
    EXPECT_FALSE(layer->isEnabled());
    EXPECT_EQ(layer->getUserTag(), 4.5f);
    a->runAction(QXActionStopEffect::create(12345));  // no such sound: nothing happens
    step();
}

} // namespace
