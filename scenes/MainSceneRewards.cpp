// MainScene: what changes from visit to visit. The repair mark that sends a
// trigger to the repair game, the flying trash bag at one of four trash
// points (every other visit), the hearts that fly from the spot left last to
// the counter, and the band stage that the first unlock reveals.
#include <string>

#include "engine/render/Label.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXLayer.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLog.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "framework/QXUtils.h"
#include "helpers/InteractiveAnimation.h"
#include "helpers/ParticleEffectEx.h"
#include "scenes/MainScene.h"
#include "shell/Loading.h"
#include "shell/core/Common.h"
#include "shell/core/GameManager.h"

namespace {

// Keys of the per-frame callbacks. schedule and unschedule must be given the same key, or the
// scroll would go on running after its stop.
const char* kOffsetTrash = "offsetTrash";
const char* kUpdateBandGame = "updateBandGame";
// Draws of a new trash point before the last one is taken.
constexpr int kMaxTrashDraws = 1000;

} // namespace

// --- The repair mark -------------------------------------------------------------------------

void MainScene::initHint() { repairLogic(); }

// Decides whether this visit shows a repair mark, and whether it is the old one again or a new
// draw. The chance grows with repairCount, which goes up on each visit that fails the test and
// returns to 1 in randRepair.
void MainScene::repairLogic() {
    GameManager* progress = GameManager::getInstance();
    const int n = progress->repairCount;
    // With n = 1 the threshold is 0 and no r lies below it, so the visit after a new draw shows no
    // mark. With n = 2 it is 33.3 and with n = 3 it is 50.
    const double threshold = static_cast<double>(n - 1) / (n + 1) * 100;
    // While the streak is below 4, r is 0 and any n above 1 passes for certain. From 4 on, r is 1
    // to 100, so n = 2 passes for 1 to 33 and n = 3 for 1 to 49.
    const int r = progress->repairStreak < 4 ? 0 : QXUtils::randomInt(100) + 1;
    if (!(r < threshold)) {
        progress->repairCount += 1;
        return;
    }
    if (progress->repairMarkTag != -1) {
        // The trigger marked before is marked again while the streak is 1 to 3. This branch leaves
        // repairCount alone, so the next visit passes the test too. At 4 the streak restarts and
        // another trigger is drawn.
        if (progress->repairStreak <= 3) {
            progress->repairStreak += 1;
            for (size_t i = 0; i < repairTriggers.size(); ++i) {
                ze::Node* trigger = repairTriggers[i];
                if (trigger->getTag() != progress->repairMarkTag) continue;
                // Holds a reference while the list gives up its own, so the pointer is still valid
                // for playRepairAni.
                ze::RefPtr<ze::Node> keep(trigger);
                repairTriggers.erase(i);
                playRepairAni(trigger);
                break;
            }
            return;
        }
        progress->repairStreak = 1;
    }
    randRepair();
}

// Draws a trigger that is neither the spot left last nor the one marked so far, so the mark moves
// on. With no candidate left, nothing is marked and repairMarkTag keeps its value, but the count
// still restarts.
void MainScene::randRepair() {
    GameManager* progress = GameManager::getInstance();
    // Runs from the back, because erasing an entry shifts those behind it and a forward loop would
    // skip one.
    for (size_t i = repairTriggers.size(); i-- > 0;) {
        const int tag = repairTriggers[i]->getTag();
        if (tag == progress->lastMapSpot || tag == progress->repairMarkTag) repairTriggers.erase(i);
    }
    if (!repairTriggers.empty())
        playRepairAni(repairTriggers[static_cast<size_t>(QXUtils::randomInt(static_cast<int>(repairTriggers.size())))]);
    progress->repairCount = 1;
}

// Marks the trigger in two ways: the user tag on the node and its tag in GameManager, which lets
// repairLogic find it again on a later visit. Both are set before the picture is looked up, so a
// trigger without a mark skeleton still counts as marked.
void MainScene::playRepairAni(ze::Node* trigger) {
    QXBase* base = QXBase::convertToQXBase(trigger);
    if (!base) return;
    base->setUserTag(USER_TAG_REPAIR_MARK);
    GameManager::getInstance()->repairMarkTag = trigger->getTag();
    auto* mark = dynamic_cast<QXSkeletonAnimation*>(trigger->getChildByTag(1));
    if (!mark) {
        qxLog("MainScene::playRepairAni", "the trigger has no repair mark to show", trigger->getTag());
        return;
    }
    mark->setLocalZOrder(kZMark);
    mark->stopAllActions();
    // The entry animation gets 1.6 s before the idle loop replaces it; the sound comes with the
    // loop, not with the first appearance.
    mark->runAction(ze::Sequence::create(ze::Show::create(), ze::CallFunc::create([mark] {
                                             mark->stopAllAnimation();
                                             mark->playAnimation("aniIn", false);
                                         }),
                                         ze::DelayTime::create(1.6f), ze::CallFunc::create([mark] {
                                             mark->stopAllAnimation();
                                             mark->playAnimation("aniIdle", true);
                                             Common::sound.play("P041:p011");
                                         })));
}

// --- The trash bag ---------------------------------------------------------------------------

void MainScene::initTrashPoint() {
    // A missing point is logged and leaves no gap, so an index into trashPoints need not equal the
    // number in the document's name.
    for (int i = 0; i < 4; ++i)
        if (QXLayer* point = sceneJson ? sceneJson->getSubLayer("trash_" + std::to_string(i)) : nullptr)
            trashPoints.pushBack(point);
        else if (sceneJson)
            qxLog("MainScene::initTrashPoint", "the map's document has no trash point", i);
    if (!zooMap) return;
    QXSkeletonAnimation* bag = QXSkeletonAnimation::createWithFile(kBagSkeleton, 1.0f);
    if (!bag) {
        qxLog("MainScene::initTrashPoint", std::string("no trash bag without its skeleton ") + kBagSkeleton);
        return;
    }
    GameManager* progress = GameManager::getInstance();
    // The bag is built anew with each map, so its place comes from GameManager. With no spot left
    // yet, a random trash point replaces it further down.
    bag->setPosition(progress->bagPosition);
    zooMap->addChild(bag, kZBag);
    bag->setEnabled(false, true);
    bag->setOpacity(255);
    // The tag equals the spot number that offsetTrash stores in lastMapSpot. That is how
    // addGameLovingHeart finds the bag again as the place hearts fly from.
    bag->setTag(MAP_SPOT_BAG);
    bag->noClickMoveEffect();
    bag->setTouchSwallowsTouches(false);
    bag->setOnClick([this](ze::Node* node, QXTouchEvent* event) { trashClick(node, event); });
    // Click-able once the map becomes interactive.
    bag->setClickAble(false);
    bag->playAnimation("aniIdle", true);
    // Before the intro has been played the bag stays transparent; randTrashPoint returns early in
    // that state, so nothing fades it in.
    if (!progress->mapIntroDone) bag->setOpacity(0);
    if (progress->lastMapSpot == -1 && !trashPoints.empty())
        bag->setPosition(
            trashPoints[static_cast<size_t>(QXUtils::randomInt(static_cast<int>(trashPoints.size())))]->getPosition());
    if (QXSprite* tip = QXSprite::create(kBagTipFile)) {
        tip->setAnchorPoint(ze::Vec2(0, 0));
        const ze::Size size = bag->getContentSize();
        tip->setPosition(5 * size.width, 4 * size.height);
        tip->setName("tip_11");
        bag->addChild(tip);
    } else {
        qxLog("MainScene::initTrashPoint", std::string("the bag goes without its hint arrow ") + kBagTipFile);
    }
}

// Alternates between visits: a count of 1 hides the bag and becomes 2, and any other count shows
// it through randTrashPoint, which sets 1 again. While the intro is not done, randTrashPoint
// returns before that and the count stays as it is.
void MainScene::trashLogic() {
    GameManager* progress = GameManager::getInstance();
    if (progress->trashCount == 1) {
        if (ze::Node* bag = getBag()) {
            if (QXBase* base = QXBase::convertToQXBase(bag)) base->setEnabled(false, true);
            bag->setVisible(false);
        }
        progress->trashCount = 2;
    } else {
        randTrashPoint();
    }
}

// Moves the bag out of sight: it is disabled and faded out in 0.1 s, placed at a new point,
// enabled again and faded in over 0.2 s. The timer is kept in trashTimer so that a tap on the bag
// can cancel the move.
void MainScene::randTrashPoint() {
    GameManager* progress = GameManager::getInstance();
    if (!progress->mapIntroDone) return;
    ze::Node* bag = getBag();
    trashTimer = addTimer();
    if (trashTimer && bag) {
        trashTimer->runAction(ze::Sequence::create(
            ze::CallFunc::create([bag] {
                if (QXBase* base = QXBase::convertToQXBase(bag)) base->setEnabled(false, true);
                bag->runAction(ze::FadeOut::create(0.1f));
            }),
            ze::DelayTime::create(0.1f), ze::CallFunc::create([this, bag] {
                if (trashPoints.empty()) return;
                GameManager* gm = GameManager::getInstance();
                const int count = static_cast<int>(trashPoints.size());
                int i = QXUtils::randomInt(count);
                // Draws again while the result is the point used last. With a single point every
                // draw is the same, so the limit ends the loop after 1000 draws in all and that
                // point is taken after all.
                for (int draws = 1; i == gm->lastTrashPoint && draws < kMaxTrashDraws; ++draws)
                    i = QXUtils::randomInt(count);
                if (i == gm->lastTrashPoint)
                    qxLog("MainScene::randTrashPoint", "no other trash point drawn: the bag stays at its point", i);
                gm->lastTrashPoint = i;
                bag->setPosition(trashPoints[static_cast<size_t>(i)]->getPosition());
                if (QXBase* base = QXBase::convertToQXBase(bag)) base->setEnabled(true, true);
                if (auto* skeleton = dynamic_cast<QXSkeletonAnimation*>(bag)) skeleton->playAnimation("aniIdle", true);
                bag->runAction(ze::FadeIn::create(0.2f));
            })));
    }
    Common::sound.play("P041:p012");
    progress->trashCount = 1;
}

void MainScene::trashClick(ze::Node* node, QXTouchEvent*) {
    // Cancels a move still pending, which would otherwise put the bag elsewhere while the map
    // scrolls towards it.
    if (trashTimer) trashTimer->stopAllActions();
    // The document is disabled as soon as a scroll starts, so this test also turns away a second
    // tap during the scroll.
    if (!sceneJson || !sceneJson->isEnabled() || !node) return;
    enableJsonScene(false);
    Common::sound.play("P041:sfx_11");
    // The whole way from the bag to the focus point, in world coordinates, serves as the scroll
    // velocity. Its length is the first distance against which autoScrollStep can tell whether the
    // bag still comes nearer.
    bagVelocity = focusPoint - worldPositionOf(node);
    bagLastDistance_ = bagVelocity.length();
    schedule([this](float dt) { offsetTrash(dt); }, kOffsetTrash);
}

void MainScene::offsetTrash(float dt) {
    ze::Node* bag = getBag();
    if (!bag || !zooMap) {
        unschedule(kOffsetTrash);
        return;
    }
    autoScrollStep(bag, bagVelocity, dt, ScrollGoal::Bag, bagLastDistance_, [this, bag] {
        unschedule(kOffsetTrash);
        // Stored after the scroll has stopped, so that it holds the place where the map came to
        // rest and not where the tap happened.
        GameManager::getInstance()->mapPosition = zooMap->getPosition();
        if (auto* skeleton = dynamic_cast<QXSkeletonAnimation*>(bag)) skeleton->playAnimation("aniClick", false);
        bag->runAction(ze::Sequence::create(ze::DelayTime::create(0.3f), ze::CallFunc::create([bag] {
                                                Loading::gotoScene(GAME_P012, nullptr, false);
                                                GameManager* gm = GameManager::getInstance();
                                                gm->lastMapSpot = MAP_SPOT_BAG;
                                                gm->bagPosition = bag->getPosition();
                                                // Makes the next visit take the hiding branch of
                                                // trashLogic, so the bag is not offered twice in a
                                                // row.
                                                gm->trashCount = 1;
                                            })));
    });
}

// --- Hearts ------------------------------------------------------------------------------------

void MainScene::initUI() {
    QXLayer* counter = sceneJson ? sceneJson->getSubLayer("UI") : nullptr;
    if (!counter) {
        if (sceneJson) qxLog("MainScene::initUI", "the map's document has no UI: no hearts counter");
        return;
    }
    // Removing the counter drops its parent's reference; this one keeps it alive until the scene
    // has taken it over. Removal without cleanup leaves its actions and callbacks in place.
    ze::RefPtr<ze::Node> keep(counter);
    counter->removeFromParentAndCleanup(false);
    addChild(counter, kZCounter, kTagCounter);
    const ze::Size size = counter->getContentSize();
    // Set in from the upper right corner by its own size: a counter 150 wide and 100 high lies 150
    // / 1.5 - 10 = 90 left of the right edge and 100 - 20 = 80 below the top.
    counter->setPosition(visibleRect.getMaxX() - (size.width / 1.5f - 10), visibleSize.height - (size.height - 20));
    refreshUI();
}

void MainScene::refreshUI() {
    ze::Label* number = sceneJson ? sceneJson->getSubLabel("number") : nullptr;
    if (!number) return;
    const int total = GameManager::getInstance()->getLovingHeart();
    // Only the text is capped: a total of 130 shows as "100" while GameManager keeps 130.
    number->setString(total > 100 ? "100" : std::to_string(total));
}

// Starts the rewards of this visit. Without a won game the band and trash checks run at once;
// after a win they wait for the hearts, the band check at 0.8 s and the trash check at 1.45 s,
// with the document disabled meanwhile.
void MainScene::addGameLovingHeart() {
    GameManager* progress = GameManager::getInstance();
    if (progress->lastMapSpot == -1) {
        bandGameLogic();
        trashLogic();
        return;
    }
    if (!progress->isGameWon) {
        trashLogic();
        bandGameLogic();
        return;
    }
    const int won = progress->wonHearts;
    ze::Node* spot = mapChildByTag(progress->lastMapSpot);
    // Taken once before the timer starts, so all hearts leave from the same screen point even if
    // the map moves or zooms in between. A spot that is not found gives the middle of the screen.
    const ze::Vec2 from = spot ? worldPositionOf(spot) : ze::Vec2(visibleRect.getMidX(), visibleRect.getMidY());
    enableJsonScene(false);
    // Heart j flies only if at least j were won, so two won hearts start at 0.2 s and 0.5 s and
    // the third call does nothing. At most three are added, even if wonHearts is larger.
    auto heart = [this, won, from](int j) {
        if (won < j) return;
        GameManager* gm = GameManager::getInstance();
        // The argument is the new total, not the increase. It is stored at take-off, while the
        // number on screen changes only when the heart lands.
        gm->addLovingHeart(gm->getLovingHeart() + 1);
        addLovingHeart(true, from);
    };
    ze::Node* timer = addTimer();
    if (!timer) return;
    timer->runAction(ze::Sequence::create(ze::DelayTime::create(0.2f), ze::CallFunc::create([heart] { heart(1); }),
                                          ze::DelayTime::create(0.3f), ze::CallFunc::create([heart] { heart(2); }),
                                          ze::DelayTime::create(0.3f), ze::CallFunc::create([this, heart] {
                                              heart(3);
                                              // Runs after the last heart has been added, so the
                                              // band check sees the full total.
                                              bandGameLogic();
                                          }),
                                          ze::DelayTime::create(0.65f), ze::CallFunc::create([this] {
                                              // The third heart lands at 0.8 + 0.6 = 1.4 s, just
                                              // before this. If the band check has begun a scroll
                                              // or left one waiting, the document stays disabled
                                              // until that scroll arrives.
                                              enableUnlessBandScroll();
                                              trashLogic();
                                          })));
}

void MainScene::addLovingHeart(bool show, const ze::Vec2& from) {
    if (!show) return;
    QXSprite* heart = QXSprite::create(kHeartFile);
    if (!heart) {
        qxLog("MainScene::addLovingHeart", std::string("no flying heart without its picture ") + kHeartFile);
        // Without a picture there is no landing to update the number, so it is updated here.
        refreshUI();
        return;
    }
    heart->setPosition(from);
    addChild(heart, kZHeart);
    ze::Node* counter = getChildByTag(kTagCounter);
    const ze::Vec2 c = counter ? counter->getPosition() : ze::Vec2(visibleRect.getMaxX(), visibleRect.getMaxY());
    const ze::Vec2 to(c.x - heart->getContentSize().width, c.y);
    // The burst and the new number come at the end of the flight, 0.6 s after take-off. The heart
    // removes itself last, since removing it earlier would end the sequence before the callback.
    heart->runAction(ze::Sequence::create(
        ze::MoveTo::create(0.5f, to), ze::FadeOut::create(0.1f), ze::CallFunc::create([this, to] {
            if (ParticleEffectEx* burst = ParticleEffectEx::create("particles/star.plist")) {
                burst->setPosition(to);
                addChild(burst, kZHeartParticle);
                burst->runAction(ze::Sequence::create(ze::DelayTime::create(1.0f), ze::RemoveSelf::create()));
            }
            refreshUI();
        }),
        ze::RemoveSelf::create()));
}

// --- The band stage ------------------------------------------------------------------------------

void MainScene::bandGameLogic() {
    GameManager* progress = GameManager::getInstance();
    const int level = progress->bandLevel, seen = progress->bandLevelSeen;
    if (progress->bandCheckPending) {
        if (progress->fromBandGame || level <= seen) return;
        progress->bandCheckPending = false;
        progress->showBandNewSign = true;
    } else {
        if (progress->fromBandGame) {
            progress->showBandNewSign = false;
            return;
        }
        // After the first check an equal level is enough: level 1 with 1 seen still shows the
        // sign. Coming back from the band game turns it off.
        progress->showBandNewSign = level >= seen;
    }
    if (GameManager::isShowBandGame())
        playBandGameAni();
    else
        playFirstBandGame();
}

// Only carries out showBandNewSign, so bandGameLogic must have set the flag before.
void MainScene::playBandGameAni() {
    QXSprite* sign = sceneJson ? sceneJson->getSubSprite("new") : nullptr;
    if (!sign) return;
    if (GameManager::getInstance()->showBandNewSign) {
        sign->setVisible(true);
        sceneJson->playAnimation("ani_newIdle", false, true);
        Common::sound.play("P003:sfx_13");
    } else {
        sign->setVisible(false);
    }
}

void MainScene::playFirstBandGame() {
    // Disabled before the wait as well, so that no trigger can be opened between the zoom-out and
    // the band scroll.
    enableJsonScene(false);
    // The scroll waits for the return zoom-out: their zoom steps would cancel.
    if (zoomOutRunning_) {
        bandScrollWaiting_ = true;
        return;
    }
    startBandScroll();
}

void MainScene::startBandScroll() {
    bandScrollWaiting_ = false;
    QXSkeletonAnimation* stage = getTrigger(kBandTrigger);
    enableJsonScene(false);
    if (!stage || !zooMap) {
        qxLog("MainScene::playFirstBandGame", "no band stage to scroll to: it is revealed where it stands");
        // updateBandGame finds the same node missing and goes straight to its arrival step, so
        // enabling and unlocking run through the same code as after a real scroll.
        bandScrollRunning_ = true;
        updateBandGame(0);
        return;
    }
    scrollVelocity = focusPoint - worldPositionOf(stage);
    bandLastDistance_ = scrollVelocity.length();
    bandScrollRunning_ = true;
    schedule([this](float dt) { updateBandGame(dt); }, kUpdateBandGame);
}

void MainScene::updateBandGame(float dt) {
    // Shared by the normal stop and the missing-node case. It ends the callback, clears the
    // running flag and enables the document, then unlocks the stage if it is still hidden and the
    // hearts reach the first entry of lovingNum.
    auto arrived = [this] {
        unschedule(kUpdateBandGame);
        bandScrollRunning_ = false;
        enableJsonScene(true);
        if (!GameManager::isShowBandGame() &&
            GameManager::getInstance()->getLovingHeart() >= GameManager::lovingNum[0]) {
            if (ze::Node* timer = addTimer())
                timer->runAction(ze::Sequence::create(ze::DelayTime::create(0.5f),
                                                      ze::CallFunc::create([this] { revealBandGame(); })));
            // Called at once and not in the delayed callback, so leaving the map within the half
            // second before the pop-in does not lose the unlock.
            GameManager::getInstance()->showBandGame();
        }
    };
    QXSkeletonAnimation* stage = getTrigger(kBandTrigger);
    if (!stage || !zooMap) {
        arrived();
        return;
    }
    autoScrollStep(stage, scrollVelocity, dt, ScrollGoal::Band, bandLastDistance_, arrived);
}

void MainScene::revealBandGame() {
    QXSkeletonAnimation* stage = getTrigger(kBandTrigger);
    if (!stage) return;
    InteractiveAnimation::show(stage, ANI_SHOW_POP, 0, 1, 0.3f);
    playBandGameAni();
    // The bursts lie above the stage, each on its own level: with the stage at 10 they get 15 and
    // 16. A burst that cannot be created uses up no level.
    int z = stage->getLocalZOrder() + 5;
    for (const char* file : {"particles/vary01.plist", "particles/vary02.plist"}) {
        ParticleEffectEx* burst = ParticleEffectEx::create(file);
        if (!burst || !zooMap) continue;
        // The stage's own position fits only because the burst is added to the map, the stage's
        // parent; under another parent it would need converting.
        burst->setPosition(stage->getPosition());
        burst->setScale(0.6f);
        burst->setAutoRemoveOnFinish(true);
        zooMap->addChild(burst, z++);
    }
}
