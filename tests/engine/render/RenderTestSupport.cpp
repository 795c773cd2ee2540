/*
 * Gives rendering tests a running render system, small generated pictures and a comparison with
 * stored PNG files. startRendering brings the system up at a given size and opens an autorelease
 * pool, which TearDown empties before it shuts the system down. Between the two, drawNodes renders
 * nodes off screen and hands back an upright image, which matchesGolden can compare pixel by
 * pixel. The image helpers write straight into RGBA bytes, so a test knows the exact colour of
 * each source pixel.
 */
#include "tests/engine/render/RenderTestSupport.h"

#include <cstdlib>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/base/Threads.h"
#include "engine/data/FileUtils.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/Node.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace zt {

void RenderFixture::SetUp() { startRendering(frameWidth_, frameHeight_); }

// SetUp calls this, and a test can call it again for another frame size, so the previous pool goes
// first. ASSERT_TRUE leaves this function alone: after a failed start pool_ stays null and the
// caller runs on.
void RenderFixture::startRendering(int width, int height) {
    delete pool_;
    pool_ = nullptr;
    frameWidth_ = width;
    frameHeight_ = height;
    ze::RenderConfig config;
    config.frameWidth = width;
    config.frameHeight = height;
    ASSERT_TRUE(ze::RenderSystem::start(config));
    ze::RenderSystem::setScreenViewport(ze::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)),
                                        ze::Size(static_cast<float>(width), static_cast<float>(height)));
    pool_ = new ze::AutoreleasePool();
}

// The order matters: the pool goes while the render system still runs, so what it releases can
// still hand work to the render thread, and the first drain runs that work before shutdown. The
// frame pool is cleared after shutdown, and the second drain picks up whatever that queued.
void RenderFixture::TearDown() {
    delete pool_;
    pool_ = nullptr;
    ze::drainRenderThreadTasks();
    ze::RenderSystem::shutdown();
    ze::AutoreleasePool::framePool().clear();
    ze::drainRenderThreadTasks();
}

ze::Image* drawNodes(std::initializer_list<ze::Node*> nodes, int w, int h, const ze::Color4F& clear) {
    ze::RefPtr<ze::RenderTarget> rt = ze::RenderTarget::create(w, h, true);
    rt->beginWithClear(clear, 1.0f, 0, GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Visiting queues the draw commands, which execute at end(). The dirty flag makes each node
    // work out its transform afresh under the identity parent.
    for (ze::Node* n : nodes) n->visit(ze::Renderer::getInstance(), ze::Mat4(), ze::kFlagTransformDirty);
    rt->end();
    return rt->newImage(true);
}

ze::Image* solidImage(int w, int h, const ze::Color4B& c) {
    auto* image = ze::Image::create();
    image->initWithSize(w, h, false);
    uint8_t* p = image->getData();
    // One step of p is one pixel of four bytes, with no padding between rows.
    for (int k = 0; k < w * h; ++k, p += 4) {
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    }
    return image;
}

ze::Texture2D* solidTexture(int w, int h, const ze::Color4B& c) {
    ze::Image* image = solidImage(w, h, c);
    // Marks the bytes as premultiplied without changing them, so a translucent colour must come in
    // already multiplied by its alpha.
    image->setPremultipliedAlpha(true);
    return ze::Texture2D::createWithImage(image, false);
}

ze::Image* quadrantImage(int w, int h) {
    auto* image = ze::Image::create();
    image->initWithSize(w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = image->getData() + (static_cast<size_t>(y) * w + x) * 4;
            // Integer halves: an odd size gives the extra column to the right and the extra row to
            // the bottom. With w = 5, columns 0 and 1 are left and 2 to 4 are right.
            bool right = x >= w / 2, bottom = y >= h / 2;
            ze::Color4B c = !bottom ? (right ? ze::Color4B(0, 255, 0, 255) : ze::Color4B(255, 0, 0, 255))
                                    : (right ? ze::Color4B(255, 255, 255, 255) : ze::Color4B(0, 0, 255, 255));
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    return image;
}

std::string fixturePath(const std::string& name) { return std::string(ZOO_RENDER_TEST_DIR) + "/" + name; }

::testing::AssertionResult matchesGolden(const ze::Image* image, const std::string& name, int tol,
                                         int maxBad) {
    if (!image) return ::testing::AssertionFailure() << "no image for golden " << name;
    std::string path = std::string(ZOO_RENDER_TEST_DIR) + "/golden/" + name + ".png";
    const char* update = std::getenv("ZOO_UPDATE_GOLDEN");
    // Unset, empty and "0" all mean compare. Another value overwrites the golden and passes
    // without comparing anything.
    if (update && *update && std::string(update) != "0") {
        if (!image->saveToFile(path)) return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    ze::RefPtr<ze::Image> golden = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    if (!golden->initWithImageFile(path)) {
        std::string actual = "golden-actual-" + name + ".png";
        image->saveToFile(actual);
        return ::testing::AssertionFailure() << "golden " << path << " missing (drawn image written to " << actual
                                             << "; run with ZOO_UPDATE_GOLDEN=1 to create it)";
    }
    // Must come before the pixel loop, which walks the drawn image's bounds and reads both images
    // at the same place.
    if (golden->getWidth() != image->getWidth() || golden->getHeight() != image->getHeight())
        return ::testing::AssertionFailure() << "golden " << name << " is " << golden->getWidth() << "x"
                                             << golden->getHeight() << ", drawn " << image->getWidth() << "x"
                                             << image->getHeight();
    int bad = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < image->getHeight(); ++y)
        for (int x = 0; x < image->getWidth(); ++x) {
            ze::Color4B a = pixelAt(image, x, y), e = pixelAt(golden.get(), x, y);
            if (!colorNear(a, e, tol)) {
                if (bad == 0) firstX = x, firstY = y;
                ++bad;
            }
        }
    // The first bad position is still -1 when nothing differs. With maxBad of 0 or more, getting
    // past this line means at least one bad pixel, so the message below has a real position to
    // read.
    if (bad <= maxBad) return ::testing::AssertionSuccess();
    std::string actual = "golden-actual-" + name + ".png";
    image->saveToFile(actual);
    std::ostringstream out;
    out << bad << " pixel(s) differ from golden " << name << " (first at " << firstX << ", " << firstY << ": "
        << colorNear(pixelAt(image, firstX, firstY), pixelAt(golden.get(), firstX, firstY), tol).message()
        << "); drawn image written to " << actual;
    return ::testing::AssertionFailure() << out.str();
}

} // namespace zt
