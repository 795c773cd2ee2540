#pragma once
// A skeleton instance: the posable state made from shared skeleton data. Bones
// keep local values and a world transform, slots keep a colour and the
// attachment they show. Render thread.

#include <string>
#include <vector>

#include "engine/anim/SkeletonData.h"
#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace ze {

class Skeleton;

class Bone {
public:
    Bone(const BoneData& data, Skeleton& skeleton, Bone* parent);

    const BoneData& getData() const { return *data_; }
    Bone* getParent() const { return parent_; }
    const std::string& getName() const { return data_->name; }
    Skeleton& getSkeleton() const { return *skeleton_; }

    // Local values, relative to the parent.
    float x = 0, y = 0, rotation = 0;
    float scaleX = 1, scaleY = 1;
    float shearX = 0, shearY = 0;

    // World transform (skeleton space): [a b; c d] and the origin.
    float a = 1, b = 0, c = 0, d = 1;
    float worldX = 0, worldY = 0;

    void setToSetupPose();
    // From the parent's world transform (the parent must be up to date).
    void updateWorldTransform();

    // Degrees counter-clockwise of the bone's x axis in skeleton space.
    float getWorldRotationX() const;
    float getWorldRotationY() const;
    float getWorldScaleX() const;
    float getWorldScaleY() const;
    Vec2 localToWorld(const Vec2& local) const { return {a * local.x + b * local.y + worldX, c * local.x + d * local.y + worldY}; }
    Vec2 worldToLocal(const Vec2& world) const;

private:
    const BoneData* data_;
    Skeleton* skeleton_;
    Bone* parent_;
};

class Slot {
public:
    Slot(const SlotData& data, Bone& bone);

    const SlotData& getData() const { return *data_; }
    const std::string& getName() const { return data_->name; }
    Bone& getBone() const { return *bone_; }

    Color4F color;  // alpha writable like the rest
    Attachment* getAttachment() const { return attachment_; }
    // Shows an attachment (null for none); deform offsets of another attachment
    // are dropped.
    void setAttachment(Attachment* attachment);
    void setToSetupPose();

    // Vertex offsets of the attachment deformOwner (empty when none apply).
    std::vector<float> deform;
    const Attachment* deformOwner = nullptr;

private:
    friend class Skeleton;
    const SlotData* data_;
    Bone* bone_;
    Attachment* attachment_ = nullptr;
};

class Skeleton {
public:
    // The data are retained for the skeleton's lifetime.
    explicit Skeleton(SkeletonData* data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    SkeletonData* getData() const { return data_.get(); }

    std::vector<Bone>& getBones() { return bones_; }
    const std::vector<Bone>& getBones() const { return bones_; }
    std::vector<Slot>& getSlots() { return slots_; }
    const std::vector<Slot>& getSlots() const { return slots_; }
    // Slots in drawing order.
    std::vector<Slot*>& getDrawOrder() { return drawOrder_; }
    const std::vector<Slot*>& getDrawOrder() const { return drawOrder_; }
    Bone* getRootBone() { return bones_.empty() ? nullptr : &bones_[0]; }

    Bone* findBone(const std::string& name);
    Slot* findSlot(const std::string& name);
    int findSlotIndex(const std::string& name) const;

    void updateWorldTransform();
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();

    // Changes the skin. With a skin set before, attachments of the old skin that
    // slots show are replaced by the new skin's attachments of the same names;
    // with none before, each slot takes the new skin's attachment of its setup
    // name. An unknown name logs and changes nothing (false).
    bool setSkin(const std::string& skinName);
    void setSkin(Skin* skin);
    void clearSkin() { skin_ = nullptr; }
    Skin* getSkin() const { return skin_; }

    // The attachment of that name for the slot: the skin's, else the default skin's.
    Attachment* getAttachment(int slotIndex, const std::string& name) const;
    Attachment* getAttachment(const std::string& slotName, const std::string& name) const;
    // An empty attachment name clears the slot. False (and a log line) for an
    // unknown slot or attachment.
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);

    Color4F color;
    // The skeleton's origin in its node's space.
    float x = 0, y = 0;

    // Box of the world vertices of every region and mesh attachment shown; zero
    // size at the origin when none.
    Rect getBounds() const;

private:
    RefPtr<SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<Slot*> drawOrder_;
    Skin* skin_ = nullptr;
};

} // namespace ze
