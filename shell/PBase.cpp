// PBase: set-up, entrance and exit, the popup menu, the back button with the
// leave popup, the next button, the documents and the music by number.
#include "shell/PBase.h"

#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXButton.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLog.h"
#include "framework/QXSkeletonDataCache.h"
#include "framework/QXSprite.h"
#include "framework/QXUtils.h"
#include "helpers/PUtil.h"
#include "shell/DebugApp.h"
#include "shell/Loading.h"
#include "shell/TestGameMenu.h"
#include "shell/core/Common.h"
#include "shell/core/GameManager.h"
#include "shell/core/MessageHelper.h"
#include "ui-kit/KVModalDialogEx.h"
#include "ui-kit/KVPopupMenu.h"
#include "ui-kit/KVTags.h"

namespace {

// The music of each scene number; 13 and 16 start none here.
const char* musicKeyOf(int number) {
    switch (number) {
    case GAME_P001: return "BGM:p001_recorder";
    case GAME_P002: return "BGM:p002_makeUp";
    case GAME_P003: return "BGM:p003_hairCut";
    case GAME_P004: return "BGM:p004_teethClean";
    case GAME_P005: return "BGM:p005_dolphinShow";
    case GAME_P006: return "BGM:p006_photograph";
    case GAME_P007: return "BGM:p007_springGame";
    case GAME_P008: return "BGM:p008_catchFish";
    case GAME_P009: return "BGM:p009_canon";
    case GAME_P010: return "BGM:p010_jump";
    case GAME_P011: return "BGM:p011_repair";
    case GAME_P012: return "BGM:p012_landClean";
    // The title and the map share one track.
    case GAME_WELCOME:
    case GAME_MAIN_SCENE: return "BGM:p041_main";
    default: return nullptr;
    }
}

// A document re-anchored at its centre and placed at the window centre (its
// design-sized root then covers the window exactly).
void centreDocument(QXLayerJson* document, const ze::Size& window) {
    document->setIgnoreAnchorPointForPosition(false);
    document->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    document->setPosition(window.width / 2, window.height / 2);
}

} // namespace

PBase::PBase() = default;
PBase::~PBase() = default;

// --- Set-up -----------------------------------------------------------------------------------

bool PBase::init() {
    if (!QXLayer::init()) return false;
    QXUtils::randomize();
    // The sizes are read first because the menu and the buttons are placed by them. toolLayer
    // follows for the same reason: initPopupMenu, moveOutPopupMenu and addNext do nothing without
    // it.
    ze::Director* director = ze::Director::getInstance();
    winSize = director->getWinSize();
    visibleSize = director->getVisibleSize();
    visibleOrigin = director->getVisibleOrigin();
    visibleRect = ze::Rect(visibleOrigin, visibleSize);

    toolLayer = QXLayer::create();
    if (toolLayer) {
        toolLayer->saveCurrentPosition();
        addChild(toolLayer, kZToolLayer);
    }
    // The title gets a bare back key that hands over to the system key action; the other scenes
    // get the menu, the snapshot and the banner instead.
    if (getGameNumber() == GAME_WELCOME) {
        KVToolbar* backKey =
            KVToolbar::createBackKey([] { QXUtils::callaction_void(QXUtils::ACTION_SYSTEM_KEY, ""); });
        if (backKey) addChild(backKey);
    } else {
        initPopupMenu();
        initSnapshot();
        initAdsBanner();
    }
    initCommonJson(kCommonJsonFile);
    return true;
}

void PBase::initSceneJson(const std::string& path) {
    // One scene document per scene: a second call is ignored even with another path. After a
    // failed load the pointer is still null, so another call can try again.
    if (sceneJson) return;
    sceneJson = QXLayerJson::create(path);
    if (!sceneJson) {
        qxLog("PBase::initSceneJson", "the scene goes on without its document " + path);
        return;
    }
    centreDocument(sceneJson, winSize);
    addChild(sceneJson, kZSceneJson);
}

void PBase::initCommonJson(const std::string& path) {
    if (commonJson) return;
    commonJson = QXLayerJson::create(path);
    if (!commonJson) {
        qxLog("PBase::initCommonJson", "the scene goes on without the common document " + path);
        return;
    }
    addChild(commonJson, kZCommonJson);
    centreDocument(commonJson, winSize);
    // Kept hidden and disabled because it serves as a store of animations: enableNext plays its
    // "nextIn" on the next button.
    commonJson->setVisible(false);
    commonJson->setEnabled(false, true);
}

// Gives an empty child node to run timed actions on, apart from the layer's own actions. It goes
// with the scene, and it can be null, so callers check it.
ze::Node* PBase::addTimer() {
    QXSprite* timer = PUtil::createNullSprite();
    if (timer) addChild(timer);
    return timer;
}

// --- Entrance and exit --------------------------------------------------------------------------

void PBase::onEnterTransitionDidFinish() {
    QXLayer::onEnterTransitionDidFinish();
    showGameAds();
    playGameBgMusic();
    GameManager* progress = GameManager::getInstance();
    // The result of a game belongs to the scene now entered, so what the one before left is
    // cleared.
    progress->isGameWon = false;
    progress->wonHearts = 0;
    // The clean-up waits 0.1 s after the entrance, when data that just the previous scene used can
    // be found unused. The callback captures nothing of the scene, and the helper node removes
    // itself afterwards.
    if (ze::Node* timer = addTimer()) {
        timer->runAction(ze::Sequence::create(ze::DelayTime::create(0.1f), ze::CallFunc::create([] {
                                                  qxLog("operator()",
                                                        "------------- PBase: release unused resource.------------- ");
                                                  QXSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
                                                  ze::Director::getInstance()->purgeCachedData();
                                              }),
                                              ze::RemoveSelf::create()));
    }
    // onExit counts the games left. After three of them the next entrance to the map finds 3 > 2,
    // makes the interstitial call and starts again from 0; in other scenes the count is kept and
    // goes on growing.
    if (progress->gamesPlayed > 2 && getGameNumber() == GAME_MAIN_SCENE) {
        Common::showChartBoost(false, false, 3);
        progress->gamesPlayed = 0;
    }
}

void PBase::onExit() {
    Common::sound.stopAll();
    QXLayer::onExit();
    QXUtils::hideAds();
    // The bird rap, the band, the title and the map are not games left.
    const int number = getGameNumber();
    // Relies on the numeric order of the enum, with the games that count below GAME_P013. A game
    // counts when its scene is left, whether it was won or not.
    if (number < GAME_P013) GameManager::getInstance()->gamesPlayed += 1;
}

void PBase::playGameBgMusic() {
    // A scene number without a key makes no call to the sound player at all.
    if (const char* key = musicKeyOf(getGameNumber())) Common::sound.playBackgroundMusic(key);
}

// --- Popup menu ---------------------------------------------------------------------------------

void PBase::initPopupMenu() {
    // Made once, and after toolLayer, which is to hold it.
    if (popupMenu || !toolLayer) return;
    popupMenu = KVPopupMenu::create([this](ze::Node* node, QXTouchEvent* event) { onPopupMenuClick(node, event); });
    if (!popupMenu) return;
    // The offsets of 10 are meant for the upper left corner of the button, which is why the
    // anchors are set to (0, 1) further down.
    popupMenu->setMainButton("button/menu.png", visibleOrigin.x + 10, visibleTop() - 10, TAG_MENU_MAIN, 1, nullptr,
                             nullptr, 100, 0);
    popupMenu->addHorizontalButton("button/home.png", TAG_HOME, 1);
    popupMenu->addHorizontalButton("button/back.png", TAG_BACK, 1);
    popupMenu->addVerticalButton("button/music_on.png", TAG_MUSIC, 1);
    popupMenu->addVerticalButton("button/camera.png", kTagCamera, 1);
    popupMenu->addVerticalButton("button/rate.png", kTagInfo, 1);
    // Added before the loop below, so that this button gets the same corner anchor as the others.
    if (QXUtils::isMoreGameEnabled())
        popupMenu->setVerticalMoreGameButton("button/moregame.png", kTagMoreGames, 1, nullptr, nullptr, 100);
    for (ze::Node* child : popupMenu->getChildren())
        if (dynamic_cast<QXButton*>(child)) child->setAnchorPoint(ze::Vec2(0, 1));
    popupMenu->setMusicButtonFile("button/music_on.png", "button/music_off.png");
    // moveOutPopupMenu reads this saved position to work out where to put the menu.
    popupMenu->saveCurrentPosition();
    toolLayer->addChild(popupMenu, 1000);
    // The map offers home instead.
    if (getGameNumber() == GAME_MAIN_SCENE) popupMenu->removeItem(TAG_BACK);
}

void PBase::onPopupMenuClick(ze::Node* node, QXTouchEvent*) {
    if (!node) return;
    // One handler serves the whole menu and tells the buttons apart by tag, so a new button needs
    // its own tag and a case here.
    switch (node->getTag()) {
    case kTagCamera:
        // The gate under the key "camera" holds back a second tap that follows too soon after a
        // snapshot.
        if (QXUtils::canClick("camera", 2000)) showSnapshot(nullptr);
        break;
    case kTagInfo:
        Common::sound.play("Common:popup");
        showInfoDialog();
        break;
    case kTagMoreGames:
        Common::sound.play("Common:popup");
        if (DEBUG_APP)
            TestGameMenu::show();
        else
            QXUtils::showMoreGameDialog(Common::getConfigValue("THIS_APP_ID"), Common::kMakerStoreLink);
        break;
    case TAG_MENU_MAIN: Common::sound.play("Common:button"); break;
    case TAG_BACK:
    case TAG_HOME:
        Common::sound.play("Common:button");
        // Back and home both lead to the title, through the full loading sequence.
        Loading::gotoScene(GAME_WELCOME, nullptr, false);
        break;
    default: break;
    }
}

// --- Back button and leave popup -------------------------------------------------------------------

void PBase::moveOutPopupMenu() {
    // Swaps the popup menu for a single back button. backButton doubles as the mark that this has
    // been done, so later calls change nothing.
    if (backButton || !toolLayer) return;
    if (popupMenu) {
        popupMenu->setVisible(false);
        // Reckoned from the saved position and not the current one: a menu saved at x = 0 goes to
        // -1500, wherever it stands at the moment.
        popupMenu->setPositionX(popupMenu->getSavedPosition().x - 1500);
    }
    KVToolbar* toolbar = KVToolbar::create([this](ze::Node* node, QXTouchEvent* event) { backClick(node, event); });
    if (!toolbar) return;
    backButton = toolbar->addButton("game/common/back.png", visibleOrigin.x + 15, visibleTop() - 2, TAG_BACK, 1,
                                    nullptr, nullptr, 0, 0);
    // With this anchor the offsets 15 and 2 above are the gaps from the left and top edges of the
    // visible area to the button.
    if (backButton) backButton->setAnchorPoint(ze::Vec2(0, 1));
    toolLayer->addChild(toolbar, 50);
}

void PBase::backClick(ze::Node* node, QXTouchEvent*) {
    // Once the game is completed the back button has no effect, and taps in quick succession are
    // dropped.
    if (gameCompleted || !QXUtils::canClick("back", 100)) return;
    // Disabled at once, so that it can't be tapped again under the popup. The "close" answer
    // enables it again, and so does the branch for a missing popup document.
    if (QXBase* clicked = QXBase::convertToQXBase(node)) clicked->setEnabled(false, true);
    // A set backPopup means that the question is already on screen.
    if (backPopup) return;
    Common::sound.play("Common:button");
    backCallback();
    showBackPopupp();
}

void PBase::showBackPopupp() {
    // Off while the question is open, so the key can't act on the scene behind it; "close" turns
    // it on again.
    KVToolbar::setBackKeyEnabled(false);
    QXLayerJson* document = QXLayerJson::create(kLeavePopupFile);
    if (!document) {
        // Without its popup the game goes on as after "close".
        qxLog("PBase::showBackPopupp", "no leave popup: the game goes on");
        KVToolbar::setBackKeyEnabled(true);
        if (backButton) backButton->setEnabled(true, true);
        return;
    }
    centreDocument(document, winSize);
    if (ze::Label* text = document->getSubLabel("text")) {
        text->setString(MessageHelper::getMessageText("Admin:return"));
        // Limits the lines to the width of the node that holds the text, so a long message wraps
        // inside it.
        if (text->getParent()) text->setMaxLineWidth(text->getParent()->getContentSize().width);
    }
    KVModalDialogEx* dialog = KVModalDialogEx::create(document, true);
    if (!dialog) return;
    // One handler serves both buttons; onBackPopupClick tells them apart by node name. The dialog
    // is captured as a bare pointer, and the handler sits on nodes of the document that the dialog
    // is made from.
    const QXTouchHandler onClick = [this, dialog](ze::Node* node, QXTouchEvent*) { onBackPopupClick(node, dialog); };
    if (!document->setSubNodeOnClick("close", onClick)) qxLog("PBase::showBackPopupp", "the leave popup has no close");
    if (!document->setSubNodeOnClick("correct", onClick))
        qxLog("PBase::showBackPopupp", "the leave popup has no correct");
    addChild(dialog, kZDialog);
    dialog->show(DIALOG_ANI_BOUNCE);
    // Set last, as the mark of an open popup: backClick won't open another while it is set, and
    // onBackPopupClick ignores clicks without it.
    backPopup = document;
}

void PBase::onBackPopupClick(ze::Node* node, KVModalDialog* dialog) {
    // The first answer clears backPopup, so a second tap on either button while the dialog closes
    // does nothing.
    if (!node || !backPopup) return;
    Common::sound.play("Common:close");
    // Copied before the dialog is closed, since closing may release the node that was clicked.
    const std::string name = node->getName();
    dialog->close(-1);
    backPopup = nullptr;
    // "close" means the game goes on; a click from a node of another name counts as leaving.
    if (name == "close") {
        KVToolbar::setBackKeyEnabled(true);
        if (backButton) backButton->setEnabled(true, true);
    } else {
        // When a game is left the back key stays off here: the loading sequence needs it off and
        // turns it on when its last iris is open.
        const int number = getGameNumber();
        if (number != GAME_WELCOME && number != GAME_MAIN_SCENE) Loading::gotoScene(GAME_MAIN_SCENE, nullptr, false);
    }
}

void PBase::disableBack() {
    if (!backButton) return;
    backButton->setEnabled(false, true);
    // Must come before the new action is run, or it would stop that one too. The action runs on
    // the button itself, so the captured pointer is valid when the callback comes.
    backButton->stopAllActions();
    QXButton* button = backButton;
    backButton->runAction(
        ze::Sequence::create(ze::Hide::create(), ze::CallFunc::create([button] { button->setEnabled(false, true); })));
}

// --- Next button --------------------------------------------------------------------------------------

void PBase::addNext() {
    if (nextButton || !toolLayer) return;
    nextButton = QXButton::create("game/common/next.png");
    if (!nextButton) {
        qxLog("PBase::addNext", "the scene goes on without its next button");
        return;
    }
    nextButton->setOpacity(255);
    toolLayer->addChild(nextButton, 50);
    nextButton->setOnClick([this](ze::Node* node, QXTouchEvent* event) { nextClick(node, event); });
    nextButton->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    const ze::Size size = nextButton->getContentSize();
    // The anchor is the centre. A button of 100 x 80 has its centre 65 left of the right edge and
    // 42 below the top, which leaves gaps of 15 and 2; the top gap is 2 for any height.
    nextButton->setPosition(visibleRight() - (size.width - 35), visibleTop() - (size.height * 0.5f + 2));
    nextButton->saveCurrentPosition();
    nextButton->setTouchSwallowsTouches(true);
    // Taps are off until the callback in enableNext turns them on, about 0.2 s later.
    nextButton->setEnabled(false, true);
    enableNext();
}

void PBase::enableNext() {
    if (!nextButton) return;
    // Local copies let the callback work without capturing the scene layer. The common document
    // may be missing; the button then comes on without its animation.
    QXButton* button = nextButton;
    QXLayerJson* common = commonJson;
    // The fade brings back the opacity that disableNext took away, so this works for the first
    // showing and for a later one.
    nextButton->runAction(ze::Sequence::create(ze::DelayTime::create(0.2f), ze::FadeIn::create(0.01f),
                                               ze::CallFunc::create([button, common] {
                                                   button->setEnabled(true, true);
                                                   if (common) common->playAnimationRelative(button, "nextIn", false);
                                               })));
}

void PBase::disableNext() {
    if (!nextButton) return;
    nextButton->setEnabled(false, true);
    // Also drops an enableNext still in its 0.2 s delay, which would otherwise turn the button on
    // again after it was disabled.
    nextButton->stopAllActions();
    QXButton* button = nextButton;
    nextButton->runAction(ze::Sequence::create(ze::FadeOut::create(0.1f),
                                               ze::CallFunc::create([button] { button->setEnabled(false, true); })));
}

void PBase::nextClick(ze::Node*, QXTouchEvent*) {
    Common::sound.play("Common:button");
    // The button stays enabled after the click; disableNext is what ends further taps.
    nextCallback();
}

// --- Scene changes -------------------------------------------------------------------------------------

void PBase::enableSceneJson(bool enabled) {
    // A scene whose document failed to load has nothing to switch.
    if (sceneJson) sceneJson->setEnabled(enabled, true);
}

// A restart takes the direct fade: the new scene is created at once, with no iris, release or
// preload.
void PBase::restartGame(GameNumber number) { Loading::gotoScene(number, nullptr, true); }

// The unused float gives this the signature of a scheduler callback.
void PBase::gotoMainScene(float) { Loading::gotoScene(GAME_MAIN_SCENE, nullptr, false); }

// Looks at the direct children of the running scene and returns the first PBase. The result is
// null with no running scene, and also during the loading phase, whose scene holds just the
// Loading layer; callers must check it.
PBase* PBase::getRunningBase() {
    ze::Scene* scene = ze::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (ze::Node* child : scene->getChildren())
        if (auto* base = dynamic_cast<PBase*>(child)) return base;
    return nullptr;
}
