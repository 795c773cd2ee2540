// Drawing through the director: fade and shrink-and-grow transitions, and a
// scissor pair of custom commands inside a capture.
#include <gtest/gtest.h>

#include "engine/render/GL.h"
#include "engine/render/Image.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/SceneFixture.h"

using namespace ze;

namespace {

class SceneDrawingTest : public zt::RenderFixture {
protected:
    void SetUp() override {
        zt::RenderFixture::SetUp();
        zt::resetSceneSingletons();
        installClock(&clock_);
        RenderSystem::attachToDirector();
        Director::getInstance()->setFrameSize(64, 64);
        Director::getInstance()->setDesignResolutionSize(64, 64);
    }
    void TearDown() override {
        zt::resetSceneSingletons();
        installClock(nullptr);
        zt::RenderFixture::TearDown();
    }
    Scene* colourScene(const Color4B& c) {
        Scene* s = Scene::create();
        s->addChild(LayerColor::create(c, 64, 64));
        return s;
    }
    Color4B centre() { return zt::pixelAt(RenderSystem::readScreen(), 32, 32); }
    ManualClock clock_;
};

// A layer that clips its drawing with a scissor pair of custom commands.
class ScissorLayer : public Node {
public:
    Rect box;
    void visit(Renderer* r, const Mat4& parent, uint32_t flags) override {
        if (!r) return Node::visit(r, parent, flags);
        r->addCustomCommand(getGlobalZOrder(), [this] {
            glEnable(GL_SCISSOR_TEST);
            glScissor(static_cast<GLint>(box.origin.x), static_cast<GLint>(box.origin.y),
                      static_cast<GLsizei>(box.size.width), static_cast<GLsizei>(box.size.height));
        });
        Node::visit(r, parent, flags);
        r->addCustomCommand(getGlobalZOrder(), [r] {
            r->restoreViewport();
            glDisable(GL_SCISSOR_TEST);
        });
    }
};

} // namespace

TEST_F(SceneDrawingTest, FadeThroughAColourAndShrinkAndGrow) {
    Director* d = Director::getInstance();
    d->runWithScene(colourScene(Color4B(255, 0, 0, 255)));
    d->stepFrame();
    EXPECT_TRUE(zt::colorNear(centre(), Color4B(255, 0, 0, 255), 0));
    d->replaceScene(TransitionFade::create(1.0f, colourScene(Color4B(0, 0, 255, 255)), Color3B::WHITE));
    // 60 frames over the second: a quarter in, the overlay is half opaque over red.
    d->stepFrames(16);
    Color4B quarter = centre();
    EXPECT_TRUE(zt::colorNear(quarter, Color4B(255, 128, 128, 255), 12));
    d->stepFrames(15);
    EXPECT_TRUE(zt::colorNear(centre(), Color4B(255, 255, 255, 255), 12));
    d->stepFrames(15);
    EXPECT_TRUE(zt::colorNear(centre(), Color4B(128, 128, 255, 255), 12));
    d->stepFrames(20);
    EXPECT_TRUE(zt::colorNear(centre(), Color4B(0, 0, 255, 255), 0));

    d->replaceScene(TransitionShrinkGrow::create(1.0f, colourScene(Color4B(0, 255, 0, 255))));
    d->stepFrames(16);
    // The outgoing scene at half size: its centre still blue, a corner black.
    Image* shrunk = RenderSystem::readScreen();
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(shrunk, 32, 32), Color4B(0, 0, 255, 255), 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(shrunk, 2, 2), Color4B(0, 0, 0, 255), 0));
    d->stepFrames(60);
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(RenderSystem::readScreen(), 2, 2), Color4B(0, 255, 0, 255), 0));
}

TEST_F(SceneDrawingTest, ScissorPairInsideACapture) {
    Scene* scene = colourScene(Color4B(0, 0, 255, 255));
    auto* clip = new ScissorLayer();
    clip->init();
    clip->autorelease();
    clip->box = Rect(8, 8, 16, 16);  // pixels of the pass it draws in
    clip->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 64, 64));
    scene->addChild(clip);
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->stepFrame();
    Image* screen = RenderSystem::readScreen();
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(screen, 12, 64 - 12), Color4B(255, 0, 0, 255), 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(screen, 40, 64 - 40), Color4B(0, 0, 255, 255), 0));
    // In a capture the same pair clips in the capture's pixels, and the pass's
    // viewport is back afterwards (the layer after it draws over everything).
    scene->addChild(LayerColor::create(Color4B(0, 255, 0, 128), 64, 8));
    Image* cap = captureNode(scene);
    ASSERT_NE(cap, nullptr);
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(cap, 12, 64 - 12), Color4B(255, 0, 0, 255), 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(cap, 40, 64 - 40), Color4B(0, 0, 255, 255), 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(cap, 40, 62), Color4B(0, 128, 127, 255), 2));
}
