// P002: the item bars. An item is used by a tap (a copy flies to the peacock)
// or by dragging it out of its bar to the left and dropping it on its target;
// while it is dragged the list pauses, a follower copy stays under the finger
// and a faint ghost copy in the bar. Then what each of the six steps changes
// on the peacock: the wall, the feathers, their pattern, the crest, the cloth
// slots and the decoration.
#include <cstdio>

#include "engine/anim/Skeleton.h"
#include "engine/render/Sprite.h"
#include "engine/scene/actions/Actions.h"
#include "engine/scene/Touch.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLog.h"
#include "framework/QXScrollLayer.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "games/p002/P002.h"
#include "helpers/ParticleEffectEx.h"
#include "shell/core/Common.h"

namespace {

// The number goes through a 16-byte buffer, and snprintf cuts anything longer. The format sets the
// padding: numbered("image_", 3, "%03d") gives "image_003", which must match the child names and
// picture files exactly.
std::string numbered(const char* prefix, int n, const char* format) {
    char text[16];
    std::snprintf(text, sizeof text, format, n);
    return prefix + std::string(text);
}

// A missing event or touch gives the default point instead of a crash, so callers can convert the
// result unchecked.
ze::Vec2 touchWorld(const QXTouchEvent* event) {
    return event && event->touch ? event->touch->getLocation() : ze::Vec2();
}

} // namespace

// --- Touches ----------------------------------------------------------------------------------------

bool P002::onItemTouchAble(Bar bar, QXSprite* icon, QXTouchEvent* event) {
    QXScrollLayer* scroll = scrolls[bar];
    if (bar == BAR_FUR && icon->isEnabled()) icon->setScale(icon->getSavedScale() * 1.2f);
    // A paused list is the sign that an item of this bar is being dragged or is still gliding
    // back, so a second item cannot be picked up until clearDragLeftovers resumes the list.
    if (!icon->isEnabled() || !scroll || scroll->isScrollPaused()) return false;
    // The touch must lie within the list's own area as well as on the icon, since an icon may be
    // scrolled partly out of it.
    if (!event->touch || !scroll->containsTouchLocation(event->touch)) return false;
    icon->setScale(icon->getSavedScale() * 1.2f);
    return true;
}

// Works in two phases told apart by the pause state of the list. Until the finger has pulled far
// enough to the left the list goes on scrolling; the move that passes that test pauses it and sets
// up the copies, and later moves carry the hidden icon along. Every path returns false, and the
// icon is positioned here by hand.
bool P002::onItemWillMoveTo(Bar bar, QXSprite* icon, ze::Node* target, QXTouchEvent* event) {
    if (!icon->isEnabled()) return false;
    QXScrollLayer* scroll = scrolls[bar];
    if (!scroll) return false;
    QXBase* owner = QXBase::convertToQXBase(target);
    // The click flag is what onItemTouchEnded reads to tell a tap from a move. BAR_FUR has no tap
    // action, so there it is cleared only once a real drag begins.
    if (bar != BAR_FUR && owner) owner->setIsClick(false);
    const ze::Vec2 world = touchWorld(event);
    ze::Node* parent = icon->getParent();
    if (!scroll->isScrollPaused()) {
        if (!event->isDragOutLeft(20, 50, 10)) return false;
        if (bar == BAR_FUR && owner) owner->setIsClick(false);
        // From here on the pause doubles as the "drag in progress" flag for the touch, move and
        // release handlers.
        scroll->pauseScroll();
        Common::sound.play("Common:sfx_02");
        if (sceneJson) {
            // The follower is a child of the scene and not of the list, so it can be drawn over
            // the peacock while the icon stays in its own parent.
            if (QXBase* follower = icon->cloneToNode(sceneJson, 900, false, true)) {
                follower->followNode(icon, ze::Vec2(), true, true);
                dragFollower = follower->nodeInstance();
            }
        }
        if (parent) {
            // The very low z-order puts the ghost behind its siblings, and opacity 100 of 255
            // makes it faint. It marks the place the icon will return to.
            if (QXBase* ghost = icon->cloneToNode(parent, -99999, false, true)) {
                ghost->setOpacityAndChildren(100);
                dragGhost = ghost->nodeInstance();
            }
        }
        // The icon is hidden but stays the real dragged object: the follower is tied to it, and
        // its rectangle decides what the drop hits.
        icon->setVisible(false);
        if (parent) icon->setPosition(parent->convertToNodeSpace(world));
        return false;
    }
    if (parent) icon->setPosition(parent->convertToNodeSpace(world));
    if (QXBase* follower = QXBase::convertToQXBase(dragFollower.get()))
        follower->followNode(icon, ze::Vec2(), true, true);
    // Crest and decoration swell while the icon overlaps them. That scale is more than an effect:
    // dropHits reads it on release to decide whether the drop counts, so both places must use the
    // same 1.2.
    QXSprite* grown = bar == BAR_HEAD ? crest : bar == BAR_DECO ? decoration : nullptr;
    if (grown) {
        const bool over = icon->getContentRectInWorld().intersectsRect(grown->getContentRectInWorld());
        grown->setScale(over ? 1.2f : 1.0f);
    }
    if (bar == BAR_FUR) captureFeather(world);
    return false;
}

// The first feather under the finger is taken while none is; one the finger
// has left is let go.
void P002::captureFeather(const ze::Vec2& world) {
    // The hit area is the child "judgeRect", not the whole feather picture; a copy without that
    // child cannot be captured.
    auto contains = [&world](QXSprite* copy) {
        auto* judge = dynamic_cast<QXBase*>(copy->getChildByName("judgeRect"));
        return judge && judge->getContentRectInWorld().containsPoint(world);
    };
    for (QXSprite* copy : featherCopies) {
        // Each feather not under the finger is put back to normal size on every move, which also
        // shrinks one that has just been left.
        if (!contains(copy)) {
            copy->setScale(1.0f);
        } else if (!capturedFeather) {
            capturedFeather = copy;
            copy->setScale(1.2f);
        }
    }
    // This runs after the loop, so a finger sliding straight from one feather to another frees the
    // first in this call and takes the second on the next move.
    if (capturedFeather && !contains(capturedFeather)) capturedFeather = nullptr;
}

// Sorts a release into three cases: a disabled icon is ignored apart from re-enabling one of
// BAR_FUR, a list that is not paused means a tap or a scroll, and a paused list means the end of a
// drag.
void P002::onItemTouchEnded(Bar bar, QXSprite* icon, ze::Node* target, QXTouchEvent*) {
    if (!icon->isEnabled()) {
        if (bar == BAR_FUR) icon->setEnabled(true, true);
        return;
    }
    // Takes back the growth given in onItemTouchAble, for taps and drags alike.
    icon->restoreSavedScale(0);
    QXScrollLayer* scroll = scrolls[bar];
    if (!scroll) return;
    QXBase* owner = QXBase::convertToQXBase(target);
    if (!scroll->isScrollPaused()) {
        // The flag survives only if no move event cleared it, so a release after scrolling the
        // list uses nothing.
        if (bar != BAR_FUR && owner && owner->isClick()) flyTapCopy(bar, icon);
        return;
    }
    if (bar == BAR_FUR) {
        QXSprite* feather = capturedFeather;
        // Emptied before the feather is used, so the next drag starts with none captured.
        capturedFeather = nullptr;
        if (feather) {
            // The icon goes back into its bar at once and the list resumes before the feather is
            // changed; the icon itself is not used up and can colour further feathers.
            icon->restoreSavedPosition(0);
            icon->restoreSavedRotation(0);
            clearDragLeftovers(bar, icon, true);
            applyFeather(icon, feather);
        } else {
            restoreSprite(scroll, icon);
        }
        checkAllFeathers();
        return;
    }
    const bool hit = dropHits(bar, icon);
    // A BAR_MARK item that misses is put straight back without the glide the other bars show, and
    // applyItem is skipped.
    if (hit || bar == BAR_MARK) {
        icon->restoreSavedPosition(0);
        icon->restoreSavedRotation(0);
        clearDragLeftovers(bar, icon, true);
        if (hit) applyItem(bar, icon, false);
        return;
    }
    restoreSprite(scroll, icon);
}

// Two kinds of test: the first three bars compare rectangles at the moment of release, while crest
// and decoration rely on the scale left by the last move. BAR_FUR is settled by the captured
// feather and does not come here.
bool P002::dropHits(Bar bar, QXSprite* icon) {
    switch (bar) {
    case BAR_WALLPAPER:
    case BAR_MARK:
    case BAR_CLOTH:
        return peacock && icon->getContentRectInWorld().intersectsRect(peacock->getContentRectInWorld());
    // Comparing floats for equality works here because the scale was set from the same literal
    // 1.2f in onItemWillMoveTo.
    case BAR_HEAD: return crest && crest->getScale() == 1.2f;
    case BAR_DECO: return decoration && decoration->getScale() == 1.2f;
    default: return false;
    }
}

// Glides a missed icon home in 0.3 seconds. The icon is disabled for the flight and the list stays
// paused until the final callback, so no other drag can share the single follower and ghost.
void P002::restoreSprite(QXScrollLayer* scroll, QXSprite* icon) {
    icon->setEnabled(false, false);
    icon->stopAllActions();
    const Bar bar = scroll == scrolls[BAR_FUR] ? BAR_FUR : BAR_WALLPAPER;
    icon->runAction(ze::Sequence::create(
        ze::Spawn::create(ze::MoveTo::create(0.3f, icon->getSavedPosition()),
                          ze::ScaleTo::create(0.3f, icon->getSavedScaleX(), icon->getSavedScaleY()),
                          ze::RotateTo::create(0.3f, icon->getSavedRotation())),
        ze::CallFunc::create([this, bar, icon] { clearDragLeftovers(bar, icon, true); })));
}

// The common end of drags and tap flights. Without a follower or ghost, as after a tap, it just
// shows the icon and resumes the list. The flag enable is false for taps, where the icon was not
// disabled on its own but with the whole scene.
void P002::clearDragLeftovers(Bar, QXSprite* icon, bool enable) {
    if (ze::Node* follower = dragFollower.get()) follower->removeFromParent();
    dragFollower = nullptr;
    if (ze::Node* ghost = dragGhost.get()) ghost->removeFromParent();
    dragGhost = nullptr;
    icon->setVisible(true);
    if (enable) icon->setEnabled(true, false);
    // The icon's own list: it is the scroll above the icon's item.
    ze::Node* item = icon->getParent();
    // An icon may sit inside a list item or directly in the list, so the grandparent is tried
    // first and then the parent.
    auto* scroll = dynamic_cast<QXScrollLayer*>(item ? item->getParent() : nullptr);
    if (!scroll) scroll = dynamic_cast<QXScrollLayer*>(item);
    if (scroll) {
        scroll->resumeScroll();
        scroll->updateScrollPosition(0, 0);
    }
}

// A tap needs both the scene and the peacock; without either it changes nothing. The item takes
// effect when the copy lands, not when the finger lifts.
void P002::flyTapCopy(Bar bar, QXSprite* icon) {
    if (!sceneJson || !peacock) return;
    auto* copy = dynamic_cast<QXSprite*>(icon->clone(false, true));
    if (!copy) return;
    sceneJson->addChild(copy, 900);
    // The icon's place is taken through world space because the two parents differ; the copy
    // therefore starts right over the icon.
    copy->setPosition(sceneJson->convertToNodeSpace(icon->getParent()->convertToWorldSpace(icon->getPosition())));
    // The whole scene ignores touches during the flight, so a second tap cannot start another copy
    // before this one has been applied.
    sceneJson->setEnabled(false, true);
    // Landing points as offsets from the peacock's position, indexed by Bar; the entries must stay
    // in the order of that enum.
    static const ze::Vec2 kTapPoints[BAR_COUNT] = {ze::Vec2(0, 200),  ze::Vec2(),     ze::Vec2(100, 200),
                                                   ze::Vec2(-50, 150), ze::Vec2(0, 0), ze::Vec2(0, 120)};
    const ze::Vec2 to = peacock->getPosition() + kTapPoints[bar];
    std::vector<ze::FiniteTimeAction*> list;
    list.push_back(ze::MoveTo::create(0.5f, to));
    // The wallpaper copy fades for another half second after arriving, so it is applied after 1
    // second and the other items after 0.5.
    if (bar == BAR_WALLPAPER) list.push_back(ze::FadeOut::create(0.5f));
    // The item is read from the icon, not from the copy, so the copy can be dropped in the same
    // callback.
    list.push_back(ze::CallFunc::create([this, bar, icon, copy] {
        if (sceneJson) sceneJson->setEnabled(true, true);
        applyItem(bar, icon, true);
        copy->removeFromParent();
        clearDragLeftovers(bar, icon, false);
        icon->restoreSavedPosition(0);
    }));
    copy->runAction(ze::Sequence::create(list));
}

// --- What each item changes --------------------------------------------------------------------------

void P002::applyItem(Bar bar, QXSprite* icon, bool tap) {
    // The tap flag matters to crest and decoration alone: a drag has swollen them and they must
    // shrink back. Feathers are handled by applyFeather instead, since they need to know which
    // feather was hit.
    switch (bar) {
    case BAR_WALLPAPER: applyWallpaper(icon); break;
    case BAR_MARK: applyPattern(icon); break;
    case BAR_HEAD: applyCrest(icon, tap); break;
    case BAR_CLOTH: applyCloth(icon); break;
    case BAR_DECO: applyDecoration(icon, tap); break;
    default: break;
    }
}

void P002::applyWallpaper(QXSprite* icon) {
    const int t = icon->getTag();
    // Kept because initMagezinePopLayer builds the cover's background from the same number.
    chosenWallpaper = t;
    if (wallLayer) {
        for (int i = 1; i <= 4; ++i) {
            auto* piece = wallLayer->getChildByName<QXSprite>(numbered("image_", i, "%03d"));
            if (!piece) continue;
            piece->setVisible(true);
            // With tag 2 and piece 3 the file is "game/p002_makeUp/wall/image02_003.png". A
            // missing piece is skipped and the others still change.
            piece->loadSpriteTexture(numbered("game/p002_makeUp/wall/image", t, "%02d") +
                                         numbered("_", i, "%03d") + ".png",
                                     false, true);
        }
    }
    completeStep(BAR_WALLPAPER);
    reactToItem(BAR_WALLPAPER, icon, ze::Vec2());
}

// Copies the picture of the icon and, where both have a "spot", the spot's picture and the colour
// the wheel gave it.
void P002::applyFeather(QXSprite* icon, QXSprite* feather) {
    feather->loadSpriteTexture(icon->getSpriteFileName(), false, true);
    auto* from = icon->getChildByName<QXSprite>("spot");
    auto* to = feather->getChildByName<QXSprite>("spot");
    if (from && to) {
        to->loadSpriteTexture(from->getSpriteFileName(), false, true);
        to->setColor(from->getColor());
    }
    // Full opacity is also the record that this feather is done; checkAllFeathers looks at nothing
    // else.
    feather->setOpacityAndChildren(255);
    feather->setScale(1.0f);
    Common::sound.play("P002:sfx_10");
    const ze::Rect rect = feather->getContentRectInWorld();
    playBurst("particles/correct02.plist", ze::Vec2(rect.getMidX(), rect.getMidY()));
    if (peacock) peacock->playAnimation("aniFunny", false, 6);
}

void P002::checkAllFeathers() {
    // With no feathers the loop below would find nothing unfinished and complete the step, so an
    // empty list leaves first.
    if (featherCopies.empty()) return;
    for (QXSprite* copy : featherCopies)
        if (copy->getOpacity() != 255) return;
    Common::sound.play("P002:sfx_09");
    if (peacock) {
        peacock->playAnimation("aniUnfold", false, 5);
        const ze::Rect rect = peacock->getContentRectInWorld();
        playBurst("particles/correct03.plist", ze::Vec2(rect.getMidX(), rect.getMidY()));
    }
    completeStep(BAR_FUR);
    addAndEnableNext();
}

void P002::applyPattern(QXSprite* icon) {
    for (QXSprite* pattern : patternSprites) {
        pattern->setVisible(true);
        pattern->loadSpriteTexture(icon->getSpriteFileName(), false, true);
    }
    completeStep(BAR_MARK);
    reactToItem(BAR_MARK, icon, ze::Vec2());
}

// Does not go through reactToItem: the crest has no comparison with the wished picture, so this
// method offers Next and plays the reaction itself.
void P002::applyCrest(QXSprite* icon, bool tap) {
    if (crest) {
        crest->loadSpriteTexture(icon->getSpriteFileName(), false, true);
        auto* from = icon->getChildByName<QXSprite>("spot");
        auto* to = crest->getChildByName<QXSprite>("spot");
        if (from && to) {
            to->loadSpriteTexture(from->getSpriteFileName(), false, true);
            to->setColor(from->getColor());
        }
        crest->setOpacity(255);
        // Only a drag over the crest has enlarged it; a tap leaves the scale as it was.
        if (!tap) crest->setScale(1.0f);
    }
    completeStep(BAR_HEAD);
    addAndEnableNext();
    ze::Rect rect;
    if (tap) {
        if (peacock) peacock->playAnimation("aniFunny", false, 6);
        Common::sound.play("Peacock:tone");
        if (crest) rect = crest->getContentRectInWorld();
    } else {
        rect = icon->getContentRectInWorld();
    }
    playBurst("particles/correct01.plist", ze::Vec2(rect.getMidX(), rect.getMidY()));
}

// Spreads one item over up to four slots of the skeleton. The item's own picture is required for
// "clothes02"; the other three slots keep their former texture if the matching child is missing.
void P002::applyCloth(QXSprite* icon) {
    if (peacock) {
        auto* up = icon->getChildByName<QXSprite>("clothUp");
        auto* colour = icon->getChildByName<QXSprite>("clothColor");
        // This part hangs under "clothColor", not under the icon, so it can be found only when
        // that child exists.
        auto* colourUp = colour ? colour->getChildByName<QXSprite>("colorUp") : nullptr;
        if (up) peacock->setSlotTexture("clothes01", up->getSpriteFileName(), "RGBA8888");
        peacock->setSlotTexture("clothes02", icon->getSpriteFileName(), "RGBA8888");
        if (colour) peacock->setSlotTexture("clothes01c", colour->getSpriteFileName(), "RGBA8888");
        if (colourUp) peacock->setSlotTexture("clothes01cs", colourUp->getSpriteFileName(), "RGBA8888");
        if (colour) {
            if (ze::Slot* slot = peacock->findSlot("clothes01c")) {
                const ze::Color3B c = colour->getColor();
                // The sprite holds colours as bytes and the slot as fractions, so 51 becomes 0.2
                // and 255 becomes 1. The slot's alpha is left alone.
                slot->color.r = c.r / 255.0f;
                slot->color.g = c.g / 255.0f;
                slot->color.b = c.b / 255.0f;
            }
        }
    }
    Common::sound.play("P002:sfx_03");
    completeStep(BAR_CLOTH);
    reactToItem(BAR_CLOTH, icon, ze::Vec2());
}

void P002::applyDecoration(QXSprite* icon, bool tap) {
    ze::Rect rect = icon->getContentRectInWorld();
    if (decoration) {
        decoration->loadSpriteTexture(icon->getSpriteFileName(), false, true);
        // The suffix is applied to the picture just loaded, so these two calls must stay in this
        // order.
        decoration->loadSpriteTextureAddSuffix("_", "s", false);
        decoration->setOpacity(255);
        if (!tap) decoration->setScale(1.0f);
        if (tap) rect = decoration->getContentRectInWorld();
    }
    Common::sound.play("P002:sfx_03");
    completeStep(BAR_DECO);
    reactToItem(BAR_DECO, icon, ze::Vec2(rect.getMidX(), rect.getMidY()));
}

// The shared ending for wallpaper, pattern, cloth and decoration. A bar with user tag 1 compares
// the item's tag with the wished picture and calls showTarget or hideCorrect; any other bar
// accepts every item and offers Next.
void P002::reactToItem(Bar bar, QXSprite* icon, const ze::Vec2& burstAt) {
    QXLayer* layer = bars[bar];
    if (!layer || layer->getUserTag() != 1) {
        addAndEnableNext();
        if (peacock) peacock->playAnimation("aniFunny", false, 6);
        Common::sound.play("Peacock:tone");
    } else if (wishedPicture && wishedPicture->getTag() == icon->getTag()) {
        showTarget();
    } else {
        hideCorrect();
    }
    ze::Vec2 at = burstAt;
    // Three of the callers pass an empty point, which is replaced here by the middle of the
    // peacock; the decoration keeps the point it gave.
    if (bar != BAR_DECO && peacock) {
        const ze::Rect rect = peacock->getContentRectInWorld();
        at = ze::Vec2(rect.getMidX(), rect.getMidY());
    }
    playBurst("particles/correct01.plist", at);
}

// An effect that cannot be created is simply left out. Each burst removes itself when it has
// finished, otherwise one node per use would pile up in the scene.
void P002::playBurst(const std::string& file, const ze::Vec2& world) {
    if (!sceneJson) return;
    ParticleEffectEx* burst = ParticleEffectEx::create(file);
    if (!burst) return;
    burst->setAutoRemoveOnFinish(true);
    burst->setPosition(sceneJson->convertToNodeSpace(world));
    sceneJson->addChild(burst, 900);
}
