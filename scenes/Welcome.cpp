// Welcome: set-up, the intro on the entrance, the start sequence, the toolbar
// and the animal voices; registered for scene 14.
#include "scenes/Welcome.h"

#include <new>

#include "engine/scene/Scene.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXButton.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLayerJsonPreload.h"
#include "framework/QXLog.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXUtils.h"
#include "helpers/InteractiveAnimation.h"
#include "shell/DebugApp.h"
#include "shell/Loading.h"
#include "shell/TestGameMenu.h"
#include "shell/core/Common.h"
#include "shell/core/PLoader.h"
#include "ui-kit/KVTags.h"
#include "ui-kit/KVToolbar.h"

namespace {

constexpr const char* kIntroSkeleton = "SP_In";
constexpr const char* kStartButton = "start";
// The intro skeleton's tag once its entrance has completed.
constexpr int kIntroDone = 1;

// playZooEffect draws an index below 4, so a change in the number of voices must be made there
// too.
const char* const kAnimalVoices[] = {"Homepage:giraffe", "Homepage:bear", "Homepage:elephant", "Homepage:squirrel"};

// Never used by name: its constructor, run during static initialisation, is what hands over the
// two functions.
PLoader s_welcomeLoader(GAME_WELCOME, &Welcome::createScene, &Welcome::asyncLoadSceneResource);

} // namespace

Welcome::Welcome() = default;
Welcome::~Welcome() = default;

ze::Scene* Welcome::createScene(void* data) {
    auto* layer = new (std::nothrow) Welcome();
    if (!layer) return nullptr;
    // Set before init, so that the set-up can already read the data.
    layer->sceneData = data;
    // From here the autorelease pool owns the layer, so the early return below needs no delete. On
    // success the scene's addChild keeps it alive.
    layer->autorelease();
    if (!layer->init()) return nullptr;
    ze::Scene* scene = ze::Scene::create();
    if (scene) scene->addChild(layer);
    return scene;
}

void Welcome::asyncLoadSceneResource() { QXLayerJsonPreload::getInstance()->asyncPreload(kDocumentFile, nullptr, nullptr); }

// --- Set-up -------------------------------------------------------------------------------------

bool Welcome::init() {
    if (!PBase::init()) return false;
    // Has to come before the button is disabled below, because this call is what finds
    // startButton_.
    initSceneJson(kDocumentFile);
    initToolbar();
    // The button takes touches even while hidden, so disabling it is what holds back a start
    // before the intro is over. onIntroCompleted enables it again.
    if (startButton_) startButton_->setEnabled(false, true);
    effectKey.clear();
    return true;
}

void Welcome::initSceneJson(const std::string& path) {
    // The base fills sceneJson, so it must run before the lookup. If the document fails to load,
    // startButton_ stays null, which init and onIntroCompleted both check for.
    PBase::initSceneJson(path);
    if (!sceneJson) return;
    startButton_ = sceneJson->getSubButton(kStartButton);
    if (!startButton_) {
        qxLog("Welcome::initSceneJson", "the title goes on without its start button");
        return;
    }
    startButton_->setVisible(false);
    startButton_->setInvisibleTouchAble(true);
    startButton_->setOnClick([this](ze::Node*, QXTouchEvent*) { onStartClick(); });
}

void Welcome::initToolbar() {
    // A second call keeps the first toolbar and adds no second one.
    if (toolbar) return;
    toolbar = KVToolbar::create([this](ze::Node* node, QXTouchEvent* event) { onToolbarClick(node, event); });
    if (!toolbar) return;
    const float ox = visibleOrigin.x, oy = visibleOrigin.y;
    const float maxX = visibleRight(), maxY = visibleTop();
    // The anchor (0, 1) makes the given point the button's top left corner, so it sits 20 units in
    // from the left and top edges of the visible area. The other two buttons are anchored at their
    // bottom left and bottom right corners in the same way.
    if (QXButton* parents = toolbar->addButton("button/forParents.png", ox + 20, maxY - 20, kTagParents))
        parents->setAnchorPoint(ze::Vec2(0, 1));
    if (QXButton* info = toolbar->addButton("button/uiButton014.png", ox + 20, oy + 20, kTagInfo))
        info->setAnchorPoint(ze::Vec2(0, 0));
    const bool small = QXUtils::isSmallScreen();
    if (QXButton* music = toolbar->addButton("base/none.png", small ? maxX - 160 : maxX - 115,
                                             small ? oy + 20 : oy + 25, TAG_MUSIC))
        music->setAnchorPoint(ze::Vec2(1, 0));
    // The music button was added with "base/none.png"; its two real pictures are given here, once
    // the button exists.
    toolbar->setMusicButtonFile("button/uiButton015.png", "button/uiButton016.png");
    addChild(toolbar, kZToolbar);
}

// --- Entrance and exit --------------------------------------------------------------------------

void Welcome::onEnter() { PBase::onEnter(); }

void Welcome::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    QXUtils::showMoreGameButton(-1, -1, 74, 74, Common::getConfigValue("THIS_APP_ID"), Common::kMakerStoreLink, 0,
                                '1');
    // The wait of 0 lets the intro begin with the timer's actions instead of inside this callback.
    // The timer node then removes itself.
    if (ze::Node* timer = addTimer())
        timer->runAction(ze::Sequence::create(ze::DelayTime::create(0), ze::CallFunc::create([this] { playIntro(); }),
                                              ze::RemoveSelf::create()));
}

void Welcome::onExit() {
    PBase::onExit();
    QXUtils::hideMoreGameButton();
}

void Welcome::playIntro() {
    QXSkeletonAnimation* intro = sceneJson ? sceneJson->getSubSkeleton(kIntroSkeleton) : nullptr;
    if (intro) intro->playAnimation("aniIn", false);
    else qxLog("Welcome::playIntro", "the title has no intro skeleton: the start button stays hidden");
    // The voices do not depend on the skeleton: the title is spoken at once and the animals follow
    // 1 s later, even when there is no intro to see.
    if (ze::Node* voices = addTimer())
        voices->runAction(ze::Sequence::create(ze::CallFunc::create([] { Common::sound.play("Homepage:title"); }),
                                               ze::DelayTime::create(1.0f),
                                               ze::CallFunc::create([] { Common::sound.play("Homepage:animal"); }),
                                               ze::RemoveSelf::create()));
    // No frame passes between the start of "aniIn" and this line, so its completion is not missed.
    // The listener stays set and is also called for the idle loop, which onIntroCompleted sorts
    // out by the tag.
    if (intro) intro->setCompleteListener([this, intro](int, int) { onIntroCompleted(intro); });
}

// The first completion of any of the intro's animations (its entrance) starts
// the idle loop, the start button and the voices; the idle's loops do nothing.
void Welcome::onIntroCompleted(QXSkeletonAnimation* intro) {
    // Without this test every round of "aniIdle" would start the idle again and add one more
    // repeating voice timer.
    if (intro->getTag() == kIntroDone) return;
    intro->stopAllAnimation();
    // Set before the idle starts, so that any completion of the idle already finds the tag.
    intro->setTag(kIntroDone);
    intro->playAnimation("aniIdle", true);
    if (startButton_) InteractiveAnimation::show(startButton_, ANI_SHOW_ZOOM_IN, 0, 1, 0.3f);
    beginPlayEffect();
    QXButton* start = startButton_;
    // The voices have begun by now, so a title without a start button still has them.
    if (!start) return;
    // The wait equals the 0.3 s of the zoom above, so the breathing and the taps begin only when
    // the button has reached its full size.
    if (ze::Node* timer = addTimer())
        timer->runAction(ze::Sequence::create(ze::DelayTime::create(0.3f), ze::CallFunc::create([start] {
                                                  start->setNormalAniType(QXButton::NormalAniType::Breath);
                                                  start->setEnabled(true, true);
                                              }),
                                              ze::RemoveSelf::create()));
}

// --- The start sequence -------------------------------------------------------------------------

void Welcome::onStartClick() {
    Common::sound.play("Common:button");
    // Neither pointer needs a check here: this runs only as the click that initSceneJson sets
    // after finding both. Disabling the document and the button first keeps a second tap from
    // running the sequence twice.
    sceneJson->setEnabled(false, true);
    startButton_->setEnabled(false, true);
    Common::showChartBoostOnPlayButton();
    sceneJson->playAnimation("starOut", true, false);
    QXButton* start = startButton_;
    // The 0.4 s give "starOut" time to show before the scene change is asked for. The action runs
    // on the document, so it ends with it if the scene goes earlier.
    sceneJson->runAction(ze::Sequence::create(ze::DelayTime::create(0.4f), ze::CallFunc::create([start] {
                                                  start->setVisible(false);
                                                  Loading::gotoScene(GAME_MAIN_SCENE, nullptr, false);
                                              })));
}

// --- Toolbar and voices -------------------------------------------------------------------------

void Welcome::onToolbarClick(ze::Node* node, QXTouchEvent*) {
    if (!node) return;
    // The music button's tag has no case here, so its tap falls through to the default and does
    // nothing in this method.
    switch (node->getTag()) {
    case kTagInfo: showInfoDialog(); break;
    case kTagParents:
        Common::sound.play("Common:button");
        if (DEBUG_APP)
            TestGameMenu::show();
        else
            QXUtils::showForParentDialog(Common::getConfigValue("THIS_APP_ID"), Common::kParentsPage);
        break;
    default: break;
    }
}

void Welcome::beginPlayEffect() {
    ze::Node* timer = addTimer();
    // Played before the timer is checked, so one voice is heard even if no timer can be had.
    playZooEffect();
    if (!timer) return;
    // Drawn outside the repeated action, so it stays fixed: a draw of 2 means a try every 5 s for
    // as long as the timer lives.
    const float seconds = static_cast<float>(QXUtils::randomInt(5) + 3);
    timer->runAction(ze::RepeatForever::create(ze::Sequence::create(
        ze::DelayTime::create(seconds), ze::CallFunc::create([this] { playZooEffect(); }))));
}

void Welcome::playZooEffect() {
    // The choice is stored even when the voice is then skipped because it is still playing. A
    // skipped turn is not made up for; the next try comes after the usual interval.
    effectKey = kAnimalVoices[QXUtils::randomInt(4)];
    if (Common::sound.isPlaying(effectKey)) return;
    Common::sound.play(effectKey);
}
