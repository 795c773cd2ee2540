#pragma once
// The skeletal-animation node: a skeleton instance with its animation state,
// advanced every frame while the node runs (visible or not) and drawn as
// textured triangles, slots in draw order.
//
// Colours: slot x attachment x skeleton x the node's displayed colour and
// opacity, premultiplied for premultiplied page textures. Blend modes on
// premultiplied textures: normal (1, 771), additive (1, 1), multiply (774, 771),
// screen (1, 769); on straight ones the source factor of normal and additive is
// 770. Children of negative z are drawn before the skeleton, the others after.
// The content size stays (0, 0) unless set; the bounding box is the pose's box
// in the parent's space.
//
// update(0) poses at once. The node's time scale multiplies every update.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationState.h"
#include "engine/anim/Atlas.h"
#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonData.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"

namespace ze {

class SkeletonNode : public Node {
public:
    // On shared data (retained while the node lives).
    static SkeletonNode* createWithData(SkeletonData* data);
    // Parses its own data from a skeleton file and an atlas file (or a loaded
    // atlas) at a scale. Null, with the reader's log line, on failure.
    static SkeletonNode* createWithFile(const std::string& jsonPath, const std::string& atlasPath, float scale = 1.0f);
    static SkeletonNode* createWithFile(const std::string& jsonPath, Atlas* atlas, float scale = 1.0f);

    bool init(SkeletonData* data);
    bool init(const std::string& jsonPath, const std::string& atlasPath, float scale);
    bool init(const std::string& jsonPath, Atlas* atlas, float scale);

    SkeletonData* getSkeletonData() const { return data_.get(); }
    // True when the node parsed its data itself.
    bool ownsSkeletonData() const { return ownsData_; }
    // The atlas the node loaded itself, or null.
    Atlas* getOwnAtlas() const { return ownAtlas_.get(); }
    Skeleton* getSkeleton() const { return skeleton_.get(); }
    AnimationState* getState() const { return state_.get(); }
    AnimationStateData* getStateData() const { return stateData_.get(); }

    // --- Animations -----------------------------------------------------------------
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0.0f);
    TrackEntry* getCurrent(int track = 0) const { return state_->getCurrent(track); }
    void clearTrack(int track = 0);
    void clearTracks();
    const SkeletonAnimation* findAnimation(const std::string& name) const { return data_->findAnimation(name); }
    // Mix duration between two animations (for the whole node).
    bool setMix(const std::string& from, const std::string& to, float duration);

    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    // --- Skeleton -------------------------------------------------------------------
    bool setSkin(const std::string& name) { return skeleton_->setSkin(name); }
    void clearSkin() { skeleton_->clearSkin(); }
    void setToSetupPose() { skeleton_->setToSetupPose(); }
    void setBonesToSetupPose() { skeleton_->setBonesToSetupPose(); }
    void setSlotsToSetupPose() { skeleton_->setSlotsToSetupPose(); }
    Bone* findBone(const std::string& name) const { return skeleton_->findBone(name); }
    Slot* findSlot(const std::string& name) const { return skeleton_->findSlot(name); }
    bool setAttachment(const std::string& slot, const std::string& attachment) {
        return skeleton_->setAttachment(slot, attachment);
    }

    // --- Listeners (settable and clearable at any time, also from a listener) --------
    using TrackListener = std::function<void(int track)>;
    using CompleteListener = std::function<void(int track, int loopCount)>;
    using EventListener = std::function<void(int track, const SkeletonEvent& event)>;
    void setStartListener(TrackListener l) { startListener_ = std::move(l); }
    void setInterruptListener(TrackListener l) { interruptListener_ = std::move(l); }
    void setEndListener(TrackListener l) { endListener_ = std::move(l); }
    void setCompleteListener(CompleteListener l) { completeListener_ = std::move(l); }
    void setEventListener(EventListener l) { eventListener_ = std::move(l); }

    // Every report of the state; by default calls the listeners above.
    virtual void onAnimationStateEvent(TrackEntry* entry, AnimationEventType type, const SkeletonEvent* event, int loopCount);
    // Reports of entries that have a listener of their own; by default calls it.
    virtual void onTrackEntryEvent(TrackEntry* entry, AnimationEventType type, const SkeletonEvent* event, int loopCount);

    // --- Geometry ---------------------------------------------------------------------
    // Box of the current pose's region and mesh vertices in the node's space.
    Rect getPoseBox() const { return skeleton_->getBounds(); }
    Rect getBoundingBox() const override;

    // --- Node -------------------------------------------------------------------------
    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    SkeletonNode();
    ~SkeletonNode() override;

private:
    bool initCommon();
    void flushBatch(Renderer* renderer, const Mat4& transform);

    RefPtr<SkeletonData> data_;
    RefPtr<Atlas> ownAtlas_;
    bool ownsData_ = false;
    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationStateData> stateData_;
    std::unique_ptr<AnimationState> state_;
    float timeScale_ = 1.0f;

    TrackListener startListener_, interruptListener_, endListener_;
    CompleteListener completeListener_;
    EventListener eventListener_;

    // Drawing scratch, kept between frames.
    std::vector<V3F_C4B_T2F> vertices_;
    std::vector<uint16_t> indices_;
    std::vector<float> world_, uvs_;
    Texture2D* batchTexture_ = nullptr;
    BlendFunc batchBlend_;
};

} // namespace ze
