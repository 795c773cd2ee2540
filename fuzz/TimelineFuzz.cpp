// The keyframe timeline of a layout-2 document body ("Content"."Content"),
// driving one sprite: played whole and by each named range, with key-frame
// edits, over a few frames.
#include <cstdint>
#include <string>

#include "engine/data/Json.h"
#include "framework/QXActionTimeline.h"
#include "framework/QXSprite.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zf::startEngine();
    auto doc = ze::JsonDocument::parse(reinterpret_cast<const char*>(data), size, nullptr, "fuzz.json");
    if (!doc) return 0;
    ze::JsonValue body = doc->root().member("Content").member("Content");
    ze::RefPtr<QXActionTimeline> timeline = QXActionTimeline::createActionTimeline(body);
    if (!timeline) {
        zf::endFrame();
        return 0;
    }
    (void)timeline->getAnimationDuration("");
    for (const ze::AnimationInfo& info : timeline->getAnimationInfos()) (void)timeline->getAnimationDuration(info.name);

    ze::RefPtr<QXSprite> sprite = QXSprite::create();
    // The parsed timeline serves only as a source for clones, so the edits below and the cuts in
    // the loop do not reach it or each other.
    QXActionTimeline* whole = timeline->clone();
    whole->setAnimationTarget(sprite.get());
    sprite->runAction(whole);
    whole->setPositionFrameOffset(ze::Vec2(3, -2));
    whole->setKeyframePosition(1, ze::Vec2(10, 10));
    whole->playAll(true);
    // showFrames() takes the sprite out of the scene and clears the pool each time. The RefPtr
    // keeps it alive for the next round.
    zf::showFrames(sprite.get(), 5);

    for (const ze::AnimationInfo& info : timeline->getAnimationInfos()) {
        QXActionTimeline* part = timeline->clone();
        // Cuts this clone down to the one named range before it is attached and played.
        part->removeOtherAnimationTimeline(info.name);
        part->setAnimationTarget(sprite.get());
        // Stops the previous clone first, so that only one timeline drives the sprite at a time.
        sprite->stopAllActions();
        sprite->runAction(part);
        part->play(info.name, false);
        zf::showFrames(sprite.get(), 3);
    }
    sprite->stopAllActions();
    zf::endFrame();
    return 0;
}
