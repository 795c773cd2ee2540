/*
 * Evaluates shared skeleton data against a skeleton instance: timelines write key values into its
 * bones, slots and draw order, and attachments turn the posed bones into world vertices and
 * texture coordinates. A timeline finds its key with keyAt(), eases toward the next one with
 * progress() and Curve, then sets or blends the result by alpha. Deformation passes through the
 * slot: DeformTimeline stores offsets and their owner there, and VertexAttachment reads them back
 * when it computes vertices. The rest stores attachments by slot and name in skins and looks up
 * parts of the data by name.
 */
#include "engine/anim/SkeletonData.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Atlas.h"
#include "engine/anim/Skeleton.h"
#include "engine/base/Log.h"

namespace ze {

namespace {

// Into (-180, 180].
float wrapDegrees(float d) {
    // fmod keeps the sign of d and leaves it within one turn, so a single correction is enough:
    // 270 becomes -90, and -540 becomes -180 and then 180.
    d = std::fmod(d, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    else if (d <= -180.0f) d += 360.0f;
    return d;
}

// t is not clamped, so an eased progress outside 0..1 overshoots the end values.
float lerp(float a, float b, float t) { return a + (b - a) * t; }

// One coordinate of a cubic Bezier whose end points are fixed at 0 and 1; the term for the start
// point is zero and left out. With p1 = 0, p2 = 1 and s = 0.5 it gives 0.375 + 0.125 = 0.5.
float bezier1(float p1, float p2, float s) {
    float u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}

// Slope of bezier1 with respect to s, used as the divisor of the Newton step in Curve::apply.
float bezier1Derivative(float p1, float p2, float s) {
    float u = 1 - s;
    return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
}

} // namespace

// --- Curves ------------------------------------------------------------------------

float Curve::apply(float t) const {
    if (t <= 0) return 0;
    // A stepped curve stays at 0 even at the end, so the earlier key's value holds until keyAt()
    // moves on to the next key.
    if (t >= 1) return type == Stepped ? 0 : 1;
    switch (type) {
    case Linear: return t;
    case Stepped: return 0;
    case Bezier: break;
    }
    // The curve runs from (0, 0) to (1, 1); x is kept monotonic by clamping the
    // control points' x into [0, 1]. Solve x(s) = t, answer y(s).
    float x1 = clampf(cx1, 0, 1), x2 = clampf(cx2, 0, 1);
    // Newton's method starts at s = t, which is already exact when x(s) runs as a straight line.
    float s = t;
    bool solved = false;
    for (int i = 0; i < 8; ++i) {
        float err = bezier1(x1, x2, s) - t;
        if (std::fabs(err) < 1e-6f) {
            solved = true;
            break;
        }
        float dx = bezier1Derivative(x1, x2, s);
        // A nearly flat slope would throw the next step far away; bisection takes over instead.
        if (std::fabs(dx) < 1e-6f) break;
        s -= err / dx;
        // Outside [0, 1] the cubic is no longer known to rise, so the search is handed to
        // bisection.
        if (s < 0 || s > 1) break;
    }
    if (!solved) {
        // Bisection relies on x(s) not falling over [0, 1], which the clamped control points
        // ensure. The interval halves each round and is below 1e-7 after about 24 rounds; the
        // limit of 40 bounds the loop regardless.
        float lo = 0, hi = 1;
        for (int i = 0; i < 40 && hi - lo > 1e-7f; ++i) {
            s = (lo + hi) * 0.5f;
            if (bezier1(x1, x2, s) < t) lo = s;
            else hi = s;
        }
        s = (lo + hi) * 0.5f;
    }
    // cy1 and cy2 are not clamped, so the eased progress may leave 0..1 and overshoot a key.
    return bezier1(cy1, cy2, s);
}

// --- Attachments ---------------------------------------------------------------------

void AtlasPicture::setRegion(Atlas* atlas, const AtlasRegion* region) {
    // Atlas and region are set as a pair: the region is a plain pointer, and only the atlas is
    // retained.
    atlas_ = atlas;
    region_ = region;
}

Texture2D* AtlasPicture::getTexture() const {
    return atlas_ && region_ ? atlas_->getTexture(*region_) : nullptr;
}

RefPtr<RegionAttachment> RegionAttachment::create(const std::string& name) {
    return RefPtr<RegionAttachment>::adopt(new RegionAttachment(name));
}

// Builds the four corners in the slot bone's space. The drawn quad covers just the packed part of
// the image, placed where it sat in the original. With width and originalWidth 100, offsetX 10,
// packed width 80 and scaleX 1, x runs from -50 + 10 = -40 to 40.
void RegionAttachment::updateOffset() {
    float packedW = width, packedH = height, origW = width, origH = height, offX = 0, offY = 0;
    if (region_) {
        packedW = region_->width;
        packedH = region_->height;
        origW = region_->originalWidth;
        origH = region_->originalHeight;
        offX = region_->offsetX;
        offY = region_->offsetY;
    }
    // Attachment units per original image pixel; a zero original size falls back to the plain
    // scale instead of dividing by zero.
    float rsx = origW != 0 ? width / origW * scaleX : scaleX;
    float rsy = origH != 0 ? height / origH * scaleY : scaleY;
    float lx = -width * 0.5f * scaleX + offX * rsx;
    float ly = -height * 0.5f * scaleY + offY * rsy;
    float lx2 = lx + packedW * rsx;
    float ly2 = ly + packedH * rsy;
    float r = degToRad(rotation);
    float cs = std::cos(r), sn = std::sin(r);
    // Bottom-left, top-left, top-right, bottom-right: computeUVs() lists its pairs in the same
    // order, and the two must stay matched.
    const float corners[8] = {lx, ly, lx, ly2, lx2, ly2, lx2, ly};
    for (int i = 0; i < 8; i += 2) {
        float px = corners[i], py = corners[i + 1];
        // Rotation comes before the move to (x, y), so the quad turns about its own centre and not
        // about the bone.
        offsets_[i] = x + px * cs - py * sn;
        offsets_[i + 1] = y + px * sn + py * cs;
    }
}

// Uses the offsets cached by updateOffset(); until that has run they are all zero and the four
// corners fall together on the bone's origin.
void RegionAttachment::computeWorldVertices(const Bone& bone, float* out) const {
    for (int i = 0; i < 8; i += 2) {
        float ox = offsets_[i], oy = offsets_[i + 1];
        out[i] = bone.a * ox + bone.b * oy + bone.worldX;
        out[i + 1] = bone.c * ox + bone.d * oy + bone.worldY;
    }
}

void RegionAttachment::computeUVs(float* out) const {
    // Without a region the whole texture is used.
    float u = 0, v = 0, u2 = 1, v2 = 1;
    bool rotate = false;
    if (region_) {
        u = region_->u;
        v = region_->v;
        u2 = region_->u2;
        v2 = region_->v2;
        rotate = region_->rotate;
    }
    if (!rotate) {
        const float uv[8] = {u, v2, u, v, u2, v, u2, v2};
        std::copy(uv, uv + 8, out);
    } else {
        // The region lies turned by a quarter on the page, so each corner takes the coordinates of
        // its neighbour: bottom-left reads (u2, v2) where an unrotated region gives (u, v2).
        const float uv[8] = {u2, v2, u, v2, u, v, u2, v};
        std::copy(uv, uv + 8, out);
    }
}

// Plain vertices go through the slot's bone alone. Weighted ones are summed over several bones,
// each influence holding its position in that bone's own space. The plain form writes as many
// floats as vertices holds, so that count must agree with worldVerticesLength, by which callers
// size the buffer.
void VertexAttachment::computeWorldVertices(const Slot& slot, float* out) const {
    // Offsets left in the slot by another attachment describe other vertices and are ignored.
    const bool deformed = slot.deformOwner == this && !slot.deform.empty();
    const float* offsets = deformed ? slot.deform.data() : nullptr;
    if (!isWeighted()) {
        const Bone& bone = slot.getBone();
        size_t n = vertices.size();
        // A deform array too short for the vertices is dropped whole, so the shape appears
        // undeformed.
        if (deformed && slot.deform.size() < n) offsets = nullptr;
        for (size_t i = 0; i + 1 < n; i += 2) {
            float vx = vertices[i], vy = vertices[i + 1];
            if (offsets) {
                vx += offsets[i];
                vy += offsets[i + 1];
            }
            out[i] = bone.a * vx + bone.b * vy + bone.worldX;
            out[i + 1] = bone.c * vx + bone.d * vy + bone.worldY;
        }
        return;
    }
    const std::vector<Bone>& skeletonBones = slot.getBone().getSkeleton().getBones();
    // Four cursors advance together: b through bones, v through vertices by 3 per influence, f
    // through the deform offsets by 2 per influence, and w through the output by 2 per vertex.
    size_t b = 0, v = 0, f = 0, w = 0;
    size_t influences = vertices.size() / 3;
    if (offsets && slot.deform.size() < influences * 2) offsets = nullptr;
    while (b < bones.size() && static_cast<int>(w) < worldVerticesLength) {
        // With bones = {2, 0, 3}, one vertex blends bones 0 and 3 and takes six floats from
        // vertices.
        int count = bones[b++];
        float wx = 0, wy = 0;
        for (int j = 0; j < count && b < bones.size() && v + 2 < vertices.size(); ++j, ++b, v += 3, f += 2) {
            int boneIndex = bones[b];
            // An influence with a bad bone index adds nothing, but the loop header still advances
            // all cursors, so later influences stay aligned.
            if (boneIndex < 0 || boneIndex >= static_cast<int>(skeletonBones.size())) continue;
            const Bone& bone = skeletonBones[boneIndex];
            float vx = vertices[v], vy = vertices[v + 1], weight = vertices[v + 2];
            if (offsets) {
                vx += offsets[f];
                vy += offsets[f + 1];
            }
            // Weights are applied as stored, without normalizing; a vertex keeps its place only if
            // its weights add up to 1.
            wx += (bone.a * vx + bone.b * vy + bone.worldX) * weight;
            wy += (bone.c * vx + bone.d * vy + bone.worldY) * weight;
        }
        out[w] = wx;
        out[w + 1] = wy;
        w += 2;
    }
}

RefPtr<MeshAttachment> MeshAttachment::create(const std::string& name) {
    return RefPtr<MeshAttachment>::adopt(new MeshAttachment(name));
}

void MeshAttachment::computeUVs(float* out) const {
    float u = 0, v = 0, u2 = 1, v2 = 1;
    bool rotate = false;
    if (region_) {
        u = region_->u;
        v = region_->v;
        u2 = region_->u2;
        v2 = region_->v2;
        rotate = region_->rotate;
    }
    float du = u2 - u, dv = v2 - v;
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        float ru = regionUVs[i], rv = regionUVs[i + 1];
        if (!rotate) {
            out[i] = u + ru * du;
            out[i + 1] = v + rv * dv;
        } else {
            // For a region turned on the page, the image's v runs along the page's u, and its u
            // runs backwards along the page's v. The corner (0, 1) maps to (u2, v2), matching the
            // rotated case of RegionAttachment::computeUVs().
            out[i] = u + rv * du;
            out[i + 1] = v + (1 - ru) * dv;
        }
    }
}

RefPtr<BoundingBoxAttachment> BoundingBoxAttachment::create(const std::string& name) {
    return RefPtr<BoundingBoxAttachment>::adopt(new BoundingBoxAttachment(name));
}

namespace {

// An attachment of kind A showing the atlas region named path; null, with a
// log line, when the atlas has no such region.
template <class A>
RefPtr<A> newAtlasAttachment(Atlas* atlas, const std::string& name, const std::string& path, const char* what) {
    // A null atlas is handled like a missing region.
    const AtlasRegion* region = atlas ? atlas->findRegion(path) : nullptr;
    if (!region) {
        ZE_LOG("skeleton: region not found in the atlas: %s (%s %s)", path.c_str(), what, name.c_str());
        return nullptr;
    }
    RefPtr<A> a = A::create(name);
    a->path = path;
    // This does not compute a region attachment's corners: updateOffset() still has to run once
    // its size and placement are set.
    a->setRegion(atlas, region);
    return a;
}

} // namespace

RefPtr<RegionAttachment> AtlasAttachmentLoader::newRegionAttachment(const std::string& name,
                                                                    const std::string& path) const {
    return newAtlasAttachment<RegionAttachment>(atlas_.get(), name, path, "attachment");
}

RefPtr<MeshAttachment> AtlasAttachmentLoader::newMeshAttachment(const std::string& name,
                                                                const std::string& path) const {
    return newAtlasAttachment<MeshAttachment>(atlas_.get(), name, path, "mesh");
}

// --- Skins -------------------------------------------------------------------------------

void Skin::addAttachment(int slotIndex, const std::string& name, Attachment* attachment) {
    if (slotIndex < 0 || !attachment) return;
    // Slots without entries below slotIndex get empty lists, so the index can address bySlot_
    // directly.
    if (slotIndex >= static_cast<int>(bySlot_.size())) bySlot_.resize(slotIndex + 1);
    for (Entry& e : bySlot_[slotIndex])
        if (e.name == name) {
            // A repeated name replaces the attachment but keeps the entry's place in the order.
            e.attachment = attachment;
            return;
        }
    bySlot_[slotIndex].push_back(Entry{name, RefPtr<Attachment>(attachment)});
}

Attachment* Skin::getAttachment(int slotIndex, const std::string& name) const {
    if (slotIndex < 0 || slotIndex >= static_cast<int>(bySlot_.size())) return nullptr;
    for (const Entry& e : bySlot_[slotIndex])
        if (e.name == name) return e.attachment.get();
    return nullptr;
}

const std::vector<Skin::Entry>& Skin::entriesForSlot(int slotIndex) const {
    // Being static, the empty list can be returned by reference for slots the skin doesn't cover.
    static const std::vector<Entry> kEmpty;
    if (slotIndex < 0 || slotIndex >= static_cast<int>(bySlot_.size())) return kEmpty;
    return bySlot_[slotIndex];
}

// --- Timelines -----------------------------------------------------------------------

int AnimationTimeline::keyAt(float t) const {
    // upper_bound finds the first key later than t, and the one before it is current. For times
    // {0, 1, 2}, both t = 1 and t = 1.5 give key 1; among keys with equal times the last one wins.
    auto it = std::upper_bound(times.begin(), times.end(), t);
    if (it == times.begin()) return 0;
    return static_cast<int>(it - times.begin()) - 1;
}

// Needs a key after i, so callers handle the last key themselves before calling.
float AnimationTimeline::progress(int i, float t) const {
    float t0 = times[i], t1 = times[i + 1];
    // Two keys at the same time count as fully passed, which avoids dividing by zero.
    float lin = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0f;
    lin = clampf(lin, 0, 1);
    // A key without a stored curve moves linearly.
    return static_cast<size_t>(i) < curves.size() ? curves[i].apply(lin) : lin;
}

void RotateTimeline::apply(Skeleton& skeleton, float time, float alpha) const {
    if (times.empty() || boneIndex >= static_cast<int>(skeleton.getBones().size())) return;
    if (time < times.front()) return;
    Bone& bone = skeleton.getBones()[boneIndex];
    float value;
    int i = keyAt(time);
    if (i + 1 >= static_cast<int>(times.size())) {
        value = angles[i];
    } else {
        float p = progress(i, time);
        // Takes the short way round: from 350 to 10 the difference -340 wraps to 20, so halfway
        // gives 360 and not 180.
        value = angles[i] + wrapDegrees(angles[i + 1] - angles[i]) * p;
    }
    float target = bone.getData().rotation + value;
    // Full alpha assigns the target itself; a partial one turns from the current rotation, again
    // the short way.
    if (alpha >= 1) bone.rotation = target;
    else bone.rotation += wrapDegrees(target - bone.rotation) * alpha;
}

void BoneVectorTimeline::apply(Skeleton& skeleton, float time, float alpha) const {
    if (times.empty() || boneIndex >= static_cast<int>(skeleton.getBones().size())) return;
    if (time < times.front()) return;
    Bone& bone = skeleton.getBones()[boneIndex];
    int i = keyAt(time);
    float vx, vy;
    if (i + 1 >= static_cast<int>(times.size())) {
        vx = values[i * 2];
        vy = values[i * 2 + 1];
    } else {
        float p = progress(i, time);
        vx = lerp(values[i * 2], values[i * 2 + 2], p);
        vy = lerp(values[i * 2 + 1], values[i * 2 + 3], p);
    }
    const BoneData& data = bone.getData();
    // The kind selects the two bone fields and their targets, so one piece of blending code below
    // serves all three kinds.
    float* px;
    float* py;
    float tx, ty;
    switch (getKind()) {
    case Kind::Translate:
        px = &bone.x, py = &bone.y, tx = data.x + vx, ty = data.y + vy;
        break;
    case Kind::Scale:
        // Scale keys multiply the setup scale: setup 2 with key 0.5 gives 1. Translate and shear
        // keys are added instead.
        px = &bone.scaleX, py = &bone.scaleY, tx = data.scaleX * vx, ty = data.scaleY * vy;
        break;
    default:
        px = &bone.shearX, py = &bone.shearY, tx = data.shearX + vx, ty = data.shearY + vy;
        break;
    }
    if (alpha >= 1) {
        *px = tx;
        *py = ty;
    } else {
        *px += (tx - *px) * alpha;
        *py += (ty - *py) * alpha;
    }
}

void RotateTimeline::fadeToSetup(Skeleton& skeleton, float alpha) const {
    if (boneIndex >= static_cast<int>(skeleton.getBones().size())) return;
    Bone& bone = skeleton.getBones()[boneIndex];
    // The direct assignment matters: from 370 toward a setup of 10 the wrapped difference is 0, so
    // blending would leave 370 in place.
    if (alpha >= 1) bone.rotation = bone.getData().rotation;
    else bone.rotation += wrapDegrees(bone.getData().rotation - bone.rotation) * alpha;
}

// Moves from the bone's current values, not from the timeline's keys, so it works without a time.
void BoneVectorTimeline::fadeToSetup(Skeleton& skeleton, float alpha) const {
    if (boneIndex >= static_cast<int>(skeleton.getBones().size())) return;
    Bone& bone = skeleton.getBones()[boneIndex];
    const BoneData& data = bone.getData();
    switch (getKind()) {
    case Kind::Translate:
        bone.x = lerp(bone.x, data.x, alpha);
        bone.y = lerp(bone.y, data.y, alpha);
        break;
    case Kind::Scale:
        bone.scaleX = lerp(bone.scaleX, data.scaleX, alpha);
        bone.scaleY = lerp(bone.scaleY, data.scaleY, alpha);
        break;
    default:
        bone.shearX = lerp(bone.shearX, data.shearX, alpha);
        bone.shearY = lerp(bone.shearY, data.shearY, alpha);
        break;
    }
}

// Blends all four channels, alpha included, from the slot's current colour toward the setup
// colour.
void ColorTimeline::fadeToSetup(Skeleton& skeleton, float alpha) const {
    if (slotIndex >= static_cast<int>(skeleton.getSlots().size())) return;
    Slot& slot = skeleton.getSlots()[slotIndex];
    const Color4F& c = slot.getData().color;
    Color4F& s = slot.color;
    s = Color4F(lerp(s.r, c.r, alpha), lerp(s.g, c.g, alpha), lerp(s.b, c.b, alpha), lerp(s.a, c.a, alpha));
}

// Attachments can't be blended, so the alpha parameter is ignored and the current key's name
// applies in full.
void AttachmentTimeline::apply(Skeleton& skeleton, float time, float) const {
    if (times.empty() || time < times.front() || slotIndex >= static_cast<int>(skeleton.getSlots().size())) return;
    const std::string& name = names[keyAt(time)];
    Slot& slot = skeleton.getSlots()[slotIndex];
    // The name is looked up through the skeleton at each call, so the timeline itself holds no
    // attachment pointer.
    slot.setAttachment(name.empty() ? nullptr : skeleton.getAttachment(slotIndex, name));
}

void ColorTimeline::apply(Skeleton& skeleton, float time, float alpha) const {
    if (times.empty() || slotIndex >= static_cast<int>(skeleton.getSlots().size())) return;
    if (time < times.front()) return;
    Slot& slot = skeleton.getSlots()[slotIndex];
    int i = keyAt(time);
    Color4F c;
    if (i + 1 >= static_cast<int>(times.size())) {
        c = colors[i];
    } else {
        float p = progress(i, time);
        const Color4F &a = colors[i], &b = colors[i + 1];
        c = Color4F(lerp(a.r, b.r, p), lerp(a.g, b.g, p), lerp(a.b, b.b, p), lerp(a.a, b.a, p));
    }
    // With partial alpha the result depends on the colour already in the slot, so the order in
    // which animations are applied matters.
    if (alpha >= 1) {
        slot.color = c;
    } else {
        Color4F& s = slot.color;
        s = Color4F(lerp(s.r, c.r, alpha), lerp(s.g, c.g, alpha), lerp(s.b, c.b, alpha), lerp(s.a, c.a, alpha));
    }
}

void DeformTimeline::apply(Skeleton& skeleton, float time, float alpha) const {
    if (times.empty() || slotIndex >= static_cast<int>(skeleton.getSlots().size())) return;
    if (time < times.front()) return;
    Slot& slot = skeleton.getSlots()[slotIndex];
    // Deforms only while the slot shows this very attachment. An attachment timeline applied later
    // in the same pass would therefore go unnoticed here.
    if (slot.getAttachment() != attachment) return;
    int i = keyAt(time);
    const std::vector<float>& a = offsets[i];
    size_t n = a.size();
    // Offsets of another owner or length are replaced by zeros, so a partial alpha blends from the
    // undeformed shape.
    if (slot.deformOwner != attachment || slot.deform.size() != n) {
        slot.deform.assign(n, 0.0f);
        slot.deformOwner = attachment;
    }
    // On the last key b refers to the same array as a and p is 0, so the key's offsets hold
    // without reading past the end.
    bool held = i + 1 >= static_cast<int>(times.size());
    float p = held ? 0.0f : progress(i, time);
    const std::vector<float>& b = held ? a : offsets[i + 1];
    for (size_t k = 0; k < n; ++k) {
        float v = lerp(a[k], b[k], p);
        slot.deform[k] = alpha >= 1 ? v : lerp(slot.deform[k], v, alpha);
    }
}

// Rewrites the skeleton's list of slot pointers and leaves the slots in place, so slot indices
// keep their meaning. The list must already have one entry per slot.
void DrawOrderTimeline::apply(Skeleton& skeleton, float time, float) const {
    if (times.empty() || time < times.front()) return;
    const std::vector<int>& order = orders[keyAt(time)];
    std::vector<Slot*>& drawOrder = skeleton.getDrawOrder();
    std::vector<Slot>& slots = skeleton.getSlots();
    // An order whose length differs from the slot count is treated like an empty one and restores
    // the setup order.
    if (order.empty() || order.size() != slots.size()) {
        for (size_t k = 0; k < slots.size(); ++k) drawOrder[k] = &slots[k];
    } else {
        // Position k gets the slot whose index is stored there: {2, 0, 1} puts slot 2 first. The
        // stored indices must be valid slot indices.
        for (size_t k = 0; k < order.size(); ++k) drawOrder[k] = &slots[order[k]];
    }
}

// --- Animations --------------------------------------------------------------------------

void SkeletonAnimation::apply(Skeleton& skeleton, float time, float alpha) const {
    // List order matters: attachment timelines have to run before deform timelines, which compare
    // against the slot's current attachment.
    for (const auto& t : timelines_) t->apply(skeleton, time, alpha);
}

float SkeletonAnimation::findEventTime(const std::string& eventName, const char* eventString, int timelineIndex) const {
    auto search = [&](const AnimationTimeline& t) -> float {
        // timelineIndex counts timelines of every kind, so an index that lands on another kind
        // finds nothing.
        if (t.getKind() != AnimationTimeline::Kind::Event) return -1.0f;
        for (const SkeletonEvent& e : static_cast<const EventTimeline&>(t).events) {
            if (!e.data || e.data->name != eventName) continue;
            // A key without a string fails whenever eventString is given; a null eventString
            // accepts every key of that name.
            if (eventString && (e.stringValue.empty() || e.stringValue != eventString)) continue;
            return e.time;
        }
        return -1.0f;
    };
    if (timelineIndex >= 0) {
        if (timelineIndex >= static_cast<int>(timelines_.size())) return -1.0f;
        return search(*timelines_[timelineIndex]);
    }
    for (const auto& t : timelines_) {
        float time = search(*t);
        // An event at time 0 is a valid result, which is why -1 marks "none".
        if (time >= 0) return time;
    }
    return -1.0f;
}

// --- Skeleton data ------------------------------------------------------------------------

RefPtr<SkeletonData> SkeletonData::create() { return RefPtr<SkeletonData>::adopt(new SkeletonData()); }

SkeletonData::~SkeletonData() = default;

// Returns the stored index, which findBone() uses as a position in bones, so each bone's index
// must equal its place in that vector. The first of several equal names wins.
int SkeletonData::findBoneIndex(const std::string& name) const {
    for (const BoneData& b : bones)
        if (b.name == name) return b.index;
    return -1;
}

// As with bones, findSlot() relies on each slot's index matching its place in slots.
int SkeletonData::findSlotIndex(const std::string& name) const {
    for (const SlotData& s : slots)
        if (s.name == name) return s.index;
    return -1;
}

// The pointer leads into the bones vector and is valid only while that vector is not resized.
const BoneData* SkeletonData::findBone(const std::string& name) const {
    int i = findBoneIndex(name);
    return i < 0 ? nullptr : &bones[i];
}

const SlotData* SkeletonData::findSlot(const std::string& name) const {
    int i = findSlotIndex(name);
    return i < 0 ? nullptr : &slots[i];
}

// The skin stays owned by this data, so the returned pointer must not be deleted or outlive it.
Skin* SkeletonData::findSkin(const std::string& name) const {
    for (const auto& s : skins)
        if (s->getName() == name) return s.get();
    return nullptr;
}

const EventData* SkeletonData::findEvent(const std::string& name) const {
    for (const auto& e : events)
        if (e->name == name) return e.get();
    return nullptr;
}

// Compares names one by one on each call, so the cost grows with the number of animations; callers
// that need one repeatedly can keep the pointer while the data lives.
const SkeletonAnimation* SkeletonData::findAnimation(const std::string& name) const {
    for (const auto& a : animations)
        if (a->getName() == name) return a.get();
    return nullptr;
}

} // namespace ze
