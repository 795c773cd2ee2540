#pragma once
// A parent for sprites of one texture, drawn in child order. The renderer
// batches consecutive quads of one texture by itself, so the node only keeps
// the texture and checks its children: a child of another texture is drawn
// anyway, with a log line.

#include <string>

#include "engine/scene/Node.h"

namespace ze {

class Texture2D;

class SpriteBatchNode : public Node {
public:
    static constexpr int kDefaultCapacity = 29;
    static SpriteBatchNode* create(const std::string& file, int capacity = kDefaultCapacity);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, int capacity = kDefaultCapacity);
    virtual bool initWithTexture(Texture2D* texture, int capacity);

    Texture2D* getTexture() const { return texture_.get(); }
    void setTexture(Texture2D* texture);
    int getCapacity() const { return capacity_; }

    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;

    SpriteBatchNode();
    ~SpriteBatchNode() override;

private:
    void check(Node* child) const;
    RefPtr<Texture2D> texture_;
    int capacity_ = kDefaultCapacity;
};

} // namespace ze
