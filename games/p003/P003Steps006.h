#pragma once
// P003Steps006: the hair salon's step 6, the dye. A list of seven pens slides
// in at the right edge; a pen dragged out of it to the left follows the finger
// and dyes the pieces of the style permed in step 5 wherever its tip passes:
// each piece gets a mask canvas bound to its bone, and every stroke writes the
// piece's picture in the pen's colour, masked by the canvas, over the piece as
// it was when the pen was taken out, into the piece's render texture (which
// the lion shows, so the dye stays for the photo). Pens 1 to 6 paint dyed
// pictures, pen 7 the undyed one. Next, enabled once the list has arrived and
// refused while a pen is out, lets the lion finish and step out. Made by the
// salon's step machine; render thread only.

#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "games/p003/P003StepsBase.h"
#include "games/p003/P003_6ColorItem.h"
#include "games/p003/P003_6HairLayer.h"

class QXScrollLayer;
class QXSprite;
struct QXTouchEvent;
namespace ze {
class ParticleSystem;
}

class P003Steps006 : public P003StepsBase {
public:
    // The particles' colours by colour number - 1.
    static const ze::Color3B g_colorGroup[7];
    static constexpr const char* kDyeSound = "P003:sfx_10";

    // The colour panel "colorLayer" and its list "colorScroll"; false without
    // the panel (the salon then goes without this step).
    bool loadSceneResource() override;
    void stepsIn() override;
    // The canvases, textures, sprites, snapshots, particles and the panel
    // removed; the pieces keep their dye.
    void stepsOut() override;
    // While leaving: "aniFinish" leads to "aniOut", whose end steps out.
    bool mainModelComplete(const std::string& name, QXSkeletonAnimation* lion, int currentStep, int track,
                           int loopCount) override;
    // Refused while a pen is out.
    bool nextCallBack(int currentStep) override;

    void createHairByGroup();
    void createScrollItems();
    // The picture of the piece in the current colour.
    std::string createColorSpriteName(const std::string& pieceName) const;
    P003_6ColorItem* getScrollItems(ze::Node* pen);
    void toolSpriteMoveToFinger(ze::Node* pen, QXTouchEvent* event);
    void toolOutAciton();
    bool toolSpriteTouchAble(ze::Node* pen, QXTouchEvent* event);
    bool toolSpriteMove(ze::Node* pen, QXTouchEvent* event);
    void toolSpriteTouchEnd(ze::Node* pen, QXTouchEvent* event);

    // The piece's render texture: its base snapshot, then the colour picture
    // masked by the canvas.
    void redrawPiece(P003_6HairLayer& layer);

    QXLayer* colorPanel = nullptr;
    QXScrollLayer* colorList = nullptr;
    std::vector<P003_6HairLayer> hairLayers;
    std::vector<P003_6ColorItem> colorItems;
    ze::ParticleSystem* colorParticles = nullptr;
    P003_6ColorItem* draggedItem = nullptr;
    P003_6ColorItem* paintedItem = nullptr;
    int colorNumber = 1;
    bool leaving = false;

private:
    void takePenOut(P003_6ColorItem& item, QXTouchEvent* event);
    void setDrawOffset(P003_6HairLayer& layer, QXTouchEvent* event);
    void snapshotPiece(P003_6HairLayer& layer);
};
