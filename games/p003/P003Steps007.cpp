// P003Steps007: the dress-up boards, the items dressed on the lion through
// its slot textures, the stars, the photo and the end of the game.
#include "games/p003/P003Steps007.h"

#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonBounds.h"
#include "engine/anim/Timeline.h"
#include "engine/scene/Touch.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXActionTimeline.h"
#include "framework/QXButton.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLog.h"
#include "framework/QXScrollLayer.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "framework/QXUtils.h"
#include "games/p003/P003.h"
#include "helpers/InteractiveAnimation.h"
#include "helpers/ParticleEffectEx.h"
#include "helpers/ZK.h"
#include "shell/core/Common.h"

namespace {

// Looks a child up by name and type and logs when it is missing instead of failing, so callers get
// null and must check it. A null parent counts as a missing child, so one absent layer leads to a
// log line for each child sought under it.
template <class T>
T* childOf(ze::Node* parent, const char* name, const char* owner) {
    T* child = parent ? parent->getChildByName<T>(name) : nullptr;
    if (!child) qxLog("P003Steps007", std::string("the ") + owner + " goes on without its " + name);
    return child;
}

// Playing the document's timelines on a node: a name with a colon sounds,
// "Aniend" calls the end.
void onTimelineEvents(QXActionTimeline* clone, const std::function<void()>& onAniend) {
    // The callback is captured by value because the events fire long after the caller has
    // returned.
    clone->setFrameEventCallback([onAniend](ze::EventFrame* frame) {
        if (!frame) return;
        const std::string& event = frame->getEvent();
        // The colon decides before the name is compared, so "Common:sfx_03" is played as a sound
        // and "Aniend", having none, reaches the second branch.
        if (event.find(':') != std::string::npos) {
            Common::sound.play(event);
        } else if (event == "Aniend" && onAniend) {
            onAniend();
        }
    });
}

} // namespace

// The part names both the folder and the end of the file name: part 2 of item 6 gives
// "clothes02/cloth06_clothes02.png" under kItemFolder.
std::string P003Steps007::partFile(int part, int number) {
    const std::string pp = twoDigits("clothes", part);
    return std::string(kItemFolder) + pp + "/" + twoDigits("cloth", number) + "_" + pp + ".png";
}

// Only a missing decoLayer makes the set-up fail. Everything else is logged and left null, so the
// methods below test each board layer, list, button, highlight and star before use.
bool P003Steps007::loadSceneResource() {
    decoLayer = game->findSceneLayer("decoLayer");
    if (!decoLayer) return false;
    buttonLayer = childOf<QXLayer>(decoLayer, "1stLayer", "dressing panel");
    photoLayer = game->findSceneLayer("photoLayer");
    photoButton = dynamic_cast<QXSprite*>(ZK::getSubNodeByJsonName(photoLayer, "photoSprite", sceneJson));
    if (!photoButton) qxLog("P003Steps007", "the dress-up goes on without its photo button photoSprite");
    // The four arrays run in parallel: index 0 is the glasses board, index 1 the clothes board.
    // createScollItems relies on the same order when it gives an item its kind.
    const char* layers[] = {"2ndLayer", "3rdLayer"};
    const char* buttons[] = {"glass", "cloth"};
    const char* highlights[] = {"glass_back", "cloth_back"};
    const char* stars[] = {"star_glass", "star_gloth"};
    for (int i = 0; i < 2; ++i) {
        P003_7Board& board = boards[i];
        board.boardLayer = childOf<QXLayer>(decoLayer, layers[i], "dressing panel");
        board.button = childOf<QXSprite>(buttonLayer, buttons[i], "dressing panel");
        board.highlight = childOf<QXSprite>(buttonLayer, highlights[i], "dressing panel");
        board.star = childOf<QXSprite>(buttonLayer, stars[i], "dressing panel");
        board.list = childOf<QXScrollLayer>(board.boardLayer, "decoScroll", layers[i]);
        board.open = false;
        // Caps the list entries createScollItems takes, and sets the room panelArrived reserves.
        board.itemCount = 6;
        if (board.highlight) board.highlight->setVisible(false);
        // The star's visibility is also the record that an item of this kind has been dressed.
        // addStart reads it, so it has to start hidden.
        if (board.star) board.star->setVisible(false);
    }
    // Both boards open at the same place.
    if (boards[0].boardLayer && boards[1].boardLayer) {
        // Both layers are looked up under decoLayer, so the position can be copied without
        // converting it.
        boards[1].boardLayer->setPosition(boards[0].boardLayer->getPosition());
        boards[1].boardLayer->setScaleX(boards[0].boardLayer->getScaleX());
        boards[1].boardLayer->setScaleY(boards[0].boardLayer->getScaleY());
        boards[1].boardLayer->setRotation(boards[0].boardLayer->getRotation());
    }
    return true;
}

// --- Entering -------------------------------------------------------------------------------------

void P003Steps007::stepsIn() {
    stepsBase::stepsIn();
    scaleLayer->stopAllActions();
    // The scale layer moves to its parent's origin and shrinks to 0.75 within the same second. The
    // panel starts only when both are done.
    scaleLayer->runAction(ze::Sequence::create(
        ze::Spawn::create(ze::MoveTo::create(1.0f, ze::Vec2()), ze::ScaleTo::create(1.0f, 0.75f)),
        ze::CallFunc::create([this] {
            Common::sound.play("Common:sfx_01");
            decoLayer->setVisible(true);
            ze::Node* parent = decoLayer->getParent();
            // The target is 68 left of the visible right edge, in world coordinates: with origin 0
            // and width 1024 that is x = 956. Only x is converted and used; the layer keeps its
            // own y.
            const ze::Vec2 right(visibleOrigin.x + visibleSize.width - 68, 0);
            const float x = parent ? parent->convertToNodeSpace(right).x : right.x;
            decoLayer->stopAllActions();
            InteractiveAnimation::move(decoLayer, ANI_MOVE_BACK_OUT, ze::Vec2(x, decoLayer->getPositionY()), 0, 0.5f,
                                       ze::Vec2(), 1.0f, nullptr, ze::CallFunc::create([this] { panelArrived(); }));
        })));
}

// Runs when the panel has stopped. The buttons and items get their handlers only here, so a touch
// during the slide starts no board and no drag.
void P003Steps007::panelArrived() {
    for (P003_7Board& board : boards) {
        QXSprite* button = board.button;
        if (!button) continue;
        button->setClickAble(true);
        button->noClickMoveEffect();
        button->setClickEffect(false);
        // The whole reaction happens in the touch-start question, which answers false each time,
        // so no click handler is set on these buttons.
        button->setOnTouchAble([this](ze::Node* node, QXTouchEvent* event) { return onControlSpriteTouchAble(node, event); });
    }
    // Pointers to these records are held by the callback of a flying copy, so the vector must not
    // grow after this set-up. With 6 + 6 items, 12 places are reserved and the push_backs never
    // reallocate.
    items.clear();
    // The records stay in place: callbacks find them by their sprites.
    items.reserve(static_cast<size_t>(boards[0].itemCount + boards[1].itemCount));
    createScollItems(0);
    createScollItems(1);
    placePhotoLayer();
    if (sceneJson->getAnimationDuration("photoIn") > 0) {
        const ze::Vec2 shift = toolTimelineShift();
        QXActionTimeline* timeline =
            sceneJson->playAnimationOnly("photoIn", true, false, nullptr, [this, shift](QXActionTimeline* clone) {
                // The same shift the base's tool timelines use, which ties the key positions to
                // the visible top right corner.
                clone->setPositionFrameOffset(shift);
                onTimelineEvents(clone, [this] { armPhoto(); });
            });
        if (!timeline) qxLog("P003Steps007", "the dress-up goes on without its timeline photoIn");
    } else {
        qxLog("P003Steps007", "the dress-up goes on without its timeline photoIn");
    }
    // A second way to arm the photo button, for when the timeline is missing or sends no "Aniend".
    // Whichever comes first does the work, and armPhoto ignores the other.
    runAction(ze::Sequence::create(ze::DelayTime::create(1.0f), ze::CallFunc::create([this] { armPhoto(); })));
}

// Works out a world position from the panel, lets the seat override its height, and converts the
// result to the parent's space only at the end.
void P003Steps007::placePhotoLayer() {
    if (!photoLayer) return;
    ze::Node* panel = buttonLayer ? buttonLayer->getChildByName("1stPanel") : nullptr;
    const float buttonHalf = photoButton ? photoButton->getContentSize().height * 0.5f : 0;
    ze::Vec2 place = worldOf(photoLayer);
    if (panel) {
        const ze::Vec2 world = worldOf(panel);
        // Half the panel's height is taken off its position, then the button's half height less 15
        // is added. A panel at y 500 with height 400 and a button of height 100 give 500 - 200 +
        // 35 = 335.
        place = ze::Vec2(world.x - 5, world.y - panel->getContentSize().height * 0.5f + (buttonHalf - 15));
    } else {
        qxLog("P003Steps007", "the photo button goes where it stands: no 1stPanel");
    }
    // With a seat in the scene only y is replaced, and x stays as the panel gave it. A seat at y
    // 300 with height 200 and a button half height of 50 give 300 - 100 + 50 + 80 = 330.
    if (ze::Node* seat = sceneJson->getSubSprite("seat"))
        place.y = worldOf(seat).y - seat->getContentSize().height * 0.5f + buttonHalf + 80;
    ze::Node* parent = photoLayer->getParent();
    photoLayer->setPosition(parent ? parent->convertToNodeSpace(place) : place);
    photoLayer->setVisible(true);
}

void P003Steps007::armPhoto() {
    // Called from the timeline's end and from the one-second delay; the flag keeps the second call
    // from setting the button up again.
    if (photoArmed || !photoButton) return;
    photoArmed = true;
    photoButton->setClickAble(true);
    photoButton->noClickMoveEffect();
    photoButton->setOnClick([this](ze::Node* node, QXTouchEvent* event) { onPhotoClicked(node, event); });
}

// Links the list's entries to records by position: entry n must hold a sprite named "deco" plus
// two digits, and n becomes the item number that later selects the pictures.
void P003Steps007::createScollItems(int index) {
    P003_7Board& board = boards[index];
    if (!board.list) return;
    int number = 0;
    for (QXScrollItem* listItem : board.list->getItems()) {
        // The number is raised before any check, so a missing item leaves a gap and does not
        // renumber the ones after it: without "deco02", the third entry is still number 3.
        if (++number > board.itemCount) break;
        ze::Node* content = listItem ? listItem->getContentNode() : nullptr;
        const std::string name = twoDigits("deco", number);
        QXSprite* sprite = content ? content->getChildByName<QXSprite>(name) : nullptr;
        if (!sprite) {
            qxLog("P003Steps007", "a dress-up list goes on without its item " + name);
            continue;
        }
        // The touch is passed on, so the scroll list can still be dragged with a finger that
        // starts on an item.
        sprite->setTouchSwallowsTouches(false);
        sprite->noClickMoveEffect();
        sprite->setRelativeMove(true);
        sprite->setOnTouchAble([this](ze::Node* node, QXTouchEvent* event) { return onScrollItemsTouch(node, event); });
        sprite->setOnWillMoveTo([this](ze::Node* node, QXTouchEvent* event) { return onScrollItmesMove(node, event); });
        sprite->setOnTouchEnded([this](ze::Node* node, QXTouchEvent* event) { onScollItemsTouchEnd(node, event); });
        // Saves the resting place, scale and rotation before any touch changes them. Each way back
        // into the list in onScollItemsTouchEnd reads these values.
        sprite->saveCurrentProperties();
        P003_7ScrollItem item;
        item.contentNode = content;
        item.itemSprite = sprite;
        item.list = board.list;
        item.kind = index == 1 ? P003_7ScrollItem::CLOTHES : P003_7ScrollItem::GLASSES;
        item.number = static_cast<int16_t>(number);
        items.push_back(item);
    }
}

// Returns a pointer into items, which holds as long as the vector is not refilled, or null for a
// node that is no item.
P003_7ScrollItem* P003Steps007::getItemsByTouchNode(ze::Node* node) {
    for (P003_7ScrollItem& item : items)
        if (item.itemSprite == node) return &item;
    return nullptr;
}

// The test on list matters: a board without a list holds null, and a null argument would otherwise
// match it.
P003_7Board* P003Steps007::getControlSpriteByScroll(QXScrollLayer* list) {
    for (P003_7Board& board : boards)
        if (list && board.list == list) return &board;
    return nullptr;
}

// A paused list is this step's sign that an item is out, flying or being dragged. The board
// buttons, the photo button and Next all refuse while it lasts.
bool P003Steps007::anyListPaused() const {
    for (const P003_7Board& board : boards)
        if (board.list && board.list->isScrollPaused()) return true;
    return false;
}

// --- The boards ------------------------------------------------------------------------------------

void P003Steps007::enableDeco(bool enabled) {
    if (decoLayer) decoLayer->setEnabled(enabled, true);
}

// The end callback is where callers clear busy and enable the panel again, so it is also called
// when no timeline can be played. Otherwise the boards would stay locked.
void P003Steps007::playBoard(P003_7Board& board, const char* name, const std::function<void()>& onAniend) {
    QXActionTimeline* timeline = nullptr;
    if (board.boardLayer && sceneJson->getAnimationDuration(name) > 0)
        timeline = sceneJson->playAnimationOnly(name, true, false, board.boardLayer,
                                                [onAniend](QXActionTimeline* clone) { onTimelineEvents(clone, onAniend); });
    if (timeline) return;
    qxLog("P003Steps007", std::string("the board goes on without its timeline ") + name);
    if (onAniend) onAniend();
}

// Closes the open board, opens the touched one, or does both in turn. The busy flag is set here
// and cleared by the last timeline's end, so further touches in between change nothing.
bool P003Steps007::onControlSpriteTouchAble(ze::Node* node, QXTouchEvent*) {
    if (busy || anyListPaused()) return false;
    P003_7Board* touched = nullptr;
    P003_7Board* open = nullptr;
    // One pass finds both the board whose button was touched and the open one, if there is one;
    // comparing the two picks the case below.
    for (P003_7Board& board : boards) {
        if (board.button == node) touched = &board;
        if (board.open) open = &board;
    }
    if (!touched) return false;
    busy = true;
    enableDeco(false);
    if (!open) {
        Common::sound.play("Common:sfx_03");
        playBoard(*touched, "boardIn", [this, touched] {
            if (touched->highlight) touched->highlight->setVisible(true);
            // Set only when the board has arrived, so onScrollItemsTouch refuses the items of a
            // board that is still moving.
            touched->open = true;
            enableDeco(true);
            busy = false;
        });
    } else if (open == touched) {
        if (open->boardLayer) open->boardLayer->stopAllActions();
        playBoard(*open, "boardOut", [this, open] {
            if (open->highlight) open->highlight->setVisible(false);
            open->open = false;
            enableDeco(true);
            busy = false;
        });
    } else {
        // The swap is nested: the second board starts only when the first is out. The old
        // highlight stays lit until the new board is in, so one button is marked throughout.
        playBoard(*open, "boardOut", [this, open, touched] {
            open->open = false;
            Common::sound.play("Common:sfx_03");
            playBoard(*touched, "boardIn", [this, open, touched] {
                if (open->highlight) open->highlight->setVisible(false);
                if (touched->highlight) touched->highlight->setVisible(true);
                touched->open = true;
                enableDeco(true);
                busy = false;
            });
        });
    }
    return false;
}

// --- The items ---------------------------------------------------------------------------------------

bool P003Steps007::onScrollItemsTouch(ze::Node* node, QXTouchEvent* event) {
    // An item may be picked up only on an open board whose list is not paused, which means one
    // item per list at a time.
    P003_7ScrollItem* item = getItemsByTouchNode(node);
    P003_7Board* board = item ? getControlSpriteByScroll(item->list) : nullptr;
    if (!board || !board->open || item->list->isScrollPaused()) return false;
    // The touch must lie within the list as well as on the sprite, which keeps out items scrolled
    // beyond the list's edge.
    if (!event || !event->touch || !item->list->containsTouchLocation(event->touch)) return false;
    node->stopAllActions();
    // The enlarged scale lasts until the touch ends, where each branch brings the saved scale
    // back.
    node->setScale(1.2f);
    return true;
}

// The answer tells whether the item follows the finger. It is false until the drag leaves the list
// to the left, and true on later moves, when the list is already paused.
bool P003Steps007::onScrollItmesMove(ze::Node* node, QXTouchEvent* event) {
    P003_7ScrollItem* item = getItemsByTouchNode(node);
    if (!item || !item->list || !event) return false;
    QXScrollLayer* list = item->list;
    if (list->isScrollPaused() || !event->isDragOutLeft(20, 50, 10)) return list->isScrollPaused();
    Common::sound.play("Common:sfx_02");
    // From here the item counts as out: the pause stops the scrolling, makes later moves return
    // true and leads the touch end into the drop branches.
    list->pauseScroll();
    // Without this, letting go could be taken for a tap and send a copy flying.
    event->setIsClick(false);
    node->stopAllActions();
    ze::Node* parent = node->getParent();
    const ze::Vec2 finger = parent ? parent->convertToNodeSpace(touchWorld(event)) : touchWorld(event);
    InteractiveAnimation::move(node, ANI_MOVE_EASE, finger, 0, 0.1f, ze::Vec2(), 1.0f);
    QXSprite* sprite = item->itemSprite;
    // The item itself stays a child of the list, so a clone in the scene, one level above the deco
    // layer, is what the player sees. It follows the item, which goes on moving with the finger.
    if (QXBase* clone = sprite->cloneToNode(sceneJson, 200, false, true)) {
        clone->followNode(node, ze::Vec2(), true, true);
        // The touch end finds the clone through this reference, to fade or remove it.
        sprite->setUserRef(clone->nodeInstance());
        if (decoLayer) clone->nodeInstance()->setLocalZOrder(decoLayer->getLocalZOrder() + 1);
    }
    node->setVisible(false);
    return false;
}

// Ends a touch in one of four ways: a tap sends a copy to the lion, an item still in its list
// settles back, one dropped on the lion dresses it, and one dropped elsewhere returns.
void P003Steps007::onScollItemsTouchEnd(ze::Node* node, QXTouchEvent* event) {
    node->stopAllActions();
    P003_7ScrollItem* item = getItemsByTouchNode(node);
    if (!item || !item->list || !event) return;
    QXSprite* sprite = item->itemSprite;
    QXScrollLayer* list = item->list;
    const int number = item->number;
    const int kind = item->kind;

    if (event->isClick()) {
        // A tap: a copy flies from the item onto the lion.
        list->pauseScroll();
        QXSprite* copy = QXSprite::create(sprite->getSpriteFileName());
        // The copy takes over the enlarged scale of the touch, while the item in the list goes
        // back to its saved scale at once.
        const float scaleX = sprite->getScaleX(), scaleY = sprite->getScaleY();
        sprite->restoreSavedScale();
        // The list was paused above, so it must be released here too, or the panel's buttons and
        // Next would go on refusing.
        if (!copy || !lion) {
            list->resumeScroll();
            return;
        }
        copy->setScaleX(scaleX);
        copy->setScaleY(scaleY);
        sceneJson->addChild(copy, lion->getLocalZOrder() + 6);
        // With a deco layer this replaces the order given by addChild, so the copy starts in front
        // of the panel it leaves.
        if (decoLayer) copy->setLocalZOrder(decoLayer->getLocalZOrder() + 1);
        copy->setPosition(sceneJson->convertToNodeSpace(worldOf(sprite)));
        const ze::Vec2 target = sceneJson->convertToNodeSpace(lion->getBoneWorldPosition(dressBone(kind)));
        // The clothes change only when the copy lands after one second. Until then the list stays
        // paused, so neither the photo nor Next can come between.
        InteractiveAnimation::move(copy, ANI_MOVE_EASE_MEDIUM, target, 0, 1.0f, ze::Vec2(), 0.5f, nullptr,
                                   ze::CallFunc::create([this, copy, list, item, number, kind] {
                                       changClothes(number, kind);
                                       // The bone is asked again because the lion may have moved
                                       // it during the flight.
                                       addClothesEmitter(lion->getBoneWorldPosition(dressBone(kind)));
                                       modelPlayDressAnimation();
                                       list->resumeScroll();
                                       copy->removeFromParentAndCleanup(true);
                                       addStart(item);
                                   }));
        return;
    }
    if (!list->isScrollPaused()) {
        // The item never left the list.
        sprite->runAction(ze::Spawn::create(ze::RotateTo::create(0.1f, sprite->getSavedRotation()),
                                            ze::ScaleTo::create(0.1f, sprite->getSavedScaleX(), sprite->getSavedScaleY())));
        InteractiveAnimation::move(sprite, ANI_MOVE_EASE, sprite->getSavedPosition(), 0, 0.1f, ze::Vec2(), 1.0f);
        return;
    }
    // Disabled until the way back is finished, so the item cannot be grabbed halfway. Both
    // branches below enable it again in their last callback.
    sprite->setEnabled(false, false);
    auto* clone = dynamic_cast<ze::Node*>(sprite->getUserRef());
    if (touchInSkeletonAllBox(node, event)) {
        // Dropped on the lion: dressed at once; the item comes back into the list.
        ze::RefPtr<ze::Node> keep(clone);
        // The item lets go of its clone here. The RefPtr above keeps a reference across this line,
        // as the clone is still needed for the fade below.
        sprite->setUserRef(nullptr);
        changClothes(number, kind);
        addClothesEmitter(lion->getBoneWorldPosition(dressBone(kind)));
        Common::sound.play("P003:sfx_11");
        modelPlayDressAnimation();
        addStart(item);
        // The hidden item jumps to its saved place before it is shown, then fades in. The list
        // resumes only after that, 0.3 s later.
        ze::CallFunc* back = ze::CallFunc::create([sprite, list] {
            sprite->restoreSavedPosition();
            sprite->restoreSavedScale();
            sprite->setVisible(true);
            sprite->setOpacity(0);
            sprite->runAction(ze::Sequence::create(ze::FadeIn::create(0.3f), ze::CallFunc::create([sprite, list] {
                                                       sprite->setEnabled(true, false);
                                                       list->resumeScroll();
                                                       list->updateScrollPosition(0, 0);
                                                   })));
        });
        // Without a clone there is nothing to fade, so the item runs the return itself; skipping
        // it would leave the item hidden and the list paused.
        if (clone)
            InteractiveAnimation::hide(clone, ANI_HIDE_FADE, 0, 1.0f, ze::Vec2(-9999, -9999), true, nullptr, back);
        else
            sprite->runAction(back);
        return;
    }
    // Dropped beside the lion: back into the list, nothing dressed.
    sprite->runAction(ze::Spawn::create(ze::RotateTo::create(0.2f, sprite->getSavedRotation()),
                                        ze::ScaleTo::create(0.2f, sprite->getSavedScaleX(), sprite->getSavedScaleY())));
    // The clone still follows the hidden item, so moving the item home brings the clone along. On
    // arrival the clone is removed and the item takes its place.
    InteractiveAnimation::move(sprite, ANI_MOVE_EASE, sprite->getSavedPosition(), 0, 0.2f, ze::Vec2(), 1.0f, nullptr,
                               ze::CallFunc::create([sprite, list] {
                                   if (auto* follower = dynamic_cast<ze::Node*>(sprite->getUserRef()))
                                       follower->removeFromParentAndCleanup(true);
                                   sprite->setUserRef(nullptr);
                                   sprite->setVisible(true);
                                   sprite->setEnabled(true, false);
                                   sprite->restoreSavedScale();
                                   list->resumeScroll();
                                   list->updateScrollPosition(0, 0);
                               }));
}

bool P003Steps007::touchInSkeletonAllBox(ze::Node*, QXTouchEvent* event) {
    return touchInLionBoxes(event, ze::Vec2());
}

// --- Dressing ------------------------------------------------------------------------------------------

void P003Steps007::changClothes(int number, int kind) {
    if (!lion) return;
    if (kind == P003_7ScrollItem::CLOTHES) {
        for (int part = 1; part <= 3; ++part)
            lion->setSlotTexture(twoDigits("clothes", part), partFile(part, number), "RGBA8888");
        // Only item 6 has a fourth part. For the others the slot gets the empty picture, or the
        // part of a previously worn item 6 would stay visible.
        lion->setSlotTexture("clothes04", number == 6 ? partFile(4, number) : kEmptyPart4, "RGBA8888");
    } else {
        lion->setSlotTexture("clothes05", partFile(5, number), "RGBA8888");
    }
    Common::sound.play(QXUtils::randomInt(2) == 1 ? "Lion:tone" : "Lion:cool");
}

// The effect hangs on the lion's parent, so the world point is converted to that space, and its
// order is counted from the lion's own.
void P003Steps007::addClothesEmitter(const ze::Vec2& world) {
    ze::Node* parent = lion ? lion->getParent() : nullptr;
    if (!parent) return;
    ParticleEffectEx* effect = ParticleEffectEx::create("particles/correct03.plist");
    if (!effect) return;
    effect->setAutoRemoveOnFinish(true);
    effect->setPosition(parent->convertToNodeSpace(world));
    parent->addChild(effect, lion->getLocalZOrder() + 5);
}

void P003Steps007::modelPlayDressAnimation() {
    // A reaction already running on track 0 is not cut short by the next item; only the sound
    // below is played again.
    const std::string playing = lion ? lion->getPlayingAnimationName(0) : std::string();
    if (playing != "aniEnjoy1" && playing != "aniEnjoy2" && playing != "aniEnjoy3" && playing != "aniFinish" &&
        playing != "aniCool") {
        // The second draw is made only when the first fails, and "aniCool" is left for when both
        // do.
        if (ZK::random_probability(3, 9))
            mainModePlayAnimation("aniFinish", true, false, 0);
        else if (ZK::random_probability(1, 2))
            mainModePlayAnimation("aniEnjoy", true, false, 0);
        else
            mainModePlayAnimation("aniCool", true, false, 0);
    }
    Common::sound.play("Lion:cool");
}

// Lights the star of the item's kind the first time; later items of that kind skip the effect. The
// check for Next follows either way.
void P003Steps007::addStart(P003_7ScrollItem* item) {
    P003_7Board* board = item ? getControlSpriteByScroll(item->list) : nullptr;
    if (!board || !board->star) return;
    QXSprite* star = board->star;
    if (!star->isVisible()) {
        if (ParticleEffectEx* effect = ParticleEffectEx::create("particles/star.plist")) {
            effect->setAutoRemoveOnFinish(true);
            effect->setPosition(sceneJson->convertToNodeSpace(worldOf(star)));
            sceneJson->addChild(effect, (decoLayer ? decoLayer->getLocalZOrder() : 0) + 5);
        }
        star->setVisible(true);
        if (commonJson) commonJson->playAnimationOnly("starIn", true, false, star);
        // The particle file has sounded "Effect:star" already; the second one is the star's own.
        Common::sound.play("Effect:star");
    }
    // A board without its star never counts as lit, so Next needs both stars to exist and to be
    // visible.
    const bool bothLit = boards[0].star && boards[0].star->isVisible() && boards[1].star && boards[1].star->isVisible();
    if (!bothLit) return;
    addNextButton();
    enableNextButton(true);
    showNextButton(true);
}

// --- The photo ----------------------------------------------------------------------------------------

void P003Steps007::onPhotoClicked(ze::Node*, QXTouchEvent*) {
    if (anyListPaused() || !photoButton) return;
    Common::sound.play("Common:sfx_02");
    // Stays disabled after this method returns; onSnapshotClosed enables it again.
    photoButton->setEnabled(false, true);
    if (photoLayer) photoLayer->setVisible(false);
    decoLayer->setVisible(false);
    showSnapshot(nullptr);
    if (photoLayer) photoLayer->setVisible(true);
    decoLayer->setVisible(true);
}

// Answers true only for this step's own number, after giving the photo button back.
bool P003Steps007::onSnapshotClosed(int currentStep) {
    if (currentStep != stepNumber) return false;
    if (photoButton) photoButton->setEnabled(true, true);
    return true;
}

// --- Next and the end -----------------------------------------------------------------------------------

bool P003Steps007::nextCallBack(int currentStep) {
    // The refusal comes before anything is changed, so Next can simply be pressed again once the
    // item is home.
    if (!P003StepsBase::nextCallBack(currentStep) || anyListPaused()) return false;
    enableNextButton(false);
    disableBack();
    enableDeco(false);
    if (photoButton) photoButton->setEnabled(false, true);
    if (photoLayer) InteractiveAnimation::hide(photoLayer, ANI_HIDE_FADE, 0, 1.0f, ze::Vec2(-9999, -9999), false);
    // The button handler lets one board be open at a time, so finding the first open one is
    // enough.
    P003_7Board* open = boards[1].open ? &boards[1] : boards[0].open ? &boards[0] : nullptr;
    if (!open) {
        toolOutAciton();
        return true;
    }
    if (open->boardLayer) open->boardLayer->stopAllActions();
    // The panel leaves only after the board has closed; with no open board it leaves at once,
    // above.
    playBoard(*open, "boardOut", [this, open] {
        if (open->highlight) open->highlight->setVisible(false);
        open->open = false;
        toolOutAciton();
    });
    return true;
}

void P003Steps007::toolOutAciton() {
    ze::Node* parent = decoLayer->getParent();
    // One panel width beyond the visible right edge: with origin 0, width 1024 and a panel 200
    // wide, the target is x = 1224.
    const ze::Vec2 out(visibleOrigin.x + visibleSize.width + decoLayer->getContentSize().width, 0);
    const float x = parent ? parent->convertToNodeSpace(out).x : out.x;
    decoLayer->stopAllActions();
    if (QXButton* next = getNextButton())
        InteractiveAnimation::hide(next, ANI_HIDE_FADE, 0, 1.0f, ze::Vec2(-9999, -9999), false);
    playNoseEffect("particles/change02.plist");
    InteractiveAnimation::move(decoLayer, ANI_MOVE_BACK_IN, ze::Vec2(x, decoLayer->getPositionY()), 0, 0.5f,
                               ze::Vec2(), 1.0f);
    // The two seconds outlast the panel's half-second exit. The game over call follows the start
    // of "aniEnd" directly and does not wait for its end.
    runAction(ze::Sequence::create(ze::DelayTime::create(2.0f), ze::CallFunc::create([this] {
                                       mainModePlayAnimation("aniEnd", false, false, 0);
                                       if (game) game->gameOver();
                                   })));
}

// Chains the three parts of the enjoy animation: each is played without a loop, and its completion
// starts the next. After "aniEnjoy3", as for other names, it returns false.
bool P003Steps007::mainModelComplete(const std::string& name, QXSkeletonAnimation* skeleton, int currentStep,
                                     int track, int loopCount) {
    P003StepsBase::mainModelComplete(name, skeleton, currentStep, track, loopCount);
    if (currentStep != stepNumber) return false;
    if (name == "aniEnjoy1") {
        mainModePlayAnimation("aniEnjoy2", false, false, 0);
        return true;
    }
    if (name == "aniEnjoy2") {
        mainModePlayAnimation("aniEnjoy3", false, false, 0);
        return true;
    }
    return false;
}

void P003Steps007::stepsOut() { stepsBase::stepsOut(); }
