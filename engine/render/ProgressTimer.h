#pragma once
// A progress timer shows part of a sprite: a radial sweep from 12 o'clock
// (clockwise, or counter-clockwise when reversed) over percentage x 3.6 degrees
// around the midpoint, or a bar that grows from the midpoint to the whole
// sprite along the axes whose change rate is 1 (midpoint (0, y) with rate
// (1, 0) fills from the left). The percentage is 0..100; progress actions set
// it every step, so the getter answers the value shown. The sprite's colour and
// opacity and the timer's own apply.

#include <vector>

#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionTargets.h"

namespace ze {

class Sprite;

class ProgressTimer : public Node, public ProgressTarget {
public:
    enum class Type { RADIAL, BAR };

    static ProgressTimer* create(Sprite* sprite);
    virtual bool initWithSprite(Sprite* sprite);

    virtual void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }
    virtual void setType(Type type);
    Type getType() const { return type_; }
    // Progress actions drive it through ProgressTarget.
    void setPercentage(float percentage) override;
    float getPercentage() const override { return percentage_; }
    virtual void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return midpoint_; }
    virtual void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return barChangeRate_; }
    virtual void setReverseDirection(bool reverse);
    bool isReverseDirection() const { return reverse_; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    ProgressTimer();
    ~ProgressTimer() override;

protected:
    void updateColor() override;

private:
    void rebuild();
    V3F_C4B_T2F vertexAt(const Vec2& p) const;

    RefPtr<Sprite> sprite_;
    Type type_ = Type::RADIAL;
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1, 1};
    bool reverse_ = false;
    std::vector<V3F_C4B_T2F> vertices_;
    std::vector<uint16_t> indices_;
    bool dirty_ = true;
};

} // namespace ze
