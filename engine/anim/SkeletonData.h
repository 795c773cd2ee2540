#pragma once
// Skeleton data: the immutable description of a skeleton (bones, slots, skins
// with their attachments, events, animations), shared by every skeleton
// instance made from it. Built by SkeletonJson on any thread; read-only after.
//
// Skeleton space is y up; angles are degrees, positive counter-clockwise (the
// skeleton data's own convention, unlike node rotations).

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Atlas.h"
#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace ze {

class Bone;
class Skeleton;
class Slot;
class Texture2D;

enum class BlendMode { Normal, Additive, Multiply, Screen };

struct BoneData {
    int index = 0;
    std::string name;
    int parentIndex = -1;
    float length = 0;
    float x = 0, y = 0, rotation = 0;
    float scaleX = 1, scaleY = 1;
    float shearX = 0, shearY = 0;
    bool inheritRotation = true;
    bool inheritScale = true;
};

struct SlotData {
    int index = 0;
    std::string name;
    int boneIndex = 0;
    Color4F color;
    std::string attachmentName;  // the setup attachment, empty for none
    BlendMode blendMode = BlendMode::Normal;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// One fired or keyed event: its data, the key's time and its values.
struct SkeletonEvent {
    const EventData* data = nullptr;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// --- Attachments ---------------------------------------------------------------

enum class AttachmentType { Region, Mesh, BoundingBox };

class Attachment : public Ref {
public:
    const std::string& getName() const { return name_; }
    AttachmentType getType() const { return type_; }

protected:
    Attachment(const std::string& name, AttachmentType type) : name_(name), type_(type) {}
    ~Attachment() override = default;

private:
    std::string name_;
    AttachmentType type_;
};

// The atlas region an attachment shows; the atlas is retained.
class AtlasPicture {
public:
    void setRegion(Atlas* atlas, const AtlasRegion* region);
    Atlas* getAtlas() const { return atlas_.get(); }
    const AtlasRegion* getRegion() const { return region_; }
    Texture2D* getTexture() const;

protected:
    ~AtlasPicture() = default;
    RefPtr<Atlas> atlas_;
    const AtlasRegion* region_ = nullptr;
};

// A textured quad placed in its bone's space: centred on (x, y), rotated, scaled.
class RegionAttachment : public Attachment, public AtlasPicture {
public:
    // Any thread; the caller owns the reference.
    static RefPtr<RegionAttachment> create(const std::string& name);

    std::string path;
    float x = 0, y = 0, rotation = 0;
    float scaleX = 1, scaleY = 1;
    float width = 0, height = 0;
    Color4F color;

    // Recomputes the corner offsets after the geometry or the region changed.
    void updateOffset();
    // Corners in world space, (x, y) pairs in the order bottom-left, top-left,
    // top-right, bottom-right.
    void computeWorldVertices(const Bone& bone, float* out8) const;
    // Texture coordinates of the same four corners.
    void computeUVs(float* out8) const;
    const float* getOffsets() const { return offsets_; }

protected:
    explicit RegionAttachment(const std::string& name) : Attachment(name, AttachmentType::Region) {}

private:
    float offsets_[8] = {};
};

// Vertices bound to one bone (the slot's), or weighted over several bones.
class VertexAttachment : public Attachment {
public:
    // Weighted form: for each vertex, the bone count n, then n bone indices.
    // Empty for plain vertices.
    std::vector<int> bones;
    // Plain: x, y per vertex (bone space). Weighted: x, y, weight per influence.
    std::vector<float> vertices;
    // Twice the vertex count.
    int worldVerticesLength = 0;

    bool isWeighted() const { return !bones.empty(); }
    // World positions of all vertices; out holds worldVerticesLength floats. The
    // slot's deform offsets apply when they were made for this attachment.
    void computeWorldVertices(const Slot& slot, float* out) const;

protected:
    VertexAttachment(const std::string& name, AttachmentType type) : Attachment(name, type) {}
};

class MeshAttachment : public VertexAttachment, public AtlasPicture {
public:
    static RefPtr<MeshAttachment> create(const std::string& name);

    std::string path;
    Color4F color;
    float width = 0, height = 0;
    int hullLength = 0;
    std::vector<float> regionUVs;       // 0..1 within the region, y down
    std::vector<uint16_t> triangles;

    // Page texture coordinates of every vertex.
    void computeUVs(float* out) const;

protected:
    explicit MeshAttachment(const std::string& name) : VertexAttachment(name, AttachmentType::Mesh) {}
};

// A polygon for hit tests.
class BoundingBoxAttachment : public VertexAttachment {
public:
    static RefPtr<BoundingBoxAttachment> create(const std::string& name);

protected:
    explicit BoundingBoxAttachment(const std::string& name) : VertexAttachment(name, AttachmentType::BoundingBox) {}
};

// Makes attachments whose images come from an atlas (also outside any skin).
class AtlasAttachmentLoader {
public:
    explicit AtlasAttachmentLoader(Atlas* atlas) : atlas_(atlas) {}
    // Null (and a log line) when the atlas has no region of that path.
    RefPtr<RegionAttachment> newRegionAttachment(const std::string& name, const std::string& path) const;
    RefPtr<MeshAttachment> newMeshAttachment(const std::string& name, const std::string& path) const;
    Atlas* getAtlas() const { return atlas_.get(); }

private:
    RefPtr<Atlas> atlas_;
};

// Attachments by (slot index, name).
class Skin {
public:
    explicit Skin(const std::string& name) : name_(name) {}
    const std::string& getName() const { return name_; }

    void addAttachment(int slotIndex, const std::string& name, Attachment* attachment);
    Attachment* getAttachment(int slotIndex, const std::string& name) const;

    struct Entry {
        std::string name;
        RefPtr<Attachment> attachment;
    };
    // The entries of one slot, in the order they were added.
    const std::vector<Entry>& entriesForSlot(int slotIndex) const;
    int getSlotCount() const { return static_cast<int>(bySlot_.size()); }

private:
    std::string name_;
    std::vector<std::vector<Entry>> bySlot_;
};

// --- Animations ------------------------------------------------------------------

// Interpolation from one key to the next.
struct Curve {
    enum Type : uint8_t { Linear, Stepped, Bezier };
    Type type = Linear;
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;
    // Eased progress for a linear progress t in [0, 1].
    float apply(float t) const;
};

class AnimationTimeline {
public:
    enum class Kind { Rotate, Translate, Scale, Shear, Attachment, Color, Deform, DrawOrder, Event };

    virtual ~AnimationTimeline() = default;
    Kind getKind() const { return kind_; }
    // Poses the skeleton at an animation time; alpha 1 sets the values, less
    // blends from the current ones toward them. Before the first key a timeline
    // changes nothing; after the last it holds the last key's value.
    virtual void apply(Skeleton& skeleton, float time, float alpha) const = 0;
    // The bone or slot the timeline drives (-1 for draw order and events).
    virtual int getTargetIndex() const { return -1; }
    // Puts the driven property back to its setup value, or blends it toward
    // that value by alpha (mixes); timelines of stepped values do nothing.
    virtual void resetToSetup(Skeleton&) const {}
    virtual void fadeToSetup(Skeleton&, float) const {}
    float getLastTime() const { return times.empty() ? 0.0f : times.back(); }

    std::vector<float> times;   // key times, ascending
    std::vector<Curve> curves;  // one per key (the last one unused)

protected:
    explicit AnimationTimeline(Kind kind) : kind_(kind) {}
    // Index of the last key with time <= t, or 0 when t lies before the first key.
    int keyAt(float t) const;
    // Progress between key i and key i + 1 at time t, eased by key i's curve.
    float progress(int i, float t) const;

private:
    Kind kind_;
};

// Bone rotation: setup rotation + key angle, turning the short way between keys.
class RotateTimeline : public AnimationTimeline {
public:
    RotateTimeline() : AnimationTimeline(Kind::Rotate) {}
    void apply(Skeleton& skeleton, float time, float alpha) const override;
    int getTargetIndex() const override { return boneIndex; }
    void resetToSetup(Skeleton& skeleton) const override { fadeToSetup(skeleton, 1.0f); }
    void fadeToSetup(Skeleton& skeleton, float alpha) const override;
    int boneIndex = 0;
    std::vector<float> angles;
};

// Translate (setup + value), scale (setup x value) and shear (setup + value).
class BoneVectorTimeline : public AnimationTimeline {
public:
    explicit BoneVectorTimeline(Kind kind) : AnimationTimeline(kind) {}
    void apply(Skeleton& skeleton, float time, float alpha) const override;
    int getTargetIndex() const override { return boneIndex; }
    void resetToSetup(Skeleton& skeleton) const override { fadeToSetup(skeleton, 1.0f); }
    void fadeToSetup(Skeleton& skeleton, float alpha) const override;
    int boneIndex = 0;
    std::vector<float> values;  // x, y per key
};

class AttachmentTimeline : public AnimationTimeline {
public:
    AttachmentTimeline() : AnimationTimeline(Kind::Attachment) {}
    void apply(Skeleton& skeleton, float time, float alpha) const override;
    int getTargetIndex() const override { return slotIndex; }
    int slotIndex = 0;
    std::vector<std::string> names;  // empty: no attachment
};

class ColorTimeline : public AnimationTimeline {
public:
    ColorTimeline() : AnimationTimeline(Kind::Color) {}
    void apply(Skeleton& skeleton, float time, float alpha) const override;
    int getTargetIndex() const override { return slotIndex; }
    void resetToSetup(Skeleton& skeleton) const override { fadeToSetup(skeleton, 1.0f); }
    void fadeToSetup(Skeleton& skeleton, float alpha) const override;
    int slotIndex = 0;
    std::vector<Color4F> colors;
};

// Offsets of a mesh's (or bounding box's) vertices while it is in its slot.
class DeformTimeline : public AnimationTimeline {
public:
    DeformTimeline() : AnimationTimeline(Kind::Deform) {}
    void apply(Skeleton& skeleton, float time, float alpha) const override;
    int getTargetIndex() const override { return slotIndex; }
    int slotIndex = 0;
    const VertexAttachment* attachment = nullptr;
    std::vector<std::vector<float>> offsets;  // one full-length array per key
};

class DrawOrderTimeline : public AnimationTimeline {
public:
    DrawOrderTimeline() : AnimationTimeline(Kind::DrawOrder) {}
    void apply(Skeleton& skeleton, float time, float alpha) const override;
    // Per key: slot indices in drawing order; empty for the setup order.
    std::vector<std::vector<int>> orders;
};

class EventTimeline : public AnimationTimeline {
public:
    EventTimeline() : AnimationTimeline(Kind::Event) {}
    void apply(Skeleton&, float, float) const override {}
    std::vector<SkeletonEvent> events;  // one per key, in time order
};

class SkeletonAnimation {
public:
    SkeletonAnimation(const std::string& name, float duration) : name_(name), duration_(duration) {}
    const std::string& getName() const { return name_; }
    // The time of the last key.
    float getDuration() const { return duration_; }

    // Timelines in this order: bone timelines (bones in document order; rotate,
    // translate, scale, shear), slot timelines (attachment, colour), deform,
    // draw order, events.
    const std::vector<std::unique_ptr<AnimationTimeline>>& getTimelines() const { return timelines_; }
    std::vector<std::unique_ptr<AnimationTimeline>>& timelines() { return timelines_; }

    // Poses the skeleton at an animation time (already looped or clamped).
    void apply(Skeleton& skeleton, float time, float alpha) const;

    // Time of the first event key named eventName (and, when eventString is
    // given, whose string equals it), searching every event timeline in order
    // (timelineIndex -1) or only the timeline at that index. -1 when none.
    float findEventTime(const std::string& eventName, const char* eventString = nullptr,
                        int timelineIndex = -1) const;

private:
    std::string name_;
    float duration_;
    std::vector<std::unique_ptr<AnimationTimeline>> timelines_;
};

// --- Skeleton data --------------------------------------------------------------

class SkeletonData : public Ref {
public:
    // Any thread; the caller owns the reference.
    static RefPtr<SkeletonData> create();

    float width = 0, height = 0;

    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::unique_ptr<Skin>> skins;
    Skin* defaultSkin = nullptr;
    std::vector<std::unique_ptr<EventData>> events;
    std::vector<std::unique_ptr<SkeletonAnimation>> animations;
    // The atlases the attachments draw from (retained).
    std::vector<RefPtr<Atlas>> atlases;

    int findBoneIndex(const std::string& name) const;
    int findSlotIndex(const std::string& name) const;
    const BoneData* findBone(const std::string& name) const;
    const SlotData* findSlot(const std::string& name) const;
    Skin* findSkin(const std::string& name) const;
    const EventData* findEvent(const std::string& name) const;
    const SkeletonAnimation* findAnimation(const std::string& name) const;

protected:
    SkeletonData() = default;
    ~SkeletonData() override;
};

} // namespace ze
