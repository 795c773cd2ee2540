#pragma once
// Welcome: the title scene, scene 14. The first scene after the splash (which
// builds it through the registry's create function) and the one the zoo map's
// gate and the popup menu's home button lead back to. Built on the scene base
// (the back key sends the platform's system-key action; no popup menu) from
// "game/json/p042_home.json": the intro skeleton "SP_In" plays "aniIn", and
// its first completion loops "aniIdle", pops the start button in (tappable
// 0.3 s later) and starts the animal voices, one of four at a fixed interval
// of 3 to 7 s drawn once per visit. "start" plays "Common:button", disables
// the document, offers the play button's interstitial, plays "starOut" and
// 0.4 s later asks for the zoo map. A toolbar offers the parents' dialog (131;
// the debug game menu in a DEBUG_APP build), the information dialog (126)
// and the music switch (3102); the platform's more-games button shows from the
// end of the entrance until the scene leaves.
//
// A document without "SP_In" or "start" is logged and the scene runs without
// them (no start button, or one that never comes in). Render thread only.

#include <string>

#include "shell/PBase.h"

namespace ze {
class Scene;
}

class KVToolbar;
class QXSkeletonAnimation;

class Welcome : public PBase {
public:
    static constexpr const char* kDocumentFile = "game/json/p042_home.json";
    static constexpr int kTagParents = 131;
    static constexpr int kTagInfo = 126;
    static constexpr int kZToolbar = 10;

    // The registered create function: a new scene holding a new title layer
    // with the data, set up; null when the set-up fails.
    static ze::Scene* createScene(void* data);
    // Queues the title document with the preloader.
    static void asyncLoadSceneResource();

    GameNumber getGameNumber() override { return GAME_WELCOME; }
    // The scene base's document hook, then "start" hidden, touchable while
    // hidden, with the start sequence as its click.
    void initSceneJson(const std::string& path) override;

    // The scene base's set-up, the document, the toolbar, the start button
    // disabled. False when the scene base's set-up fails.
    bool init() override;
    void onEnter() override;
    // The scene base's entrance, the more-games button, the intro.
    void onEnterTransitionDidFinish() override;
    // The scene base's exit, the more-games button hidden.
    void onExit() override;

    // The toolbar of the table (parents' dialog, information, music) at z 10.
    void initToolbar();
    void onToolbarClick(ze::Node* node, QXTouchEvent* event);
    // One of the four animal voices, unless that one is still playing.
    void playZooEffect();
    // A voice now, then again and again at one interval of 3 to 7 s.
    void beginPlayEffect();

    KVToolbar* toolbar = nullptr;
    // The voice chosen last.
    std::string effectKey;

    Welcome();
    ~Welcome() override;

private:
    void playIntro();
    void onIntroCompleted(QXSkeletonAnimation* intro);
    void onStartClick();

    QXButton* startButton_ = nullptr;
};
