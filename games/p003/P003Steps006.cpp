// P003Steps006: the dye pens paint masks on canvases bound to the permed
// style's pieces, and each stroke writes the masked colour into the pieces.
#include "games/p003/P003Steps006.h"

#include <algorithm>

#include "engine/render/GL.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Touch.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXCanvas.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLog.h"
#include "framework/QXScrollLayer.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "framework/QXUtils.h"
#include "games/p003/P003.h"
#include "games/p003/P003Steps005.h"
#include "helpers/InteractiveAnimation.h"
#include "helpers/ZK.h"
#include "shell/core/Common.h"

// Turns the drag of a pen into dye in the render textures of the permed style's pieces. Entering
// builds one paint layer for each matching piece and one record for each pen found in the list. A
// drag to the left takes the pen out, which picks the colour and snapshots the pieces; later moves
// draw into the mask canvases and recompose the pieces under the tip. The list's paused scroll is
// the shared sign that a pen is out: the touch, move, end and Next handlers all read it, and it
// lasts until the pen has flown back. Leaving then runs through two lion animations before the
// nodes are removed.
std::string P003_6HairLayer::g_hairColorFilePath = "game/p003_hairCut/hairRender/";
std::string P003_6HairLayer::g_harrColorOriginalFilePath = "game/skeleton/lion/";

// Changing a value here recolours the particles alone; the dye on the hair comes from the picture
// files named by createColorSpriteName.
const ze::Color3B P003Steps006::g_colorGroup[7] = {{254, 219, 53},  {250, 119, 116}, {65, 61, 78}, {35, 228, 226},
                                                   {181, 59, 243}, {77, 234, 65},   {226, 24, 54}};

namespace {

// Accepts null, since a layer has no snapshot until a pen is first taken out. The caller's pointer
// is left as it was, so one that lives on must be reset by the caller.
void removeNode(ze::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

} // namespace

// Only a missing panel fails the step, so stepsIn uses colorPanel unchecked, while the other
// methods must test colorList before they use it.
bool P003Steps006::loadSceneResource() {
    colorPanel = game->findSceneLayer("colorLayer");
    if (!colorPanel) return false;
    colorList = colorPanel->getChildByName<QXScrollLayer>("colorScroll");
    if (!colorList) qxLog("P003Steps006", "the colour panel goes on without its list colorScroll");
    return true;
}

// --- Entering -------------------------------------------------------------------------------------

void P003Steps006::stepsIn() {
    stepsBase::stepsIn();
    Common::sound.play("Common:sfx_02");
    colorPanel->setVisible(true);
    ze::Node* parent = colorPanel->getParent();
    // A world position 83 units inside the right edge: with origin 0 and width 1024 it is x 941.
    // It is converted to the parent's space because the panel is moved there; the panel keeps its
    // own y.
    const ze::Vec2 right(visibleOrigin.x + visibleSize.width - 83, 0);
    const float x = parent ? parent->convertToNodeSpace(right).x : right.x;
    colorPanel->stopAllActions();
    // The resting height has to be read before the list is shifted to its maximum position,
    // because the arrival callback slides the list back to this value.
    const float listY = colorList ? colorList->getPositionY() : 0;
    if (colorList) colorList->setPositionY(colorList->getMaxPosition());
    Common::sound.play("Common:sfx_04");
    // Runs once the panel has arrived. Next is enabled here and not earlier, so the step cannot be
    // left while the panel is still moving in.
    ze::CallFunc* arrived = ze::CallFunc::create([this, listY] {
        // Step 5 adds Next with its first perm; a salon without that step gets it here.
        if (!isNextButtonShow()) addNextButton();
        enableNextButton(true);
        if (!colorList) return;
        // Saved while the list is still shifted, so only the x of the saved position serves the
        // slide below; the y comes from listY.
        colorList->saveCurrentProperties();
        colorList->setFirstPageLoaded(true);
        colorList->runAction(ze::Sequence::create(
            ze::DelayTime::create(0.5f),
            ze::MoveTo::create(0.5f, ze::Vec2(colorList->getSavedPosition().x, listY))));
    });
    InteractiveAnimation::move(colorPanel, ANI_MOVE_BACK_OUT, ze::Vec2(x, colorPanel->getPositionY()), 0, 0.5f,
                               ze::Vec2(), 1.0f, nullptr, arrived);

    createHairByGroup();
    createScrollItems();
    colorParticles = ze::ParticleSystem::create("particles/color.plist");
    if (colorParticles && lion && lion->getParent()) {
        // Nothing is emitted until toolSpriteMoveToFinger restarts the system. If the lion or its
        // parent is missing, the pointer is dropped, and the later code tests it for null.
        colorParticles->stopSystem();
        lion->getParent()->addChild(colorParticles, lion->getLocalZOrder() + 5);
    } else {
        qxLog("P003Steps006", "the dye goes on without its particles particles/color.plist");
        colorParticles = nullptr;
    }
}

// Builds the layers for the pieces whose groups contain the permed slot. With slot 3, a piece with
// groups {1, 3} is taken and one with {2, 5} is skipped. A piece that lacks a part is logged and
// left out, so each layer in hairLayers has its canvas, pen, colour texture and colour sprite;
// redrawPiece relies on that.
void P003Steps006::createHairByGroup() {
    hairLayers.clear();
    ze::Node* parent = lion ? lion->getParent() : nullptr;
    if (!parent) return;
    for (const P003HairTexture& piece : getHairTextureVector()) {
        const std::vector<int>& groups = piece.groups;
        if (std::find(groups.begin(), groups.end(), P003Steps005::g_hairSlotNumber) == groups.end()) continue;
        // A piece whose texture could not be made was logged when it was built.
        if (!piece.renderTexture) continue;
        P003_6HairLayer layer;
        layer.hairPiece = piece;
        // The mask has half the piece's width and height, and redrawPiece scales it by 2 to cover
        // the whole texture. The two factors must change together.
        layer.canvas = QXCanvas::create(piece.width * 0.5f, piece.height * 0.5f);
        layer.pen = QXPen::create("game/p003_hairCut/dot.png");
        layer.colorTexture =
            ze::RenderTexture::create(static_cast<int>(piece.width), static_cast<int>(piece.height));
        layer.colorSprite = QXSprite::create(createColorSpriteName(piece.name));
        if (!layer.canvas || !layer.pen || !layer.colorTexture || !layer.colorSprite) {
            qxLog("P003Steps006", "the dye goes without the hair piece " + piece.name);
            continue;
        }
        QXCanvas* canvas = layer.canvas;
        canvas->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
        canvas->setIgnoreAnchorPointForPosition(false);
        // Drawing stays off until takePenOut turns it on. From then on the pen handlers pass the
        // touches to the canvas themselves.
        canvas->setTouchDrawEnabled(false, false, false, false);
        // The mask is not meant for the screen; it shows only through the picture that redrawPiece
        // writes into the piece.
        canvas->setVisible(false);
        parent->addChild(canvas, 100);
        lion->bindNodeToBone(canvas, piece.bone, ze::Vec2(), false, 0, false, 1);
        // The canvas sits at the bone's place in the lion's parent, so that the world rectangle
        // tested against the pen's tip in toolSpriteMove matches the hair on screen.
        canvas->setPosition(parent->convertToNodeSpace(lion->getBoneWorldPosition(piece.bone)));
        canvas->saveCurrentProperties();

        layer.pen->setPenOpacity(5);
        // The pen's colour has no effect on the dye, because redrawPiece uses only the alpha of
        // the mask.
        layer.pen->setPenColor(ze::Color3B(1, 1, 1));
        layer.pen->setPenSize(0.5f);
        canvas->setPen(layer.pen);

        // Centred on its position, as the other nodes here, so that its flip keeps it in place.
        layer.colorTexture->setIgnoreAnchorPointForPosition(false);
        layer.colorTexture->setVisible(false);
        parent->addChild(layer.colorTexture);
        // Half the size puts the centred node's lower left corner at 0,0, so it fills the target
        // when drawn into the piece: a 300 by 200 piece gives 150,100.
        layer.colorTexture->setPosition(ze::Vec2(piece.width * 0.5f, piece.height * 0.5f));

        parent->addChild(layer.colorSprite);
        layer.colorSprite->setPosition(ze::Vec2(piece.width * 0.5f, piece.height * 0.5f));
        // Drawn at twice its size, a colour picture fills the piece exactly when it is half as
        // wide and half as high as the piece's texture.
        layer.colorSprite->setScale(2);
        layer.colorSprite->setVisible(false);
        layer.colorSprite->saveCurrentProperties();
        hairLayers.push_back(layer);
    }
}

void P003Steps006::createScrollItems() {
    colorItems.clear();
    if (!colorList) return;
    // The records stay in place: the dragged and painted items point into them.
    colorItems.reserve(7);
    int number = 0;
    for (QXScrollItem* listItem : colorList->getItems()) {
        // The count also runs on for a missing pen, so colours stay tied to places in the list:
        // without the third pen, the fourth still has colour 4. Entries after the seventh are
        // ignored.
        if (++number > 7) break;
        ze::Node* content = listItem ? listItem->getContentNode() : nullptr;
        const std::string penName = twoDigits("color", number);
        QXSprite* pen = content ? content->getChildByName<QXSprite>(penName) : nullptr;
        if (!pen) {
            qxLog("P003Steps006", "the colour list goes on without its pen " + penName);
            continue;
        }
        pen->setTouchSwallowsTouches(false);
        pen->setRelativeMove(true);
        pen->noClickMoveEffect();
        pen->setOnTouchAble([this](ze::Node* node, QXTouchEvent* event) { return toolSpriteTouchAble(node, event); });
        pen->setOnWillMoveTo([this](ze::Node* node, QXTouchEvent* event) { return toolSpriteMove(node, event); });
        pen->setOnTouchEnded([this](ze::Node* node, QXTouchEvent* event) { toolSpriteTouchEnd(node, event); });
        pen->saveCurrentProperties();
        P003_6ColorItem item;
        item.contentNode = content;
        item.pen = pen;
        item.tipPoint = pen->getChildByName(twoDigits("shot", number) + "_pos");
        item.gripPoint = pen->getChildByName(twoDigits("offset", number) + "_pos");
        item.paintPoint = pen->getChildByName(penName + "_pos");
        if (!item.tipPoint || !item.gripPoint || !item.paintPoint)
            qxLog("P003Steps006", "the pen " + penName + " goes on without one of its points (the pen itself stands in)");
        item.colorNumber = number;
        colorItems.push_back(item);
    }
}

// Depends on the current colorNumber, so that must be set before a picture is loaded. Colour 7
// takes the piece's plain picture from the skeleton folder; the others take a numbered one from
// the dye folder.
std::string P003Steps006::createColorSpriteName(const std::string& pieceName) const {
    if (colorNumber == 7) return P003_6HairLayer::g_harrColorOriginalFilePath + pieceName + ".png";
    return P003_6HairLayer::g_hairColorFilePath + pieceName + "_" + ZK::num_to_string(colorNumber, 3) + ".png";
}

// The result points into colorItems and is valid only until that vector is cleared or refilled. A
// pen without a record gives null.
P003_6ColorItem* P003Steps006::getScrollItems(ze::Node* pen) {
    for (P003_6ColorItem& item : colorItems)
        if (item.pen == pen) return &item;
    return nullptr;
}

// --- The pens ---------------------------------------------------------------------------------------

bool P003Steps006::toolSpriteTouchAble(ze::Node* pen, QXTouchEvent* event) {
    Common::sound.play("Common:sfx_02");
    // A paused list means another pen is out or still flying back, so a second one cannot be
    // picked up.
    if (!colorList || colorList->isScrollPaused()) return false;
    // The touch must lie within the list itself, which rules out a pen that is scrolled beyond its
    // visible area.
    if (!event || !event->touch || !colorList->containsTouchLocation(event->touch)) return false;
    auto* base = QXBase::convertToQXBase(pen);
    pen->stopAllActions();
    // The tilt is counted from the saved rotation, not the present one, so repeated touches do not
    // add up: a pen saved at 0 goes to 15 each time.
    pen->setRotation((base ? base->getSavedRotation() : pen->getRotation()) + 15);
    return true;
}

// Has two phases. While the list still scrolls, it only waits for a drag to the left; the move
// that takes the pen out also returns false, and painting begins with the next one. After that,
// each move paints and returns true.
bool P003Steps006::toolSpriteMove(ze::Node* pen, QXTouchEvent* event) {
    P003_6ColorItem* item = getScrollItems(pen);
    if (!item || !colorList || !event) return false;
    if (!colorList->isScrollPaused()) {
        if (!event->isDragOutLeft(20, 50, 10)) return false;
        takePenOut(*item, event);
        return false;
    }
    // draggedItem is null while a pen flies back with the list still paused, so late moves are
    // refused here.
    if (draggedItem != item) return false;

    if (!Common::sound.isPlaying(kDyeSound)) Common::sound.play(kDyeSound);
    const ze::Vec2 tip = worldOf(item->tipPoint ? item->tipPoint : pen);
    for (P003_6HairLayer& layer : hairLayers) {
        setDrawOffset(layer, event);
        layer.canvas->doTouchMoved(event->touch);
        // All canvases record the stroke, but only the pieces under the tip are recomposed, which
        // spares the others two render passes. What a skipped canvas recorded appears at its next
        // redraw.
        if (layer.canvas->getContentRectInWorld().containsPoint(tip)) redrawPiece(layer);
    }
    if (colorParticles && colorParticles->getParent())
        colorParticles->setPosition(colorParticles->getParent()->convertToNodeSpace(tip));
    return true;
}

// The order matters: the colour number is set before the pictures are loaded, draggedItem before
// the grip and paint points are read, and the snapshots are taken before any redraw of this drag.
void P003Steps006::takePenOut(P003_6ColorItem& item, QXTouchEvent* event) {
    colorList->pauseScroll();
    event->setIsClick(false);
    colorNumber = item.colorNumber;
    // A change of pen empties the masks and loads the new pictures. The earlier dye survives
    // because it is already in the pieces and so in the new snapshots. Taking the same pen again
    // keeps its mask. paintedItem starts as null, so the first pen loads its pictures too.
    if (&item != paintedItem) {
        for (P003_6HairLayer& layer : hairLayers) {
            layer.canvas->clear(0, 0, 0, 0);
            layer.colorSprite->loadSpriteTexture(createColorSpriteName(layer.hairPiece.name), false, true);
        }
        paintedItem = &item;
    }
    draggedItem = &item;
    QXSprite* pen = item.pen;
    toolSpriteMoveToFinger(pen, event);

    // The pen stays in the clipped list, hidden; a copy above the scene follows it.
    if (QXBase* clone = pen->cloneToNode(sceneJson, 200, false, true)) {
        clone->followNode(pen, ze::Vec2(), true, true);
        // The pen keeps the reference to its copy so that the callback in toolSpriteTouchEnd can
        // find and remove it.
        pen->setUserRef(clone->nodeInstance());
        if (QXLayer* deco = sceneJson->getSubLayer("decoLayer"))
            clone->nodeInstance()->setLocalZOrder(deco->getLocalZOrder() + 1);
    }
    pen->setVisible(false);

    for (P003_6HairLayer& layer : hairLayers) {
        // The offset has to be in place before the stroke begins, or its first point would lie
        // under the finger instead of at the pen's paint point.
        setDrawOffset(layer, event);
        layer.canvas->setTouchDrawEnabled(true, false, false, false);
        layer.canvas->doTouchBegan(event->touch);
        snapshotPiece(layer);
    }
}

// Sets the offset from finger to paint point in world units: a finger at 400,300 and a paint point
// at 380,340 give -20,40. It is worked out again for each event because the pen moves and scales
// during the drag. Without a dragged pen the old offset stays.
void P003Steps006::setDrawOffset(P003_6HairLayer& layer, QXTouchEvent* event) {
    if (!draggedItem) return;
    ze::Node* paint = draggedItem->paintPoint ? draggedItem->paintPoint : draggedItem->pen;
    layer.canvas->setTouchDrawOffset(worldOf(paint) - touchWorld(event));
}

// Copies the piece's pixels into a hidden sprite, once each time a pen is taken out, since reading
// a texture back is too slow for every move. The old snapshot goes first; if the copy fails the
// pointer stays null, and redrawPiece leaves the piece as it is.
void P003Steps006::snapshotPiece(P003_6HairLayer& layer) {
    removeNode(layer.baseSnapshot);
    layer.baseSnapshot = nullptr;
    ze::RenderTexture* piece = layer.hairPiece.renderTexture;
    ze::Node* parent = lion ? lion->getParent() : nullptr;
    if (!piece || !parent) return;
    // Read in the texture's own row order; drawn flipped it lands row for row.
    ze::Image* image = piece->newImage(false);
    ze::Texture2D* texture = image ? ze::Texture2D::createWithImage(image) : nullptr;
    QXSprite* snapshot = texture ? QXSprite::createWithTexture(texture) : nullptr;
    if (!snapshot) {
        qxLog("P003Steps006", "no picture of the hair piece " + layer.hairPiece.name + ": it is not redrawn");
        return;
    }
    const ze::Size size = snapshot->getContentSize();
    parent->addChild(snapshot);
    snapshot->setPosition(ze::Vec2(size.width * 0.5f, size.height * 0.5f));
    snapshot->setScaleY(-1);
    snapshot->setVisible(false);
    layer.baseSnapshot = snapshot;
}

// Composes the piece anew from the snapshot each time. Drawing over the last result instead would
// lay the half transparent dye on itself with every move and make it denser.
void P003Steps006::redrawPiece(P003_6HairLayer& layer) {
    ze::RenderTexture* piece = layer.hairPiece.renderTexture;
    ze::Sprite* mask = layer.canvas->getCanvasSprite();
    if (!piece || !layer.baseSnapshot || !mask) return;

    // The colour picture, kept only where the mask has alpha.
    ze::RenderTexture* colour = layer.colorTexture;
    colour->setScaleY(1);
    colour->beginWithClear(0, 0, 0, 0);
    ZK::visit_node(layer.colorSprite, false, false, ze::Vec2());
    QXCanvas* canvas = layer.canvas;
    // The canvas is borrowed for an off-screen pass, so its place, scale and blending are kept and
    // put back. Otherwise later strokes and the tip test would use the wrong rectangle.
    const ze::Vec2 position = canvas->getPosition();
    const float scaleX = canvas->getScaleX(), scaleY = canvas->getScaleY();
    const ze::BlendFunc blend = mask->getBlendFunc();
    const ze::Size size = canvas->getContentSize();
    // The canvas is centred on its position, so a 150 by 100 mask at scale 2, placed at 150,100,
    // covers a 300 by 200 texture exactly.
    canvas->setScale(2);
    canvas->setPosition(ze::Vec2(size.width, size.height));
    // This blending adds nothing of the mask and multiplies what is already there by the mask's
    // alpha: a value of 200 under alpha 0.5 becomes 100, and under alpha 0 it becomes 0. The
    // colour picture must therefore be drawn first.
    mask->setBlendFunc(ze::BlendFunc{GL_ZERO, GL_SRC_ALPHA});
    ZK::visit_node(canvas, false, false, ze::Vec2());
    colour->end();
    canvas->setPosition(position);
    canvas->setScaleX(scaleX);
    canvas->setScaleY(scaleY);
    mask->setBlendFunc(blend);

    // The piece: as it was when the pen came out, the masked colour over it.
    piece->beginWithClear(0, 0, 0, 0);
    ZK::visit_node(layer.baseSnapshot, false, false, ze::Vec2());
    // Flipped like the snapshot, so that both land in the same row order. The scale is set back
    // below, as the node is reused for the next redraw.
    colour->setScaleY(-1);
    ZK::visit_node(colour, false, false, ze::Vec2());
    piece->end();
    colour->setScaleY(1);
}

void P003Steps006::toolSpriteMoveToFinger(ze::Node* pen, QXTouchEvent* event) {
    pen->stopAllActions();
    pen->runAction(ze::ScaleTo::create(0.1f, 1.0f));
    ze::Node* parent = pen->getParent();
    // Shifts the pen so that its grip point lies under the finger: pen at 100,200, grip at 110,230
    // and finger at 90,260 give 80,230. Without a grip point the pen stays where it is.
    if (parent && draggedItem && draggedItem->gripPoint) {
        const ze::Vec2 finger = parent->convertToNodeSpace(touchWorld(event));
        const ze::Vec2 grip = parent->convertToNodeSpace(worldOf(draggedItem->gripPoint));
        pen->setPosition(pen->getPosition() + (finger - grip));
    }
    if (!colorParticles) return;
    colorParticles->resetSystem();
    // The clamp keeps the index between 0 and 6; colour 7 reads the last entry.
    const ze::Color3B& c = g_colorGroup[std::clamp(colorNumber, 1, 7) - 1];
    const ze::Color4F colour(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f);
    colorParticles->setStartColor(colour);
    colorParticles->setEndColor(colour);
    colorParticles->setColor(c);
}

// Ends the stroke, then takes one of two ways: a pen that was out flies back to its place, and one
// that never left the list only turns upright again.
void P003Steps006::toolSpriteTouchEnd(ze::Node* pen, QXTouchEvent* event) {
    Common::sound.stop(kDyeSound);
    pen->stopAllActions();
    for (P003_6HairLayer& layer : hairLayers) {
        // Needs draggedItem, which is why that is reset only after this loop.
        setDrawOffset(layer, event);
        if (layer.canvas->isTouchDrawing() && event && event->touch) layer.canvas->doTouchEnded(event->touch);
        layer.canvas->setTouchDrawEnabled(false, false, false, false);
    }
    if (colorParticles) colorParticles->stopSystem();
    draggedItem = nullptr;
    auto* base = QXBase::convertToQXBase(pen);
    if (!base) return;
    if (colorList && colorList->isScrollPaused()) {
        // The pen takes no touch during its flight; the callback enables it again.
        base->setEnabled(false, false);
        QXScrollLayer* list = colorList;
        // Runs after the flight. The copy is removed and the real pen shown in the same call, so
        // the two change places without a gap. Scrolling resumes only here, which keeps the other
        // pens and Next locked for the whole 0.2 seconds.
        ze::CallFunc* back = ze::CallFunc::create([pen, base, list] {
            Common::sound.stop(kDyeSound);
            if (auto* clone = dynamic_cast<ze::Node*>(base->getUserRef())) clone->removeFromParentAndCleanup(true);
            base->setUserRef(nullptr);
            pen->setRotation(base->getSavedRotation());
            pen->setVisible(true);
            base->setEnabled(true, false);
            list->resumeScroll();
            list->updateScrollPosition(0, 0);
        });
        pen->runAction(ze::Sequence::create(
            ze::Spawn::create(ze::MoveTo::create(0.2f, base->getSavedPosition()),
                              ze::ScaleTo::create(0.2f, base->getSavedScaleX(), base->getSavedScaleY()),
                              ze::RotateTo::create(0.2f, base->getSavedRotation())),
            back));
        return;
    }
    Common::sound.stop(kDyeSound);
    pen->runAction(ze::RotateTo::create(0.1f, base->getSavedRotation()));
}

// --- Next and the way out ------------------------------------------------------------------------------

bool P003Steps006::nextCallBack(int currentStep) {
    if (!P003StepsBase::nextCallBack(currentStep)) return false;
    // Also covers the flight back, so the panel is not sent away while a pen is still on its way
    // home.
    if (colorList && colorList->isScrollPaused()) return false;
    enableNextButton(false);
    showNextButton(false);
    toolOutAciton();
    // Lets mainModelComplete tell the finish animation started by Next from one played at another
    // time.
    leaving = true;
    return true;
}

void P003Steps006::toolOutAciton() {
    playNoseEffect("particles/blink.plist");
    mainModePlayAnimation("aniFinish", true, false, 0);
    Common::sound.play("Lion:tone");
    if (!colorPanel) return;
    ze::Node* parent = colorPanel->getParent();
    // One full panel width past the right edge: a screen of 1024 and a panel of 150 give 1174. The
    // panel is only moved here; it remains until stepsOut because mainModelComplete runs its delay
    // on it.
    const ze::Vec2 out(visibleOrigin.x + visibleSize.width + colorPanel->getContentSize().width, 0);
    const float x = parent ? parent->convertToNodeSpace(out).x : out.x;
    InteractiveAnimation::move(colorPanel, ANI_MOVE_BACK_IN, ze::Vec2(x, colorPanel->getPositionY()), 0, 0.5f,
                               ze::Vec2(), 1.0f);
}

bool P003Steps006::mainModelComplete(const std::string& name, QXSkeletonAnimation* skeleton, int currentStep,
                                     int track, int loopCount) {
    P003StepsBase::mainModelComplete(name, skeleton, currentStep, track, loopCount);
    // Animations that end for another step are ignored.
    if (currentStep != stepNumber) return false;
    if (name == "aniFinish" && leaving) {
        ze::CallFunc* out = ze::CallFunc::create([this] {
            if (!Common::sound.isPlaying("Common:sfx_06")) Common::sound.play("Common:sfx_06");
            mainModePlayAnimation("aniOut", true, false, 0);
        });
        if (colorPanel)
            colorPanel->runAction(ze::Sequence::create(ze::DelayTime::create(0.5f), out));
        else
            runAction(ze::Sequence::create(ze::DelayTime::create(0.5f), out));
        return true;
    }
    // The finish test keeps a second end of "aniOut" from stepping out again.
    if (name == "aniOut" && !isStepFinish()) {
        if (lion) lion->setSlotOpacity("bu", 0);
        stepsOut();
        return false;
    }
    return false;
}

void P003Steps006::stepsOut() {
    for (P003_6HairLayer& layer : hairLayers) {
        // The binding is released before the canvas is removed, so the lion does not go on moving
        // a node that is gone.
        if (lion) lion->removeBindNode(layer.canvas);
        removeNode(layer.canvas);
        removeNode(layer.colorTexture);
        removeNode(layer.colorSprite);
        removeNode(layer.baseSnapshot);
    }
    // The list and its pens are children of the panel and go with it, so their pointers and
    // records are cleared straight after.
    removeNode(colorPanel);
    colorPanel = nullptr;
    colorList = nullptr;
    colorItems.clear();
    // Both pointers lead into colorItems and would dangle once it is cleared.
    draggedItem = nullptr;
    paintedItem = nullptr;
    if (colorParticles) {
        colorParticles->stopSystem();
        removeNode(colorParticles);
        colorParticles = nullptr;
    }
    hairLayers.clear();
    stepsBase::stepsOut();
}
