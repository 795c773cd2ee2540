#pragma once
// PUtil: small node, text and number helpers. Most used is createNullSprite,
// the invisible, inert sprite on which the loading scene, the scene base, the
// zoo map, the title and the mini-games run their timed sequences (a delay,
// then a callback), so a sequence ends when that sprite, or the scene holding
// it, goes away. Also a darkening overlay, a frame animation from numbered
// pictures, a delayed call and a point-in-layer test. No state.

#include <string>

#include "engine/base/Math.h"

namespace ze {
class Animation;
class CallFunc;
class Node;
}

class QXSprite;

// The node tag of every sprite from createNullSprite.
constexpr int TAG_NULL_SPRITE = 111111;

class PUtil {
public:
    PUtil() = default;
    ~PUtil() = default;

    // A new image-less QXSprite, autoreleased and not added anywhere: invisible,
    // disabled, no press effect, neither click- nor move-able, tag TAG_NULL_SPRITE.
    static QXSprite* createNullSprite();
    // Adds a null sprite to the node that waits delay seconds, calls the callback
    // and removes itself; removing the node first cancels the call.
    static void delayTimeRunFunc(ze::Node* node, ze::CallFunc* callback, float delay);

    // Decimal digits of n (of its magnitude when negative); 0 for 0.
    static int getIntLeng(int n);
    static std::string itoString(int n);
    // Whether part occurs in text (an empty part always does).
    static bool stringWithString(const std::string& text, const std::string& part);
    static float distanceBetweenTwoPoints(const ze::Vec2& p, const ze::Vec2& q);
    // Whether the layer's bounding box (its parent's space) holds the point;
    // false for a null layer.
    template <class T>
    static bool isNodeContainsPoint(T* layer, const ze::Vec2& point) {
        return layer && layer->getBoundingBox().containsPoint(point);
    }

    // A full-screen darkening overlay from the picture, not added anywhere: at
    // scale 2 in the middle of the window, drawn multiplied with what lies
    // beneath, tinting to grey 80 over 0.5 s after 0.1 s. Null when the picture
    // does not load.
    static QXSprite* addFilter(const std::string& file);
    // A frame animation of the pictures prefix + "001.png", "002.png" ... up to
    // count, each shown for seconds, back to the frame shown before when it ends
    // (the flag is not used). Pictures that do not load are left out with a log
    // line. Autoreleased.
    static ze::Animation* addAnimation(const std::string& prefix, int count, float seconds, bool flag);
    // The text cut into pieces of width bytes from the start, each followed by a
    // line feed (a length that is a multiple of width ends with an empty piece).
    // A width below 1 gives the whole text as one piece.
    static std::string lineWrap(const std::string& text, int width);
};
