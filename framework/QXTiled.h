#pragma once
// Tiled and frame-animated framework nodes: QXLayerTile (one image repeated
// over a grid of tiles), QXSpriteTile (a sprite whose texture repeats over a
// rectangle) and QXSpriteAni (a sprite playing a frame animation made from
// numbered image files).

#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/actions/ActionTargets.h"
#include "framework/QXLayer.h"
#include "framework/QXSprite.h"

namespace ze {
class Action;
class Animation;
}

class QXLayerTile : public QXLayer {
public:
    // columns x rows tiles of the image at the given scale, from the layer's
    // origin; null when the image cannot be loaded.
    static QXLayerTile* create(const std::string& file, float scale, int columns, int rows);
    using QXLayer::init;
    bool init(const std::string& file, float scale, int columns, int rows);

    float getOneTileWidth() const { return oneTileWidth_; }
    float getOneTileHeight() const { return oneTileHeight_; }
    float getTileWidth() const { return columns_ * oneTileWidth_; }
    float getTileHeight() const { return rows_ * oneTileHeight_; }
    const std::string& getTileSpriteFileName() const { return file_; }
    // The node that holds the tiles (a child of the layer).
    ze::Node* getTileBatch() const { return batch_; }

    // The grid's world box: the layer is touched over its grid and its
    // framework children.
    void initContentRectInWorldEdge(float& minX, float& minY, float& maxX, float& maxY) override;

    QXLayerTile();

private:
    std::string file_;
    float scale_ = 1;
    int columns_ = 0, rows_ = 0;
    ze::Node* batch_ = nullptr;  // a child
    float oneTileWidth_ = 0, oneTileHeight_ = 0;
};

class QXSpriteTile : public QXSprite {
public:
    // The image over rect, repeated where rect is larger (repeat needs an image
    // whose sides are powers of two); null when the image cannot be loaded.
    static QXSpriteTile* create(const std::string& file, const ze::Rect& rect);
};

class QXSpriteAni : public QXSprite {
public:
    static constexpr int kTagAnimation = 1331;

    // Shows the file (its first picture); null when it cannot be loaded.
    static QXSpriteAni* create(const std::string& file);

    // Builds the animation from count files prefix + (startIndex + i) padded to
    // digits + ".png", delay seconds a frame, loops times, showing the sprite's
    // own picture again at the end when resetAtEnd. Stops every action first.
    // Files that do not load are left out with a log line.
    void initAni(const std::string& prefix, int count, float delay, unsigned loops, bool resetAtEnd, int startIndex,
                 int digits);
    ze::Animation* getAnimation() const { return animation_.get(); }

    // Replaces a running animation.
    void playAni(bool forever, bool restoreFirst, bool reversed);
    void playAni(ze::Action* action, bool restoreFirst);
    void stopAni(bool restore);
    // Sets the sprite up again from its own file.
    void restoreToOriginalFrame();

    QXSpriteAni();
    ~QXSpriteAni() override;

private:
    ze::RefPtr<ze::Animation> animation_;
};
