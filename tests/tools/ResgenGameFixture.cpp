/*
 * Runs a newly started engine for each test and lets the test load scene documents, look up nodes
 * in them and play their ranges while frames are stepped by hand. SetUp starts the engine and
 * shows an empty scene. document() then puts the requested document into that scene, and find()
 * and playRange() work on the pointer it returns. Loaded documents are kept in documents_ until
 * TearDown, which lets go of them and of the scene before it stops the engine.
 */
#include "tests/tools/ResgenGameFixture.h"

#include <memory>

#include "engine/anim/ActionTimeline.h"
#include "engine/anim/Timeline.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Director.h"
#include "framework/QXActionTimeline.h"
#include "framework/QXBase.h"
#include "framework/QXButton.h"
#include "framework/QXLayer.h"
#include "framework/QXScrollLayer.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSkeletonDataCache.h"
#include "framework/QXSprite.h"
#include "tests/tools/ResgenTestSupport.h"
#include "tools/resgen/Text.h"

namespace zt {

const char* lookupName(Lookup kind) {
    switch (kind) {
    case Lookup::Node: return "node";
    case Lookup::Layer: return "layer";
    case Lookup::Sprite: return "sprite";
    case Lookup::ImageView: return "image view";
    case Lookup::Button: return "button";
    case Lookup::Label: return "label";
    case Lookup::Skel: return "skeleton";
    case Lookup::Scroll: return "scroll layer";
    case Lookup::Particle: return "particle system";
    }
    return "?";
}

namespace {

// Used for nodes reached by child name, where no typed lookup has checked the class. A null node
// fails for every kind, because dynamic_cast of null gives null.
bool isKind(ze::Node* node, Lookup kind) {
    switch (kind) {
    case Lookup::Node: return node != nullptr;
    case Lookup::Layer: return dynamic_cast<QXLayer*>(node) != nullptr;
    case Lookup::Sprite: return dynamic_cast<QXSprite*>(node) != nullptr;
    case Lookup::ImageView: return dynamic_cast<QXSpriteImageView*>(node) != nullptr;
    case Lookup::Button: return dynamic_cast<QXButton*>(node) != nullptr;
    case Lookup::Label: return dynamic_cast<ze::Label*>(node) != nullptr;
    case Lookup::Skel: return dynamic_cast<QXSkeletonAnimation*>(node) != nullptr;
    case Lookup::Scroll: return dynamic_cast<QXScrollLayer*>(node) != nullptr;
    case Lookup::Particle: return dynamic_cast<ze::ParticleSystem*>(node) != nullptr;
    }
    return false;
}

// The document's own typed lookup, as scene code calls it.
ze::Node* lookUp(QXLayerJson* doc, Lookup kind, const std::string& name) {
    switch (kind) {
    case Lookup::Node: return doc->getSubNode(name);
    case Lookup::Layer: return doc->getSubLayer(name);
    case Lookup::Sprite: return doc->getSubSprite(name);
    case Lookup::ImageView: return doc->getSubImageView(name);
    case Lookup::Button: return doc->getSubButton(name);
    case Lookup::Label: return doc->getSubLabel(name);
    case Lookup::Skel: return doc->getSubSkeleton(name);
    case Lookup::Scroll: return doc->getSubScrollLayer(name);
    case Lookup::Particle: return doc->getSubParticle(name);
    }
    return nullptr;
}

} // namespace

void GameDocumentTest::SetUp() {
    ze::EngineConfig config;
    config.clock = &clock_;
    // A small frame keeps the drawing cheap; the design size is unchanged.
    config.frameWidth = 341;
    config.frameHeight = 192;
    config.searchPaths = {resourcesDir()};
    config.writablePath = dir_.file("writable");
    // A failure here is fatal in SetUp, so the test body is skipped, but TearDown still runs.
    ASSERT_TRUE(ze::Engine::start(config));
    QXSkeletonDataCache::getInstance()->removeAllSkeletonData();
    QXBase::globalMovingTouchId = -1;
    scene_ = ze::Scene::create();
    ze::Director::getInstance()->runWithScene(scene_.get());
    step();
}

void GameDocumentTest::TearDown() {
    // Documents and scene go first, while the engine they were created in is still running.
    documents_.clear();
    scene_ = nullptr;
    // Cached skeletons hold textures of this engine run.
    QXSkeletonDataCache::getInstance()->removeAllSkeletonData();
    ze::Engine::shutdown();
    QXBase::globalMovingTouchId = -1;
}

QXLayerJson* GameDocumentTest::document(const std::string& path) {
    // Only the document in use is in the scene (the others are kept), so that
    // a frame draws one document.
    QXLayerJson* doc = nullptr;
    // Runs through all entries even after a match, because the others must leave the scene. An
    // entry can hold null after a failed load, hence the test before getParent.
    for (auto& d : documents_) {
        if (d.first == path)
            doc = d.second.get();
        else if (d.second && d.second->getParent())
            d.second->removeFromParent();
    }
    if (!doc) {
        ze::RefPtr<QXLayerJson> made(QXLayerJson::create(path));
        documents_.emplace_back(path, made);
        doc = made.get();
    }
    if (doc && !doc->getParent()) scene_->addChild(doc);
    return doc;
}

ze::Node* GameDocumentTest::find(QXLayerJson* doc, Lookup kind, const std::string& path) {
    const std::vector<std::string> parts = zoo::resgen::split(path, '/');
    if (!doc || parts.empty()) return nullptr;
    if (parts.size() == 1) return lookUp(doc, kind, parts[0]);
    // Only the first name is searched for by the document. Each further one must be a child of the
    // node before it, and a missing link ends the walk with null.
    ze::Node* node = doc->getSubNode(parts[0]);
    for (size_t i = 1; node && i < parts.size(); ++i) node = node->getChildByName(parts[i]);
    return isKind(node, kind) ? node : nullptr;
}

std::vector<std::string> GameDocumentTest::playRange(QXLayerJson* doc, const std::string& range, ze::Node* target) {
    // Shared with the clone's callback, which may outlive this call.
    auto events = std::make_shared<std::vector<std::string>>();
    // The listener is attached to the clone that is handed to the callback, so each call collects
    // only the events of its own play.
    QXActionTimeline* play = doc->playAnimationOnly(range, false, false, target, [events](QXActionTimeline* clone) {
        clone->setFrameEventCallback([events](ze::EventFrame* frame) { events->push_back(frame->getEvent()); });
    });
    if (!play) return {"no range " + range};
    // Adding 0.5 rounds to the nearest frame, so a product just below a whole number does not lose
    // one. A range of 0.25 seconds gives 15 frames, and 20 are stepped: the five extra leave room
    // for events at the very end.
    const int frames = static_cast<int>(doc->getAnimationDuration(range) * 60 + 0.5f);
    step(frames + 5);
    return *events;
}

void GameDocumentTest::step(int frames) { ze::Director::getInstance()->stepFrames(frames); }

} // namespace zt
