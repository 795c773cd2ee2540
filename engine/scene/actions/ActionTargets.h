#pragma once
// Small interfaces through which actions reach abilities that plain nodes do
// not have. Drawing nodes implement them (a sprite is Flippable and an
// AnimationTarget, a progress timer is a ProgressTarget); an action whose target
// lacks the interface it needs does nothing and writes one log line at its start.

#include "engine/base/Ref.h"

namespace ze {

// Mirrored drawing along either axis (FlipX, FlipY).
class Flippable {
public:
    virtual ~Flippable() = default;
    virtual void setFlippedX(bool flipped) = 0;
    virtual void setFlippedY(bool flipped) = 0;
    virtual bool isFlippedX() const = 0;
    virtual bool isFlippedY() const = 0;
};

// A percentage 0-100 (ProgressTo, ProgressFromTo).
class ProgressTarget {
public:
    virtual ~ProgressTarget() = default;
    virtual void setPercentage(float percentage) = 0;
    virtual float getPercentage() const = 0;
};

// Shows one frame of a frame animation (Animate). Frames are reference objects
// of the implementer's frame type; a frame of another type is the implementer's
// to ignore.
class AnimationTarget {
public:
    virtual ~AnimationTarget() = default;
    // The frame shown now, or null.
    virtual Ref* getAnimationFrame() const = 0;
    virtual void setAnimationFrame(Ref* frame) = 0;
};

} // namespace ze
