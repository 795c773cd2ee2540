// Tiled layers and sprites, and the frame-animated sprite.
#include "framework/QXTiled.h"

#include <new>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXLog.h"
#include "framework/QXUtils.h"

// ===== QXLayerTile ==========================================================================

QXLayerTile::QXLayerTile() = default;

// Two-phase creation: the arguments go on to init, which loads the image before any member is set.
QXLayerTile* QXLayerTile::create(const std::string& file, float scale, int columns, int rows) {
    return ze::createObject<QXLayerTile>(file, scale, columns, rows);
}

bool QXLayerTile::init(const std::string& file, float scale, int columns, int rows) {
    if (!QXLayer::init()) return false;
    ze::Texture2D* texture = ze::TextureCache::getInstance()->addImage(file);
    // Checked before any member is stored, so a failed load leaves the tile fields at their
    // defaults and no batch node behind.
    if (!texture) {
        qxLog("QXLayerTile", "cannot load " + file);
        return false;
    }
    file_ = file;
    scale_ = scale;
    columns_ = columns;
    rows_ = rows;
    // The tiles share one texture, so the renderer draws them as one batch.
    batch_ = ze::Node::create();
    addChild(batch_);
    // With the anchor at (0, 0) a tile's position is its lower-left corner, so grid offsets can be
    // used as positions directly.
    auto makeTile = [&](const ze::Vec2& position) {
        ze::Sprite* tile = ze::Sprite::createWithTexture(texture);
        tile->setAnchorPoint(ze::Vec2(0, 0));
        tile->setScale(scale);
        tile->setPosition(position);
        batch_->addChild(tile);
        return tile;
    };
    // The first tile doubles as the ruler: its bounding box already includes the scale. An image
    // 100 units wide at scale 0.5 gives oneTileWidth_ = 50, so column 3 starts at x = 150. The
    // loop below skips row 0, column 0 because this tile already fills it.
    const ze::Rect first = makeTile(ze::Vec2(0, 0))->getBoundingBox();
    oneTileWidth_ = first.size.width;
    oneTileHeight_ = first.size.height;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            if (row != 0 || column != 0) makeTile(ze::Vec2(column * oneTileWidth_, row * oneTileHeight_));
    return true;
}

// Computes the grid from the counts and the tile size instead of visiting the tiles. The transform
// may rotate or scale the layer; the result is the upright box around the transformed grid.
void QXLayerTile::initContentRectInWorldEdge(float& minX, float& minY, float& maxX, float& maxY) {
    const ze::Rect grid(0, 0, columns_ * oneTileWidth_, rows_ * oneTileHeight_);
    const ze::Rect box = ze::rectApplyTransform(grid, getNodeToWorldTransform());
    minX = box.getMinX();
    minY = box.getMinY();
    maxX = box.getMaxX();
    maxY = box.getMaxY();
}

// ===== QXSpriteTile =========================================================================

QXSpriteTile* QXSpriteTile::create(const std::string& file, const ze::Rect& rect) {
    // Until autorelease() is called the sprite belongs to this function alone, which is why a
    // failed init deletes it directly.
    auto* sprite = new (std::nothrow) QXSpriteTile();
    if (!sprite) return nullptr;
    if (!sprite->initWithFile(file, rect, true)) {
        delete sprite;
        return nullptr;
    }
    // GL_REPEAT is what makes the image tile: a 64-wide image under a 256-wide rect shows four
    // times across. The parameters are set on the texture, not on the sprite, so whatever else
    // draws with that texture object is sampled the same way.
    ze::Texture2D::TexParams params;
    params.minFilter = GL_LINEAR;
    params.magFilter = GL_LINEAR;
    params.wrapS = GL_REPEAT;
    params.wrapT = GL_REPEAT;
    sprite->getTexture()->setTexParameters(params);
    sprite->autorelease();
    return sprite;
}

// ===== QXSpriteAni ==========================================================================

QXSpriteAni::QXSpriteAni() = default;
// Defined here and not in the header, where ze::Animation is only forward-declared: releasing
// animation_ needs the complete type.
QXSpriteAni::~QXSpriteAni() = default;

QXSpriteAni* QXSpriteAni::create(const std::string& file) {
    auto* sprite = new (std::nothrow) QXSpriteAni();
    if (!sprite) return nullptr;
    if (!sprite->initWithFile(file, true)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

void QXSpriteAni::initAni(const std::string& prefix, int count, float delay, unsigned loops, bool resetAtEnd,
                          int startIndex, int digits) {
    // Stops moves and fades as well as the animation, unlike stopAni, which goes by tag.
    stopAllActions();
    // Dropped before anything can fail, so after an early return playAni finds null and starts
    // nothing instead of replaying the old frames.
    animation_ = nullptr;
    // Prefix "a_" with count 3, startIndex 1 and digits 2 gives a_01.png to a_03.png. The list is
    // allocated for the caller and must go back through deleteFileList.
    char** names = QXUtils::createFileList(prefix, count, startIndex, digits);
    if (!names) {
        qxLog("initAni", "no frames for " + prefix);
        return;
    }
    std::vector<ze::Ref*> frames;
    auto* cache = ze::TextureCache::getInstance();
    for (int i = 0; i < count; ++i) {
        ze::Texture2D* texture = cache->addImage(names[i]);
        // A skipped file shortens the animation rather than leaving a blank: with a delay of 0.1
        // s, five names with one missing play in 0.4 s a pass.
        if (!texture) {
            qxLog("initAni", std::string("cannot load ") + names[i]);
            continue;
        }
        const ze::Rect whole(ze::Vec2(), ze::Size(static_cast<float>(texture->getPixelsWide()),
                                                  static_cast<float>(texture->getPixelsHigh())));
        if (ze::SpriteFrame* frame = ze::SpriteFrame::createWithTexture(texture, whole)) frames.push_back(frame);
    }
    // Freed only after the loop, whose log line still reads the names, and ahead of the return
    // below so that path does not leak them.
    QXUtils::deleteFileList(names, count);
    ze::Animation* animation = ze::Animation::createWithFrames(frames, delay, loops);
    if (!animation) return;
    animation->setRestoreOriginalFrame(resetAtEnd);
    animation_ = animation;
}

// The old animation is stopped, and the picture restored if asked, even when there is no new one
// to play. With forever set, RepeatForever wraps the whole animate action, including the loops
// given to initAni.
void QXSpriteAni::playAni(bool forever, bool restoreFirst, bool reversed) {
    stopAni(restoreFirst);
    if (!animation_) return;
    ze::ActionInterval* animate = ze::Animate::create(animation_.get());
    if (reversed && animate) animate = animate->reverse();
    if (!animate) return;
    ze::Action* action = forever ? static_cast<ze::Action*>(ze::RepeatForever::create(animate)) : animate;
    if (!action) return;
    // stopAni finds the running animation by this tag alone; an untagged action would keep running
    // beside its replacement.
    action->setTag(kTagAnimation);
    runAction(action);
}

void QXSpriteAni::playAni(ze::Action* action, bool restoreFirst) {
    stopAni(restoreFirst);
    if (!action) return;
    // Overwrites any tag the caller gave the action, so look it up by kTagAnimation afterwards.
    action->setTag(kTagAnimation);
    runAction(action);
}

void QXSpriteAni::stopAni(bool restore) {
    stopActionByTag(kTagAnimation);
    if (restore) restoreToOriginalFrame();
}

// Loads by the sprite's file name, not from animation_, so it also works before initAni.
void QXSpriteAni::restoreToOriginalFrame() { initWithFile(getSpriteFileName(), true); }

