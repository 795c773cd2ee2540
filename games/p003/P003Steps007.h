#pragma once
// P003Steps007: the hair salon's last step, the dress-up and the photo. The
// lion steps back (the scale layer shrinks) and a panel slides in with two
// buttons, glasses and clothes, each opening its board of six items (one board
// open at a time; the boards' timelines make opening and closing exclusive).
// An item tapped flies onto the lion, one dragged out of its list to the left
// and dropped on the lion dresses it at once; the lion's slots then show the
// item's pictures, particles burst and the lion reacts. The first item of a
// kind lights its button's star; with both stars Next is shown. The photo
// button takes a snapshot of the dressed lion whenever no item is out. Next
// closes the open board, the panel leaves and 2 s later the lion plays
// "aniEnd" and the game ends with the plain completion; the step never reports
// to the step machine. Made by the salon's step machine; render thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "games/p003/P003StepsBase.h"
#include "games/p003/P003_7Board.h"
#include "games/p003/P003_7ScrollItem.h"

struct QXTouchEvent;

class P003Steps007 : public P003StepsBase {
public:
    static constexpr const char* kItemFolder = "game/skeleton/lion/clothes/";
    static constexpr const char* kEmptyPart4 = "game/skeleton/lion/clothes/clothes04/clothes000.png";

    // The deco layer (false without it: the salon then ends after step 6),
    // its button layer, the photo layer and button, the two boards; the
    // clothes board takes the glasses board's place.
    bool loadSceneResource() override;
    void stepsIn() override;
    void stepsOut() override;
    // "aniEnjoy1" leads to "aniEnjoy2", that to "aniEnjoy3".
    bool mainModelComplete(const std::string& name, QXSkeletonAnimation* lion, int currentStep, int track,
                           int loopCount) override;
    // The photo button takes touches again.
    bool onSnapshotClosed(int currentStep) override;
    // Refused while an item is out; otherwise the end of the game.
    bool nextCallBack(int currentStep) override;

    // Touch-start veto of the two buttons: opens, closes or swaps the boards;
    // never accepts the touch.
    virtual bool onControlSpriteTouchAble(ze::Node* node, QXTouchEvent* event);
    virtual bool onScrollItemsTouch(ze::Node* node, QXTouchEvent* event);
    virtual bool onScrollItmesMove(ze::Node* node, QXTouchEvent* event);
    virtual void onScollItemsTouchEnd(ze::Node* node, QXTouchEvent* event);
    virtual void onPhotoClicked(ze::Node* node, QXTouchEvent* event);

    void createScollItems(int board);
    P003_7ScrollItem* getItemsByTouchNode(ze::Node* node);
    P003_7Board* getControlSpriteByScroll(QXScrollLayer* list);
    // Whether the touch lies in the lion's bounding box "box", else "box1".
    bool touchInSkeletonAllBox(ze::Node* node, QXTouchEvent* event);
    void changClothes(int number, int kind);
    void addClothesEmitter(const ze::Vec2& world);
    void modelPlayDressAnimation();
    void addStart(P003_7ScrollItem* item);
    void toolOutAciton();

    // The bone an item of the kind flies to.
    static const char* dressBone(int kind) { return kind == P003_7ScrollItem::CLOTHES ? "xiong" : "bone159"; }
    // The picture of part PP (1 to 5) of item NN.
    static std::string partFile(int part, int number);
    bool anyListPaused() const;

    QXLayer* decoLayer = nullptr;
    QXLayer* buttonLayer = nullptr;
    QXLayer* photoLayer = nullptr;
    QXSprite* photoButton = nullptr;
    P003_7Board boards[2];
    bool busy = false;
    std::vector<P003_7ScrollItem> items;
    bool photoArmed = false;

private:
    void panelArrived();
    void placePhotoLayer();
    void armPhoto();
    // The document's timeline on the board layer; "Aniend" calls the end (at
    // once, logged, when the document lacks the timeline).
    void playBoard(P003_7Board& board, const char* name, const std::function<void()>& onAniend);
    void enableDeco(bool enabled);
};
