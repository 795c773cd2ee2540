// The preset animations of touches (change), idles, appearing, disappearing,
// moves and score labels. The tips live in InteractiveAnimationTips.cpp.
#include "helpers/InteractiveAnimation.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXBase.h"
#include "framework/QXLog.h"
#include "helpers/DelayedStart.h"
#include "shell/core/Common.h"
#include "shell/core/SoundTemplate.h"

namespace {

const ze::Vec2 kHereSentinel(-9999, -9999);

// Both branches give a real action, so the step lists below contain no null and keep the same
// shape with or without a callback.
ze::FiniteTimeAction* orNothing(ze::CallFunc* callback) {
    return callback ? static_cast<ze::FiniteTimeAction*>(callback) : ze::CallFunc::create(nullptr);
}

// A scale to factors of the node's saved scale, per axis.
ze::ScaleTo* scaleToSaved(float duration, const QXBase* base, float fx, float fy) {
    // The saved scale is read while the action is built, not while it runs: with a saved scale of
    // 0.8, factor 1.05 becomes a fixed target of 0.84, and a later save does not change it.
    return ze::ScaleTo::create(duration, fx * base->getSavedScaleX(), fy * base->getSavedScaleY());
}

ze::ScaleTo* scaleToSaved(float duration, const QXBase* base, float f) { return scaleToSaved(duration, base, f, f); }

void stopTagged(ze::Node* node, int tag) {
    if (node->getActionByTag(tag)) node->stopActionByTag(tag);
}

// The tag is what stopTagged looks for when the same family starts again. The duration covers the
// whole sequence, a leading delay included.
float runTagged(ze::Node* node, ze::Sequence* sequence, int tag) {
    sequence->setTag(tag);
    node->runAction(sequence);
    return sequence->getDuration();
}

} // namespace

// --- change -------------------------------------------------------------------------------

float InteractiveAnimation::change(ze::Node* node, KVAniTypeChange kind, float delay, float timeScale,
                                   ze::CallFunc* end) {
    QXBase* base = QXBase::convertToQXBase(node);
    // An unknown kind leaves before stopTagged, so it does not disturb a change that is already
    // running.
    if (!base || (kind != ANI_CHANGE_SHRINK && kind != ANI_CHANGE_JELLY)) return 0;
    stopTagged(node, TAG_ANI_CHANGE);
    static const float kShrink[4] = {0.85f, 0.95f, 0.87f, 0.90f};
    static const float kJelly[4] = {1.05f, 0.95f, 1.03f, 1.00f};
    // The steps add up to 0.37 s. With a timeScale of 2 they take 0.74 s, while the delay stays as
    // given.
    static const float kTimes[4] = {0.15f, 0.10f, 0.07f, 0.05f};
    // This must come before the steps are built, since scaleToSaved reads the saved scale. Shrink
    // settles at 0.90 of it and jelly ends at 1.00 of it, so a jelly after a shrink brings the
    // full size back. Jelly does not save, because the shrunk scale would then become the new full
    // size.
    if (kind == ANI_CHANGE_SHRINK) base->saveCurrentScale();
    const float* factors = kind == ANI_CHANGE_SHRINK ? kShrink : kJelly;
    std::vector<ze::FiniteTimeAction*> steps{ze::DelayTime::create(delay)};
    for (int i = 0; i < 4; ++i) steps.push_back(scaleToSaved(kTimes[i] * timeScale, base, factors[i]));
    steps.push_back(orNothing(end));
    return runTagged(node, ze::Sequence::create(steps), TAG_ANI_CHANGE);
}

float InteractiveAnimation::changeDefault(ze::Node* node, KVAniTypeChange kind) {
    return change(node, kind, 0, 1, nullptr);
}

float InteractiveAnimation::changeWithFunc(ze::Node* node, KVAniTypeChange kind, ze::CallFunc* end) {
    return change(node, kind, 0, 1, end);
}

// --- idle ----------------------------------------------------------------------------------

ze::Action* InteractiveAnimation::idle(ze::Node* node, KVAniTypeIdle kind, float delay, float period,
                                       ze::CallFunc* cycle) {
    QXBase* base = QXBase::convertToQXBase(node);
    if (!base || (kind != ANI_IDLE_BREATHE && kind != ANI_IDLE_SQUASH)) return nullptr;
    // Stopping first also puts the saved scale back, so a restarted idle begins from the node's
    // normal size and not from the middle of a cycle.
    stopIdle(node);
    std::vector<ze::FiniteTimeAction*> steps;
    if (kind == ANI_IDLE_BREATHE) {
        // Two steps of 1.5 s make a cycle of 3 s at period 1, the same length as the six 0.5 s
        // squash steps below. Period stretches the steps but not the delay.
        steps.push_back(scaleToSaved(1.5f * period, base, 1.05f));
        steps.push_back(scaleToSaved(1.5f * period, base, 0.95f));
    } else {
        // Each row holds the width and height factors, so the node widens as it gets lower and
        // narrows as it rises. The last row leads back into the first without a jump, which the
        // endless loop relies on.
        static const float kSquash[6][2] = {{1.00f, 1.04f}, {1.04f, 0.99f}, {1.05f, 0.95f},
                                            {1.00f, 0.96f}, {0.96f, 1.01f}, {0.95f, 1.05f}};
        for (const auto& f : kSquash) steps.push_back(scaleToSaved(0.5f * period, base, f[0], f[1]));
    }
    steps.push_back(orNothing(cycle));
    // The callback is the last step inside the loop, so it fires once per cycle and not just once.
    ze::RepeatForever* loop = ze::RepeatForever::create(ze::Sequence::create(steps));
    loop->setTag(TAG_ANI_IDLE);
    // With a delay the caller gets the wait and not the loop. The loop carries its own tag and can
    // be found under it only after the wait has ended, which is why stopIdle looks for both tags.
    if (delay != 0) return zh::runAfterDelay(node, loop, delay, TAG_ANI_DELAYED);
    node->runAction(loop);
    return loop;
}

ze::Action* InteractiveAnimation::idleDefault(ze::Node* node, KVAniTypeIdle kind) {
    return idle(node, kind, 0, 1, nullptr);
}

ze::Action* InteractiveAnimation::idleWithFunc(ze::Node* node, KVAniTypeIdle kind, ze::CallFunc* cycle) {
    return idle(node, kind, 0, 1, cycle);
}

void InteractiveAnimation::stopIdle(ze::Node* node) {
    QXBase* base = QXBase::convertToQXBase(node);
    if (!base) return;
    // Delayed tips wait under this same tag, so a tip that is still waiting on the node is ended
    // here as well.
    if (node->getActionByTag(TAG_ANI_DELAYED)) {
        node->stopActionByTag(TAG_ANI_DELAYED);
        base->restoreSavedScale(0);
    }
    // This is a separate check and not an else, because a wait and a running loop can be on the
    // node together.
    if (node->getActionByTag(TAG_ANI_IDLE)) {
        node->stopActionByTag(TAG_ANI_IDLE);
        base->restoreSavedScale(0);
    }
}

// --- show and hide -----------------------------------------------------------------------------

float InteractiveAnimation::show(ze::Node* node, KVAniTypeShow kind, float delay, float duration, float fade,
                                 ze::CallFunc* start, ze::CallFunc* end) {
    QXBase* base = QXBase::convertToQXBase(node);
    if (!base) return 0;
    std::vector<ze::FiniteTimeAction*> steps;
    switch (kind) {
    case ANI_SHOW_POP:
        // Scale 0 and full opacity are set before the delay, so the node has no size while it
        // waits and then grows to 1.1 and settles at 1.0. With duration 1 that takes 0.3 s; the
        // fade argument has no effect here.
        steps = {ze::ScaleTo::create(0, 0),
                 ze::FadeTo::create(0, 255),
                 ze::DelayTime::create(delay),
                 orNothing(start),
                 ze::Show::create(),
                 ze::EaseOut::create(scaleToSaved(0.15f * duration, base, 1.1f), 1.0f),
                 ze::EaseOut::create(scaleToSaved(0.15f * duration, base, 1.0f), 1.0f),
                 orNothing(end)};
        break;
    case ANI_SHOW_FADE:
        // Only the opacity is driven here. A node left at scale 0, as after ANI_HIDE_SHRINK, needs
        // its scale set again before this kind can make it visible.
        steps = {ze::FadeTo::create(0, 0), ze::DelayTime::create(delay), orNothing(start), ze::Show::create(),
                 ze::FadeIn::create(fade * duration), orNothing(end)};
        break;
    case ANI_SHOW_ZOOM_IN:
        // The node starts at one and a half times its saved scale and fully transparent, then
        // shrinks and fades in together over 0.2 of the duration. In this kind the start callback
        // comes before the delay; in the other two it comes after it.
        steps = {scaleToSaved(0, base, 1.5f),
                 ze::FadeTo::create(0, 0),
                 orNothing(start),
                 ze::DelayTime::create(delay),
                 ze::Show::create(),
                 ze::Spawn::create(ze::EaseIn::create(scaleToSaved(0.2f * duration, base, 1.0f), 1.0f),
                                   ze::FadeIn::create(0.2f * duration)),
                 orNothing(end)};
        break;
    default:
        return 0;
    }
    // Reached only with a valid kind, so an unknown one leaves a running show alone.
    stopTagged(node, TAG_ANI_SHOW);
    return runTagged(node, ze::Sequence::create(steps), TAG_ANI_SHOW);
}

// With duration 1 and a fade share of 0.3, pop and fade take 0.3 s after the delay and zoom takes
// 0.2 s.
float InteractiveAnimation::showDelay(ze::Node* node, KVAniTypeShow kind, float delay) {
    return show(node, kind, delay, 1, 0.3f, nullptr, nullptr);
}

float InteractiveAnimation::showWithStartFunc(ze::Node* node, KVAniTypeShow kind, ze::CallFunc* start) {
    return show(node, kind, 0, 1, 0.3f, start, nullptr);
}

float InteractiveAnimation::showWithEndFunc(ze::Node* node, KVAniTypeShow kind, ze::CallFunc* end) {
    return show(node, kind, 0, 1, 0.3f, nullptr, end);
}

float InteractiveAnimation::hide(ze::Node* node, KVAniTypeHide kind, float delay, float duration,
                                 const ze::Vec2& position, bool remove, ze::CallFunc* start, ze::CallFunc* end) {
    QXBase* base = QXBase::convertToQXBase(node);
    if (!base) return 0;
    // Only half the duration is used for the way out: duration 1 with a delay of 2 gives an answer
    // of 2.5 s.
    const float half = duration / 2;
    ze::FiniteTimeAction* away = nullptr;
    switch (kind) {
    case ANI_HIDE_SHRINK: {
        // The sentinel shrinks on the spot, wherever other actions take the node meanwhile.
        ze::FiniteTimeAction* travel = position == kHereSentinel
                                           ? static_cast<ze::FiniteTimeAction*>(ze::MoveBy::create(half, ze::Vec2()))
                                           : ze::MoveTo::create(half, position);
        // The scale stays at 0 afterwards; nothing in this method restores it. The pop and zoom
        // kinds of show set the scale themselves.
        away = ze::Spawn::create(ze::ScaleTo::create(half, 0), travel);
        break;
    }
    case ANI_HIDE_FADE:
        away = ze::FadeOut::create(half);
        break;
    case ANI_HIDE_GROW_FADE:
        away = ze::Spawn::create(ze::EaseOut::create(scaleToSaved(half, base, 1.5f), 1.0f), ze::FadeOut::create(half));
        break;
    default:
        return 0;
    }
    stopTagged(node, TAG_ANI_HIDE);
    // The end callback runs while the node is still visible and attached to its parent; hiding
    // follows it.
    std::vector<ze::FiniteTimeAction*> steps{ze::DelayTime::create(delay), orNothing(start), away, orNothing(end),
                                             ze::Hide::create()};
    // Removal has to be the last step, since its clean-up ends the actions of the node, this
    // sequence among them.
    if (remove) steps.push_back(ze::RemoveSelf::create(true));
    return runTagged(node, ze::Sequence::create(steps), TAG_ANI_HIDE);
}

// For nodes that are shown again later: the node stays with its parent, merely hidden.
float InteractiveAnimation::hideNotCleanUp(ze::Node* node, KVAniTypeHide kind) {
    return hide(node, kind, 0, 1, kHereSentinel, false, nullptr, nullptr);
}

// This and the two variants below remove the node at the end, so a caller that wants to use it
// afterwards must hold a reference of its own.
float InteractiveAnimation::hideDelay(ze::Node* node, KVAniTypeHide kind, float delay) {
    return hide(node, kind, delay, 1, kHereSentinel, true, nullptr, nullptr);
}

float InteractiveAnimation::hideWithStartFunc(ze::Node* node, KVAniTypeHide kind, ze::CallFunc* start) {
    return hide(node, kind, 0, 1, kHereSentinel, true, start, nullptr);
}

float InteractiveAnimation::hideWithEndFunc(ze::Node* node, KVAniTypeHide kind, ze::CallFunc* end) {
    return hide(node, kind, 0, 1, kHereSentinel, true, nullptr, end);
}

// --- move ------------------------------------------------------------------------------------

float InteractiveAnimation::move(ze::Node* node, KVAniTypeMove kind, const ze::Vec2& position, float delay,
                                 float duration, const ze::Vec2& offset, float timeScale, ze::CallFunc* start,
                                 ze::CallFunc* end) {
    // Indexed by the kind, so the order must follow KVAniTypeMove. The entry for ANI_MOVE_DROP_IN
    // is 0 because that kind has fixed step times.
    static const float kDefaults[7] = {0.2f, 0.5f, 0.1f, 0.3f, 0.0f, 0.5f, 0.5f};
    // The range check also guards the table lookup below. A plain node is enough here, as no saved
    // scale or rotation is used.
    if (!node || kind < ANI_MOVE_EASE || kind > ANI_MOVE_BACK_IN) return 0;
    const ze::Vec2 target = position + offset;
    // A duration of 0 means the default and not an instant move: ANI_MOVE_EASE_SLOW with duration
    // 0 and a timeScale of 2 takes 0.5 * 2 = 1 s.
    const float d = (duration == 0 ? kDefaults[kind] : duration) * timeScale;
    std::vector<ze::FiniteTimeAction*> steps;
    if (kind == ANI_MOVE_DROP_IN) {
        // Waits above the top edge, then drops in.
        const float top = ze::Director::getInstance()->getWinSize().height + node->getContentSize().height / 2 + 10;
        // Placed before the delay, so the node spends the wait up there. With a window 640 high
        // and a node 100 high, y is 640 + 50 + 10 = 700; x is already the final one.
        steps.push_back(ze::Place::create(ze::Vec2(target.x, top)));
    }
    steps.push_back(ze::DelayTime::create(delay));
    if (kind == ANI_MOVE_LINEAR_SOUND) {
        // The sound is a step after the delay, so it is heard when the move begins and not when it
        // is requested.
        steps.push_back(ze::CallFunc::create([]() {
            if (isSoundKeyExist("Common:sfx_02")) Common::sound.play("Common:sfx_02");
            ZE_LOG("-----------   move 3 play effect ");
        }));
    }
    steps.push_back(orNothing(start));
    switch (kind) {
    case ANI_MOVE_EASE:
    case ANI_MOVE_EASE_SLOW:
    case ANI_MOVE_EASE_MEDIUM:
        steps.push_back(ze::EaseInOut::create(ze::MoveTo::create(d, target), 1.0f));
        break;
    case ANI_MOVE_LINEAR_SOUND:
        steps.push_back(ze::MoveTo::create(d, target));
        break;
    case ANI_MOVE_DROP_IN:
        // Falls 20 below the target, bounces 30 up and sinks 10 back: -20 + 30 - 10 = 0, so the
        // relative steps must keep this sum to end on the target. The steps take 0.55 s times the
        // timeScale, and a duration passed in is not used.
        steps.push_back(ze::EaseInOut::create(ze::MoveTo::create(0.24f * timeScale, target + ze::Vec2(0, -20)), 1.0f));
        steps.push_back(ze::EaseInOut::create(ze::MoveBy::create(0.18f * timeScale, ze::Vec2(0, 30)), 1.0f));
        steps.push_back(ze::EaseInOut::create(ze::MoveBy::create(0.13f * timeScale, ze::Vec2(0, -10)), 1.0f));
        break;
    case ANI_MOVE_BACK_OUT:
        steps.push_back(ze::EaseBackOut::create(ze::MoveTo::create(d, target)));
        break;
    case ANI_MOVE_BACK_IN:
        steps.push_back(ze::EaseBackIn::create(ze::MoveTo::create(d, target)));
        break;
    }
    steps.push_back(orNothing(end));
    stopTagged(node, TAG_ANI_MOVE);
    return runTagged(node, ze::Sequence::create(steps), TAG_ANI_MOVE);
}

// The zero duration selects the default of the kind, and the empty offset makes the position the
// exact target.
float InteractiveAnimation::moveWithStartFunc(ze::Node* node, KVAniTypeMove kind, const ze::Vec2& position,
                                              ze::CallFunc* start) {
    return move(node, kind, position, 0, 0, ze::Vec2(), 1, start, nullptr);
}

float InteractiveAnimation::moveWithEndFunc(ze::Node* node, KVAniTypeMove kind, const ze::Vec2& position,
                                            ze::CallFunc* end) {
    return move(node, kind, position, 0, 0, ze::Vec2(), 1, nullptr, end);
}

// --- score -----------------------------------------------------------------------------------

void InteractiveAnimation::score(ze::Node* node, const ze::Vec2& position, KVAniTypeScore kind,
                                 const std::string& fontFile, const std::string& text, int count,
                                 ze::CallFunc* callback) {
    if (!node || kind != ANI_SCORE_FLOAT_UP) return;
    // A count of 0 or less adds nothing. The labels are all created at once and differ only in how
    // long they wait.
    for (int i = 0; i < count; ++i) {
        ze::Label* label = ze::Label::createWithBMFont(fontFile, text, ze::TextHAlignment::LEFT, 0);
        if (!label) {
            // The remaining labels are given up too, as they would use the same font. Labels
            // already added keep running.
            qxLog("InteractiveAnimation::score", "no label from the font " + fontFile);
            return;
        }
        label->setPosition(position);
        label->setScale(0.5f);
        // Hidden until its own turn; otherwise all the labels would be seen stacked at the
        // position from the start.
        label->setVisible(false);
        node->addChild(label, 999);
        // Each label gets a callback of its own: an action runs in one sequence only.
        ze::CallFunc* call = callback ? callback->clone() : nullptr;
        // Label i waits 0.5 * i seconds, then lives 1.1 s: 0.1 to grow, 0.5 drifting up by 5 and
        // 0.5 rising by 80 while fading. With a count of 3 the last one is gone after 1.0 + 1.1 =
        // 2.1 s. The callback fires at full size, before the drift. The sequence has no family
        // tag, so scores may overlap freely.
        label->runAction(ze::Sequence::create(
            {ze::DelayTime::create(0.5f * i), ze::Show::create(), ze::ScaleTo::create(0.1f, 1.0f), orNothing(call),
             ze::MoveBy::create(0.5f, ze::Vec2(0, 5)),
             ze::Spawn::create(ze::MoveBy::create(0.5f, ze::Vec2(0, 80)), ze::FadeOut::create(0.5f)),
             ze::RemoveSelf::create(true)}));
    }
}

// The empty position puts the label at the origin of the node's own coordinates, since the label
// is a child of the node.
void InteractiveAnimation::scoreWithFunc(ze::Node* node, ze::CallFunc* callback) {
    score(node, ze::Vec2(), ANI_SCORE_FLOAT_UP, "fonts/num.fnt", "+1", 1, callback);
}

void InteractiveAnimation::scoreDefault(ze::Node* node) {
    score(node, ze::Vec2(), ANI_SCORE_FLOAT_UP, "fonts/num.fnt", "+1", 1, nullptr);
}
