#pragma once
// InteractiveAnimation: the game's preset node animations, called by the
// mini-games, the zoo map, the title and the loading scene. A short squash
// when something is touched (change), endless idle loops, appear and disappear
// animations (show, hide), attention animations (tip), moves with fixed easing
// and timing, and floating score labels.
//
// Each family runs under its own action tag, and starting one stops the running
// animation of the same family on that node, so families combine but never
// pile up. Scales are factors of the node's saved scale and angles offsets from
// its saved rotation (QXBase), so an animation returns a node to its saved look.
// change, idle, show, hide and tip need a framework node; move and score take
// any node. A callback is a call-function action or null, the default (an
// absent one keeps the order of the steps). Durations are seconds. No state;
// render thread only.

#include <string>

#include "engine/base/Math.h"

namespace ze {
class Action;
class CallFunc;
class Node;
}

enum KVAniTypeChange { ANI_CHANGE_SHRINK = 0, ANI_CHANGE_JELLY = 1 };
enum KVAniTypeIdle { ANI_IDLE_BREATHE = 0, ANI_IDLE_SQUASH = 1 };
enum KVAniTypeShow { ANI_SHOW_POP = 0, ANI_SHOW_FADE = 1, ANI_SHOW_ZOOM_IN = 2 };
enum KVAniTypeHide { ANI_HIDE_SHRINK = 0, ANI_HIDE_FADE = 1, ANI_HIDE_GROW_FADE = 2 };
enum KVAniTypeTip {
    ANI_TIP_PULSE = 0,
    ANI_TIP_BLINK_OUT = 1,
    ANI_TIP_TEXTURE_BLINK = 2,
    ANI_TIP_BLINK_IN = 3,
    ANI_TIP_SHAKE = 4,
    ANI_TIP_SWING = 5,
};
enum KVAniTypeMove {
    ANI_MOVE_EASE = 0,
    ANI_MOVE_EASE_SLOW = 1,
    ANI_MOVE_LINEAR_SOUND = 2,
    ANI_MOVE_EASE_MEDIUM = 3,
    ANI_MOVE_DROP_IN = 4,
    ANI_MOVE_BACK_OUT = 5,
    ANI_MOVE_BACK_IN = 6,
};
enum KVAniTypeScore { ANI_SCORE_FLOAT_UP = 0 };

// The action tags of the families.
constexpr int TAG_ANI_CHANGE = 99990;
constexpr int TAG_ANI_MOVE = 99991;
constexpr int TAG_ANI_HIDE = 99992;
constexpr int TAG_ANI_SHOW = 99993;
constexpr int TAG_ANI_TIP_ROTATE = 99994;      // tip kinds 4 and 5
constexpr int TAG_ANI_TIP_BLINK_IN = 99995;    // tip kind 3
constexpr int TAG_ANI_TIP_TEXTURE = 99996;     // tip kind 2
constexpr int TAG_ANI_TIP_BLINK_OUT = 99997;   // tip kind 1
constexpr int TAG_ANI_TIP_PULSE = 99998;       // tip kind 0
constexpr int TAG_ANI_IDLE = 99999;            // the endless idle loop
constexpr int TAG_ANI_DELAYED = 100000;        // the wait before a delayed idle or tip

class InteractiveAnimation {
public:
    InteractiveAnimation() = delete;

    // Squash and settle: four scale steps after the delay, each time scaled by
    // timeScale, then the callback. Kind 0 first saves the current scale as the
    // saved scale. Answers the whole sequence's duration (0 when nothing runs).
    static float change(ze::Node* node, KVAniTypeChange kind, float delay, float timeScale,
                        ze::CallFunc* end = nullptr);
    static float changeDefault(ze::Node* node, KVAniTypeChange kind);
    static float changeWithFunc(ze::Node* node, KVAniTypeChange kind, ze::CallFunc* end);

    // An endless scale loop, the callback at the end of every cycle. With a delay
    // a wait under TAG_ANI_DELAYED starts it later; answers the action started.
    static ze::Action* idle(ze::Node* node, KVAniTypeIdle kind, float delay, float period,
                            ze::CallFunc* cycle = nullptr);
    static ze::Action* idleDefault(ze::Node* node, KVAniTypeIdle kind);
    static ze::Action* idleWithFunc(ze::Node* node, KVAniTypeIdle kind, ze::CallFunc* cycle);
    // Stops a waiting and a running idle, each time putting the saved scale back.
    static void stopIdle(ze::Node* node);

    // Appear; fade is the share of the duration a fade-in takes (kind 1).
    static float show(ze::Node* node, KVAniTypeShow kind, float delay, float duration, float fade,
                      ze::CallFunc* start = nullptr, ze::CallFunc* end = nullptr);
    static float showDelay(ze::Node* node, KVAniTypeShow kind, float delay);
    static float showWithStartFunc(ze::Node* node, KVAniTypeShow kind, ze::CallFunc* start);
    static float showWithEndFunc(ze::Node* node, KVAniTypeShow kind, ze::CallFunc* end);

    // Disappear in half the duration, then hidden (and removed with clean-up when
    // remove is set). The position (-9999, -9999) means "where the node is".
    static float hide(ze::Node* node, KVAniTypeHide kind, float delay, float duration, const ze::Vec2& position,
                      bool remove, ze::CallFunc* start = nullptr, ze::CallFunc* end = nullptr);
    static float hideNotCleanUp(ze::Node* node, KVAniTypeHide kind);
    static float hideDelay(ze::Node* node, KVAniTypeHide kind, float delay);
    static float hideWithStartFunc(ze::Node* node, KVAniTypeHide kind, ze::CallFunc* start);
    static float hideWithEndFunc(ze::Node* node, KVAniTypeHide kind, ze::CallFunc* end);

    // Attention: the callback, then `times` pulses, blinks, swaps or swings (0
    // for the kind's default); with repeat the three steps callback, animation
    // and a wait of the interval loop forever. Answers the action started.
    static ze::Action* tip(ze::Node* node, KVAniTypeTip kind, float delay, int times, bool repeat, float interval,
                           float duration, ze::CallFunc* cycle = nullptr);
    static ze::Action* tipDelay(ze::Node* node, KVAniTypeTip kind, float delay);
    static ze::Action* tipRepeat(ze::Node* node, KVAniTypeTip kind);
    static ze::Action* tipWithFunc(ze::Node* node, KVAniTypeTip kind, ze::CallFunc* cycle);
    // Stops a waiting tip, then puts the node back from the first running tip kind.
    static void stopTip(ze::Node* node);

    // A move to position + offset under TAG_ANI_MOVE on any node: after the delay
    // the start callback, the move (duration 0 takes the kind's default; times the
    // time scale), the end callback. Answers the sequence's duration.
    static float move(ze::Node* node, KVAniTypeMove kind, const ze::Vec2& position, float delay, float duration,
                      const ze::Vec2& offset, float timeScale, ze::CallFunc* start = nullptr,
                      ze::CallFunc* end = nullptr);
    static float moveWithStartFunc(ze::Node* node, KVAniTypeMove kind, const ze::Vec2& position, ze::CallFunc* start);
    static float moveWithEndFunc(ze::Node* node, KVAniTypeMove kind, const ze::Vec2& position, ze::CallFunc* end);

    // count bitmap-font labels of the text, added to the node at z 999, popping up
    // 0.5 s apart, floating up and fading; the callback once for each label.
    static void score(ze::Node* node, const ze::Vec2& position, KVAniTypeScore kind, const std::string& fontFile,
                      const std::string& text, int count, ze::CallFunc* callback = nullptr);
    static void scoreWithFunc(ze::Node* node, ze::CallFunc* callback);
    static void scoreDefault(ze::Node* node);
};
