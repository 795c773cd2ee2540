// The attention animations of InteractiveAnimation (tip) and their stop.
#include <vector>

#include "engine/scene/actions/Actions.h"
#include "framework/QXBase.h"
#include "framework/QXSprite.h"
#include "helpers/DelayedStart.h"
#include "helpers/InteractiveAnimation.h"

namespace {

// n times the two steps a, b.
ze::Repeat* times(int n, ze::FiniteTimeAction* a, ze::FiniteTimeAction* b) {
    // The cast needs a positive n, which tip makes sure of before it calls this.
    return ze::Repeat::create(ze::Sequence::create(a, b), static_cast<unsigned>(n));
}

ze::ScaleTo* scaleToSaved(float duration, const QXBase* base, float f) {
    return ze::ScaleTo::create(duration, f * base->getSavedScaleX(), f * base->getSavedScaleY());
}

ze::ActionInterval* swing(float duration, float angle) {
    return ze::EaseSineInOut::create(ze::RotateTo::create(duration, angle));
}

} // namespace

ze::Action* InteractiveAnimation::tip(ze::Node* node, KVAniTypeTip kind, float delay, int times_, bool repeat,
                                      float interval, float duration, ze::CallFunc* cycle) {
    QXBase* base = QXBase::convertToQXBase(node);
    if (!base || kind < ANI_TIP_PULSE || kind > ANI_TIP_SWING) return nullptr;
    // This comes before the sprite check, so asking for a texture blink on a node that is no
    // sprite still ends the current tip, though nothing new starts.
    stopTip(node);
    QXSprite* sprite = dynamic_cast<QXSprite*>(node);
    if (kind == ANI_TIP_TEXTURE_BLINK && !sprite) return nullptr;

    // Zero and negative counts take the default: 4 for shake and swing, 3 for the other kinds.
    const int n = times_ > 0 ? times_ : (kind >= ANI_TIP_SHAKE ? 4 : 3);
    const float d = duration;
    const float r = base->getSavedRotation();
    ze::FiniteTimeAction* core = nullptr;
    int tag = ze::Action::kInvalidTag;
    switch (kind) {
    case ANI_TIP_PULSE:
        tag = TAG_ANI_TIP_PULSE;
        core = times(n, scaleToSaved(0.15f * d, base, 1.1f), scaleToSaved(0.15f * d, base, 1.0f));
        break;
    case ANI_TIP_BLINK_OUT:
        tag = TAG_ANI_TIP_BLINK_OUT;
        // Starts and ends fully transparent, for a node that is normally unseen. With d = 1 and n
        // = 3 it lasts 0.5 + 3 * 2 + 0.5 = 7 s. ANI_TIP_BLINK_IN is the mirror image and rests at
        // 255.
        core = ze::Sequence::create({ze::FadeTo::create(0, 0), ze::FadeTo::create(d / 2, 76),
                                     times(n, ze::FadeTo::create(d, 204), ze::FadeTo::create(d, 76)),
                                     ze::FadeTo::create(d / 2, 0)});
        break;
    case ANI_TIP_TEXTURE_BLINK: {
        tag = TAG_ANI_TIP_TEXTURE;
        ze::CallFunc* blink = ze::CallFunc::create([sprite]() { sprite->loadSpriteTextureAddSuffix("_", "blink", false); });
        ze::CallFunc* back = ze::CallFunc::create([sprite]() { sprite->loadSpriteTextureRemoveSuffix("_", false); });
        // Each round waits half of d before either swap and ends with the suffix removed, so a tip
        // that runs to its end leaves the normal picture.
        core = times(n, ze::Sequence::create(ze::DelayTime::create(d / 2), blink),
                     ze::Sequence::create(ze::DelayTime::create(d / 2), back));
        break;
    }
    case ANI_TIP_BLINK_IN:
        tag = TAG_ANI_TIP_BLINK_IN;
        core = ze::Sequence::create({ze::FadeTo::create(0, 255), ze::FadeTo::create(d / 2, 204),
                                     times(n, ze::FadeTo::create(d, 76), ze::FadeTo::create(d, 204)),
                                     ze::FadeTo::create(d / 2, 255)});
        break;
    case ANI_TIP_SHAKE:
        tag = TAG_ANI_TIP_ROTATE;
        // The angles are absolute, built from the saved rotation: with r = 10 they run 18, then -6
        // and 26 in turn, then 10. With d = 1 and n = 4 the shake takes 0.06 + 4 * 0.22 + 0.06 = 1
        // s.
        core = ze::Sequence::create({ze::RotateTo::create(0.06f * d, r + 8),
                                     times(n, ze::RotateTo::create(0.11f * d, r - 16),
                                           ze::RotateTo::create(0.11f * d, r + 16)),
                                     ze::RotateTo::create(0.06f * d, r)});
        break;
    case ANI_TIP_SWING:
        tag = TAG_ANI_TIP_ROTATE;
        // Much slower than the shake: d * (2n + 1), which is 9 s for d = 1 and n = 4. The
        // half-length first and last steps join the wide swings to the rest angle.
        core = ze::Sequence::create(
            {swing(d / 2, r + 15), times(n, swing(d, r - 30), swing(d, r + 30)), swing(d / 2, r)});
        break;
    }

    ze::FiniteTimeAction* call = cycle ? static_cast<ze::FiniteTimeAction*>(cycle) : ze::CallFunc::create(nullptr);
    ze::Action* action = nullptr;
    if (repeat)
        action = ze::RepeatForever::create(ze::Sequence::create(call, core, ze::DelayTime::create(interval)));
    else
        action = ze::Sequence::create(call, core);
    // The tag goes on the outer action, loop or single run, so stopTip ends the callback, the
    // animation and the wait together.
    action->setTag(tag);
    // The caller gets the wait here. The tag of the kind shows up on the node only once the wait
    // is over.
    if (delay != 0) return zh::runAfterDelay(node, action, delay, TAG_ANI_DELAYED);
    node->runAction(action);
    return action;
}

ze::Action* InteractiveAnimation::tipDelay(ze::Node* node, KVAniTypeTip kind, float delay) {
    return tip(node, kind, delay, 0, false, 5, 1, nullptr);
}

// A default pulse takes 3 * 0.3 = 0.9 s, so with the 5 s interval it comes round every 5.9 s.
ze::Action* InteractiveAnimation::tipRepeat(ze::Node* node, KVAniTypeTip kind) {
    return tip(node, kind, 0, 0, true, 5, 1, nullptr);
}

ze::Action* InteractiveAnimation::tipWithFunc(ze::Node* node, KVAniTypeTip kind, ze::CallFunc* cycle) {
    return tip(node, kind, 0, 0, false, 5, 1, cycle);
}

void InteractiveAnimation::stopTip(ze::Node* node) {
    QXBase* base = QXBase::convertToQXBase(node);
    if (!base) return;
    // A waiting tip has not touched the node yet, so there is nothing to put back.
    if (node->getActionByTag(TAG_ANI_DELAYED)) node->stopActionByTag(TAG_ANI_DELAYED);
    // Only the first running kind is put back.
    if (node->getActionByTag(TAG_ANI_TIP_PULSE)) {
        node->stopActionByTag(TAG_ANI_TIP_PULSE);
        base->restoreSavedScale(0);
    } else if (node->getActionByTag(TAG_ANI_TIP_BLINK_OUT)) {
        node->stopActionByTag(TAG_ANI_TIP_BLINK_OUT);
        // Back to unseen, the state this kind starts from and ends in, since the stop may come at
        // any opacity on the way.
        base->runActionFadeOut(0, 0, false, 0, false);
    } else if (node->getActionByTag(TAG_ANI_TIP_TEXTURE) && dynamic_cast<QXSprite*>(node)) {
        node->stopActionByTag(TAG_ANI_TIP_TEXTURE);
        // The stop may fall between the two swaps, while the blink picture is on.
        static_cast<QXSprite*>(node)->loadSpriteTextureRemoveSuffix("_", false);
    } else if (node->getActionByTag(TAG_ANI_TIP_BLINK_IN)) {
        node->stopActionByTag(TAG_ANI_TIP_BLINK_IN);
        base->runActionFadeIn(0, 0, false, 0, false);
    } else if (node->getActionByTag(TAG_ANI_TIP_ROTATE)) {
        // Shake and swing share this tag, and the saved rotation is the rest angle of both.
        node->stopActionByTag(TAG_ANI_TIP_ROTATE);
        base->restoreSavedRotation(0);
    }
}
