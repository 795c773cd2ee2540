// P003Steps005: the style panel, the perm hood, the radial progress and the
// lion's skin switch of the hair salon's perm step.
#include "games/p003/P003Steps005.h"

#include <cstdio>

#include "engine/render/Label.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXLayer.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLog.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "framework/QXUtils.h"
#include "games/p003/P003.h"
#include "helpers/InteractiveAnimation.h"
#include "helpers/ParticleEffectEx.h"
#include "helpers/ZK.h"
#include "shell/core/Common.h"

// Runs the perm: a style icon is touched, the hood comes down, a progress count runs, and the lion
// gets the chosen skin while the hood goes up again. Control passes along a chain of action
// callbacks from permanents through progressStart, progressEnd and permanentsComplete to reaction.
// current points at the chosen element of entries throughout, so entries must not change size
// meanwhile, and permRunning holds back the Next button until the hood is up. The number below is
// static and keeps the last chosen style after stepsOut has cleared the entries.
int P003Steps005::g_hairSlotNumber = 0;

namespace {

// The callbacks are scheduled under separate keys, so each can be stopped without touching the
// others.
constexpr const char* kFollowKey = "P003Steps005::updateHeadFrontVec2ByBack";
constexpr const char* kPermTimeKey = "P003Steps005::updatePermanentsTime";
constexpr const char* kNextHintKey = "P003Steps005::updateInfoNextButton";

// A document node's saved position (taken when the document was read), else its position.
ze::Vec2 savedPositionOf(ze::Node* node) {
    // A lacking node gives the origin, so callers that need a real place test the node first.
    if (!node) return ze::Vec2();
    if (QXBase* base = QXBase::convertToQXBase(node)) return base->getSavedPosition();
    return node->getPosition();
}

void logMissing(const std::string& name) { qxLog("P003Steps005", "the perm goes on without " + name); }

} // namespace

// The panel is the one part the step cannot do without. Lacking hood halves are just logged, and
// the later methods test for them and skip the hood's moves.
bool P003Steps005::loadSceneResource() {
    stylePanel = sceneJson->getSubLayer("hairLayer");
    if (!stylePanel) {
        qxLog("P003Steps005", "the scene has no style panel hairLayer: the salon goes on without the perm");
        return false;
    }
    hoodBack = sceneJson->getSubSprite("head_back");
    hoodFront = sceneJson->getSubSkeleton("head_front");
    if (!hoodBack) logMissing("its hood head_back");
    if (!hoodFront) logMissing("its hood head_front");
    return true;
}

// The number is the element's distance from the start of the vector plus one, so the third element
// gives 3 and later the skin "hair03". The pointer must come from entries itself, not from a copy;
// null gives 0.
int P003Steps005::entryNumber(const P003_5HairNode* entry) const {
    return entry ? static_cast<int>(entry - entries.data()) + 1 : 0;
}

// --- Entering -----------------------------------------------------------------------------------

void P003Steps005::stepsIn() {
    stepsBase::stepsIn();
    scaleLayer->stopAllActions();
    entries.clear();
    // Cleared along with the vector, since it would otherwise point at an element that no longer
    // exists.
    current = nullptr;
    for (int n = 1; n <= 6; ++n) {
        const std::string nn = ZK::num_to_string(n, 2);
        P003_5HairNode entry;
        entry.styleLayer = stylePanel->getChildByName<QXLayer>("styleLayer" + nn);
        if (!entry.styleLayer) {
            logMissing("its style layer styleLayer" + nn);
            // An incomplete entry is stored as well, because entryNumber counts positions. Were
            // "styleLayer03" left out of the vector, the fourth style would become number 3 and
            // get the wrong skin.
            entries.push_back(entry);
            continue;
        }
        entry.numberLabel = entry.styleLayer->getChildByName<ze::Label>("num" + nn);
        entry.icon = entry.styleLayer->getChildByName<QXSprite>("hair" + nn);
        entry.highlight = entry.styleLayer->getChildByName("highlight" + nn);
        if (entry.numberLabel)
            entry.numberLabel->setVisible(false);
        else
            logMissing("its label num" + nn);
        if (entry.highlight)
            entry.highlight->setVisible(false);
        else
            logMissing("its highlight highlight" + nn);
        // Without an icon the style cannot be touched, so it gets no progress display either, but
        // it keeps its place in the vector.
        if (!entry.icon) {
            logMissing("its style icon hair" + nn);
            entries.push_back(entry);
            continue;
        }
        entry.progressSprite = ze::Sprite::create(kProgressFile);
        if (entry.progressSprite) {
            entry.progressSprite->setPosition(entry.icon->getPosition());
            // This sprite supplies the picture for the timer and stays hidden itself; the timer is
            // the part that is shown.
            entry.progressSprite->setVisible(false);
            entry.styleLayer->addChild(entry.progressSprite);
            entry.progressTimer = ze::ProgressTimer::create(entry.progressSprite);
        }
        if (entry.progressTimer) {
            entry.progressTimer->setMidpoint(ze::Vec2(0.5f, 0.5f));
            entry.progressTimer->setPosition(entry.icon->getPosition());
            entry.progressTimer->setOpacity(50);
            entry.progressTimer->setReverseDirection(true);
            entry.progressTimer->setPercentage(0);
            // The timer goes one below the label so that the percentage stays readable: a label at
            // 5 puts it at 4. Without a label it takes the icon's own order and, being added
            // later, lies over the icon.
            const int z = entry.numberLabel ? entry.numberLabel->getLocalZOrder() : entry.icon->getLocalZOrder() + 1;
            entry.styleLayer->addChild(entry.progressTimer, z - 1);
        }
        entries.push_back(entry);
    }
    frame = QXSprite::create(kFrameFile);
    if (frame) {
        // back() is the sixth entry, as each pass of the loop adds one, complete or not. The frame
        // is placed above that layer so that it is not covered when it flashes.
        const QXLayer* sixth = entries.back().styleLayer;
        stylePanel->addChild(frame, (sixth ? sixth->getLocalZOrder() : 0) + 1);
        frame->setVisible(false);
    }
    ze::Node* movePos = game->findSceneNode("move_pos");
    if (!movePos) {
        panelIn();
        return;
    }
    // The layer slides sideways only, keeping its height. Without "move_pos" the panel comes in at
    // once instead of after the half second.
    const ze::Vec2 to(movePos->getPositionX(), scaleLayer->getPositionY());
    scaleLayer->runAction(
        ze::Sequence::create(ze::MoveTo::create(0.5f, to), ze::CallFunc::create([this] { panelIn(); })));
}

void P003Steps005::panelIn() {
    if (!stylePanel) return;
    stylePanel->setVisible(true);
    ze::Vec2 target = stylePanel->getPosition();
    if (ze::Node* parent = stylePanel->getParent()) {
        // The panel stops with its position 85 short of the right edge of the visible area: for an
        // origin of 0 and a width of 1280 that is world x 1195. Only x is replaced, in the
        // parent's space; the height stays.
        const ze::Vec2 world(visibleOrigin.x + visibleSize.width - 85, worldOf(stylePanel).y);
        target.x = parent->convertToNodeSpace(world).x;
    }
    stylePanel->stopAllActions();
    Common::sound.play("Common:sfx_04");
    // The icons take touches once the panel has arrived, so no style can be chosen while it is
    // still moving. Entries without an icon are passed over.
    ze::CallFunc* arrived = ze::CallFunc::create([this] {
        for (P003_5HairNode& entry : entries) {
            if (!entry.icon) continue;
            entry.icon->setMoveAble(true);
            entry.icon->setOnTouchAble(
                [this](ze::Node* node, QXTouchEvent* event) { return toolSpriteTouchAble(node, event); });
            entry.icon->setOnWillMoveTo(
                [this](ze::Node* node, QXTouchEvent* event) { return toolSpriteMove(node, event); });
            entry.icon->setOnTouchEnded(
                [this](ze::Node* node, QXTouchEvent* event) { toolSpriteTouchEnd(node, event); });
        }
    });
    InteractiveAnimation::move(stylePanel, ANI_MOVE_BACK_OUT, target, 0, 0.5f, ze::Vec2(), 1.0f, nullptr, arrived);

    Common::sound.play("P003:sfx_08");
    // The front half copies the back half's position at each call, so the other methods need to
    // move the back half alone and the two stay together.
    schedule([this](float dt) { updateHeadFrontVec2ByBack(dt); }, kFollowKey);
    if (hoodBack) hoodBack->setVisible(true);
    if (hoodFront) hoodFront->setVisible(true);
    ze::Node* start = scaleLayer->getChildByName("start_pos");
    ze::Node* end = scaleLayer->getChildByName("end_pos");
    if (!start) logMissing("its hood's place start_pos");
    if (!end) logMissing("its hood's place end_pos");
    if (hoodFront && end) hoodFront->setPosition(savedPositionOf(end));
    if (hoodBack && start) {
        hoodBack->setPosition(savedPositionOf(start));
        hoodBack->stopAllActions();
        InteractiveAnimation::move(hoodBack, ANI_MOVE_BACK_OUT, savedPositionOf(start), 0, 0.5f, ze::Vec2(), 1.0f);
    }
}

void P003Steps005::updateHeadFrontVec2ByBack(float) {
    if (!hoodBack || !hoodFront) {
        unschedule(kFollowKey);
        return;
    }
    hoodFront->setPosition(hoodBack->getPosition());
}

// --- Choosing a style ---------------------------------------------------------------------------

P003_5HairNode* P003Steps005::getHairNodeByTouchNode(ze::Node* node) {
    // Null has to be refused here, since it would equal the empty icon pointer of an incomplete
    // entry and return that entry.
    if (!node) return nullptr;
    for (P003_5HairNode& entry : entries)
        if (entry.icon == node) return &entry;
    return nullptr;
}

void P003Steps005::setShowNodeSelect(P003_5HairNode* chosen) {
    // Exactly the chosen entry is marked and the former one loses its mark, so a style can be
    // picked again after another one has been used.
    for (P003_5HairNode& entry : entries) entry.selected = &entry == chosen;
}

// The icon in use is disabled and the others are enabled again, which also frees the icon of the
// style before.
void P003Steps005::disableCurrentTool(ze::Node* icon) {
    for (P003_5HairNode& entry : entries)
        if (entry.icon) entry.icon->setEnabled(entry.icon != icon, true);
}

bool P003Steps005::toolSpriteTouchAble(ze::Node* node, QXTouchEvent*) {
    // Two conditions refuse a touch: a perm is under way, or the style is the one chosen last.
    // current is cleared when the hood is up, but selected stays, so the same style cannot run
    // twice in a row.
    if (current) return false;
    P003_5HairNode* entry = getHairNodeByTouchNode(node);
    if (!entry || entry->selected) return false;
    setShowNodeSelect(entry);
    // Has to be set before permanents, which returns at once without it.
    current = entry;
    permRunning = true;
    permanents();
    Common::sound.play("P003:sfx_07");
    Common::sound.play("Common:sfx_02");
    disableCurrentTool(node);
    return true;
}

// The whole choice is made when the touch begins, so moving and releasing have nothing to do.
bool P003Steps005::toolSpriteMove(ze::Node*, QXTouchEvent*) { return false; }

void P003Steps005::toolSpriteTouchEnd(ze::Node*, QXTouchEvent*) {}

// --- The perm -------------------------------------------------------------------------------------

void P003Steps005::permanents() {
    if (!current) return;
    Common::sound.play("P003:sfx_08");
    // Without the hood there is no move to wait for, and the progress starts directly.
    if (!hoodBack) {
        progressStart();
        return;
    }
    hoodBack->stopAllActions();
    // Put back to its upper place first, so the way down has the same start even if an earlier
    // move was stopped halfway.
    hoodBack->setPosition(hoodBack->getSavedPosition());
    // The lower place is the front half's saved position, because its current one follows the back
    // half and would be no target at all.
    const ze::Vec2 down = hoodFront ? savedPositionOf(hoodFront) : hoodBack->getSavedPosition();
    hoodBack->runAction(
        ze::Sequence::create(ze::MoveTo::create(0.5f, down), ze::CallFunc::create([this] { progressStart(); })));
}

void P003Steps005::progressStart() {
    permTime = 0;
    if (current) {
        if (current->numberLabel) {
            current->numberLabel->setString("0%");
            current->numberLabel->setVisible(true);
        }
        if (current->progressTimer) {
            current->progressTimer->setPercentage(100);
            current->progressTimer->setVisible(true);
        }
    }
    if (hoodFront) hoodFront->playAnimation("aniRun", true, 0);
    Common::sound.play(kPermSound);
    // The end of the perm hangs on this delay and not on the percentage, which
    // updatePermanentsTime merely displays.
    runAction(
        ze::Sequence::create(ze::DelayTime::create(kPermSeconds), ze::CallFunc::create([this] { progressEnd(); })));
    // A new perm sets the waiting time back to its full length. The schedule is added just once,
    // so two perms in a row do not make it count down twice as fast.
    nextHintTime = kNextHintSeconds;
    if (!isScheduled(kNextHintKey)) schedule([this](float dt) { updateInfoNextButton(dt); }, kNextHintKey);
    // A count left from the perm before is removed first, so that permTime is not advanced by two
    // callbacks.
    unschedule(kPermTimeKey);
    schedule([this](float dt) { updatePermanentsTime(dt); }, kPermTimeKey);
}

void P003Steps005::updatePermanentsTime(float dt) {
    permTime += dt;
    // Half per second, so the display is full after 2 s. At 0.5 s p is 0.25, the timer stands at
    // 75 and the label reads "25%"; the cast cuts off fractions, so 0.999 still shows "99%".
    float p = permTime * 0.5f;
    if (p > 1) {
        unschedule(kPermTimeKey);
        // Held at 1, because a long last frame would otherwise show more than 100% and give the
        // timer a negative value.
        p = 1;
    }
    if (!current) return;
    if (current->progressTimer) current->progressTimer->setPercentage((1 - p) * 100);
    if (current->numberLabel) {
        char text[16];
        std::snprintf(text, sizeof text, "%d%%", static_cast<int>(p * 100));
        current->numberLabel->setString(text);
    }
}

void P003Steps005::progressEnd() {
    if (hoodFront) {
        hoodFront->stopAllAnimation();
        hoodFront->setToSetupPose();
    }
    if (Common::sound.isPlaying(kPermSound)) Common::sound.stop(kPermSound);
    permanentsComplete();
}

// Puts the progress display back for the next use, sets off the two bursts and lets the frame
// flash over the icon. reaction follows when the flash is over, or directly if there is no frame
// or icon.
void P003Steps005::permanentsComplete() {
    if (!current) return;
    if (current->numberLabel) {
        current->numberLabel->setVisible(false);
        current->numberLabel->setString("0%");
    }
    if (current->progressTimer) {
        current->progressTimer->setPercentage(0);
        current->progressTimer->setVisible(false);
    }
    if (ze::Node* parent = lion->getParent()) {
        // The offset of 100 is added in world space and then converted, so the bursts sit above
        // the nose. The first gets the lion's order plus 5, the second plus 6.
        const ze::Vec2 at = parent->convertToNodeSpace(lion->getBoneWorldPosition("nose") + ze::Vec2(0, 100));
        int z = lion->getLocalZOrder() + 5;
        for (const char* file : {"particles/vary01.plist", "particles/vary02.plist"}) {
            ParticleEffectEx* burst = ParticleEffectEx::create(file);
            if (!burst) continue;
            burst->setAutoRemoveOnFinish(true);
            burst->setPosition(at);
            parent->addChild(burst, z++);
        }
    }
    Common::sound.play("P003:sfx_13");
    if (!frame || !current->icon) {
        reaction();
        return;
    }
    // The frame is a child of the panel while the icon sits in its own style layer, so the
    // position has to go through world space.
    frame->setPosition(stylePanel->convertToNodeSpace(worldOf(current->icon)));
    frame->stopAllActions();
    frame->setVisible(true);
    frame->setOpacity(0);
    frame->runAction(ze::Sequence::create(ze::FadeIn::create(0.1f), ze::FadeOut::create(0.1f),
                                          ze::CallFunc::create([this] { reaction(); })));
}

void P003Steps005::reaction() {
    if (!current) return;
    const char* animation = nullptr;
    if (ZK::random_probability(35, 100)) {
        animation = "aniFinish";
    } else if (ZK::random_probability(35, 100)) {
        animation = "aniEnjoy";
    } else if (ZK::random_probability(30, 100)) {
        animation = "aniCool";
    } else {
        const int pick = QXUtils::randomInt(3);
        // The last branch takes whatever the draws above leave, and its final case catches each
        // other value of pick, so animation is not null when it is played.
        animation = pick == 1 ? "aniFinish" : pick == 2 ? "aniEnjoy" : "aniCool";
    }
    mainModePlayAnimation(animation, true, false, 0);
    Common::sound.play("Lion:cool");
    showNodeHighLight();
    // The old skin is dropped and the slots return to their setup pose before the new skin is set,
    // so nothing of the former style is carried over. entryNumber needs current, which is cleared
    // later, in up.
    lion->clearSkin();
    lion->setSlotsToSetupPose();
    lion->setSkin("hair" + ZK::num_to_string(entryNumber(current), 2));
    if (!isNextButtonShow()) addNextButton();
    Common::sound.play("P003:sfx_08");
    // Both are released together at the end of the hood's way up. Released earlier, they would let
    // a new style or the Next button interrupt the move.
    auto up = [this] {
        current = nullptr;
        permRunning = false;
    };
    if (!hoodBack) {
        up();
        return;
    }
    hoodBack->stopAllActions();
    hoodBack->runAction(ze::Sequence::create(ze::MoveTo::create(0.5f, hoodBack->getSavedPosition()),
                                             ze::CallFunc::create(up)));
}

void P003Steps005::showNodeHighLight() {
    for (P003_5HairNode& entry : entries)
        if (entry.highlight) entry.highlight->setVisible(&entry == current);
    // Stored outside the entries, as a number from 1 to 6, because the entries are gone after
    // stepsOut.
    if (current) g_hairSlotNumber = entryNumber(current);
}

// Counts the remaining time down and gives a single hint, since it takes itself off the schedule
// first. A later perm schedules it anew through progressStart.
void P003Steps005::updateInfoNextButton(float dt) {
    nextHintTime -= dt;
    if (nextHintTime > 0) return;
    unschedule(kNextHintKey);
    tipNextButton();
}

// --- Leaving --------------------------------------------------------------------------------------

bool P003Steps005::nextCallBack(int currentStep) {
    // Refused during a perm, because the way out ends in stepsOut, which clears the entries that
    // current points into. The icons are then disabled so that no new perm starts while the panel
    // leaves.
    if (!P003StepsBase::nextCallBack(currentStep) || permRunning) return false;
    enableNextButton(false);
    for (P003_5HairNode& entry : entries)
        if (entry.icon) entry.icon->setEnabled(false, true);
    toolOutAciton();
    return true;
}

void P003Steps005::toolOutAciton() {
    stylePanel->stopAllActions();
    if (hoodBack) hoodBack->stopAllActions();
    playNoseEffect("particles/blink.plist");
    mainModePlayAnimation("aniFinish", true, false, 0);
    Common::sound.play("Lion:tone");
    Common::sound.play("P003:sfx_08");
    if (hoodBack && hoodBack->getParent()) {
        // One full hood height above the visible top, so that no part of it remains in view. Just
        // the height is taken over; x stays as it is.
        const float top = visibleOrigin.y + visibleSize.height + hoodBack->getContentSize().height;
        const float y = hoodBack->getParent()->convertToNodeSpace(ze::Vec2(worldOf(hoodBack).x, top)).y;
        InteractiveAnimation::move(hoodBack, ANI_MOVE_BACK_IN, ze::Vec2(hoodBack->getPositionX(), y), 0, 0.5f,
                                   ze::Vec2(), 1.0f);
    }
    // The panel goes right until its background lies beyond the visible area.
    ze::Vec2 target = stylePanel->getPosition();
    if (ze::Node* background = stylePanel->getChildByName("stylesPanel01")) {
        const float right = visibleOrigin.x + visibleSize.width + background->getContentSize().width;
        // The panel moves by the distance from its background to a point one background width
        // beyond the right edge, both in the panel's space. If that point is at 700 and the
        // background at 100, the panel's x grows by 600.
        target.x += stylePanel->convertToNodeSpace(ze::Vec2(right, 0)).x - background->getPositionX();
    } else {
        logMissing("its panel background stylesPanel01");
        if (ze::Node* parent = stylePanel->getParent()) {
            const float right = visibleOrigin.x + visibleSize.width + stylePanel->getContentSize().width;
            target.x = parent->convertToNodeSpace(ze::Vec2(right, 0)).x;
        }
    }
    // The step ends when the panel has left; the hood's move, started just before, lasts the same
    // half second.
    InteractiveAnimation::move(stylePanel, ANI_MOVE_BACK_IN, target, 0, 0.5f, ze::Vec2(), 1.0f, nullptr,
                               ze::CallFunc::create([this] { stepsOut(); }));
}

void P003Steps005::stepsOut() {
    // Stopped before the hood halves are removed, as the callback reads both pointers.
    unschedule(kFollowKey);
    if (stylePanel) {
        stylePanel->stopAllActions();
        stylePanel->removeFromParentAndCleanup(true);
        stylePanel = nullptr;
    }
    entries.clear();
    // The frame is a child of the panel and went with it, so the pointer is just dropped. The same
    // holds for the nodes that entries referred to.
    frame = nullptr;
    for (ze::Node* hood : {static_cast<ze::Node*>(hoodBack), static_cast<ze::Node*>(hoodFront)}) {
        if (!hood) continue;
        hood->stopAllActions();
        hood->removeFromParentAndCleanup(true);
    }
    hoodBack = nullptr;
    hoodFront = nullptr;
    current = nullptr;
    stepsBase::stepsOut();
}

bool P003Steps005::mainModelComplete(const std::string& name, QXSkeletonAnimation* skeleton, int currentStep,
                                     int track, int loopCount) {
    P003StepsBase::mainModelComplete(name, skeleton, currentStep, track, loopCount);
    return false;
}
