// A headless run of the drawing engine: a scene of sprites, labels, a clipped
// layer, a render texture, particles, a nine-slice panel and a progress timer,
// stepped for a second on a manual clock and written to a PNG.
//
//   render_demo [output.png]        (default: render_demo.png)

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Threads.h"
#include "engine/data/FileUtils.h"
#include "engine/data/Value.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/DrawNode.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace ze;

namespace {

// A round, shaded ball: the demo's only picture, made in memory.
Texture2D* ballTexture(int size, const Color3B& c) {
    Image* img = Image::create();
    img->initWithSize(size, size, false);
    // Four bytes a pixel without gaps between rows: the inner loop moves the pointer on by 4 and
    // the row loop leaves it alone.
    uint8_t* p = img->getData();
    float r = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x, p += 4) {
            // The half pixel samples at the pixel's centre, and dividing by r makes the ball a
            // unit circle. For size 96, x = 0 gives (0.5 - 48) / 48, about -0.99, and x = 95 gives
            // about 0.99.
            float dx = (x + 0.5f - r) / r, dy = (y + 0.5f - r) / r;
            float d = std::sqrt(dx * dx + dy * dy);
            // Brightness falls with the distance from a highlight at (-0.35, -0.35). There 1.2 is
            // cut to 1; at the centre, 0.495 away, it is about 0.705. The lower limit 0.25 keeps
            // the far side from going black, and the upper limit keeps the colour products within
            // a byte.
            float light = clampf(1.2f - std::sqrt((dx + 0.35f) * (dx + 0.35f) + (dy + 0.35f) * (dy + 0.35f)), 0.25f, 1);
            p[0] = static_cast<uint8_t>(c.r * light);
            p[1] = static_cast<uint8_t>(c.g * light);
            p[2] = static_cast<uint8_t>(c.b * light);
            // The edge is hard: a pixel is either opaque or fully transparent. Corner pixels still
            // get colour bytes but alpha 0.
            p[3] = d < 1 ? 255 : 0;
        }
    return Texture2D::createWithImage(img);
}

// A 24 x 24 panel: dark rim, light inside, for the nine-slice.
Texture2D* panelTexture() {
    Image* img = Image::create();
    img->initWithSize(24, 24, false);
    uint8_t* p = img->getData();
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x, p += 4) {
            // The rim is 4 pixels wide, columns and rows 0 to 3 and 20 to 23, around a 16 x 16
            // light field. The nine-slice in main cuts at 6 pixels, so the whole rim lies in the
            // border slices; a wider rim would reach into the middle one.
            bool rim = x < 4 || y < 4 || x >= 20 || y >= 20;
            p[0] = rim ? 90 : 250;
            p[1] = rim ? 60 : 235;
            p[2] = rim ? 30 : 200;
            p[3] = 255;
        }
    return Texture2D::createWithImage(img);
}

// Builds the emitter settings in memory under the keys of a particle plist, so the demo needs no
// resource file for them.
ValueMap sparkEmitter() {
    ValueMap d;
    d["maxParticles"] = 150;
    d["duration"] = -1.0;
    d["emitterType"] = 0;
    d["angle"] = 90.0;
    d["angleVariance"] = 25.0;
    d["speed"] = 220.0;
    d["speedVariance"] = 60.0;
    d["gravityx"] = 0.0;
    d["gravityy"] = -300.0;
    d["particleLifespan"] = 1.2;
    d["particleLifespanVariance"] = 0.3;
    d["startParticleSize"] = 18.0;
    d["finishParticleSize"] = 4.0;
    d["startColorRed"] = 1.0;
    d["startColorGreen"] = 0.8;
    d["startColorBlue"] = 0.2;
    d["startColorAlpha"] = 1.0;
    d["finishColorRed"] = 1.0;
    d["finishColorGreen"] = 0.2;
    d["finishColorBlue"] = 0.1;
    d["finishColorAlpha"] = 0.0;
    d["sourcePositionVariancex"] = 10.0;
    d["blendFuncSource"] = 770;
    d["blendFuncDestination"] = 1;
    // The bare name has to match the picture that main saves into its temporary folder; main
    // passes that folder along with this dictionary.
    d["textureFileName"] = "spark.png";
    return d;
}

} // namespace

// Sets up thread, clock, seed and folder, starts the renderer, builds the scene, steps it, saves
// the screen and then takes everything down. The exit code is 0 only if the picture was written.
int main(int argc, char** argv) {
    std::string out = argc > 1 ? argv[1] : "render_demo.png";
    setRenderThread();
    ManualClock clock;
    installClock(&clock);
    // With a fixed seed the numbers drawn from this generator repeat from run to run.
    Random::instance().seed(2024);

    // The spark picture goes to a temporary folder the particle plist finds.
    char tmpl[] = "/tmp/zoo-render-demo-XXXXXX";
    // mkdtemp replaces the X characters in place and returns the same array, so tmpl must be a
    // writable array and must outlive dir. It answers null if the folder can't be made.
    const char* dir = mkdtemp(tmpl);
    if (!dir) return 1;
    FileUtils::getInstance()->setSearchPaths({dir});

    RenderConfig config;  // 1363 x 768 headless, attached to the director
    if (!RenderSystem::start(config)) {
        std::fprintf(stderr, "render_demo: no headless GL context\n");
        return 1;
    }
    Director* director = Director::getInstance();
    director->setFrameSize(1363, 768);
    {
        // This pool covers the building of the scene and closes only after runWithScene has handed
        // the scene to the director.
        AutoreleasePool pool;
        Image* spark = Image::create();
        spark->initWithSize(16, 16, false);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // 7.5 is the middle of pixel indices 0 to 15. Alpha falls in a straight line from
                // the centre: pixel (7, 7) has d of about 0.088 and alpha 232, while a corner has
                // d of about 1.33, which the clamp turns into alpha 0.
                float d = std::hypot(x - 7.5f, y - 7.5f) / 8.0f;
                uint8_t* p = spark->getData() + (y * 16 + x) * 4;
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<uint8_t>(255 * clampf(1 - d, 0, 1));
            }
        // The file has to exist before the particle system that names it is created below.
        spark->saveToFile(std::string(dir) + "/spark.png");

        Scene* scene = Scene::create();
        scene->addChild(LayerGradient::create(Color4B(40, 90, 160, 255), Color4B(150, 210, 120, 255)), -10);

        // Sprites: a row of balls, one mirrored and one faded.
        const Color3B colours[] = {Color3B(230, 60, 50), Color3B(250, 200, 40), Color3B(60, 180, 90),
                                   Color3B(70, 120, 230), Color3B(200, 90, 200)};
        // Centres run from x = 140 to 620 in steps of 120 and scales from 0.6 to 1.2, so the
        // 96-pixel balls grow from about 58 to 115 units wide and still don't touch.
        for (int i = 0; i < 5; ++i) {
            Sprite* ball = Sprite::createWithTexture(ballTexture(96, colours[i]));
            ball->setPosition(140.0f + i * 120.0f, 640);
            ball->setScale(0.6f + 0.15f * i);
            if (i == 3) ball->setOpacity(140);
            scene->addChild(ball);
        }

        // Labels: TrueType with an outline and a shadow, and a boxed, wrapped one.
        Label* title = Label::createWithSystemFont("Zoo @ headless", "", 64);
        // A label that can't be made is left out, and the rest of the picture is still drawn.
        if (title) {
            title->setPosition(1000, 660);
            title->setTextColor(Color4B(255, 250, 230, 255));
            title->enableOutline(Color4B(60, 30, 10, 255), 3);
            title->enableShadow(Color4B(0, 0, 0, 160), Size(4, -4));
            scene->addChild(title);
        }
        Label* story = Label::createWithSystemFont(
            "Lines break only at spaces, and a word wider than the line stays whole.", "", 26, Size(360, 130),
            TextHAlignment::CENTER, TextVAlignment::CENTER);
        if (story) {
            story->setTextColor(Color4B(60, 40, 20, 255));
            story->setPosition(1050, 420);
        }

        // A nine-slice panel behind the wrapped label.
        Scale9Sprite* panel = Scale9Sprite::createWithSpriteFrame(
            SpriteFrame::createWithTexture(panelTexture(), Rect(0, 0, 24, 24)), Rect(6, 6, 12, 12));
        // The insets leave borders of 6 on each side, so at 400 x 170 the middle slice is
        // stretched from 12 x 12 to 388 x 158.
        panel->setContentSize(Size(400, 170));
        panel->setPosition(1050, 420);
        scene->addChild(panel);
        // Added after the panel at the same position so that the text lies on top. The 360 x 130
        // text box leaves a margin of 20 on every side of the panel.
        if (story) scene->addChild(story);

        // A clipped layer: stripes seen through a star-shaped stencil.
        DrawNode* star = DrawNode::create();
        Vec2 points[10];
        // Ten corners 36 degrees apart, starting straight up, alternate between radius 140 and 60
        // and give a five-pointed star. Corner 0 is (0, 140); corner 1, at 126 degrees, is about
        // (-35, 49).
        for (int k = 0; k < 10; ++k) {
            float a = kPi / 2 + k * kPi / 5, r = k % 2 ? 60.0f : 140.0f;
            points[k] = Vec2(std::cos(a) * r, std::sin(a) * r);
        }
        star->drawSolidPoly(points, 10, Color4F(1, 1, 1, 1));
        ClippingNode* clip = ClippingNode::create(star);
        clip->setPosition(250, 300);
        // Fourteen stripes of 24 units lie edge to edge from x = -168 to 168 and reach from y =
        // -160 to 160. That is beyond the star's radius of 140, so no part of the star stays
        // empty.
        for (int k = 0; k < 14; ++k) {
            LayerColor* stripe = LayerColor::create(k % 2 ? Color4B(250, 120, 30, 255) : Color4B(255, 240, 200, 255),
                                                    24, 320);
            stripe->setPosition(-168.0f + k * 24.0f, -160);
            clip->addChild(stripe);
        }
        scene->addChild(clip);

        // A render texture painted with stamps and drawn through its own sprite.
        RenderTexture* canvas = RenderTexture::create(300, 200);
        canvas->setPosition(450, 180);
        canvas->clear(1, 1, 1, 0.9f);
        Sprite* stamp = Sprite::createWithTexture(ballTexture(40, Color3B(30, 30, 200)));
        canvas->begin();
        // One sprite, which is not part of the scene, is moved and drawn twelve times between
        // begin and end. Its centre stays within x 30 to 272 and y 40 to 160, so the 40-pixel ball
        // is not cut off by the 300 x 200 canvas.
        for (int k = 0; k < 12; ++k) {
            stamp->setPosition(30.0f + k * 22.0f, 100.0f + 60.0f * std::sin(k * 0.7f));
            canvas->visitInto(stamp);
        }
        canvas->end();
        scene->addChild(canvas);

        // Particles from an emitter dictionary.
        ParticleSystem* sparks = ParticleSystem::createWithDictionary(sparkEmitter(), dir);
        if (sparks) {
            sparks->setPosition(900, 120);
            scene->addChild(sparks);
        }

        // A radial progress timer at 70 %.
        ProgressTimer* timer = ProgressTimer::create(Sprite::createWithTexture(ballTexture(120, Color3B(40, 200, 220))));
        timer->setPercentage(70);
        timer->setPosition(1250, 150);
        scene->addChild(timer);

        director->runWithScene(scene);
    }
    director->stepFrames(60);
    // The screen is read while the renderer is still running. A null image counts as a failed
    // write and is reported as 0 x 0.
    Image* frame = RenderSystem::readScreen();
    bool ok = frame && frame->saveToFile(out, true);
    std::printf("render_demo: %s %s (%d x %d, %u draw calls)\n", ok ? "wrote" : "could not write", out.c_str(),
                frame ? frame->getWidth() : 0, frame ? frame->getHeight() : 0,
                Renderer::getInstance()->getLastFrameStats().drawCalls);
    // The director lets go of the scene and the frame pool is emptied before the renderer shuts
    // down, so that objects released here still find it running. The image read back is not used
    // after this point.
    director->reset();
    AutoreleasePool::framePool().clear();
    RenderSystem::shutdown();
    drainRenderThreadTasks();
    FileUtils::getInstance()->removeDirectory(dir);
    // Detaches the clock before the local object behind the pointer goes out of scope.
    installClock(nullptr);
    return ok ? 0 : 1;
}
