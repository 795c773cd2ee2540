// P003Steps004: the knife cuts the long mane out of the pieces' render
// textures through one canvas per piece, and a mask of the hair left decides
// when the cut is done.
#include "games/p003/P003Steps004.h"

#include <algorithm>
#include <cmath>

#include "engine/render/GL.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Touch.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXCanvas.h"
#include "framework/QXLayer.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLog.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "framework/QXUtils.h"
#include "games/p003/P003.h"
#include "games/p003/P003HairTexture.h"
#include "helpers/InteractiveAnimation.h"
#include "helpers/ParticleEffectEx.h"
#include "helpers/ZK.h"
#include "shell/core/Common.h"

// Loads the knife, lays a canvas over each long-mane piece and turns the drag of the knife into
// vanished hair. A drag event uses the blade's position twice: touchInColor clears cells of the
// mask, on which progress is counted, while the canvases collect strokes that erasePass takes out
// of the pieces' textures, which is what the player sees. loadSceneResource has to succeed before
// stepsIn, which uses knifeLayer, and createCanvas fills canvases before fotoMix measures them.
// Once finishing is set no further cut is made, and stepsOut drops the nodes and the mask.
bool P003Steps004::loadSceneResource() {
    knifeLayer = game->findSceneLayer("knifeLayer");
    if (!knifeLayer) return false;
    blade = knifeLayer->getChildByName("collisionNode");
    if (!blade) {
        qxLog("P003Steps004", "the knife layer has no blade collisionNode: the salon goes on without the cut");
        // Forgotten again, so that code testing knifeLayer, such as stepsOut, treats the knife as
        // not loaded.
        knifeLayer = nullptr;
        return false;
    }
    toolOffsetNode = knifeLayer->getChildByName("offset_pos");
    knife = knifeLayer->getChildByName<QXSkeletonAnimation>("knife");
    if (!toolOffsetNode) qxLog("P003Steps004", "the knife layer goes on without its grip offset_pos");
    if (knife)
        knife->setCompleteListener([this](int track, int loops) { onKnifeComplete(track, loops); });
    else
        qxLog("P003Steps004", "the knife layer goes on without its skeleton knife");
    // World vector from the grip to the blade; the layer's own position stands in for a lacking
    // grip. A grip at (320, 250) and a blade at (400, 290) give (80, 40). The canvases start with
    // this offset until toolSpriteMove measures a new one.
    bladeOffset = worldOf(blade) - (toolOffsetNode ? worldOf(toolOffsetNode) : worldOf(knifeLayer));
    return true;
}

// toolLayerMoveToFinger starts "aniCut" without looping, and this restarts it at each completion.
// The chain has no end of its own: on release toolLayerBackToSavePostion breaks it by stopping the
// animations.
void P003Steps004::onKnifeComplete(int, int) {
    if (knife) knife->playAnimation("aniCut", false, 0);
}

void P003Steps004::stepsIn() {
    stepsBase::stepsIn();
    mainModePlayAnimation("aniBlink3", false, false, 0);
    knifeLayer->setVisible(true);
    playToolTimeline("toolIn", knifeLayer, [this] {
        // The callback may find the layer gone, already set up or the cut finished; in these cases
        // the handlers must not be installed and the rest pose must not be saved again.
        if (!knifeLayer || knifeLayer->isMoveAble() || finishing) return;
        knifeLayer->noClickMoveEffect();
        knifeLayer->setRelativeMove(true);
        knifeLayer->setOnTouchAble(
            [this](ze::Node* node, QXTouchEvent* event) { return toolSpriteTouchAble(node, event); });
        knifeLayer->setOnWillMoveTo(
            [this](ze::Node* node, QXTouchEvent* event) { return toolSpriteMove(node, event); });
        knifeLayer->setOnTouchEnded([this](ze::Node* node, QXTouchEvent* event) { toolSpriteTouchEnd(node, event); });
        knifeLayer->setMoveAble(true);
        // The rotation is set before the save, because toolLayerMoveToFinger and
        // toolLayerBackToSavePostion both restore the saved one. In the other order they would
        // turn the knife back to the angle the timeline left.
        knifeLayer->setRotation(kRestRotation);
        knifeLayer->saveCurrentProperties();
        if (knife) knife->saveCurrentProperties();
        if (QXSprite* area = sceneJson->getSubSprite("area")) {
            area->setVisible(true);
            // Made fully transparent before the delayed fade, otherwise the area would show at
            // once and then jump to the start of the fade.
            area->setOpacity(0);
            area->runAction(ze::Sequence::create(ze::DelayTime::create(0.5f), ze::FadeIn::create(0.5f)));
        }
        toolLayerTip();
    });
    // Called outside the callback, so the canvases and the mask do not depend on the timeline.
    createCanvas();
}

// --- Canvases and mask ------------------------------------------------------------------------

void P003Steps004::createCanvas() {
    ze::Node* parent = lion->getParent();
    if (!parent) return;
    // The bones take their pose before the canvases are put on them.
    lion->update(0);
    const int z = lion->getLocalZOrder() + 100;
    for (P003HairTexture& piece : getHairCurTextureVector()) {
        if (!piece.renderTexture) continue;
        // A canvas has half the piece's size, matching the half scale of the pictures in fotoMix;
        // erasePass doubles it again. A piece of 400 x 300 gets a canvas of 200 x 150.
        QXCanvas* canvas = QXCanvas::create(piece.width / 2, piece.height / 2);
        if (!canvas) continue;
        canvas->setIgnoreAnchorPointForPosition(false);
        canvas->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
        // The canvas does not draw from touches by itself. The knife's handlers pass the touches
        // on through doTouchBegan, doTouchMoved and doTouchEnded, so strokes arise from the
        // knife's drag.
        canvas->setTouchDrawEnabled(false, false, false, false);
        parent->addChild(canvas, z);
        lion->bindNodeToBone(canvas, piece.bone);
        canvas->setVisible(false);
        // Placed on the bone by hand, since fotoMix reads this position in the same call. It must
        // also come before the save below, because erasePass moves the canvas away and returns it
        // to the saved position.
        canvas->setPosition(parent->convertToNodeSpace(lion->getBoneWorldPosition(piece.bone)));
        canvas->saveCurrentProperties();
        canvas->setTouchDrawOffset(bladeOffset);
        if (QXPen* pen = QXPen::create("pen/solid_brush.png")) {
            pen->setPenOpacity(255);
            pen->setPenColor(ze::Color3B(255, 255, 255));
            pen->setPenSize(1);
            canvas->setPen(pen);
        }
        // The pair keeps a pointer into the game's vector of pieces, so that vector must not grow
        // or shrink until stepsOut has cleared canvases.
        canvases.emplace_back(canvas, &piece);
    }
    fotoMix();
}

// Unites the canvases' rectangles, draws the pieces' pictures into a texture of that size and
// turns its pixels into cells. The old mask is dropped first, so a failure leaves zero rows and
// touchInColor finds no hair.
void P003Steps004::fotoMix() {
    mask.clear();
    maskRows = maskColumns = 0;
    ze::Node* parent = lion->getParent();
    if (!parent || canvases.empty()) return;
    float left = 0, bottom = 0, right = 0, top = 0;
    bool first = true;
    for (const auto& entry : canvases) {
        const ze::Vec2 p = entry.first->getPosition();
        const ze::Size s = entry.first->getContentSize();
        // The position is the canvas's middle because of its 0.5 anchor. Canvases at (200, 300)
        // sized 100 x 80 and at (300, 320) sized 120 x 60 span x 150 to 360 and y 260 to 350, so
        // the texture is 210 x 90.
        const float l = p.x - s.width / 2, r = p.x + s.width / 2, b = p.y - s.height / 2, t = p.y + s.height / 2;
        left = first ? l : std::min(left, l);
        right = first ? r : std::max(right, r);
        bottom = first ? b : std::min(bottom, b);
        top = first ? t : std::max(top, t);
        first = false;
    }
    const int w = static_cast<int>(std::lround(right - left));
    const int h = static_cast<int>(std::lround(top - bottom));
    ze::RenderTexture* render = w > 0 && h > 0 ? ze::RenderTexture::create(w, h) : nullptr;
    if (!render) {
        qxLog("P003Steps004", "no render texture for the mask of the long mane");
        return;
    }
    const int z = lion->getLocalZOrder() + 10;
    parent->addChild(render, z);
    render->setPosition(ze::Vec2((left + right) / 2, (bottom + top) / 2));
    // An invisible rectangle over the same area as the mask, with its origin at the lower left.
    // touchInColor uses it to turn the blade's world position into a share of the mask's width and
    // height.
    maskLayer = QXLayer::create();
    if (maskLayer) {
        maskLayer->setContentSize(ze::Size(right - left, top - bottom));
        maskLayer->setPosition(ze::Vec2(left, bottom));
        maskLayer->setVisible(false);
        parent->addChild(maskLayer, z);
    }

    render->beginWithClear(0, 0, 0, 0);
    for (const auto& entry : canvases) {
        ze::Sprite* picture = ze::Sprite::create(entry.second->getFullPath());
        if (!picture) continue;
        picture->setScale(0.5f);
        // Positions are shifted so that the union's lower left corner becomes the texture's
        // origin. With left 150 and bottom 260, a canvas at (200, 300) puts its picture at (50,
        // 40).
        picture->setPosition(entry.first->getPosition() - ze::Vec2(left, bottom));
        ZK::visit_node(picture, false, false, ze::Vec2());
    }
    render->end();
    // The queued drawing has to be carried out before the pixels are read, or the image could lack
    // the pictures.
    ze::Renderer::getInstance()->flush();
    ze::RefPtr<ze::Image> image(render->newImage(true));
    render->removeFromParentAndCleanup(true);
    if (!image || !image->getData()) {
        qxLog("P003Steps004", "the mask of the long mane could not be read back");
        return;
    }

    // The sizes come from the image and not from w and h, so the indexing below fits the data even
    // if the two differ. touchInColor works with fractions for the same reason.
    maskRows = image->getHeight();
    maskColumns = image->getWidth();
    const unsigned char* data = image->getData();
    mask.assign(static_cast<size_t>(maskRows), std::string(static_cast<size_t>(maskColumns), '0'));
    for (int row = 0; row < maskRows; ++row) {
        for (int column = 0; column < maskColumns; ++column) {
            const unsigned char* px = data + (static_cast<size_t>(row) * maskColumns + column) * 4;
            // A cell counts as hair as soon as one of its four channels is not zero, so faint edge
            // pixels count too.
            if (px[0] || px[1] || px[2] || px[3]) mask[static_cast<size_t>(row)][static_cast<size_t>(column)] = '1';
        }
    }
}

// An empty mask counts 0, which is within kDoneCells, so without a mask the step still ends at a
// count.
int P003Steps004::countHairCells() const {
    int n = 0;
    for (const std::string& row : mask) n += static_cast<int>(std::count(row.begin(), row.end(), '1'));
    return n;
}

ze::Vec2 P003Steps004::bladeWorldPosition() const { return worldOf(blade); }

bool P003Steps004::touchInColor() {
    if (!blade || !maskLayer || maskRows <= 0 || maskColumns <= 0) return false;
    const ze::Vec2 p = bladeWorldPosition();
    if (!maskLayer->getContentRectInWorld().containsPoint(p)) return false;
    const ze::Vec2 local = maskLayer->convertToNodeSpace(p);
    const ze::Size size = maskLayer->getContentSize();
    const float u = local.x / size.width;
    if (u > 1) return false;
    // The layer's y grows upwards while the mask's rows run from the top, hence the inversion. In
    // a mask of 400 rows and 600 columns over a layer of the same size, the local point (150, 100)
    // gives u 0.25 and v 0.75, so column 150 and row 300.
    const float v = 1 - local.y / size.height;
    if (v < 0) return false;
    const int row = std::max(0, std::min(maskRows - 1, static_cast<int>(maskRows * v)));
    const int column = std::max(0, std::min(maskColumns - 1, static_cast<int>(maskColumns * u)));
    // A blade over a cleared cell reports no hair even when hair cells lie close by; the cell
    // exactly under it decides. For row 300 and column 150 the loops then clear rows 250 to 350
    // and columns 100 to 200, cut off at the mask's borders.
    if (mask[static_cast<size_t>(row)][static_cast<size_t>(column)] != '1') return false;
    for (int r = std::max(0, row - kCutRadius); r <= std::min(maskRows - 1, row + kCutRadius); ++r)
        for (int c = std::max(0, column - kCutRadius); c <= std::min(maskColumns - 1, column + kCutRadius); ++c)
            mask[static_cast<size_t>(r)][static_cast<size_t>(c)] = '0';
    return true;
}

// The canvases keep their strokes between passes, so a pass repeats the earlier erasing along with
// the new. Repeating it does no harm to the result, since cleared pixels stay cleared.
void P003Steps004::erasePass() {
    for (const auto& entry : canvases) {
        QXCanvas* canvas = entry.first;
        ze::RenderTexture* texture = entry.second->renderTexture;
        ze::Sprite* sprite = canvas->getCanvasSprite();
        if (!texture || !sprite) continue;
        const ze::BlendFunc blend = sprite->getBlendFunc();
        // The texture keeps its colour times one minus the stroke's alpha: an opaque stroke leaves
        // nothing, alpha 0 leaves the hair as it was. The sprite's own blend is put back after the
        // pass.
        sprite->setBlendFunc(ze::BlendFunc{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA});
        // Twice the size and upside down: exactly over the piece's texture,
        // whose rows are kept top first for the skeleton.
        canvas->setScaleX(2);
        canvas->setScaleY(-2);
        const ze::Size size = canvas->getContentSize();
        // The canvas is centred on its position and half the texture's size, so its full width and
        // height are the texture's middle. A 200 x 150 canvas at (200, 150), doubled, covers all
        // of 400 x 300.
        canvas->setPosition(ze::Vec2(size.width, size.height));
        texture->begin();
        ZK::visit_node(canvas, false, false, ze::Vec2());
        texture->end();
        sprite->setBlendFunc(blend);
        canvas->setScale(1);
        canvas->restoreSavedPosition();
        canvas->restoreSavedRotation();
    }
}

// --- The knife --------------------------------------------------------------------------------

void P003Steps004::toolLayerTip() {
    // The swing starts from the saved pose; without the restore each new tip would begin at the
    // angle where the last one was stopped.
    if (!knife) return;
    knife->stopAllActions();
    knife->restoreSavedPosition();
    knife->restoreSavedRotation();
    InteractiveAnimation::tip(knife, ANI_TIP_SWING, 0, 0, true, 0, 1);
}

void P003Steps004::toolLayerMoveToFinger(ze::Node* layer, QXTouchEvent* event) {
    knifeLayer->stopAllActions();
    // The rotation is restored before the grip is measured, since turning the layer moves the
    // grip.
    knifeLayer->restoreSavedRotation();
    if (knife) {
        knife->stopAllActions();
        knife->restoreSavedPosition();
        knife->restoreSavedRotation();
    }
    ze::Node* parent = layer->getParent();
    if (!parent) return;
    const ze::Vec2 finger = parent->convertToNodeSpace(touchWorld(event));
    const ze::Vec2 grip = toolOffsetNode ? parent->convertToNodeSpace(worldOf(toolOffsetNode)) : layer->getPosition();
    // The layer moves by the gap between finger and grip, not onto the finger. With the layer at
    // (300, 200), the grip at (320, 250) and the finger at (400, 400) the target is (380, 350).
    const ze::Vec2 target = layer->getPosition() + (finger - grip);
    ze::CallFunc* start = ze::CallFunc::create([this] {
        if (knife) knife->playAnimation("aniCut", false, 0);
    });
    InteractiveAnimation::move(layer, ANI_MOVE_LINEAR_SOUND, target, 0, 0.1f, ze::Vec2(), 1, start);
}

bool P003Steps004::toolSpriteTouchAble(ze::Node* layer, QXTouchEvent* event) {
    layer->stopAllActions();
    toolLayerMoveToFinger(layer, event);
    if (event && event->touch)
        for (const auto& entry : canvases) entry.first->doTouchBegan(event->touch);
    return true;
}

bool P003Steps004::toolSpriteMove(ze::Node* layer, QXTouchEvent* event) {
    if (finishing) return true;
    ze::Node* lionParent = lion->getParent();
    // Tested on each move event, because the test also clears the mask. The limits further down
    // apply to the particles, the erasing and the counting.
    if (touchInColor()) {
        if (lionParent && QXUtils::canClick("003_Steps4_add_cut_hair_particle", 500)) {
            if (ParticleEffectEx* hair = ParticleEffectEx::create("particles/hair.plist")) {
                hair->setAutoRemoveOnFinish(true);
                hair->setPosition(lionParent->convertToNodeSpace(bladeWorldPosition()));
                lionParent->addChild(hair, lion->getLocalZOrder() + 5);
            }
        }
        if (!Common::sound.isPlaying(kCutSound)) Common::sound.play(kCutSound);
    }
    if (event && event->touch) {
        ze::Node* parent = layer->getParent();
        ze::Vec2 touch = touchWorld(event);
        if (parent) touch = parent->convertToWorldSpace(parent->convertToNodeSpace(touch));
        // Measured anew for each event, as the gap changes while the knife is still moving to the
        // finger. It has to be set before doTouchMoved, so that the stroke lands under the blade
        // and not under the finger.
        const ze::Vec2 offset = bladeWorldPosition() - touch;
        for (const auto& entry : canvases) {
            entry.first->setTouchDrawOffset(offset);
            entry.first->doTouchMoved(event->touch);
        }
    }
    if (QXUtils::canClick("003_Steps4_visit_cut_hair", 200)) erasePass();
    if (QXUtils::canClick("003_Steps4_pixel_counting", 500) && countHairCells() <= kDoneCells)
        finishCut(layer, event, true);
    return true;
}

void P003Steps004::toolSpriteTouchEnd(ze::Node* layer, QXTouchEvent* event) {
    layer->stopAllActions();
    if (event && event->touch)
        for (const auto& entry : canvases) entry.first->doTouchEnded(event->touch);
    toolLayerBackToSavePostion();
    // Counted here without the time limit, so hair cut since the last count in toolSpriteMove is
    // not overlooked. finishCut stops the return move that has just begun.
    if (!finishing && countHairCells() <= kDoneCells) finishCut(layer, event, false);
}

void P003Steps004::finishCut(ze::Node* layer, QXTouchEvent* event, bool clear) {
    // Set before the touch is cancelled, so that toolSpriteTouchEnd cannot finish the cut a second
    // time should the cancelling end the touch.
    finishing = true;
    layer->stopAllActions();
    if (event && event->touch) knifeLayer->cancelThisTouch(event->touch);
    knifeLayer->setEnabled(false, true);
    if (clear)
        for (P003HairTexture& piece : getHairCurTextureVector())
            if (piece.renderTexture) piece.renderTexture->clear(0, 0, 0, 0);
    toolLayerHide();
    Common::sound.stop(kCutSound);
}

void P003Steps004::toolLayerBackToSavePostion() {
    if (knife) {
        knife->stopAllAnimation();
        knife->setToSetupPose();
    }
    // The swing resumes when the knife is back, because toolLayerTip run during the move would
    // start it on a travelling knife.
    ze::CallFunc* end = ze::CallFunc::create([this] {
        knifeLayer->restoreSavedRotation();
        knifeLayer->restoreSavedPosition();
        toolLayerTip();
    });
    InteractiveAnimation::move(knifeLayer, ANI_MOVE_EASE, knifeLayer->getSavedPosition(), 0, 0.2f, ze::Vec2(), 1,
                               nullptr, end);
}

void P003Steps004::toolLayerHide() {
    if (QXSprite* area = sceneJson->getSubSprite("area"))
        area->runAction(ze::Sequence::create(ze::FadeOut::create(0.5f), ze::RemoveSelf::create()));
    knifeLayer->stopAllActions();
    ze::CallFunc* end = ze::CallFunc::create([this] {
        playNoseEffect("particles/correct01.plist");
        mainModePlayAnimation("aniFinish", true, false, 0);
        Common::sound.play("Lion:tone");
        // The delay runs on the step and not on the knife layer, which stepsOut removes.
        runAction(ze::Sequence::create(ze::DelayTime::create(1.0f), ze::CallFunc::create([this] { stepsOut(); })));
    });
    InteractiveAnimation::hide(knifeLayer, ANI_HIDE_FADE, 0, 1, ze::Vec2(-9999, -9999), false, nullptr, end);
}

void P003Steps004::stepsOut() {
    if (knifeLayer) {
        knifeLayer->removeFromParentAndCleanup(true);
        knifeLayer = nullptr;
        blade = nullptr;
        // These are found inside the knife layer and go with it, so their pointers are cleared
        // together with it.
        knife = nullptr;
        toolOffsetNode = nullptr;
    }
    for (const auto& entry : canvases) {
        // The canvas is released from its bone before it is removed, so the lion no longer holds a
        // binding to a node that is gone.
        lion->removeBindNode(entry.first);
        entry.first->removeFromParentAndCleanup(true);
    }
    canvases.clear();
    mask.clear();
    maskRows = maskColumns = 0;
    if (maskLayer) {
        maskLayer->removeFromParentAndCleanup(true);
        maskLayer = nullptr;
    }
    stepsBase::stepsOut();
}

bool P003Steps004::mainModelComplete(const std::string& name, QXSkeletonAnimation* skeleton, int currentStep,
                                     int track, int loopCount) {
    P003StepsBase::mainModelComplete(name, skeleton, currentStep, track, loopCount);
    // The animation is played unlooped and renewed here. "aniFinish" has another name, so its end
    // does not bring the blinking back.
    if (currentStep != stepNumber || name != "aniBlink3") return false;
    mainModePlayAnimation("aniBlink3", false, false, 0);
    return true;
}
