#pragma once
// P003Steps004: the hair salon's fourth step, the knife. The knife comes in
// and swings; held, it jumps with its grip under the finger and cuts: one
// invisible canvas per long-mane piece, bound to the piece's bone, keeps
// white strokes along the blade's path, and every 200 ms each canvas is drawn
// over its piece's render texture with the erase blend (zero, one minus
// source alpha), so the hair vanishes where the blade went. A coarse mask
// read back from the pieces' pictures at the step's start ('1' where hair is
// left) is cleared in squares of 101 x 101 cells around the blade over hair;
// at 1500 hair cells or fewer (counted every 500 ms while dragging and on the
// release) the knife fades away with a sparkle and the lion's "aniFinish",
// and 1 s later the step ends. The lion blinks through the whole step. Made
// by the salon's step machine; render thread only.

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Math.h"
#include "games/p003/P003StepsBase.h"

class QXCanvas;
struct QXTouchEvent;

class P003Steps004 : public P003StepsBase {
public:
    static constexpr const char* kCutSound = "P003:sfx_06";
    // The knife's rotation while it waits.
    static constexpr float kRestRotation = -17.92f;
    // Cells of hair left at which the cut is done.
    static constexpr int kDoneCells = 1500;
    // Half the side of the square of cells one cut clears.
    static constexpr int kCutRadius = 50;

    // The knife layer with its blade "collisionNode"; false (the step left
    // out) without either. Without "knife" or "offset_pos" the step goes on
    // without the animation or with the layer's own position as the grip.
    bool loadSceneResource() override;
    void stepsIn() override;
    // The knife layer, the canvases, the mask and its layer go; then the report.
    void stepsOut() override;
    // While the knife step runs a completed "aniBlink3" plays again.
    bool mainModelComplete(const std::string& name, QXSkeletonAnimation* lion, int currentStep, int track,
                           int loopCount) override;

    // The knife cuts again, so it keeps cutting once started.
    void onKnifeComplete(int track, int loopCount);
    // One canvas with its pen per long-mane piece, then the mask.
    void createCanvas();
    // The mask read back from the pieces' pictures at half their size.
    void fotoMix();
    void toolLayerTip();
    void toolLayerMoveToFinger(ze::Node* layer, QXTouchEvent* event);
    bool toolSpriteTouchAble(ze::Node* layer, QXTouchEvent* event);
    bool toolSpriteMove(ze::Node* layer, QXTouchEvent* event);
    void toolSpriteTouchEnd(ze::Node* layer, QXTouchEvent* event);
    // Whether the blade is over a hair cell; if so the square around it is cleared.
    bool touchInColor();
    void toolLayerBackToSavePostion();
    void toolLayerHide();

    // Each canvas drawn over its piece's render texture with the erase blend.
    void erasePass();
    // The '1' cells of the mask.
    int countHairCells() const;
    // The blade's world position (the origin without a blade).
    ze::Vec2 bladeWorldPosition() const;

    QXLayer* knifeLayer = nullptr;
    ze::Node* blade = nullptr;
    QXSkeletonAnimation* knife = nullptr;
    // One per long-mane piece with a render texture; the pieces are the game's.
    std::vector<std::pair<QXCanvas*, P003HairTexture*>> canvases;
    ze::Vec2 bladeOffset;
    std::vector<std::string> mask;
    int maskRows = 0;
    int maskColumns = 0;
    QXLayer* maskLayer = nullptr;

private:
    // The touch cancelled, the knife disabled and faded away; with clear the
    // rest of the long mane vanishes too.
    void finishCut(ze::Node* layer, QXTouchEvent* event, bool clear);
    bool finishing = false;
};
