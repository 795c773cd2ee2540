// PBase: the services that every mini-game's frame uses. The create function's
// steps, the loader's preload, the story and countdown of a game with their
// fixed pictures, timelines of the scene document with the frame-event
// convention, one-off timers, and lookups of the document's nodes that name a
// missing node in the log.
#include <cstdio>
#include <string>

#include "engine/render/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXActionTimeline.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLayerJsonPreload.h"
#include "framework/QXLog.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "shell/PBase.h"
#include "shell/core/Common.h"
#include "shell/core/MessageHelper.h"

namespace {

// Dereferences the document, so callers must have checked that it exists first.
void logMissing(QXLayerJson* document, const std::string& name) {
    qxLog("PBase", "the scene goes on without its node " + name + " of " + document->getJsonFileName());
}

} // namespace

// --- Creation ------------------------------------------------------------------------------

ze::Scene* PBase::createGameScene(PBase* layer, void* data, const char* className) {
    // Tested before the first use of the layer, so a failed allocation ends here with a log line
    // and a null scene.
    if (!layer) {
        qxLog("PBase::createGameScene", std::string("no layer was made for ") + className);
        return nullptr;
    }
    // Stored ahead of init, because the set-up below may already read it.
    layer->sceneData = data;
    // From here the pool owns the first reference and addChild takes the scene's own, so the early
    // return for a missing scene needs no delete.
    layer->autorelease();
    // A failed init does not stop the scene: the half-built layer is still added and shown, so an
    // init that returns false must leave the layer fit to be displayed and destroyed.
    if (!layer->init()) qxLog("PBase::createGameScene", std::string(className) + ": the set-up failed; shown as it is");
    ze::Scene* scene = ze::Scene::create();
    if (!scene) {
        qxLog("PBase::createGameScene", std::string("no scene was made for ") + className);
        return nullptr;
    }
    scene->addChild(layer);
    return scene;
}

void PBase::preloadGameDocument(const char* path) {
    QXLayerJsonPreload::getInstance()->asyncPreload(path, nullptr, nullptr);
}

// --- Story and countdown ----------------------------------------------------------------------

std::string PBase::storyPictureOf(int number) {
    // Number 7 gives "game/p032_story/p007.png". Even the longest int, 11 characters with its
    // sign, needs 33 bytes, so the name is not cut off.
    char name[48];
    std::snprintf(name, sizeof name, "game/p032_story/p%03d.png", number);
    return name;
}

void PBase::showGameStory(const std::string& messageKey) {
    showStory(MessageHelper::getMessageText(messageKey), storyPictureOf(getGameNumber()), kStoryBackFile,
              kStorySeconds);
}

void PBase::playGameCountDown() {
    playCountDown("game/common/view_3.png", "game/common/view_2.png", "game/common/view_1.png",
                  "game/common/go.png");
}

// --- Timelines and timers ---------------------------------------------------------------------

bool PBase::playEventSound(const std::string& event) {
    // A colon marks a sound name of the form group:item, such as "P031:lose". The result says
    // whether the event was taken as a sound, not whether the sound could be played; on false the
    // caller has to deal with the event itself.
    if (event.find(':') == std::string::npos) return false;
    Common::sound.play(event);
    return true;
}

// Returns null in three cases: no scene document, a name whose duration is zero or less, and a
// document that refuses to play. Callers that wait for an event of the timeline must therefore
// handle null, since no event will come.
QXActionTimeline* PBase::playSceneTimeline(const std::string& name, bool stopOthers,
                                           const std::function<void(const std::string&)>& onEvent) {
    if (!sceneJson) return nullptr;
    // The document plays nothing for a name it lacks, and would stop the others all the same.
    if (sceneJson->getAnimationDuration(name) <= 0) {
        qxLog("PBase::playSceneTimeline", "the scene goes on without its timeline " + name);
        return nullptr;
    }
    // The callback is attached to the clone that the document starts, not to a shared original.
    // Both lambdas copy onEvent, because frames fire long after this call has returned.
    QXActionTimeline* timeline =
        sceneJson->playAnimationOnly(name, stopOthers, false, nullptr, [onEvent](QXActionTimeline* clone) {
            // Calling an empty std::function throws, so without a handler the clone gets no
            // callback at all.
            if (!onEvent) return;
            clone->setFrameEventCallback([onEvent](ze::EventFrame* frame) {
                if (frame) onEvent(frame->getEvent());
            });
        });
    if (!timeline) qxLog("PBase::playSceneTimeline", "the scene goes on without its timeline " + name);
    return timeline;
}

// The delay and the removal live on a helper node of their own, so several timers can run side by
// side. The node leaves its parent right after the function has run; a caller that keeps the
// pointer to stop the timer early must drop it by then.
ze::Node* PBase::runAfter(float seconds, const std::function<void()>& function) {
    ze::Node* timer = addTimer();
    if (!timer) return nullptr;
    timer->runAction(
        ze::Sequence::create(ze::DelayTime::create(seconds), ze::CallFunc::create(function), ze::RemoveSelf::create()));
    return timer;
}

// --- Lookups ------------------------------------------------------------------------------------

ze::Node* PBase::findSceneNode(const std::string& name) {
    // Null has two causes here and in the typed lookups below: no scene document, which is silent,
    // and a missing node, which is logged.
    if (!sceneJson) return nullptr;
    ze::Node* node = sceneJson->getSubNode(name);
    if (!node) logMissing(sceneJson, name);
    return node;
}

QXLayer* PBase::findSceneLayer(const std::string& name) {
    if (!sceneJson) return nullptr;
    QXLayer* node = sceneJson->getSubLayer(name);
    if (!node) logMissing(sceneJson, name);
    return node;
}

QXSprite* PBase::findSceneSprite(const std::string& name) {
    if (!sceneJson) return nullptr;
    QXSprite* node = sceneJson->getSubSprite(name);
    if (!node) logMissing(sceneJson, name);
    return node;
}

QXSkeletonAnimation* PBase::findSceneSkeleton(const std::string& name) {
    if (!sceneJson) return nullptr;
    QXSkeletonAnimation* node = sceneJson->getSubSkeleton(name);
    if (!node) logMissing(sceneJson, name);
    return node;
}

ze::Label* PBase::findSceneLabel(const std::string& name) {
    if (!sceneJson) return nullptr;
    ze::Label* node = sceneJson->getSubLabel(name);
    if (!node) logMissing(sceneJson, name);
    return node;
}
