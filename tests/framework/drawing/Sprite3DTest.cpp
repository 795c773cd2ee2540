// The 3D sprite and the 3D line node: rays against rotated boxes, touch tests
// through the default and a perspective camera, model files and their
// failures, depth-tested drawing read back.
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Camera3D.h"
#include "engine/render/Geometry3D.h"
#include "engine/render/Mesh3D.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Touch.h"
#include "engine/scene/actions/MoveActions.h"
#include "framework/QXSprite3D.h"
#include "tests/framework/drawing/DrawingFixture.h"

namespace {

using zt::colorNear;
using zt::pixelAt;

// A box of 100 units round the origin and a small "hat" above it. The front face
// (z = 50) shows the texture upright (red top row, blue bottom row); the back
// face shows it upside down.
const char* kCubeObj = R"(# box and hat
mtllib cube.mtl
o body
v -50 -50 -50
v 50 -50 -50
v 50 50 -50
v -50 50 -50
v -50 -50 50
v 50 -50 50
v 50 50 50
v -50 50 50
vt 0 0
vt 1 0
vt 1 1
vt 0 1
f 5/1 6/2 7/3 8/4
f 2/4 1/3 4/2 3/1
f 1 5 8 4
f 6 2 3 7
f 8 7 3 4
f 1 2 6 5
o hat
v -10 60 -10
v 10 60 -10
v 10 80 10
f -3/1 -2/2 -1/3
)";

// Starts from the identity and writes just the four cells that mix x and z, so y stays as it is.
// The direction of the turn makes no difference to the cube it is used on, which looks the same
// turned 45 degrees either way.
ze::Mat4 rotationY(float degrees) {
    const float r = ze::degToRad(degrees);
    ze::Mat4 m;
    m.m[0] = std::cos(r);
    m.m[2] = -std::sin(r);
    m.m[8] = std::sin(r);
    m.m[10] = std::cos(r);
    return m;
}

// Puts the box model, its material and two textures under the resource root before each test, and
// makes touches from world coordinates.
class Sprite3DTest : public zt::DrawingTest {
protected:
    void SetUp() override {
        zt::DrawingTest::SetUp();
        dir_.write("res/model/cube.obj", kCubeObj);
        // The material names its texture without a folder; it is looked up beside the model, as
        // the texture path check further down expects.
        dir_.write("res/model/cube.mtl", "newmtl skin\nKd 1 1 1\nmap_Kd cube.png\n");
        writePng("model/cube.png", 2, 2,
                 {{255, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}});
        writePng("model/green.png", 2, 2, ze::Color4B(0, 255, 0, 255));
    }

    // A touch at a world point.
    static ze::RefPtr<ze::Touch> touchAt(float x, float y) {
        // A touch carries its point twice, in view and in world coordinates, and both must name
        // the same spot. The conversion needs the running director.
        const ze::Vec2 view = ze::Director::getInstance()->convertToUI(ze::Vec2(x, y));
        return ze::RefPtr<ze::Touch>(ze::Touch::create(0, view, ze::Vec2(x, y)));
    }
};

TEST_F(Sprite3DTest, RaysHitAndMissARotatedBox) {
    // A 2-unit cube turned 45 degrees about y and moved to x = 10: across x it
    // now reaches sqrt(2) from its centre.
    const ze::AABB cube(ze::Vec3(-1, -1, -1), ze::Vec3(1, 1, 1));
    // The turn is applied first and the shift second, so the box turns round its own centre and
    // not round the world's origin.
    const ze::OBB box(cube, ze::Mat4::translation(10, 0, 0) * rotationY(45));
    struct Row {
        ze::Vec3 from, towards;
        bool hit;
        const char* what;
    };
    // The turned corner lies at x = 10 + 1.414 = 11.414, so 11.3 hits and 11.5 misses, while the
    // unturned cube would end at 11. The turn leaves y alone, and the top stays at 1, between the
    // rows at 0.9 and 1.1.
    const Row rows[] = {
        {{10, 0, 10}, {10, 0, -10}, true, "through the centre"},
        {{11.3f, 0, 10}, {11.3f, 0, -10}, true, "past the unturned face, inside the turned corner"},
        {{11.5f, 0, 10}, {11.5f, 0, -10}, false, "beside the corner"},
        {{10, 0.9f, 10}, {10, 0.9f, -10}, true, "near the top"},
        {{10, 1.1f, 10}, {10, 1.1f, -10}, false, "above"},
        {{10, 0, 10}, {10, 0, 20}, false, "pointing away"},
        {{0, 0, 0}, {20, 0, 0}, true, "along x"},
        {{0, 2, 0}, {20, 2, 0}, false, "parallel above"},
    };
    // The second argument of a ray is a point to aim at, not a direction. The "pointing away" row
    // shows that nothing behind the start counts.
    for (const Row& r : rows) EXPECT_EQ(ze::Ray(r.from, r.towards).intersects(box), r.hit) << r.what;
    float distance = 0;
    ASSERT_TRUE(ze::Ray(ze::Vec3(10, 0, 10), ze::Vec3(10, 0, -10)).intersects(box, &distance));
    // The ray starts at z = 10 and meets the turned edge at z = 1.414. The result of 8.586 is thus
    // a distance in world units and not a fraction of the 20 units between the two points.
    EXPECT_NEAR(distance, 10 - std::sqrt(2.0f), 1e-4);
    EXPECT_FALSE(ze::Ray(ze::Vec3(10, 0, 10), ze::Vec3(10, 0, -10)).intersects(ze::OBB(ze::AABB(), ze::Mat4())))
        << "an empty box is never hit";
}

// One sprite goes through all the stages in turn: mesh box, custom box, empty box, a camera of its
// own and a real tap. Each stage undoes its changes because the next one builds on the state it
// leaves.
TEST_F(Sprite3DTest, TouchesTestTheTurnedTouchBoxThroughTheCamera) {
    QXSprite3D* sprite = QXSprite3D::create("model/cube.obj", nullptr);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(QXBase::nodeQXInstanceType(sprite), 4);
    EXPECT_EQ(sprite->getMeshCount(), 2u);
    // The height of 130 runs from the body's bottom at -50 to the hat's top at 80. Hiding the hat
    // below brings the top of the touch box down to 50.
    EXPECT_EQ(sprite->getContentSize(), ze::Size(100, 130)) << "the bounding box at creation";
    sprite->getMeshByName("hat")->setVisible(false);
    EXPECT_EQ(sprite->getTouchAABB().max.y, 50) << "only visible meshes count";
    sprite->setPosition(400, 300);
    sprite->setRotation(45);
    scene()->addChild(sprite);

    // The default camera: a turned square reaches 70.7 along the axes, 50 along the diagonals.
    struct Row {
        float dx, dy;
        bool hit;
    };
    // The offsets tell a turned box from an unturned one. (60, 0) lies outside the unturned half
    // side of 50 but within 70.7. (45, 45) would be inside the unturned box, yet it is 63.6 from
    // the centre on a diagonal, where the turned one ends at 50.
    for (const Row& r : {Row{0, 0, true}, Row{60, 0, true}, Row{0, -68, true}, Row{45, 45, false}, Row{75, 0, false}})
        EXPECT_EQ(sprite->containsTouchLocation(touchAt(400 + r.dx, 300 + r.dy).get()), r.hit) << r.dx << ", " << r.dy;

    // A custom box replaces the meshes' box until it is cancelled.
    sprite->setCustomizeTouchAABB(ze::AABB(ze::Vec3(-100, -100, -1), ze::Vec3(100, 100, 1)));
    // The custom half side of 100 takes in the point at 63.6 from the centre that the meshes' box
    // has just missed.
    EXPECT_TRUE(sprite->containsTouchLocation(touchAt(400 + 45, 300 + 45).get()));
    sprite->cancelCustomizeTouchAABB();
    EXPECT_FALSE(sprite->containsTouchLocation(touchAt(400 + 45, 300 + 45).get()));

    // No visible mesh: an empty box that nothing hits, unless a custom box is set.
    sprite->getMeshByName("body")->setVisible(false);
    EXPECT_TRUE(sprite->getTouchAABB().isEmpty());
    EXPECT_FALSE(sprite->containsTouchLocation(touchAt(400, 300).get()));
    sprite->setCustomizeTouchAABB(ze::AABB(ze::Vec3(-10, -10, -10), ze::Vec3(10, 10, 10)));
    EXPECT_TRUE(sprite->containsTouchLocation(touchAt(400, 300).get()));
    sprite->cancelCustomizeTouchAABB();
    // The camera checks below need a box that can be hit, so the body comes back.
    sprite->getMeshByName("body")->setVisible(true);

    // A perspective camera of its own, above the sprite: the window's centre looks at it.
    ze::Camera3D* camera = ze::Camera3D::createPerspective(60, 1363.0f / 768.0f, 1, 2000);
    camera->setPosition3D(ze::Vec3(400, 300, 500));
    camera->lookAt(ze::Vec3(400, 300, 0));
    sprite->setCamera3d(camera);
    EXPECT_EQ(sprite->getCamera3d(), camera);
    // (681.5, 384) is half of the 1363 x 768 used for the aspect ratio, the middle of the window.
    // The camera's ray there runs straight at the sprite, although the sprite's own world position
    // is (400, 300).
    EXPECT_TRUE(sprite->containsTouchLocation(touchAt(681.5f, 384).get()));
    EXPECT_FALSE(sprite->containsTouchLocation(touchAt(681.5f + 400, 384).get()));
    EXPECT_FALSE(sprite->containsTouchLocation(touchAt(400, 300).get())) << "no longer the default camera's ray";

    // A tap reaches the click callback through the ray test.
    sprite->setCamera3d(nullptr);
    int clicks = 0;
    sprite->setOnClick([&](ze::Node*, QXTouchEvent*) { ++clicks; });
    // 60 to the right is outside the unturned box, so the click depends on the test against the
    // turned one.
    down(0, 400 + 60, 300);
    step();
    up(0, 400 + 60, 300);
    step();
    EXPECT_EQ(clicks, 1);
}

TEST_F(Sprite3DTest, ModelsDrawTexturedWithTheDepthTest) {
    ze::RefPtr<QXSprite3D> sprite(QXSprite3D::create("model/cube.obj", nullptr));
    ASSERT_NE(sprite.get(), nullptr);
    // The box now covers 50 to 150 both ways. World y 140 is in its upper, red half, y 60 in the
    // lower, blue half, and x 20 is background. The back face carries the colours the other way
    // round, so drawing it over the front could swap them.
    sprite->setPosition(100, 100);
    ze::RefPtr<ze::Image> image = zt::drawInto(sprite.get(), 200, 200);
    // Rows run top first: world y 140 is row 59. The nearer front face is upright.
    EXPECT_TRUE(colorNear(pixelAt(image.get(), 100, 200 - 1 - 140), ze::Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(colorNear(pixelAt(image.get(), 100, 200 - 1 - 60), ze::Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(colorNear(pixelAt(image.get(), 20, 200 - 1 - 100), ze::Color4B(0, 0, 0, 0)));

    // The texture replaced; a clone keeps model and texture.
    ze::RefPtr<QXSprite3D> green(QXSprite3D::create("model/cube.obj", "model/green.png", nullptr));
    ASSERT_NE(green.get(), nullptr);
    EXPECT_EQ(green->getModelTextureFileName(), "model/green.png");
    green->setOpacity(128);
    // The cast also checks that the clone is a 3D sprite and not just a plain node.
    auto* copy = dynamic_cast<QXSprite3D*>(green->clone(false, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getModelFileName(), "model/cube.obj");
    EXPECT_EQ(copy->getModelTextureFileName(), "model/green.png");
    EXPECT_EQ(copy->getOpacity(), 128);
    EXPECT_EQ(copy->getCamera3d(), nullptr);
    copy->setPosition(100, 100);
    image = zt::drawInto(copy, 200, 200);
    // The opacity shows in the colour as well as in alpha, so the pixels are premultiplied. Just
    // one layer may be visible: the back face blended in as well would raise alpha to about 192.
    EXPECT_TRUE(colorNear(pixelAt(image.get(), 100, 100), ze::Color4B(0, 128, 0, 128)));
}

TEST_F(Sprite3DTest, ModelFilesAndTheirFailures) {
    ze::ModelData data;
    ASSERT_TRUE(ze::loadObjModel("model/cube.obj", data));
    ASSERT_EQ(data.meshes.size(), 2u);
    EXPECT_EQ(data.meshes[0]->getName(), "body");
    EXPECT_EQ(data.meshes[0]->getVertices().size(), 36u) << "six quads, two triangles each";
    EXPECT_EQ(data.meshes[1]->getVertices().size(), 3u);
    // -3, -2 and -1 stand for the last three of the eleven positions read so far, so the hat's
    // third corner is the eleventh, (10, 80, 10).
    EXPECT_EQ(data.meshes[1]->getVertices()[2].position, ze::Vec3(10, 80, 10)) << "negative indices count back";
    // The first corner is 5/1 with texture coordinate (0, 0). The loader turns v over, so 0 in the
    // file is stored as 1.
    EXPECT_EQ(data.meshes[0]->getVertices()[0].texCoord.v, 1.0f) << "v = 0 is the image's bottom row";
    EXPECT_NE(data.texturePath.find("model/cube.png"), std::string::npos);

    struct Case {
        const char* what;
        const char* obj;       // written as model/bad.obj, null for none
        const char* mtl;       // written as model/bad.mtl, null for none
        const char* texture;   // the texture given at creation, null for none
        const char* logged;
    };
    const Case cases[] = {
        {"missing model", nullptr, nullptr, nullptr, "is missing"},
        {"missing material", "mtllib bad.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", nullptr, nullptr,
         "material file"},
        {"missing model texture", "mtllib bad.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "map_Kd nothing.png\n",
         nullptr, "nothing.png"},
        {"missing given texture", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", nullptr, "model/nothing.png",
         "nothing.png"},
        {"face index out of range", "v 0 0 0\nv 1 0 0\nf 1 2 3\n", nullptr, nullptr, ".obj:3: a face corner"},
        {"bad number", "v 0 zero 0\n", nullptr, nullptr, ".obj:1: a position"},
        {"two-corner face", "v 0 0 0\nv 1 0 0\nf 1 2\n", nullptr, nullptr, "three corners"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh name per case: missing names are logged once only.
        const std::string base = "model/bad" + std::to_string(n++);
        std::string obj = c.obj ? c.obj : "";
        if (c.mtl) {
            // The material gets the case's fresh name too, so the mtllib line has to follow it. 7
            // is the length of bad.mtl, and substr(6) drops the model/ prefix, leaving bad2.mtl
            // for the third case. A case without material text keeps bad.mtl, which is never
            // written and so is missing.
            const size_t at = obj.find("bad.mtl");
            obj.replace(at, 7, base.substr(6) + ".mtl");
            dir_.write("res/" + base + ".mtl", c.mtl);
        }
        if (c.obj) dir_.write("res/" + base + ".obj", obj);
        // Lives for one round of the loop and starts after the files are written, so each case
        // searches its own messages.
        ze::LogCapture log;
        QXSprite3D* sprite = c.texture ? QXSprite3D::create(base + ".obj", c.texture, nullptr)
                                       : QXSprite3D::create(base + ".obj", nullptr);
        // Every failure in the table, a missing texture included, must give null and not a
        // half-loaded sprite.
        EXPECT_EQ(sprite, nullptr);
        std::string lines;
        for (const std::string& l : log.lines()) lines += l + "\n";
        EXPECT_NE(lines.find(c.logged), std::string::npos) << lines;
    }
}

TEST_F(Sprite3DTest, AnimationsTheModelDoesNotHaveAnswerNull) {
    QXSprite3D* sprite = QXSprite3D::create("model/cube.obj", nullptr);
    ASSERT_NE(sprite, nullptr);
    scene()->addChild(sprite);
    // The 5 second move is there to be watched: the first call passes false and must leave it
    // running, the second passes true and must stop it although no animation starts.
    sprite->runAction(ze::MoveBy::create(5, ze::Vec2(10, 0)));
    EXPECT_EQ(sprite->playAnimation(0, 1, 3, false), nullptr);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(sprite->playAnimation("model/cube.obj", "walk", 0, 1, -1, true), nullptr);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u) << "stop all still stops the node's actions";
}

TEST_F(Sprite3DTest, DebugDrawShowsTheTouchBoxAsOneGreenCube) {
    QXSprite3D* sprite = QXSprite3D::create("model/cube.obj", nullptr);
    ASSERT_NE(sprite, nullptr);
    scene()->addChild(sprite);
    sprite->setDebugDrawEnabled(true);
    // Enabling it a second time is deliberate and must not add another debug node.
    sprite->setDebugDrawEnabled(true);
    ASSERT_NE(sprite->getDebugNode(), nullptr);
    EXPECT_EQ(sprite->getChildrenCount(), 1u) << "one debug node";
    step();
    DrawNode3D* node = sprite->getDebugNode();
    // A box has 12 edges with two ends each, so 24 vertices. A box drawn twice would give 48.
    ASSERT_EQ(node->getVertexCount(), 24u);
    ze::Vec3 corners[8];
    sprite->getTouchAABB().getCorners(corners);
    const DrawNode3D::Vertex& first = node->getVertices()[0];
    EXPECT_EQ(ze::Vec3(first.x, first.y, first.z), corners[0]);
    EXPECT_EQ(first.g, 255);
    EXPECT_EQ(first.r, 0);
    sprite->setDebugDrawEnabled(false);
    EXPECT_EQ(sprite->getDebugNode(), nullptr);
    EXPECT_EQ(sprite->getChildrenCount(), 0u);
    // One more frame has to pass with the debug node gone.
    step();
}

// Runs the whole sequence twice, with and without vertex array objects: depth order, recovery
// after a lost buffer, then growth of the buffer.
TEST_F(Sprite3DTest, LineNodeGrowsDrawsWithDepthAndRebuildsInTheForeground) {
    for (bool vertexArrays : {true, false}) {
        SCOPED_TRACE(vertexArrays ? "vertex array object" : "plain buffer");
        ze::Renderer::getInstance()->setUseVertexArrayObjects(vertexArrays);
        ze::RefPtr<DrawNode3D> node(DrawNode3D::create());
        EXPECT_EQ(node->getCapacity(), 512u);
        EXPECT_EQ(node->getBlendFunc(), ze::BlendFunc::ALPHA_PREMULTIPLIED);
        // The nearer red line (z 10) first, then the farther blue one (z -10) across it.
        node->drawLine(ze::Vec3(0, 50.5f, 10), ze::Vec3(100, 50.5f, 10), ze::Color4F(1, 0, 0, 1));
        // The order matters: without the depth test this later line would paint over the crossing,
        // which the first check expects to be red.
        node->drawLine(ze::Vec3(50.5f, 0, -10), ze::Vec3(50.5f, 100, -10), ze::Color4F(0, 0, 1, 1));
        // The lines run at 50.5, through pixel centres, so the pixels they light do not depend on
        // rounding. Rows count from the top, so world y 50 is row 99 - 50 = 49. The same check is
        // run again after the buffer is lost.
        auto check = [&] {
            ze::RefPtr<ze::Image> image = zt::drawInto(node.get(), 100, 100);
            EXPECT_TRUE(colorNear(pixelAt(image.get(), 50, 99 - 50), ze::Color4B(255, 0, 0, 255))) << "depth";
            EXPECT_TRUE(colorNear(pixelAt(image.get(), 20, 99 - 50), ze::Color4B(255, 0, 0, 255)));
            EXPECT_TRUE(colorNear(pixelAt(image.get(), 50, 99 - 20), ze::Color4B(0, 0, 255, 255)));
        };
        check();

        // GL objects lost in the background are made again on the way back.
        const GLuint lost = node->getVertexBuffer();
        // Deleting the buffer behind the node's back imitates the loss. The renderer's cached
        // state must be dropped with it, or it could go on taking the dead buffer for the bound
        // one.
        glDeleteBuffers(1, &lost);
        ze::Renderer::getInstance()->invalidateStateCache();
        // The node rebuilds its GL objects on this event. The lines themselves must survive, so
        // the count stays at 4 and the same picture has to come out.
        ze::EventDispatcher::getInstance()->dispatchCustomEvent("event_come_to_foreground");
        EXPECT_EQ(node->getVertexCount(), 4u);
        check();

        node->clear();
        // 300 lines make 600 vertices, more than the 512 there is room for at first, so the
        // capacity has to double to 1024.
        for (int i = 0; i < 300; ++i) node->drawLine(ze::Vec3(0, 0, 0), ze::Vec3(1, 1, 1), ze::Color4F(1, 1, 1, 1));
        EXPECT_EQ(node->getVertexCount(), 600u);
        EXPECT_EQ(node->getCapacity(), 1024u);
        // Cleared right before the draw so that the counters cover this pass alone: all 600
        // vertices have to go out in a single call.
        ze::Renderer::getInstance()->resetStats();
        zt::drawInto(node.get(), 4, 4);
        EXPECT_EQ(ze::Renderer::getInstance()->getStats().drawCalls, 1u);
        EXPECT_EQ(ze::Renderer::getInstance()->getStats().vertices, 600u);
    }
    // The switch belongs to the renderer and not to the node, so the false from the second round
    // is taken back here.
    ze::Renderer::getInstance()->setUseVertexArrayObjects(true);
}

} // namespace
