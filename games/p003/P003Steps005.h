#pragma once
// P003Steps005: the hair salon's fifth step, the style and perm. The lion
// moves aside, a panel of six styles slides in at the right edge and the perm
// hood comes down above the lion's head. A tapped style lowers the hood onto
// the head, a radial progress with its percentage runs for 2 s, particles
// burst, the frame blinks over the style, the lion reacts and takes that
// style's skin "hair01".."hair06", and the hood rises again. The child may
// perm again with another style; the Next button, added after the first
// perm, puts the hood and panel away and ends the step. The number of the
// style last permed stays in g_hairSlotNumber for the dye step. Made by the
// salon's step machine; render thread only.

#include <string>
#include <vector>

#include "games/p003/P003StepsBase.h"
#include "games/p003/P003_5HairNode.h"

class QXSprite;
struct QXTouchEvent;

class P003Steps005 : public P003StepsBase {
public:
    // The number 1 to 6 of the style last permed; 0 until a perm; never reset.
    static int g_hairSlotNumber;

    static constexpr const char* kFrameFile = "game/p003_hairCut/ui/hight.png";
    static constexpr const char* kProgressFile = "game/p003_hairCut/progress.png";
    static constexpr const char* kPermSound = "P003:sfx_09";
    // Seconds of the progress, and of the wait for the Next tip after a perm's start.
    static constexpr float kPermSeconds = 2.0f;
    static constexpr float kNextHintSeconds = 5.0f;

    // The style panel "hairLayer"; false (the step left out) without it. The
    // hood "head_back" and "head_front" may be missing: the perm then goes on
    // without them.
    bool loadSceneResource() override;
    void stepsIn() override;
    // The hood follow ends; the panel and the hood go; then the report.
    void stepsOut() override;
    // Takes no lion animation.
    bool mainModelComplete(const std::string& name, QXSkeletonAnimation* lion, int currentStep, int track,
                           int loopCount) override;
    // Refused while a perm runs; otherwise Next disabled, the icons too, and away.
    bool nextCallBack(int currentStep) override;

    // The hood comes down onto the head, then the progress starts.
    void permanents();
    // The progress has run: the label and timer hidden, the bursts, the frame's blink, the reaction.
    void permanentsComplete();
    // The current style's highlight alone shown; its number into g_hairSlotNumber.
    void showNodeHighLight();
    void setShowNodeSelect(P003_5HairNode* entry);
    void disableCurrentTool(ze::Node* icon);
    P003_5HairNode* getHairNodeByTouchNode(ze::Node* node);
    // The hood up and the panel out at the right; then stepsOut.
    void toolOutAciton();

    bool toolSpriteTouchAble(ze::Node* node, QXTouchEvent* event);
    // Refuses every move: the icons stay in place.
    bool toolSpriteMove(ze::Node* node, QXTouchEvent* event);
    void toolSpriteTouchEnd(ze::Node* node, QXTouchEvent* event);

    void updatePermanentsTime(float dt);
    void updateInfoNextButton(float dt);
    void updateHeadFrontVec2ByBack(float dt);

    QXLayer* stylePanel = nullptr;
    QXSprite* hoodBack = nullptr;
    QXSkeletonAnimation* hoodFront = nullptr;
    std::vector<P003_5HairNode> entries;
    P003_5HairNode* current = nullptr;
    QXSprite* frame = nullptr;
    float permTime = 0;
    float nextHintTime = 0;
    bool permRunning = false;

private:
    void panelIn();
    void progressStart();
    void progressEnd();
    void reaction();
    // The position 1 to 6 of the entry in the list.
    int entryNumber(const P003_5HairNode* entry) const;
};
