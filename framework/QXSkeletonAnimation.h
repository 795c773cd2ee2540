#pragma once
// QXSkeletonAnimation: the engine's skeleton node with QXBase mixed in, so a
// skeleton takes touches, press effects, fades, moves and cloning like every
// other framework node. On top of the runtime it plays, queues and stops
// animations by name and track, remembers the animation last started on each
// track, answers bone and slot positions, moves bound nodes with bones every
// frame, fades single slots, and replaces the image of a slot at run time (an
// image file, a texture registered under a name, or a texture object).
//
// Completion and key events are not wrapped: callers use the skeleton node's
// own listeners (setCompleteListener, setEventListener, ...). Render thread.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonNode.h"
#include "engine/base/Ref.h"
#include "framework/QXBase.h"
#include "framework/QXSkeletonDataCache.h"

namespace ze {
class Texture2D;
}

class QXSkeletonAnimation : public ze::SkeletonNode, public QXBase {
public:
    // --- Creation (each answers an autoreleased node, or null) -------------------------------
    // On cached data, which the node retains.
    static QXSkeletonAnimation* createWithData(QXSkeletonData* data);
    // On runtime skeleton data that someone else owns.
    static QXSkeletonAnimation* createWithData(ze::SkeletonData* data);
    // From the skeleton data cache (parsed and cached first when absent). The
    // scale is not used: cached data are always read at scale 1.
    static QXSkeletonAnimation* createWithFile(const std::string& jsonPath, const std::string& atlasPath,
                                               float scale = 1.0f);
    // name + ".json" and name + ".atlas" through the cache.
    static QXSkeletonAnimation* createWithFile(const std::string& name, float scale = 1.0f);
    // The node parses its own data from the file with that atlas, at that scale.
    static QXSkeletonAnimation* createWithFile(const std::string& jsonPath, ze::Atlas* atlas, float scale);

    bool initWithData(QXSkeletonData* data);
    bool initWithData(ze::SkeletonData* data);
    bool initWithFile(const std::string& jsonPath, ze::Atlas* atlas, float scale);
    // The node parses its own data from the file pair at that scale (outside
    // the cache) and records both paths.
    bool initWithFiles(const std::string& jsonPath, const std::string& atlasPath, float scale);

    // --- Animations --------------------------------------------------------------------------
    using ze::SkeletonNode::addAnimation;
    // Null for an unknown name (the runtime logs it); the track is then unchanged.
    ze::TrackEntry* playAnimation(const std::string& name, bool loop, int track = 0);
    ze::TrackEntry* addAnimation(const std::string& name, bool loop, int track = 0, float delay = 0.0f);
    void stopAnimation(int track = 0);
    void stopAllAnimation();
    const ze::SkeletonAnimation* getAnimation(const std::string& name) const;
    const ze::EventData* getEvent(const std::string& name) const;
    // The time of the first key of that event (and, when eventString is given,
    // with that string) in the animation's event timelines, all of them
    // (timelineIndex -1) or only the one at that index; -1 when none.
    float getAnimationEventTime(const std::string& animationName, const std::string& eventName,
                                const char* eventString = nullptr, int timelineIndex = -1) const;
    // The animation of the track's current entry, or empty.
    std::string getPlayingAnimationName(int track = 0) const;
    // The animation last started on the track (it stays after the animation
    // ended or the track was cleared), or empty.
    std::string getAnimationName(int track = 0) const;
    // False only while the track has a current entry whose time is still below
    // its animation's duration.
    bool isSkeletonAniCompleted(int track = 0) const;
    bool isAnimationLoop(int track = 0) const;
    // Mixes hold for the whole node; the track narrows nothing.
    void setAnimationMix(const std::string& from, const std::string& to, float duration, int track = 0);
    // The same duration for every ordered pair of two different names.
    void setAnimationMix(const std::vector<std::string>& names, int count, float duration, int track = 0);
    void pauseAllAnimation();
    void resumeAllAnimation(float timeScale = 1.0f);
    void pauseAnimation(ze::TrackEntry* entry);
    void resumeAnimation(ze::TrackEntry* entry, float timeScale = 1.0f);
    void seekAnimation(ze::TrackEntry* entry, float time);

    // --- Bones and slots ---------------------------------------------------------------------
    // The bone's world position plus the root bone's, in the node's space.
    ze::Vec2 getBonePosition(ze::Bone* bone);
    ze::Vec2 getBonePosition(const std::string& boneName);
    ze::Vec2 getBoneWorldPosition(const std::string& boneName);
    ze::Vec2 getSlotPosition(ze::Slot* slot);
    ze::Vec2 getSlotPosition(const std::string& slotName);
    ze::Vec2 getSlotWorldPosition(const std::string& slotName);
    // Where the slot's bone origin lies in the slot's current region image, in
    // fractions of the image.
    void getSlotAnchorPoint(ze::Slot* slot, ze::Vec2& anchor);
    ze::Vec2 getSlotAnchorPoint(const std::string& slotName);
    // Anchor as above; position = the node's position plus the root's and the
    // slot bone's world positions; size of the region; the bone's local rotation.
    void getSlotInfo(ze::Slot* slot, ze::Vec2& anchor, ze::Vec2& position, ze::Size& size, float& rotation);
    void getSlotInfo(const std::string& slotName, ze::Vec2& anchor, ze::Vec2& position, ze::Size& size,
                     float& rotation);

    // The node follows the bone every frame (position, optionally rotation and
    // scale). The node is held weakly: once it is gone its binding ends. A node
    // bound twice has two bindings, followed in order.
    void bindNodeToBone(ze::Node* node, const std::string& boneName, const ze::Vec2& offset = ze::Vec2(),
                        bool followRotation = false, float rotationOffset = 0.0f, bool followScale = false,
                        float scaleFactor = 1.0f);
    // Removes the node's first binding.
    void removeBindNode(ze::Node* node);
    size_t getBindingCount() const { return bindings_.size(); }

    // Opacities 0..255. Unknown slot names do nothing; getSlotOpacity answers 255 then.
    void setSlotOpacity(const std::string& slotName, int opacity);
    int getSlotOpacity(const std::string& slotName);
    void slotFadeTo(const std::string& slotName, float duration, int opacity);
    void slotFadeIn(const std::string& slotName, float duration) { slotFadeTo(slotName, duration, 255); }
    void slotFadeOut(const std::string& slotName, float duration) { slotFadeTo(slotName, duration, 0); }
    // The fade stops; the alpha stays where it is.
    void stopSlotFadeTo(ze::Slot* slot);
    void stopSlotFadeTo(const std::string& slotName);
    void clearSlotFadeTo();
    size_t getSlotFadeCount() const { return fades_.size(); }

    // --- Slot textures -----------------------------------------------------------------------
    // Shows the image in the slot, stretched over the box of the slot's setup
    // attachment: the texture registered under imageName, else the image file.
    // Replacing a replaced image again disposes the earlier one.
    void setSlotTexture(const std::string& slotName, const std::string& imageName,
                        const std::string& format = "RGBA8888");
    // The same with a texture object (a render texture's texture, say).
    void setSlotTexture(const std::string& slotName, ze::Texture2D* texture);
    // Disposes the slot's replaced image, if it shows one; the slot then shows nothing.
    void clearSlotTexture(const std::string& slotName);
    size_t getSlotTextureCount() const { return slotTextureAttachments_.size(); }
    // The registry key of the texture-object form, registered only during the call.
    static constexpr const char* kSlotTextureKey = "_slotTextureKey_";

    // --- Other ----------------------------------------------------------------------------------
    const std::string& getSkeletonDataFile() const { return skeletonDataFile_; }
    const std::string& getAtlasFile() const { return atlasFile_; }
    void setSkeletonDataFile(const std::string& path) { skeletonDataFile_ = path; }
    void setAtlasFile(const std::string& path) { atlasFile_ = path; }
    bool isOwnsSkeletonData() const { return ownsSkeletonData_; }
    QXSkeletonData* getSharedData() const { return sharedData_.get(); }
    // The touch area becomes a rectangle of that size placed by the anchor point.
    void setTouchAbleSize(const ze::Size& size);
    // The pose box in the node's own space.
    ze::Rect getSpContentRectInNode();

    // --- QXBase ---------------------------------------------------------------------------------
    // A skeleton has no sprite texture of its own: these do nothing.
    void loadSpriteTexture(bool async) override;
    void unloadSpriteTexture() override;
    void loadSpriteTextureAddSuffix(const std::string& suffix, const std::string& extra, bool async) override;
    void loadSpriteTextureRemoveSuffix(const std::string& suffix, bool async) override;
    ze::Size getContentScaleSize() override;
    ze::Rect getContentRectInWorld() override;
    ze::Rect getContentRectInNode() override;
    // A copy on the same data (a node from cached data shares its entry), with
    // properties and children; no animations, bindings, fades or slot images.
    QXBase* clone(bool copyTouch, bool clonePlainChildren) override;
    // A copy on this node's runtime data, properties only when asked; no children.
    virtual QXSkeletonAnimation* cloneWithSkeletonData(bool copyProperties, bool copyTouch);

    // --- Engine node ------------------------------------------------------------------------------
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void onAnimationStateEvent(ze::TrackEntry* entry, ze::AnimationEventType type, const ze::SkeletonEvent* event,
                               int loopCount) override;

    QXSkeletonAnimation();
    ~QXSkeletonAnimation() override;

protected:
    int qxInstanceType() const override { return 3; }
    // Disposes a generated attachment shown by the slot; false when the slot
    // shows none of this node's.
    bool disposeSlotAttachment(ze::Slot* slot);

private:
    struct BoneBinding {
        ze::WeakPtr<ze::Node> node;
        ze::Bone* rootBone = nullptr;
        ze::Bone* bone = nullptr;
        ze::Vec2 offset;
        bool followRotation = false;
        float rotationOffset = 0;
        bool followScale = false;
        float scaleFactor = 1;
    };
    struct SlotFade {
        ze::Slot* slot = nullptr;
        float speed = 0;   // alpha per second, signed
        float target = 0;  // alpha 0..1
    };

    void initVariable();
    void updateBindings();
    void updateFades(float dt);

    std::string skeletonDataFile_;
    std::string atlasFile_;
    bool ownsSkeletonData_ = true;
    ze::RefPtr<QXSkeletonData> sharedData_;
    std::vector<ze::RefPtr<ze::Atlas>> slotTextureAtlases_;
    std::vector<ze::RefPtr<ze::RegionAttachment>> slotTextureAttachments_;
    std::vector<BoneBinding> bindings_;
    std::vector<SlotFade> fades_;
    std::map<int, std::string> startedAnimationNames_;
};
