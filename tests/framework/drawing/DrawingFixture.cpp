/*
 * Starts a fresh engine for each test and supplies it with input files, touches and off-screen
 * pictures. SetUp prepares the resource root, the engine and a running scene in that order, and
 * TearDown lets go of the scene before the engine. PNGs land under the folder that SetUp names as
 * search path, so tests load them by relative name. drawInto renders a node straight into its own
 * target, without the scene or a frame step.
 */
#include "tests/framework/drawing/DrawingFixture.h"

#include <cstdlib>

#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "framework/QXBase.h"
#include "tests/support/SceneFixture.h"

namespace zt {

void DrawingTest::SetUp() {
    writePng("base/none.png", 2, 2, ze::Color4B(255, 255, 255, 255));
    ze::EngineConfig config;
    config.clock = &clock_;
    config.searchPaths = {dir_.path() + "/res"};
    config.writablePath = dir_.file("writable");
    ASSERT_TRUE(ze::Engine::start(config));
    // Static state that outlives the engine, so it is reset here and in TearDown to keep one
    // test's touch out of the next.
    QXBase::globalMovingTouchId = -1;
    scene_ = ze::Scene::create();
    ze::Director::getInstance()->runWithScene(scene_.get());
    step();
}

void DrawingTest::TearDown() {
    scene_ = nullptr;
    ze::Engine::shutdown();
    QXBase::globalMovingTouchId = -1;
}

void DrawingTest::writePng(const std::string& name, int w, int h, const ze::Color4B& color) {
    writePng(name, w, h, std::vector<ze::Color4B>(static_cast<size_t>(w) * h, color));
}

void DrawingTest::writePng(const std::string& name, int w, int h, const std::vector<ze::Color4B>& pixels) {
    auto image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    image->initWithSize(w, h, false);
    uint8_t* p = image->getData();
    // Copies every entry it is given, so pixels must not hold more than w * h of them.
    for (const ze::Color4B& c : pixels) {
        *p++ = c.r;
        *p++ = c.g;
        *p++ = c.b;
        *p++ = c.a;
    }
    dir_.write("res/" + name, "");  // makes the folders
    ASSERT_TRUE(image->saveToFile(resourcePath(name)));
}

void DrawingTest::step(int frames) { ze::Director::getInstance()->stepFrames(frames); }

void DrawingTest::down(int id, float x, float y) { zt::injectTouch(ze::TouchPhase::Began, id, x, y); }
void DrawingTest::move(int id, float x, float y) { zt::injectTouch(ze::TouchPhase::Moved, id, x, y); }
void DrawingTest::up(int id, float x, float y) { zt::injectTouch(ze::TouchPhase::Ended, id, x, y); }

ze::Texture2D* texelTexture(int w, int h, const std::vector<ze::Color4B>& texels) {
    ze::Texture2D* texture = ze::Texture2D::create();
    if (!texture->initWithData(texels.data(), w, h, true)) return nullptr;
    texture->setAliasTexParameters();
    return texture;
}

ze::RefPtr<ze::Image> drawInto(ze::Node* node, int w, int h, const ze::Color4F& clear) {
    ze::RefPtr<ze::RenderTarget> rt = ze::RenderTarget::create(w, h, true);
    rt->beginWithClear(clear, 1.0f, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The flag makes the node work out its transform for this identity parent, even if it was
    // visited under another one before.
    node->visit(ze::Renderer::getInstance(), ze::Mat4(), ze::kFlagTransformDirty);
    rt->end();
    return ze::RefPtr<ze::Image>(rt->newImage(true));
}

} // namespace zt
