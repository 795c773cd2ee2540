#pragma once
// PBase: the scene base of every numbered scene (the title, the zoo map and
// each mini-game). It gives all of them the same frame: the window measures,
// a tool layer at z 1000 with either the popup menu (the map) or a single back
// button (games, PBase::moveOutPopupMenu), the title's back-key toolbar, a
// next button that games show when a step is done, the leave popup, the scene
// document and the common document, the music chosen by scene number, the
// release of cached resources after every entrance, the games-played count,
// the game end with its result popups (PBase::completGame), the story, the
// countdown and the info dialog, the banner with its backdrop, interstitials
// and screenshot sharing, and the hooks that the scenes override.
//
// A scene class derives PBase, answers getGameNumber, and in its own set-up
// calls PBase::init first; a mini-game then calls moveOutPopupMenu and
// initSceneJson with its document. Its create function keeps the data pointer
// in sceneData. The scene's set-up, enter, entrance-finished and exit hooks
// chain to the ones here.
//
// Documents and pictures that do not load are logged and left out: the scene
// runs without them. Timed work runs on hidden sprites added to the scene
// base (PUtil::createNullSprite), so it ends with the scene. Render thread only.
//
// The code lies in PBase.cpp (set-up, menus, back and next), PBaseGameEnd.cpp
// (game end and result popups), PBaseDialogs.cpp (story, countdown, info
// dialog), PBaseBanner.cpp (banner, interstitials, snapshots) and
// PBaseFrame.cpp (the services of the mini-games' frame: creation, the story
// and countdown of a game, timelines with their frame events, timers and
// logged lookups of the scene document's nodes).

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "framework/QXLayer.h"
#include "shell/core/GameNumber.h"

namespace ze {
class Label;
class LayerColor;
class Scene;
}

class KVModalDialog;
class KVPopupMenu;
class KVSnapshotLayer;
class QXActionTimeline;
class QXButton;
class QXLayerJson;
class QXSkeletonAnimation;
class QXSprite;

class PBase : public QXLayer {
public:
    // Buttons of the popup menu and the snapshot preview besides the kit's own tags.
    static constexpr int kTagCamera = 109;
    static constexpr int kTagInfo = 111;
    static constexpr int kTagMoreGames = 125;
    static constexpr int kTagShareMail = 102;
    static constexpr int kTagShareSocial = 104;
    static constexpr int kTagShareAlbum = 110;
    // Z-orders in the scene base.
    static constexpr int kZSceneJson = 0;
    static constexpr int kZCommonJson = 50;
    static constexpr int kZToolLayer = 1000;
    static constexpr int kZDialog = 1000;
    static constexpr int kZResultPopup = 100;
    static constexpr int kZCountDown = 150;
    static constexpr int kZAdBackdrop = 8000;
    static constexpr int kZSnapshot = 9000;

    static constexpr const char* kCommonJsonFile = "game/json/p000_common.json";
    static constexpr const char* kLeavePopupFile = "game/json/p046_popquite.json";
    static constexpr const char* kStoryFile = "game/json/p032_story.json";
    static constexpr const char* kInfoDialogFile = "game/json/infoDialog.json";
    static constexpr const char* kStarWinPopupFile = "game/json/p031_popupWin01.json";
    static constexpr const char* kPlainWinPopupFile = "game/json/p031_popupWin02.json";
    static constexpr const char* kFailPopupFile = "game/json/p031_popupFail.json";

    // ===== Hooks, in this order; scenes override them ==================================

    // The scene's number; every scene answers its own.
    virtual GameNumber getGameNumber() = 0;
    // Builds the scene document once: anchored at its centre, at the window
    // centre, at z 0. A document that does not load is logged and left out.
    virtual void initSceneJson(const std::string& path);
    // The popup menu in the top-left corner (once); on the zoo map without its
    // back item.
    virtual void initPopupMenu();
    // The snapshot preview with its close, share, mail and album buttons (once).
    virtual void initSnapshot();
    // The banner backdrop (once) and its refresh every 0.2 s.
    virtual void initAdsBanner();
    // The banner of the scene: none on the title, at the top edge in game 4,
    // at the bottom edge elsewhere.
    virtual void showGameAds();
    // The menu's buttons by tag; more games (125) opens the debug game menu
    // instead of the platform's dialog when DEBUG_APP is set.
    virtual void onPopupMenuClick(ze::Node* node, QXTouchEvent* event);
    // The preview of the scene (file null), or of a picture file with the stamp.
    virtual void showSnapshot(const char* file);
    virtual void onSnapshotClick(ze::Node* node, QXTouchEvent* event);
    // Hides the popup menu, the backdrop and the banner.
    virtual void onSnapshotBefore();
    virtual void onSnapshotAfter() {}
    // Shows the menu and the backdrop again, the banner, and an interstitial
    // at location 0.
    virtual void onSnapshotClosed();
    // The music of the scene's number (none for 13 and 16).
    virtual void playGameBgMusic();
    virtual void showInfoDialog();
    // The back button opened the leave popup (before it is built).
    virtual void backCallback() {}
    // The next button was clicked (after "Common:button").
    virtual void nextCallback() {}
    // The story dialog starts to close (once per story).
    virtual void storyCallback() {}
    // The countdown has shown its last picture (4 s after it began).
    virtual void countDownCallback() {}

    // ===== Engine hooks ================================================================

    // The framework layer's set-up, the measures, the tool layer, the title's
    // back-key toolbar or the menu, snapshot layer and backdrop, the common
    // document. False when the framework layer's set-up fails.
    bool init() override;
    // The banner, the music, the last game's result cleared, the release of
    // unused resources 0.1 s later, an interstitial on the map after every
    // third game.
    void onEnterTransitionDidFinish() override;
    // Sounds stopped but the music, the banner hidden, a game left counted.
    void onExit() override;

    // ===== Scene base services =========================================================

    // The common document once: anchored at its centre, at the window centre,
    // at z 50, hidden and disabled.
    void initCommonJson(const std::string& path);
    // The popup menu goes off screen and a toolbar with the single back button
    // "game/common/back.png" takes its place in the tool layer (once).
    void moveOutPopupMenu();
    // The leave popup: the back key off, "Admin:return", "close" and "correct".
    void showBackPopupp();
    // The back button's click (and the back key's through the toolbar).
    void backClick(ze::Node* node, QXTouchEvent* event);
    // The next button "game/common/next.png" in the top-right corner (once),
    // then enableNext.
    void addNext();
    void enableNext();
    void disableNext();
    // "Common:button", then nextCallback.
    void nextClick(ze::Node* node, QXTouchEvent* event);
    // Disables the back button, then hides it.
    void disableBack();
    // The scene document with its framework children.
    void enableSceneJson(bool enabled);
    // A direct 1 s white fade to a new instance of the scene number.
    void restartGame(GameNumber number);
    // To the zoo map through the loading sequence (scheduled by the popups).
    static void gotoMainScene(float seconds);

    // ===== Game end and dialogs (PBaseGameEnd.cpp, PBaseDialogs.cpp) ====================

    // The game end, once per scene until a popup button is clicked: the win
    // effect and, 1 s after the fifth burst, the win popup (plain: two hearts;
    // else the stars), or the loss sounds and the fail popup at once.
    void completGame(GameNumber number, bool win, bool plain, int stars, float delay);
    // "P031:end" and the number in two digits.
    void palyWinEffect(GameNumber number);
    // A burst of "particles/end.plist" at the point, at z 1, removed when done.
    void addEndParticleSystem(const ze::Vec2& point);
    void showFailPopup(GameNumber number, bool win, bool plain, int stars, float delay);
    void showConstPopup(GameNumber number, bool win, bool plain, int stars, float delay);
    void showWinPopup(GameNumber number, bool win, bool plain, int stars, float delay);
    // The frame events of the fail, star-win and plain-win popups: "Aniend"
    // plays the skeleton, a sound key sounds (win popups), "Aniend01" brings
    // the stars (win popups) and the buttons in.
    void onFailFrameEvent(const std::string& event);
    void onWinFrameEvent(const std::string& event);
    void onConstWinFrameEvent(const std::string& event);
    // The story dialog: the text, the game's picture ("up") and the back
    // picture; it closes by its button, the back key or seconds + 1.5 s after it
    // opened, and storyCallback runs once as it starts to close.
    void showStory(const std::string& text, const std::string& upperImage, const std::string& backImage,
                   float seconds);
    // "P032:story" and the number in two digits, kept in storySoundKey.
    void palyStoryEffect();
    // The story document's frame events: "AniEndOut" closes the dialog.
    void onFrameEvent(const std::string& event);
    // 3, 2, 1, go at 0, 1, 2 and 3 s with the scene document disabled; at 4 s
    // the document is enabled and countDownCallback runs.
    void playCountDown(const std::string& image3, const std::string& image2, const std::string& image1,
                       const std::string& imageGo);
    // One picture of the countdown and countDown down by one.
    void refreshView();

    // ===== Banner and snapshots (PBaseBanner.cpp) ======================================

    // Moves the backdrop (and in game 4 the tool layer) after the banner's real
    // visibility, in `seconds`.
    void refreshAdBanner(float seconds);

    // ===== The mini-games' frame (PBaseFrame.cpp) =======================================

    static constexpr const char* kStoryBackFile = "game/p032_story/back.png";
    static constexpr float kStorySeconds = 10.0f;

    // The create function of a scene class, for its new layer: the data kept as
    // the scene data, the layer released at the end of the frame, its set-up run
    // (a failure is logged with the class name and the scene made all the same),
    // a new engine scene holding the layer as its only child. Null, with a log
    // line, only when the layer or the scene cannot be made.
    static ze::Scene* createGameScene(PBase* layer, void* data, const char* className);
    // The preloader call of a scene class's loader: the document, no user data,
    // no callback.
    static void preloadGameDocument(const char* path);
    // "game/p032_story/p", the number in three digits, ".png".
    static std::string storyPictureOf(int number);
    // A game's story: the message's text, the game's story picture, the back
    // picture and 10 s.
    void showGameStory(const std::string& messageKey);
    // The countdown with the common pictures "game/common/view_3.png",
    // "view_2.png", "view_1.png" and "go.png".
    void playGameCountDown();
    // The frame-event convention of the scene documents' timelines: a name with
    // a colon is a sound key, played at once through the sound controller.
    // Answers whether the name was one.
    static bool playEventSound(const std::string& event);
    // Plays the scene document's timeline of that name once (its other
    // animations and the nodes' actions stopped first when asked); each of its
    // frame events goes to onEvent by name. Null without a document, and null
    // with a log line, nothing stopped, for a name the document has no
    // timeline of.
    QXActionTimeline* playSceneTimeline(const std::string& name, bool stopOthers,
                                        const std::function<void(const std::string&)>& onEvent);
    // Runs the function once after that many seconds, on a timer sprite of its
    // own in the scene base; stopping the timer's actions cancels it.
    ze::Node* runAfter(float seconds, const std::function<void()>& function);
    // The scene document's first node of that name and kind; null when there is
    // none, with a log line naming the node (the scene then goes on without
    // what needs it). Null without a line when the document is missing: its
    // own line said so.
    ze::Node* findSceneNode(const std::string& name);
    QXLayer* findSceneLayer(const std::string& name);
    QXSprite* findSceneSprite(const std::string& name);
    QXSkeletonAnimation* findSceneSkeleton(const std::string& name);
    ze::Label* findSceneLabel(const std::string& name);

    // ===== Tests and tools =============================================================

    // The scene base of the running scene (its first child that is one), or null.
    static PBase* getRunningBase();

    // ===== Fields ======================================================================
    void* sceneData = nullptr;
    ze::Size winSize;
    ze::Size visibleSize;
    ze::Rect visibleRect;
    ze::Vec2 visibleOrigin;
    QXLayer* toolLayer = nullptr;
    QXLayerJson* sceneJson = nullptr;
    KVPopupMenu* popupMenu = nullptr;
    KVSnapshotLayer* snapshotLayer = nullptr;
    ze::LayerColor* adBackdrop = nullptr;
    bool adBackdropShown = false;
    QXButton* backButton = nullptr;
    QXButton* nextButton = nullptr;
    QXLayerJson* commonJson = nullptr;
    bool gameCompleted = false;
    QXLayerJson* backPopup = nullptr;
    ze::Node* storyTimer = nullptr;
    QXLayerJson* storyJson = nullptr;
    std::string storySoundKey;
    int countDown = 3;
    std::string countDownImages[4];
    QXLayerJson* constWinPopup = nullptr;
    QXLayerJson* winPopup = nullptr;
    QXLayerJson* failPopup = nullptr;
    int stars = 1;
    std::vector<ze::Vec2> burstPositions;

    PBase();
    ~PBase() override;

protected:
    // The hidden sprite of a timed sequence, added to the scene base.
    ze::Node* addTimer();
    // The visible rectangle's top and right edges.
    float visibleTop() const { return visibleOrigin.y + visibleSize.height; }
    float visibleRight() const { return visibleOrigin.x + visibleSize.width; }

private:
    // Game end (PBaseGameEnd.cpp).
    QXLayerJson* buildResultPopup(const char* file, bool fail, GameNumber number, float delay);
    void leaveGame(bool fail, GameNumber number, float delay, bool toMap);
    void onWinPopupEvent(QXLayerJson* document, bool plain, const std::string& event);
    void playStarSequence(QXLayerJson* document, bool plain);
    void playStar(QXLayerJson* document, int star);
    void enableResultButtons(QXLayerJson* document);
    // Story (PBaseDialogs.cpp).
    void closeStory(bool byTime);
    // Leave popup (PBase.cpp).
    void onBackPopupClick(ze::Node* node, KVModalDialog* dialog);

    ze::WeakPtr<KVModalDialog> storyDialog_;
    bool storyClosing_ = false;
};
