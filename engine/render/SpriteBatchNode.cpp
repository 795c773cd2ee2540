/*
 * Stores a texture and compares each child's texture with it as the child is added. Both addChild
 * overrides run check, which only logs, and then let Node do the adding, so no child is turned
 * away.
 */
#include "engine/render/SpriteBatchNode.h"

#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace ze {

SpriteBatchNode::SpriteBatchNode() = default;
SpriteBatchNode::~SpriteBatchNode() = default;

void SpriteBatchNode::setTexture(Texture2D* texture) { texture_ = texture; }

SpriteBatchNode* SpriteBatchNode::create(const std::string& file, int capacity) {
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) {
        ZE_ERROR("SpriteBatchNode: cannot load \"%s\"", file.c_str());
        return nullptr;
    }
    return createWithTexture(t, capacity);
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, int capacity) {
    auto* b = new SpriteBatchNode();
    if (b->initWithTexture(texture, capacity)) {
        b->autorelease();
        return b;
    }
    b->release();
    return nullptr;
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, int capacity) {
    // A null texture fails here, and createWithTexture then releases the node and returns null.
    if (!Node::init() || !texture) return false;
    texture_ = texture;
    // Zero or a negative capacity becomes kDefaultCapacity, 29.
    capacity_ = capacity > 0 ? capacity : kDefaultCapacity;
    return true;
}

// The comparison is made only on adding; a later setTexture on the node or the sprite does not
// repeat it.
void SpriteBatchNode::check(Node* child) const {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        ZE_LOG("SpriteBatchNode: a child that is not a sprite is drawn as it is");
    } else if (sprite->getTexture() != texture_.get()) {
        ZE_LOG("SpriteBatchNode: a sprite of another texture is drawn anyway");
    }
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag) {
    if (child) check(child);
    Node::addChild(child, localZOrder, tag);
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) check(child);
    Node::addChild(child, localZOrder, name);
}

} // namespace ze
