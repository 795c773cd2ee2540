// MainScene: what brings the map to life without changing progress. The hint
// arrows beside the triggers and the bag, one shown every 10 s; the visitors'
// endless walks between the two ends of their loops; the intro travel of a
// run's first visit, in which a vehicle drives in, three visitors appear at
// their walk starts and set off one after another, a fourth joins them, and
// the vehicle drives back.
#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/actions/Actions.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLog.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "framework/QXUtils.h"
#include "helpers/InteractiveAnimation.h"
#include "scenes/MainScene.h"
#include "shell/core/Common.h"
#include "shell/core/GameManager.h"

namespace {

// A visitor's walking animation, started afresh.
void walk(ze::Node* visitor, const char* animation) {
    // A null visitor, or a node that is no skeleton, fails the cast and is left as it is.
    if (auto* skeleton = dynamic_cast<QXSkeletonAnimation*>(visitor)) {
        skeleton->stopAllAnimation();
        skeleton->playAnimation(animation, true);
    }
}

// For k = 3 this gives "person03"; with "_node01" or "_node02" added it names the two ends of that
// visitor's loop.
std::string visitorName(int k) { return "person0" + std::to_string(k); }

} // namespace

// --- Hint arrows -------------------------------------------------------------------------------

void MainScene::initTip() {
    for (int i = 0; i < 10; ++i) {
        // A missing arrow leaves no gap in hintSprites: without tip_4, tip_5 takes index 4. So
        // hintIndex is a position in that list and not the number in an arrow's name.
        QXSprite* tip = sceneJson ? sceneJson->getSubSprite("tip_" + std::to_string(i)) : nullptr;
        if (!tip) {
            if (sceneJson) qxLog("MainScene::initTip", "the map's document has no hint arrow", i);
            continue;
        }
        tip->setVisible(false);
        tip->setLocalZOrder(kZTip);
        hintSprites.pushBack(tip);
        tip->setOnClick([this](ze::Node* node, QXTouchEvent* event) { onTriggerClick(node, event); });
    }
    ze::Node* bag = getBag();
    // The bag's arrow joins the list after the map's own, and its click goes to trashClick.
    // Without a bag, or a "tip_11" in it, the list just ends with the map's arrows.
    if (auto* tip = dynamic_cast<QXSprite*>(bag ? bag->getChildByName("tip_11") : nullptr)) {
        tip->setOnClick([this](ze::Node* node, QXTouchEvent* event) { trashClick(node, event); });
        tip->setVisible(false);
        hintSprites.pushBack(tip);
    }
}

void MainScene::beginHintTip() {
    // The first arrow shown is the last in the list, which is the bag's where it exists; later
    // ones are drawn at random by hintTip.
    hintIndex = static_cast<int>(hintSprites.size()) - 1;
    ze::Node* timer = addTimer();
    if (!timer) return;
    // The wait comes first in each round, so no arrow shows until kHintSeconds after this call.
    timer->runAction(ze::RepeatForever::create(
        ze::Sequence::create(ze::DelayTime::create(kHintSeconds), ze::CallFunc::create([this] {
                                 Common::sound.stop("P041:event");
                                 hintTip();
                             }))));
}

// Shows the arrow at hintIndex, puts all the others away, and only then draws the index for the
// next call. The draw at the end therefore has no effect on the arrow now on show.
void MainScene::hintTip() {
    Common::sound.play("P041:event");
    for (size_t i = 0; i < hintSprites.size(); ++i) {
        ze::Node* arrow = hintSprites[i];
        QXBase* base = QXBase::convertToQXBase(arrow);
        if (static_cast<int>(i) != hintIndex) {
            arrow->setVisible(false);
            arrow->stopAllActions();
            // An arrow stopped in the middle of a MoveBy stands off its place, so its saved pose
            // is put back; otherwise it would drift a little further each time.
            if (base) {
                base->restoreSavedScale();
                base->restoreSavedPosition();
                base->restoreSavedRotation();
            }
            arrow->setOpacity(0);
            continue;
        }
        Common::sound.play("Common:sfx_15");
        // The same arrow can be drawn twice running. Its old loop has to go first, or two loops
        // would move it at once.
        arrow->stopAllActions();
        if (base) {
            base->restoreSavedScale();
            base->restoreSavedPosition();
            base->restoreSavedRotation();
        }
        arrow->setVisible(true);
        // The tag of the arrow's parent picks the side: 1, 3, 5, 7 and 10 give d = 10 and a = -45,
        // while any other tag, or no parent (-1), gives d = -10 and a = 45.
        const int g = arrow->getParent() ? arrow->getParent()->getTag() : -1;
        const bool leftHand = g == 1 || g == 3 || g == 5 || g == 7 || g == 10;
        const float d = leftHand ? 10.0f : -10.0f;
        const float a = leftHand ? -45.0f : 45.0f;
        // The arrow's turn away from its base angle a, in radians, sets the direction of the
        // nudge. With a = -45, a rotation of -45 gives e = 0 and v = (10, 0); a rotation of 45
        // gives 90 degrees and v = (0, -10).
        const float e = (arrow->getRotation() - a) * static_cast<float>(M_PI) / 180.0f;
        const ze::Vec2 v(d * std::cos(e), -d * std::sin(e));
        // One turn takes 0.15 + 3 x 0.4 + 0.15 + 2 = 3.5 s and repeats until hintTip stops it.
        // Each move by v is undone by the move by -v, so the arrow ends every turn where it began.
        arrow->runAction(ze::RepeatForever::create(ze::Sequence::create(
            ze::Show::create(), ze::FadeIn::create(0.15f),
            ze::Repeat::create(ze::Sequence::create(ze::MoveBy::create(0.2f, v), ze::MoveBy::create(0.2f, -v)), 3),
            ze::FadeOut::create(0.15f), ze::Hide::create(), ze::DelayTime::create(2.0f))));
    }
    const int count = static_cast<int>(hintSprites.size());
    // Without arrows there is nothing to draw from, and the list must not be indexed below.
    if (count == 0) return;
    hintIndex = QXUtils::randomInt(count);
    // Never first the arrow of the marked trigger.
    ze::Node* parent = hintSprites[static_cast<size_t>(hintIndex)]->getParent();
    QXBase* owner = QXBase::convertToQXBase(parent);
    // Steps on to the next arrow, wrapping at the end: with 5 arrows, a marked draw of 4 becomes
    // 0. With a single arrow the index stays 0, so that one is shown even when marked.
    if (owner && owner->getUserTag() == USER_TAG_REPAIR_MARK) hintIndex = (hintIndex + 1) % count;
}

// --- Visitors ------------------------------------------------------------------------------------

void MainScene::initPerson() {
    // Drawn without putting back, so each of the four numbers is started exactly once, in random
    // order.
    std::vector<int> left = {1, 2, 3, 4};
    while (!left.empty()) {
        const size_t i = static_cast<size_t>(QXUtils::randomInt(static_cast<int>(left.size())));
        personAni(left[i]);
        left.erase(left.begin() + static_cast<long>(i));
    }
}

void MainScene::personAni(int k) {
    // A visitor the document lacks is skipped; for the others a coin toss picks the end of the
    // loop they start from.
    if (QXSkeletonAnimation* visitor = findSkeleton(visitorName(k))) personAni(visitor, k, QXUtils::randomInt(2) == 1);
}

// Sets a visitor walking for good on loop k; the visitor need not be the one with that number. It
// stops no action already running, so the visitor must come without another one that moves it.
void MainScene::personAni(ze::Node* visitor, int k, bool forward) {
    ze::Node* first = findNode(visitorName(k) + "_node01");
    ze::Node* second = findNode(visitorName(k) + "_node02");
    if (!visitor || !first || !second) return;
    // One leg takes 10 to 14 s. The length is drawn once, so both directions and all later rounds
    // share it: a draw of 2 gives 12 s each way, 24 s for a round.
    const float d = static_cast<float>(QXUtils::randomInt(5) + 10);
    // Out along the loop from `from` to `to` with `out`, back with `back`.
    const ze::Vec2 from = forward ? first->getPosition() : second->getPosition();
    const ze::Vec2 to = forward ? second->getPosition() : first->getPosition();
    const char* out = forward ? "aniWalk01" : "aniWalk02";
    const char* back = forward ? "aniWalk02" : "aniWalk01";
    walk(visitor, out);
    // Puts the visitor at the start at once, before the action's first step. The intro walks end
    // on this same point, so there it causes no visible jump.
    visitor->setPosition(from);
    visitor->runAction(ze::RepeatForever::create(ze::Sequence::create(
        ze::CallFunc::create([visitor, from, out] {
            visitor->setPosition(from);
            walk(visitor, out);
        }),
        ze::DelayTime::create(0), ze::MoveTo::create(d, to), ze::CallFunc::create([visitor, to, back] {
            walk(visitor, back);
            visitor->setPosition(to);
        }),
        ze::DelayTime::create(0), ze::MoveTo::create(d, from))));
}

// --- Intro travel -----------------------------------------------------------------------------------

void MainScene::initTravel() {
    QXSkeletonAnimation* vehicle = findSkeleton("travle");
    ze::Node* start = findNode("travel_start");
    ze::Node* stop = findNode("travel_node01");
    // These two lists are the pools placeIntroVisitors draws from: three starts against up to four
    // visitors, so with all present one visitor is left over for the end of the intro.
    for (const char* name : {"person01_walkPos_01", "person03_walkPos_01", "person04_walkPos_01"})
        if (ze::Node* node = findNode(name)) walkStarts.pushBack(node);
    for (int k = 1; k <= 4; ++k)
        if (QXSkeletonAnimation* visitor = findSkeleton(visitorName(k))) persons.pushBack(visitor);
    if (!vehicle || !start || !stop) {
        // No travel: the first-entry zoom at once, the intro over when it would end.
        qxLog("MainScene::initTravel", "no intro travel: the map zooms out at once");
        firstInMapAni();
        // The 2.8 s match the normal course from the zoom to the end of the intro: three waits of
        // 0.5 s, then 0.3 s and 1 s.
        if (ze::Node* timer = addTimer())
            timer->runAction(ze::Sequence::create(ze::DelayTime::create(2.8f), ze::CallFunc::create([this] {
                                                      GameManager::getInstance()->mapIntroDone = true;
                                                      beginHintTip();
                                                  })));
        return;
    }
    const ze::Vec2 home = start->getPosition(), arrival = stop->getPosition();
    vehicle->setPosition(home);
    Common::sound.play("P041:sfx_13");
    // One visitor taken at random from those shown sets off.
    auto startOneWalk = [this] {
        // Every call makes a new action, as the sequence below needs three of them. The visitor is
        // drawn when the action runs, not when it is built, because shownPersons is filled only
        // after the vehicle has arrived.
        return ze::CallFunc::create([this] {
            if (shownPersons.empty()) return;
            const size_t i = static_cast<size_t>(QXUtils::randomInt(static_cast<int>(shownPersons.size())));
            // Holds the visitor while it is erased from the list, which gives up the list's own
            // reference.
            ze::RefPtr<ze::Node> visitor(shownPersons[i]);
            shownPersons.erase(i);
            startIntroWalk(visitor.get());
        });
    };
    // Counted from the start, the vehicle arrives at 4.3 s, the zoom and the three visitors come
    // at 4.6 s, the walks begin at 5.1, 5.6 and 6.1 s, and the fourth visitor comes at 6.4 s. The
    // intro counts as done at 7.4 s, while the vehicle is still on its way home until 10.4 s.
    vehicle->runAction(ze::Sequence::create(
        ze::DelayTime::create(0.3f), ze::MoveTo::create(4.0f, arrival), ze::DelayTime::create(0.3f),
        ze::CallFunc::create([this] { firstInMapAni(); }), ze::CallFunc::create([this] { placeIntroVisitors(); }),
        ze::DelayTime::create(0.5f), startOneWalk(), ze::DelayTime::create(0.5f), startOneWalk(),
        ze::DelayTime::create(0.5f), startOneWalk(), ze::DelayTime::create(0.3f), ze::CallFunc::create([this] {
            auto end = ze::CallFunc::create([this] {
                GameManager::getInstance()->mapIntroDone = true;
                beginHintTip();
            });
            // With no visitor left to carry the closing wait, a timer node carries it, so the
            // intro still ends after the same second.
            if (persons.empty()) {
                if (ze::Node* timer = addTimer())
                    timer->runAction(ze::Sequence::create(ze::DelayTime::create(1.0f), end));
                return;
            }
            // The first visitor that placeIntroVisitors left over. Which of the four it is depends
            // on the draws there.
            ze::RefPtr<ze::Node> visitor(persons[0]);
            person03logic(visitor.get());
            persons.erase(0);
            // Runs beside the endless walk that person03logic has just started on the same node.
            visitor->runAction(ze::Sequence::create(ze::DelayTime::create(1.0f), end));
        }),
        ze::CallFunc::create([vehicle] { vehicle->playAnimation("animation2", true); }),
        ze::MoveTo::create(4.0f, home)));
}

void MainScene::placeIntroVisitors() {
    // Visitor and start are drawn separately and both leave their pools, so no visitor appears
    // twice and no start is used twice. The loop ends early when either pool runs out.
    for (int n = 0; n < 3 && !persons.empty() && !walkStarts.empty(); ++n) {
        const size_t vi = static_cast<size_t>(QXUtils::randomInt(static_cast<int>(persons.size())));
        const size_t wi = static_cast<size_t>(QXUtils::randomInt(static_cast<int>(walkStarts.size())));
        ze::RefPtr<ze::Node> visitor(persons[vi]);
        // Hidden before the move, so the jump to the start is not seen; the fade then brings the
        // visitor in.
        visitor->setVisible(false);
        visitor->setPosition(walkStarts[wi]->getPosition());
        InteractiveAnimation::show(visitor.get(), ANI_SHOW_FADE, 0, 1, 0.5f);
        persons.erase(vi);
        walkStarts.erase(wi);
        shownPersons.pushBack(visitor.get());
    }
}

// Picks the route by where the visitor stands, not by who it is. The exact comparison works
// because placeIntroVisitors copied the position from the same node; a visitor moved since then
// would match no start and stay where it is.
void MainScene::startIntroWalk(ze::Node* visitor) {
    const ze::Vec2 at = visitor->getPosition();
    auto standsAt = [this, &at](const char* name) {
        ze::Node* node = sceneJson ? sceneJson->getSubNode(name) : nullptr;
        return node && node->getPosition() == at;
    };
    // The three starts lead to loops 1, 2 and 4, and person03logic takes loop 3, so a full intro
    // leaves one visitor on each loop.
    if (standsAt("person01_walkPos_01"))
        person01logic(visitor);
    else if (standsAt("person03_walkPos_01"))
        person02logic(visitor);
    else if (standsAt("person04_walkPos_01"))
        person04logic(visitor);
}

void MainScene::person01logic(ze::Node* visitor) {
    ze::Node* end = findNode("person01_node01");
    if (!end) return;
    walk(visitor, "aniWalk01");
    // Ends on person01_node01, the point where a forward walk on loop 1 begins.
    visitor->runAction(ze::Sequence::create(ze::MoveTo::create(5.0f, end->getPosition()),
                                            ze::CallFunc::create([this, visitor] { personAni(visitor, 1, true); })));
}

void MainScene::person02logic(ze::Node* visitor) {
    std::vector<ze::Node*> points;
    for (const char* name : {"person03_walkPos_01", "person03_walkPos_02", "person03_walkPos_03", "person02_node02"}) {
        ze::Node* node = findNode(name);
        // Leaves before scale or animation are touched, so with a point missing the visitor just
        // stays standing.
        if (!node) return;
        points.push_back(node);
    }
    const float s0 = visitor->getScaleX();
    // Mirrors the visitor for this route. The old scale must be back before personAni takes over,
    // since that never sets it and the endless walk would stay mirrored.
    visitor->setScaleX(-1);
    walk(visitor, "aniWalk01");
    // The visitor already stands on the first point, so the first move is a pause of 0.5 s. The
    // route takes 11.5 s and ends on person02_node02, where a walk on loop 2 with forward false
    // begins.
    visitor->runAction(ze::Sequence::create(
        ze::MoveTo::create(0.5f, points[0]->getPosition()), ze::MoveTo::create(5.0f, points[1]->getPosition()),
        ze::MoveTo::create(5.0f, points[2]->getPosition()), ze::MoveTo::create(1.0f, points[3]->getPosition()),
        ze::CallFunc::create([this, visitor, s0] {
            visitor->setScaleX(s0);
            personAni(visitor, 2, false);
        })));
}

void MainScene::person04logic(ze::Node* visitor) {
    std::vector<ze::Node*> points;
    for (const char* name : {"person04_walkPos_01", "person04_walkPos_02", "person04_walkPos_03", "person04_walkPos_04",
                             "person04_walkPos_05", "person04_node02"}) {
        ze::Node* node = findNode(name);
        if (!node) return;
        points.push_back(node);
    }
    const float s0 = visitor->getScaleX();
    visitor->setScaleX(-1);
    walk(visitor, "aniWalk02");
    // The visitor is mirrored only as far as the third point, for 10.5 s; the other 10.3 s are
    // walked with the old scale. The last point is where a walk on loop 4 with forward false
    // begins.
    visitor->runAction(ze::Sequence::create(
        ze::MoveTo::create(0.5f, points[0]->getPosition()), ze::MoveTo::create(5.0f, points[1]->getPosition()),
        ze::MoveTo::create(5.0f, points[2]->getPosition()),
        ze::CallFunc::create([visitor, s0] { visitor->setScaleX(s0); }),
        ze::MoveTo::create(5.0f, points[3]->getPosition()), ze::MoveTo::create(5.0f, points[4]->getPosition()),
        ze::MoveTo::create(0.3f, points[5]->getPosition()), ze::CallFunc::create([this, visitor, s0] {
            visitor->setScaleX(s0);
            personAni(visitor, 4, false);
        })));
}

void MainScene::person03logic(ze::Node* visitor) {
    InteractiveAnimation::show(visitor, ANI_SHOW_FADE, 0, 1, 0.3f);
    // Whichever visitor was left over walks loop 3, from an end picked by a coin toss.
    personAni(visitor, 3, QXUtils::randomInt(2) == 0);
}
