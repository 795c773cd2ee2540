// P002: the peacock make-over's frame, set-up and opening up to the story, the
// order of the six bars and the Next button.
#include "games/p002/P002.h"

#include <cstdio>
#include <new>

#include "engine/render/RenderTexture.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXButton.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLog.h"
#include "framework/QXScrollLayer.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "helpers/InteractiveAnimation.h"
#include "helpers/YHUtil.h"
#include "shell/core/Common.h"
#include "shell/core/PLoader.h"
#include "ui-kit/KVModalDialog.h"

namespace {

// Constructing this object at program start ties the game number to its two entry points; no other
// line here uses it by name. The scene then runs as a chain: init loads the document,
// initOtherThings looks up its nodes, playOpening leads to the story, and storyCallback brings the
// first bar. After that, completeStep records the finished bar and prepares its successor, and
// nextCallback swaps the two, with currentBar, nextBar and the bars table as their shared state.
PLoader s_loader(GAME_P002, &P002::createScene, &P002::asyncLoadSceneResource);

// Pads with zeros to at least two digits, so the feather loop gets "feather03bone" for 3 and
// "feather10bone" for 10.
std::string twoDigits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// Pads to at least three digits, as the wall pieces and picture files are named: 4 gives
// "image_004".
std::string threeDigits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", n);
    return text;
}

// The bars' layers and scrolls, by P002::Bar.
const char* const kBarLayers[P002::BAR_COUNT] = {"wallpaperLayer", "furLayer",   "markLayer",
                                                 "headLayer",      "clothLayer", "decoLayer"};
// Both tables are indexed directly by Bar, so their order must follow the enum, and BAR_COUNT is
// not a valid index.
const char* const kBarScrolls[P002::BAR_COUNT] = {"wallpaperScroll", "furScroll",   "markScroll",
                                                  "headScroll",      "clothScroll", "decoScroll"};

} // namespace

ze::Scene* P002::createScene(void* data) { return createGameScene(new (std::nothrow) P002(), data, "P002"); }

void P002::asyncLoadSceneResource() { preloadGameDocument(kSceneFile); }

// The document must be loaded before initOtherThings, which finds its nodes by name in it. A
// failed base init stops here, before anything is loaded.
bool P002::init() {
    if (!PBase::init()) return false;
    moveOutPopupMenu();
    initSceneJson(kSceneFile);
    initOtherThings();
    return true;
}

// --- Set-up, opening and story --------------------------------------------------------------------

void P002::initOtherThings() {
    initCamera();

    musicBox = findSceneSkeleton("sound");
    if (musicBox) {
        musicBox->noClickMoveEffect();
        musicBox->setTag(0);
        musicBox->setOnClick([this](ze::Node*, QXTouchEvent*) { onMusicBoxClick(); });
    }

    peacock = findSceneSkeleton("peacock");
    if (peacock) {
        peacock->setCompleteListener([this](int track, int loops) { peacockAnimationCompleted(track, loops); });
        // The idle is played once instead of looped, so that its end reaches the listener set just
        // above, which chooses what plays next.
        peacock->playAnimation("aniIdle", false, 0);
    }

    // The ten feathers: copies of the template bound to the fan of bones.
    QXSprite* feather = findSceneSprite("peacockFur");
    // The feathers need both the template and the peacock they hang on; without either, both
    // feather lists stay empty. The template's spot is tinted and put behind its parent before the
    // copies are taken.
    if (feather && peacock) {
        if (auto* spot = feather->getChildByName<ze::Sprite>("spot")) {
            spot->setColor(ze::Color3B(0, 0, 0));
            spot->setLocalZOrder(-1);
        }
        for (int n = 1; n <= kFeatherCount; ++n) {
            auto* copy = dynamic_cast<QXSprite*>(feather->clone(false, true));
            // A copy that fails the cast is skipped, so featherCopies may be shorter than
            // kFeatherCount and an index in it need not equal the bone number less one.
            if (!copy) continue;
            peacock->addChild(copy, -1);
            // The copies start fully transparent; showNextBarLayer raises them to opacity 80 when
            // the fur bar's list drops in.
            copy->setOpacityAndChildren(0);
            featherCopies.push_back(copy);
            peacock->bindNodeToBone(copy, "feather" + twoDigits(n) + "bone", ze::Vec2(), true, 0, false, 1);
        }
        for (QXSprite* copy : featherCopies) {
            auto* pattern = copy->getChildByName<QXSprite>("pattern");
            // Only feathers that have a pattern enter patternSprites, so the two lists can differ
            // in length and must not be paired by index.
            if (!pattern) {
                qxLog("P002::initOtherThings", "a feather without its \"pattern\": no pattern on it");
                continue;
            }
            pattern->setVisible(false);
            patternSprites.push_back(pattern);
        }
    }

    crest = findSceneSprite("peacockHiar");
    if (crest && peacock) {
        // The crest is moved under the peacock first and bound to the bone afterwards; the
        // decoration below goes the same way.
        YHUtil::addQXChildToAnotherParent(crest, peacock);
        if (auto* spot = crest->getChildByName<ze::Sprite>("spot")) {
            spot->setColor(ze::Color3B(255, 127, 0));
            spot->setLocalZOrder(-1);
        }
        peacock->bindNodeToBone(crest, "yuguanbone", ze::Vec2(), true, 0, false, 1);
    }
    decoration = findSceneSprite("decoration");
    if (decoration && peacock) {
        YHUtil::addQXChildToAnotherParent(decoration, peacock);
        peacock->bindNodeToBone(decoration, "clothes03bone", ze::Vec2(), true, 0, false, 1);
    }

    for (const char* name : {"shadow_01", "shadow_02"}) {
        if (QXSprite* shadow = findSceneSprite(name)) {
            // The opacity and position are saved while the visitor still stands as the document
            // placed it. Only visitors that were found are listed, so the vector may hold fewer
            // than two.
            shadow->saveCurrentOpacity();
            shadow->saveCurrentPosition();
            shadows.push_back(shadow);
        }
    }

    wallLayer = findSceneLayer("wallLayer");
    if (wallLayer) {
        for (int i = 1; i <= 4; ++i)
            if (ze::Node* piece = wallLayer->getChildByName("image_" + threeDigits(i))) piece->setVisible(false);
    }

    wishesLeft = YHUtil::getRandomIntBetween(1, 2);
    playOpening();
}

// Counted from the call, the sound and screen come at 0.5 s, the timeline at 1.5 s and the story
// at 2.5 s. Without a document nothing is scheduled, so the story that leads to the first bar is
// not started from here.
void P002::playOpening() {
    if (!sceneJson) return;
    sceneJson->runAction(ze::Sequence::create(
        ze::DelayTime::create(0.5f), ze::CallFunc::create([this] {
            Common::sound.play("Common:sfx_08");
            if (QXSkeletonAnimation* screen = findSceneSkeleton("screenBigSP"))
                screen->playAnimation("aniRun2", false, 0);
        }),
        ze::DelayTime::create(1.0f), ze::CallFunc::create([this] {
            introTimeline =
                playSceneTimeline("intro", false, [this](const std::string& event) { onFrameEvent(event); });
        }),
        ze::DelayTime::create(1.0f), ze::CallFunc::create([this] { showStoryDialog(); })));
}

// The event's text is also the sound's name, so a new intro sound has to be added to this
// condition before it is heard.
void P002::onFrameEvent(const std::string& event) {
    if (event == "Common:sfx_06" || event == "P003:sfx_08") Common::sound.play(event);
}

void P002::showStoryDialog() { showGameStory("Admin:intro02"); }

void P002::storyCallback() { showBackgroundBarLayer(); }

// Each tap schedules its own toggle, so two quick taps end on the tune it started with.
void P002::onMusicBoxClick() {
    Common::sound.play("P002:sfx_06");
    // The flag is read when the delay ends, not at the tap: taps at 0 s and 0.2 s toggle at 0.5 s
    // and 0.7 s.
    runAfter(0.5f, [this] { toggleTune(); });
}

// The tune and its flag switch even when the music box node is absent; only the animation depends
// on it.
void P002::toggleTune() {
    if (alternateTuneOn) {
        Common::sound.playBackgroundMusic("BGM:p002_makeUp");
        alternateTuneOn = false;
        if (musicBox) {
            musicBox->stopAllAnimation();
            // Stopping the animation leaves the skeleton in its last pose, so it is put back to
            // the setup pose as well.
            musicBox->setToSetupPose();
        }
    } else {
        Common::sound.playBackgroundMusic("BGM:p002_makeUp_1");
        alternateTuneOn = true;
        if (musicBox) musicBox->playAnimation("aniRun", true, 0);
    }
}

// --- The order of the bars ------------------------------------------------------------------------

namespace {

// The common part of the six preparers: the layer with its wish mark cleared,
// the scroll with its spaces, lifted out of sight by 250.
void prepareBar(P002* game, P002::Bar bar) {
    QXLayer* layer = game->findSceneLayer(kBarLayers[bar]);
    game->bars[bar] = layer;
    // When the layer is missing, nextBar keeps its old value, which is the bar just completed.
    // nextCallback recognises that case and goes on to the camera.
    if (!layer) return;
    layer->setUserTag(0);
    game->nextBar = layer;
    auto* scroll = dynamic_cast<QXScrollLayer*>(game->findSceneNode(kBarScrolls[bar]));
    game->scrolls[bar] = scroll;
    if (!scroll) return;
    scroll->setScrollFirstLastSpace(0, 50);
    for (QXScrollItem* item : scroll->getItems()) {
        ze::Node* content = item ? item->getContentNode() : nullptr;
        QXSprite* icon = game->iconOf(bar, content);
        // iconOf returns null for a null node, so this check also drops empty items, and content
        // is non-null from here on.
        if (!icon) {
            qxLog("P002::prepareBar", std::string("an item of ") + kBarScrolls[bar] + " without its icon");
            continue;
        }
        // The whole item takes the touch by default. A fur item is touched on its icon and a cloth
        // item on its child "back", which may be absent.
        ze::Node* targetNode = content;
        if (bar == P002::BAR_FUR) targetNode = icon;
        if (bar == P002::BAR_CLOTH) targetNode = content->getChildByName("back");
        QXBase* target = QXBase::convertToQXBase(targetNode);
        if (!target) {
            qxLog("P002::prepareBar", std::string("an item of ") + kBarScrolls[bar] + " without its touch target");
            continue;
        }
        // The icon's resting scale, position and rotation are recorded before any touch callback
        // is attached, so a drag cannot alter what is saved.
        icon->saveCurrentScale();
        icon->saveCurrentPosition();
        icon->saveCurrentRotation();
        if (bar == P002::BAR_FUR || bar == P002::BAR_HEAD) {
            if (auto* spot = icon->getChildByName<ze::Sprite>("spot")) {
                spot->setColor(bar == P002::BAR_FUR ? ze::Color3B(0, 0, 255) : ze::Color3B(255, 0, 0));
                spot->setLocalZOrder(-1);
            }
        }
        target->setEnabled(true, true);
        target->noClickMoveEffect();
        // On these two bars the touch target lets touches through, so nodes beneath it can receive
        // them too.
        if (bar == P002::BAR_FUR || bar == P002::BAR_CLOTH) target->setTouchSwallowsTouches(false);
        // The three callbacks capture the icon and the game as raw pointers, so both must outlive
        // the target's touch handling. The bar is captured too, which lets one set of handlers
        // serve all six bars.
        target->setOnTouchAble(
            [game, bar, icon](ze::Node*, QXTouchEvent* event) { return game->onItemTouchAble(bar, icon, event); });
        target->setOnWillMoveTo([game, bar, icon](ze::Node* node, QXTouchEvent* event) {
            return game->onItemWillMoveTo(bar, icon, node, event);
        });
        target->setOnTouchEnded([game, bar, icon](ze::Node* node, QXTouchEvent* event) {
            game->onItemTouchEnded(bar, icon, node, event);
        });
    }
    // This lift must equal the -250 moves in showBackgroundBarLayer and showNextBarLayer: a list
    // at y 100 waits at 350 and drops back to 100. Preparing the same list twice would lift it
    // twice.
    scroll->setPositionY(scroll->getPositionY() + 250);
}

} // namespace

void P002::initBackground() { prepareBar(this, BAR_WALLPAPER); }

void P002::initFur() {
    prepareBar(this, BAR_FUR);
    // The wheel is wired after prepareBar, when the bar's slot has already been filled, or left
    // null if the layer is missing.
    wireWheel(WHEEL_FUR);
}

void P002::initPatternBarLayer() { prepareBar(this, BAR_MARK); }

void P002::initHairBarLayer() {
    prepareBar(this, BAR_HEAD);
    wireWheel(WHEEL_HEAD);
}

void P002::initClothBarLayer() {
    prepareBar(this, BAR_CLOTH);
    wireWheel(WHEEL_CLOTH);
}

void P002::initDecoBarLayer() { prepareBar(this, BAR_DECO); }

void P002::showBackgroundBarLayer() {
    // A bar prepared earlier is reused, which keeps its list from being lifted a second time.
    if (!bars[BAR_WALLPAPER]) initBackground();
    QXLayer* bar = bars[BAR_WALLPAPER];
    if (!bar) return;
    InteractiveAnimation::move(bar, ANI_MOVE_BACK_OUT, ze::Vec2(visibleRight() - 80, bar->getPositionY()), 0.5f,
                               0.5f, ze::Vec2(), 1);
    const int w = YHUtil::getRandomIntBetween(1, 6);
    // The same number picks the file and becomes the picture's tag: 3 gives background003.png with
    // tag 3.
    QXSprite* picture = makeWishPicture("game/p002_makeUp/background" + threeDigits(w) + ".png", w);
    QXScrollLayer* scroll = scrolls[BAR_WALLPAPER];
    if (!scroll) return;
    scroll->setLimitScroll(true, 100, 100);
    // The list waits 0.8 s and drops for 0.5 s, so the wish is offered 1.3 s in, once the items
    // are in place.
    scroll->runAction(ze::Sequence::create(ze::DelayTime::create(0.8f),
                                           ze::MoveBy::create(0.5f, ze::Vec2(0, -250)),
                                           ze::CallFunc::create([this, bar, picture] { showIdeaBuble(bar, picture); })));
}

// Either argument may be null: with no leaving bar only the entry runs, and with no coming bar the
// camera follows after 1.1 s.
void P002::showNextBarLayer(QXLayer* leaving, QXLayer* coming) {
    if (leaving) {
        if (leaving == bars[BAR_FUR]) Common::sound.play("Peacock:tone");
        // The slot is worked out now and captured as a value, so the later callback can clear the
        // tables by index. The bar stays in them for 2.5 s, through its 0.5 s slide and the 2 s
        // wait, and is cleared just before RemoveSelf so that no table keeps a pointer to a
        // removed node.
        const Bar left = barOf(leaving);
        // Touches are switched off at once, since the bar stays on the scene while it slides away.
        leaving->setEnabled(false, true);
        leaving->runAction(ze::Sequence::create(
            ze::EaseBackIn::create(ze::MoveBy::create(0.5f, ze::Vec2(500, 0))), ze::DelayTime::create(2.0f),
            ze::CallFunc::create([this, left] {
                // The bar goes for good: its references with it.
                if (left != BAR_COUNT) {
                    bars[left] = nullptr;
                    scrolls[left] = nullptr;
                    if (left == BAR_FUR) wheels[WHEEL_FUR] = nullptr, pointers[WHEEL_FUR] = nullptr;
                    if (left == BAR_HEAD) wheels[WHEEL_HEAD] = nullptr, pointers[WHEEL_HEAD] = nullptr;
                    if (left == BAR_CLOTH) wheels[WHEEL_CLOTH] = nullptr, pointers[WHEEL_CLOTH] = nullptr;
                }
            }),
            ze::RemoveSelf::create()));
        // Cleared without waiting for the slide, so another Next finds no bar to move until
        // completeStep sets one.
        if (currentBar == leaving) currentBar = nullptr;
    }
    if (!coming) {
        if (sceneJson)
            sceneJson->runAction(ze::Sequence::create(ze::DelayTime::create(1.1f),
                                                      ze::CallFunc::create([this] { showCamera(); })));
        return;
    }
    const Bar bar = barOf(coming);
    // A layer that is in no slot gives BAR_COUNT, which would index past the table, so it gets no
    // list.
    QXScrollLayer* scroll = bar == BAR_COUNT ? nullptr : scrolls[bar];
    // Runs the given step at 1.1 s and then lowers the list for 0.5 s. With no list the step is
    // skipped too, so on the fur bar the feathers would not be made visible here.
    auto dropScroll = [scroll](std::function<void()> also) {
        if (!scroll) return;
        scroll->runAction(ze::Sequence::create(ze::DelayTime::create(1.1f), ze::CallFunc::create(also),
                                               ze::MoveBy::create(0.5f, ze::Vec2(0, -250))));
    };
    const ze::Vec2 place(visibleRight() - 80, coming->getPositionY());
    // The fur and head bars enter with a running colour follower and a spinning wheel, and return
    // before the part that makes a wish picture.
    if (bar == BAR_FUR || bar == BAR_HEAD) {
        const Wheel wheel = bar == BAR_FUR ? WHEEL_FUR : WHEEL_HEAD;
        startFollower(wheel);
        if (bar == BAR_FUR) {
            dropScroll([this] {
                for (QXSprite* copy : featherCopies) copy->setOpacityAndChildren(80);
            });
        } else {
            dropScroll([] {});
        }
        spinWheel(wheel);
        InteractiveAnimation::move(coming, ANI_MOVE_BACK_OUT, place, 0.6f, 0.5f, ze::Vec2(), 1);
        return;
    }
    if (bar != BAR_MARK && bar != BAR_CLOTH && bar != BAR_DECO) return;
    const int c = YHUtil::getRandomIntBetween(1, 6);
    std::string file;
    if (bar == BAR_MARK) {
        // Each of these bars comes after a colour bar, whose follower is stopped here: fur before
        // mark, head before cloth, cloth before decoration.
        stopFollower(WHEEL_FUR);
        file = "game/p002_makeUp/mark" + threeDigits(c) + ".png";
    } else if (bar == BAR_DECO) {
        stopFollower(WHEEL_CLOTH);
        file = "game/p002_makeUp/decorations/decoration" + threeDigits(c) + ".png";
    } else {
        // The wheels share one set of state fields, so the head's follower stops before the
        // cloth's starts.
        stopFollower(WHEEL_HEAD);
        startFollower(WHEEL_CLOTH);
        spinWheel(WHEEL_CLOTH);
        file = "game/p002_makeUp/clothes/icon/clothes" + threeDigits(c) + ".png";
    }
    dropScroll([] {});
    QXSprite* picture = makeWishPicture(file, c);
    // Here the wish waits for the bar's own slide to end, while on the wallpaper bar it waits for
    // the list.
    InteractiveAnimation::move(coming, ANI_MOVE_BACK_OUT, place, 0.6f, 0.5f, ze::Vec2(), 1, nullptr,
                               ze::CallFunc::create([this, coming, picture] { showIdeaBuble(coming, picture); }));
}

void P002::addAndEnableNext() {
    addNext();
    if (nextButton && !nextButton->isEnabled()) enableNext();
}

// A step done: the bar is the current one and the following bar is prepared
// once (the decoration leaves none: the camera follows).
void P002::completeStep(Bar bar) {
    // Together with nextBar, set by the preparer below, this is what Next acts on: after the fur
    // step, currentBar is the fur bar and nextBar the mark bar. Choosing another item on the same
    // bar repeats the call, and the null checks keep the following bar from being wired again.
    currentBar = bars[bar];
    switch (bar) {
    case BAR_WALLPAPER:
        if (!bars[BAR_FUR]) initFur();
        break;
    case BAR_FUR:
        if (!bars[BAR_MARK]) initPatternBarLayer();
        break;
    case BAR_MARK:
        if (!bars[BAR_HEAD]) initHairBarLayer();
        break;
    case BAR_HEAD:
        if (!bars[BAR_CLOTH]) initClothBarLayer();
        break;
    case BAR_CLOTH:
        if (!bars[BAR_DECO]) initDecoBarLayer();
        break;
    case BAR_DECO:
        nextBar = nullptr;
        break;
    default: break;
    }
}

void P002::nextCallback() {
    // Read once, before the branches below disable the button.
    const bool nextEnabled = nextButton && nextButton->isEnabled();
    if (magazineMade && nextEnabled) {
        nextButton->setEnabled(false, true);
        disableNext();
        completGame(GAME_P002, true, true, 1, 0);
        return;
    }
    if (currentBar && nextEnabled) {
        nextButton->setEnabled(false, true);
        disableNext();
        QXLayer* leaving = currentBar;
        // Equal pointers mean that no following bar was found, so null is passed and the camera
        // comes instead of the bar that is leaving.
        showNextBarLayer(leaving, nextBar == leaving ? nullptr : nextBar);
    }
    // A pending wish is dismissed even when the button is disabled or no step is done; only the
    // finished game returns earlier.
    if (wishPending) dismissWish();
}

// Every end on tracks 0 to 6 brings the idle back; an end on track 0 once in
// five the second idle on track 1.
void P002::peacockAnimationCompleted(int track, int) {
    if (!peacock || track < 0 || track > 6) return;
    // The second idle ends on track 1, fails this test and so leads back to the first idle on
    // track 0, which keeps the cycle going.
    if (track == 0 && YHUtil::getRandomInt(5) == 0) {
        peacock->playAnimation("aniIdle2", false, 1);
        return;
    }
    peacock->playAnimation("aniIdle", false, 0);
}

P002::Bar P002::barOf(QXLayer* layer) const {
    // Empty slots hold null, so without this check a null layer would match the first of them and
    // pass for a real bar.
    if (!layer) return BAR_COUNT;
    for (int b = 0; b < BAR_COUNT; ++b)
        if (bars[b] == layer) return static_cast<Bar>(b);
    return BAR_COUNT;
}

QXSprite* P002::iconOf(Bar bar, ze::Node* item) const {
    // The child names follow the order of Bar and differ from the layer names: the head bar's icon
    // is "hair".
    static const char* const kIcons[BAR_COUNT] = {"wallpaper", "fur", "mark", "hair", "cloth", "deco"};
    if (!item || bar >= BAR_COUNT) return nullptr;
    return item->getChildByName<QXSprite>(kIcons[bar]);
}
