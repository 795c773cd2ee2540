// Drawing skeletons headless: regions and meshes with skins, slot and node
// colours, blend modes and children on both sides; atlas pages taken from the
// texture registry or the cache, or resolved before the first draw after a
// worker parse; texture key frames on sprites.
#include <gtest/gtest.h>

#include "engine/anim/ActionTimeline.h"
#include "engine/anim/SkeletonJson.h"
#include "engine/anim/SkeletonNode.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/TextureRegistry.h"
#include "tests/engine/anim/AnimTestSupport.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace ze;

namespace {

class SkeletonDrawTest : public zt::RenderFixture {
protected:
    void SetUp() override {
        zt::RenderFixture::SetUp();
        files_ = zt::writeSkeletonFiles(dir_);
    }
    void TearDown() override {
        TextureRegistry::getInstance()->clear();
        zt::RenderFixture::TearDown();
    }
    // World (x, y), y up, in the upright read-back.
    static Color4B at(const Image* img, int x, int y) { return zt::pixelAt(img, x, img->getHeight() - 1 - y); }

    zt::TempDir dir_;
    zt::SkeletonFiles files_;
};

const Color4B kGreen(0, 255, 0, 255), kWhite(255, 255, 255, 255), kBlack(0, 0, 0, 255), kMagenta(255, 0, 255, 255);

} // namespace

TEST_F(SkeletonDrawTest, RegionsMeshesColoursBlendsAndChildren) {
    // The blue skin also shows a mesh (the body's region on the +-10 square of
    // the arm) in the additive, orange slot "box".
    std::string json = zt::kSkeletonJson;
    json.replace(json.find(R"("blue": {)"), 9,
                 R"("blue": {"box": {"box": {"type": "mesh", "path": "body", "uvs": [0, 1, 1, 1, 1, 0, 0, 0],
                    "triangles": [0, 1, 2, 2, 3, 0], "vertices": [-10, -10, 10, -10, 10, 10, -10, 10]}},)");
    RefPtr<Atlas> atlas = Atlas::createFromFile(files_.atlas);
    ASSERT_TRUE(atlas);
    SkeletonJson reader(atlas.get());
    RefPtr<SkeletonData> data = reader.readSkeletonData(json);
    ASSERT_TRUE(data) << reader.getError();

    // a: green body over x 4..24, y 4..44, a white child behind it and one in front.
    SkeletonNode* a = SkeletonNode::createWithData(data.get());
    a->setPosition(4, 4);
    RefPtr<Texture2D> white = zt::solidTexture(8, 8, kWhite);
    Sprite* behind = Sprite::createWithTexture(white.get());
    behind->setPosition(0, 30);
    a->addChild(behind, -1);
    Sprite* front = Sprite::createWithTexture(white.get());
    front->setPosition(20, 10);
    a->addChild(front, 1);
    // b: the red skin at half opacity over x 30..50, y 4..44.
    SkeletonNode* b = SkeletonNode::createWithData(data.get());
    b->setPosition(30, 4);
    b->setSkin("red");
    b->setOpacity(128);
    // c: the blue skin; its body lies off the frame, its mesh over x 4..44, y 10..30.
    SkeletonNode* c = SkeletonNode::createWithData(data.get());
    c->setPosition(14, -50);
    c->setSkin("blue");
    for (SkeletonNode* n : {a, b, c}) n->update(0);

    Image* img = zt::drawNodes({a, b, c});
    EXPECT_TRUE(zt::colorNear(at(img, 14, 40), kGreen));
    EXPECT_TRUE(zt::colorNear(at(img, 2, 34), kWhite));  // the child behind, beside the body
    EXPECT_TRUE(zt::colorNear(at(img, 6, 34), kGreen));  // the body over the child behind
    EXPECT_TRUE(zt::colorNear(at(img, 22, 16), kWhite)); // the child in front over the body
    EXPECT_TRUE(zt::colorNear(at(img, 40, 40), Color4B(128, 0, 0, 255)));
    // Additive orange-tinted green: (0, 128, 0) added to what lies below.
    EXPECT_TRUE(zt::colorNear(at(img, 40, 20), Color4B(128, 128, 0, 255)));
    EXPECT_TRUE(zt::colorNear(at(img, 10, 20), kGreen));
    EXPECT_TRUE(zt::colorNear(at(img, 42, 12), Color4B(0, 128, 0, 255), 3) ||
                zt::colorNear(at(img, 42, 12), Color4B(128, 128, 0, 255), 3));
    EXPECT_TRUE(zt::colorNear(at(img, 58, 58), kBlack));
    EXPECT_TRUE(zt::matchesGolden(img, "skeleton_draw", 3, 8));

    // The slot colour and the skeleton colour multiply in.
    a->getSkeleton()->findSlot("body")->color = Color4F(1, 1, 1, 0.5f);
    a->getSkeleton()->color = Color4F(0.5f, 0.5f, 0.5f, 1);
    img = zt::drawNodes({a});
    EXPECT_TRUE(zt::colorNear(at(img, 14, 40), Color4B(0, 64, 0, 255)));
}

TEST_F(SkeletonDrawTest, PageParsedOnAWorkerResolvesBeforeTheFirstDraw) {
    RefPtr<SkeletonData> data = zt::loadSkeletonOnWorker(files_);
    ASSERT_TRUE(data);
    Atlas* atlas = data->atlases[0].get();
    EXPECT_FALSE(atlas->getPages()[0].texture);  // the worker made no texture
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey(files_.page), nullptr);
    SkeletonNode* node = SkeletonNode::createWithData(data.get());
    node->setPosition(4, 4);
    node->update(0);
    Image* img = zt::drawNodes({node});
    EXPECT_TRUE(atlas->isResolved());
    EXPECT_EQ(atlas->getPages()[0].texture.get(), TextureCache::getInstance()->getTextureForKey(files_.page));
    EXPECT_TRUE(zt::colorNear(at(img, 14, 24), kGreen));
}

TEST_F(SkeletonDrawTest, PagesComeFromTheRegistryThenTheCache) {
    // Cached on the render thread first: a worker takes that texture.
    Texture2D* cached = TextureCache::getInstance()->addImage(files_.page);
    ASSERT_TRUE(cached);
    RefPtr<Atlas> fromCache = zt::loadAtlasOnWorker(files_.atlas);
    ASSERT_TRUE(fromCache);
    EXPECT_EQ(fromCache->getPages()[0].texture.get(), cached);
    EXPECT_FALSE(fromCache->isResolved());  // its filters are set on the render thread
    EXPECT_TRUE(fromCache->resolvePages());
    EXPECT_TRUE(fromCache->isResolved());

    // A texture registered under the page path wins, and gives the page its size.
    RefPtr<Texture2D> magenta = zt::solidTexture(128, 128, kMagenta);
    ASSERT_TRUE(TextureRegistry::getInstance()->addTexture(files_.page, magenta.get()));
    RefPtr<Atlas> onRender = Atlas::createFromFile(files_.atlas);
    RefPtr<Atlas> onWorker = zt::loadAtlasOnWorker(files_.atlas);
    ASSERT_TRUE(onRender && onWorker);
    for (Atlas* atlas : {onRender.get(), onWorker.get()}) {
        EXPECT_EQ(atlas->getPages()[0].texture.get(), magenta.get());
        EXPECT_EQ(atlas->getPages()[0].width, 128);
        EXPECT_FLOAT_EQ(atlas->findRegion("body")->u2, 40.0f / 128);
    }
    SkeletonJson reader(onRender.get());
    RefPtr<SkeletonData> data = reader.readSkeletonDataFile(files_.json);
    ASSERT_TRUE(data);
    SkeletonNode* node = SkeletonNode::createWithData(data.get());
    node->setPosition(4, 4);
    Image* img = zt::drawNodes({node});
    EXPECT_TRUE(zt::colorNear(at(img, 14, 24), kMagenta));
    // Data parsed with the registered texture keep it after the registry is cleared.
    TextureRegistry::getInstance()->clear();
    img = zt::drawNodes({node});
    EXPECT_TRUE(zt::colorNear(at(img, 14, 24), kMagenta));
}

TEST_F(SkeletonDrawTest, NodeParsesItsOwnFiles) {
    SkeletonNode* node = SkeletonNode::createWithFile(files_.json, files_.atlas, 0.5f);
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->ownsSkeletonData());
    ASSERT_TRUE(node->getOwnAtlas());
    EXPECT_TRUE(node->getOwnAtlas()->isResolved());
    // At half scale the body covers 10 x 20 from (5, 0) of the node.
    Rect box = node->getPoseBox();
    EXPECT_NEAR(box.origin.x, 0, 1e-3);
    EXPECT_NEAR(box.size.width, 10, 1e-3);
    EXPECT_NEAR(box.size.height, 20, 1e-3);
    node->setPosition(10, 10);
    Image* img = zt::drawNodes({node});
    EXPECT_TRUE(zt::colorNear(at(img, 15, 20), kGreen));
    EXPECT_TRUE(zt::colorNear(at(img, 15, 32), kBlack));
}

TEST_F(SkeletonDrawTest, TextureFramesChangeSpritesOnly) {
    RefPtr<Texture2D> white = zt::solidTexture(8, 8, kWhite);
    RefPtr<Sprite> sprite = Sprite::createWithTexture(white.get());
    RefPtr<Node> plain = Node::create();
    RefPtr<ActionTimeline> timeline = ActionTimeline::create();
    timeline->setFrameDuration(10);
    for (int tag : {1, 2}) {
        Timeline* t = Timeline::create();
        t->setActionTag(tag);
        t->setProperty("FileData");
        TextureFrame* f = TextureFrame::create();
        f->setFrameIndex(5);
        f->setTextureName(files_.page);
        t->addFrame(f);
        timeline->addTimeline(t);
    }
    timeline->bindTag(1, sprite.get());
    timeline->bindTag(2, plain.get());
    timeline->gotoFrameAndPause(5);
    ASSERT_TRUE(sprite->getTexture());
    EXPECT_EQ(sprite->getTexture(), TextureCache::getInstance()->getTextureForKey(files_.page));
    EXPECT_EQ(sprite->getContentSize(), Size(64, 64));
}
