/*
 * Builds a posable skeleton from shared data and turns its local bone values into world
 * transforms. Setup values are copied into bones and slots, callers change them, and
 * updateWorldTransform() then derives each bone's matrix from its parent's. Bones are stored
 * parents first, so one pass in order is enough. Slots look up attachments by name in the current
 * skin, then in the default skin. The world matrices are not refreshed on their own: after a
 * change of pose, call updateWorldTransform() before reading them.
 */
#include "engine/anim/Skeleton.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/base/Log.h"

namespace ze {

// --- Bone ------------------------------------------------------------------------------

Bone::Bone(const BoneData& data, Skeleton& skeleton, Bone* parent)
    : data_(&data), skeleton_(&skeleton), parent_(parent) {
    setToSetupPose();
}

// Resets the local values only; the world transform keeps its old state until the next update.
void Bone::setToSetupPose() {
    x = data_->x;
    y = data_->y;
    rotation = data_->rotation;
    scaleX = data_->scaleX;
    scaleY = data_->scaleY;
    shearX = data_->shearX;
    shearY = data_->shearY;
}

void Bone::updateWorldTransform() {
    // The columns of the matrix are the bone's axes: (a, c) for x and (b, d) for y. Each axis has
    // its own angle, so shear can move them apart. With rotation 90, scaleX 2 and no shear, x
    // becomes (0, 2) and y becomes (-1, 0).
    float rx = degToRad(rotation + shearX);
    float ry = degToRad(rotation + 90.0f + shearY);
    float la = std::cos(rx) * scaleX, lb = std::cos(ry) * scaleY;
    float lc = std::sin(rx) * scaleX, ld = std::sin(ry) * scaleY;
    if (!parent_) {
        a = la;
        b = lb;
        c = lc;
        d = ld;
        // Only bones without a parent add the skeleton's position; the others receive it through
        // their parent's worldX and worldY.
        worldX = x + skeleton_->x;
        worldY = y + skeleton_->y;
        return;
    }
    const Bone& p = *parent_;
    // The origin goes through the parent's full matrix even when rotation or scale is not
    // inherited: those flags affect the bone's axes, not where it is attached.
    worldX = p.a * x + p.b * y + p.worldX;
    worldY = p.c * x + p.d * y + p.worldY;
    // The part of the parent's transform the bone inherits.
    float ma = p.a, mb = p.b, mc = p.c, md = p.d;
    if (!data_->inheritRotation || !data_->inheritScale) {
        // The lengths of the parent's axes are its world scales. They are never negative, so a
        // bone that inherits scale but not rotation does not take over a mirrored parent.
        float psx = std::sqrt(p.a * p.a + p.c * p.c);
        float psy = std::sqrt(p.b * p.b + p.d * p.d);
        if (!data_->inheritRotation && !data_->inheritScale) {
            ma = 1, mb = 0, mc = 0, md = 1;
        } else if (!data_->inheritRotation) {
            ma = psx, mb = 0, mc = 0, md = psy;
        } else {
            // Dividing each axis by its length keeps the direction and drops the scale: (0, 2)
            // becomes (0, 1). An axis shrunk to nearly nothing has no usable direction, so the
            // unrotated one stands in and the division by zero is avoided.
            if (psx > 1e-6f) ma = p.a / psx, mc = p.c / psx;
            else ma = 1, mc = 0;
            if (psy > 1e-6f) mb = p.b / psy, md = p.d / psy;
            else mb = 0, md = 1;
        }
    }
    // Matrix product with the inherited part on the left: local axes first, then the parent.
    a = ma * la + mb * lc;
    b = ma * lb + mb * ld;
    c = mc * la + md * lc;
    d = mc * lb + md * ld;
}

float Bone::getWorldRotationX() const { return radToDeg(std::atan2(c, a)); }
// Measures the direction of the y axis itself, so an unrotated, unsheared bone answers 90, not 0.
float Bone::getWorldRotationY() const { return radToDeg(std::atan2(d, b)); }
float Bone::getWorldScaleX() const { return std::sqrt(a * a + c * c); }
float Bone::getWorldScaleY() const { return std::sqrt(b * b + d * d); }

// Inverts localToWorld() by the 2 x 2 inverse. With a = 2, d = 4, b = c = 0 and the origin at (10,
// 10), the point (14, 18) gives det 8 and the local point (2, 2). A bone scaled flat has no
// inverse and answers the zero vector.
Vec2 Bone::worldToLocal(const Vec2& world) const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return Vec2();
    float dx = world.x - worldX, dy = world.y - worldY;
    return Vec2((d * dx - b * dy) / det, (a * dy - c * dx) / det);
}

// --- Slot ----------------------------------------------------------------------------------

Slot::Slot(const SlotData& data, Bone& bone) : color(data.color), data_(&data), bone_(&bone) {}

void Slot::setAttachment(Attachment* attachment) {
    // Setting the attachment already shown keeps its deform offsets; a real change drops them,
    // since they belong to the vertices of the old one.
    if (attachment == attachment_) return;
    attachment_ = attachment;
    deform.clear();
    deformOwner = nullptr;
}

void Slot::setToSetupPose() {
    color = data_->color;
    Skeleton& skeleton = bone_->getSkeleton();
    setAttachment(data_->attachmentName.empty() ? nullptr
                                                : skeleton.getAttachment(data_->index, data_->attachmentName));
    // Needed besides setAttachment(), which returns early, with the offsets kept, when the setup
    // attachment is already shown.
    deform.clear();
    deformOwner = nullptr;
}

// --- Skeleton ------------------------------------------------------------------------------

Skeleton::Skeleton(SkeletonData* data) : data_(data) {
    // Children, slots and the draw order keep pointers to elements of bones_ and slots_. Reserving
    // the full count prevents a reallocation that would leave them dangling; for the same reason
    // neither vector may grow later.
    bones_.reserve(data->bones.size());
    for (const BoneData& bd : data->bones) {
        // Only a bone already built can be a parent. An index that is negative or points at this
        // bone or a later one makes the bone a root, which keeps the parents-first order true.
        Bone* parent = bd.parentIndex >= 0 && bd.parentIndex < static_cast<int>(bones_.size())
                           ? &bones_[bd.parentIndex]
                           : nullptr;
        bones_.emplace_back(bd, *this, parent);
    }
    slots_.reserve(data->slots.size());
    for (const SlotData& sd : data->slots) slots_.emplace_back(sd, bones_[sd.boneIndex]);
    drawOrder_.reserve(slots_.size());
    for (Slot& s : slots_) drawOrder_.push_back(&s);
    setToSetupPose();
    updateWorldTransform();
}

Bone* Skeleton::findBone(const std::string& name) {
    for (Bone& b : bones_)
        if (b.getName() == name) return &b;
    return nullptr;
}

Slot* Skeleton::findSlot(const std::string& name) {
    for (Slot& s : slots_)
        if (s.getName() == name) return &s;
    return nullptr;
}

int Skeleton::findSlotIndex(const std::string& name) const { return data_->findSlotIndex(name); }

// A single forward pass works because each parent stands before its children in bones_.
void Skeleton::updateWorldTransform() {
    for (Bone& b : bones_) b.updateWorldTransform();
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (Bone& b : bones_) b.setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    // Undoes changes of the draw order as well, back to the order of the slots in the data.
    for (size_t i = 0; i < slots_.size(); ++i) drawOrder_[i] = &slots_[i];
    for (Slot& s : slots_) s.setToSetupPose();
}

bool Skeleton::setSkin(const std::string& skinName) {
    Skin* skin = data_->findSkin(skinName);
    if (!skin) {
        ZE_LOG("skeleton: skin not found: %s", skinName.c_str());
        return false;
    }
    setSkin(skin);
    return true;
}

// With null, only skin_ changes and the slots keep what they show. skin_ is assigned last because
// the loop still needs the old skin to find the names of its attachments.
void Skeleton::setSkin(Skin* skin) {
    if (skin) {
        if (skin_) {
            for (size_t i = 0; i < slots_.size(); ++i) {
                Attachment* current = slots_[i].getAttachment();
                if (!current) continue;
                for (const Skin::Entry& e : skin_->entriesForSlot(static_cast<int>(i))) {
                    // The slot stores no name, so the shown attachment is found in the old skin by
                    // identity and its entry supplies the name. An attachment from elsewhere, such
                    // as the default skin, finds no match and stays; so does one whose name the
                    // new skin lacks.
                    if (e.attachment.get() != current) continue;
                    if (Attachment* replacement = skin->getAttachment(static_cast<int>(i), e.name))
                        slots_[i].setAttachment(replacement);
                    break;
                }
            }
        } else {
            for (size_t i = 0; i < slots_.size(); ++i) {
                const std::string& name = slots_[i].getData().attachmentName;
                if (name.empty()) continue;
                if (Attachment* a = skin->getAttachment(static_cast<int>(i), name)) slots_[i].setAttachment(a);
            }
        }
    }
    skin_ = skin;
}

// Lets a skin override only some attachments: names it lacks fall through to the default skin, and
// null means neither has one.
Attachment* Skeleton::getAttachment(int slotIndex, const std::string& name) const {
    if (skin_)
        if (Attachment* a = skin_->getAttachment(slotIndex, name)) return a;
    return data_->defaultSkin ? data_->defaultSkin->getAttachment(slotIndex, name) : nullptr;
}

Attachment* Skeleton::getAttachment(const std::string& slotName, const std::string& name) const {
    int index = data_->findSlotIndex(slotName);
    return index < 0 ? nullptr : getAttachment(index, name);
}

bool Skeleton::setAttachment(const std::string& slotName, const std::string& attachmentName) {
    int index = data_->findSlotIndex(slotName);
    if (index < 0) {
        ZE_LOG("skeleton: slot not found: %s", slotName.c_str());
        return false;
    }
    if (attachmentName.empty()) {
        slots_[index].setAttachment(nullptr);
        return true;
    }
    Attachment* a = getAttachment(index, attachmentName);
    // An unknown name leaves the slot showing what it had.
    if (!a) {
        ZE_LOG("skeleton: attachment not found: %s (slot %s)", attachmentName.c_str(), slotName.c_str());
        return false;
    }
    slots_[index].setAttachment(a);
    return true;
}

Rect Skeleton::getBounds() const {
    // Starts from an inverted box so that the first vertex sets all four limits. The lower start
    // is -FLT_MAX because FLT_MIN is the smallest positive normal float, not the most negative
    // value.
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    // Kept between calls to avoid an allocation each time. It may be longer in capacity than
    // needed, so n, not the buffer, tells how many floats belong to the current attachment.
    thread_local std::vector<float> scratch;
    bool any = false;
    for (const Slot* slot : drawOrder_) {
        const Attachment* a = slot->getAttachment();
        if (!a) continue;
        size_t n = 0;
        if (a->getType() == AttachmentType::Region) {
            // A region has four corners of x and y, hence 8 floats.
            scratch.resize(8);
            static_cast<const RegionAttachment*>(a)->computeWorldVertices(slot->getBone(), scratch.data());
            n = 8;
        } else if (a->getType() == AttachmentType::Mesh) {
            const auto* mesh = static_cast<const MeshAttachment*>(a);
            n = static_cast<size_t>(mesh->worldVerticesLength);
            scratch.resize(n);
            mesh->computeWorldVertices(*slot, scratch.data());
        }
        for (size_t i = 0; i + 1 < n; i += 2) {
            minX = std::min(minX, scratch[i]);
            maxX = std::max(maxX, scratch[i]);
            minY = std::min(minY, scratch[i + 1]);
            maxY = std::max(maxY, scratch[i + 1]);
            any = true;
        }
    }
    // Without a vertex the limits are still inverted and would give a meaningless size.
    if (!any) return Rect(0, 0, 0, 0);
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace ze
