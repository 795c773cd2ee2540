/*
 * Plays a skeletal animation on a scene node and draws its pose. The init overloads all end in
 * initCommon, which builds the skeleton, the mix data and the animation state on top of data_.
 * Each update advances the state, writes it into the skeleton and refreshes the world transforms;
 * draw then turns that pose into triangle batches. Reports raised inside the state come back
 * through two virtual methods that call the listeners. The methods dereference the skeleton and
 * the state unchecked, so an init must have succeeded first.
 */
#include "engine/anim/SkeletonNode.h"

#include "engine/anim/SkeletonJson.h"
#include "engine/base/Log.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace ze {

namespace {

// Returns source and destination factor. Only normal and additive depend on premultiplied: there
// the colour already carries its alpha, so the source factor is 1 and alpha is not applied twice.
BlendFunc blendFor(BlendMode mode, bool premultiplied) {
    switch (mode) {
    case BlendMode::Additive: return {premultiplied ? 1u : 770u, 1u};
    case BlendMode::Multiply: return {774u, 771u};
    case BlendMode::Screen: return {1u, 769u};
    case BlendMode::Normal: break;
    }
    // Normal breaks out of the switch to here, so a mode without a case of its own is drawn as
    // normal.
    return {premultiplied ? 1u : 770u, 771u};
}

} // namespace

SkeletonNode::SkeletonNode() = default;
SkeletonNode::~SkeletonNode() = default;

SkeletonNode* SkeletonNode::createWithData(SkeletonData* data) { return createObject<SkeletonNode>(data); }

SkeletonNode* SkeletonNode::createWithFile(const std::string& jsonPath, const std::string& atlasPath, float scale) {
    return createObject<SkeletonNode>(jsonPath, atlasPath, scale);
}

SkeletonNode* SkeletonNode::createWithFile(const std::string& jsonPath, Atlas* atlas, float scale) {
    return createObject<SkeletonNode>(jsonPath, atlas, scale);
}

bool SkeletonNode::init(SkeletonData* data) {
    if (!data) {
        ZE_LOG("SkeletonNode: no skeleton data");
        return false;
    }
    data_ = data;
    ownsData_ = false;
    return initCommon();
}

// ownAtlas_ is set on this path only; with an atlas passed in by the caller it stays null.
bool SkeletonNode::init(const std::string& jsonPath, const std::string& atlasPath, float scale) {
    RefPtr<Atlas> atlas = Atlas::createFromFile(atlasPath);
    if (!atlas) return false;
    ownAtlas_ = atlas;
    return init(jsonPath, atlas.get(), scale);
}

bool SkeletonNode::init(const std::string& jsonPath, Atlas* atlas, float scale) {
    if (!atlas) {
        ZE_LOG("SkeletonNode: no atlas for %s", jsonPath.c_str());
        return false;
    }
    SkeletonJson json(atlas);
    // The scale has to be set before reading, because positions and lengths are scaled while they
    // are parsed.
    json.setScale(scale);
    data_ = json.readSkeletonDataFile(jsonPath);
    if (!data_) return false;
    ownsData_ = true;
    return initCommon();
}

// Each object is built on the one before it. The members are declared in the same order, so
// destruction runs backwards: the state goes before its mix data, and data_ goes last.
bool SkeletonNode::initCommon() {
    if (!Node::init()) return false;
    skeleton_ = std::make_unique<Skeleton>(data_.get());
    stateData_ = std::make_unique<AnimationStateData>(data_.get());
    state_ = std::make_unique<AnimationState>(stateData_.get());
    // The lambdas capture a plain this. The node owns the state, so a retaining capture would form
    // a cycle and the node would never be freed.
    state_->setListener([this](TrackEntry* e, AnimationEventType t, const SkeletonEvent* ev, int loops) {
        onAnimationStateEvent(e, t, ev, loops);
    });
    state_->setEntryDispatcher([this](TrackEntry* e, AnimationEventType t, const SkeletonEvent* ev, int loops) {
        onTrackEntryEvent(e, t, ev, loops);
    });
    scheduleUpdate();
    return true;
}

// Listeners run inside these calls and may remove the node: it stays alive
// until the call is over.
TrackEntry* SkeletonNode::setAnimation(int track, const std::string& name, bool loop) {
    RefPtr<Node> keepAlive(this);
    return state_->setAnimation(track, name, loop);
}

TrackEntry* SkeletonNode::addAnimation(int track, const std::string& name, bool loop, float delay) {
    RefPtr<Node> keepAlive(this);
    return state_->addAnimation(track, name, loop, delay);
}

void SkeletonNode::clearTrack(int track) {
    RefPtr<Node> keepAlive(this);
    state_->clearTrack(track);
}

void SkeletonNode::clearTracks() {
    RefPtr<Node> keepAlive(this);
    state_->clearTracks();
}

// The durations go into this node's own AnimationStateData, so other nodes on the same skeleton
// data keep theirs.
bool SkeletonNode::setMix(const std::string& from, const std::string& to, float duration) {
    return stateData_->setMix(from, to, duration);
}

void SkeletonNode::onAnimationStateEvent(TrackEntry* entry, AnimationEventType type, const SkeletonEvent* event,
                                         int loopCount) {
    int track = entry->getTrackIndex();
    // Copies: a listener may replace itself.
    switch (type) {
    case AnimationEventType::Start:
        if (startListener_) { TrackListener l = startListener_; l(track); }
        break;
    case AnimationEventType::Interrupt:
        if (interruptListener_) { TrackListener l = interruptListener_; l(track); }
        break;
    case AnimationEventType::End:
        if (endListener_) { TrackListener l = endListener_; l(track); }
        break;
    case AnimationEventType::Complete:
        if (completeListener_) { CompleteListener l = completeListener_; l(track, loopCount); }
        break;
    case AnimationEventType::Event:
        // The event is handed on by reference, so a report without one is dropped here.
        if (eventListener_ && event) { EventListener l = eventListener_; l(track, *event); }
        break;
    }
}

void SkeletonNode::onTrackEntryEvent(TrackEntry* entry, AnimationEventType type, const SkeletonEvent* event, int loopCount) {
    // Held in a local, so the call does not depend on what the listener does to the entry.
    AnimationListener l = entry->getListener();
    if (l) l(entry, type, event, loopCount);
}

Rect SkeletonNode::getBoundingBox() const { return rectApplyTransform(getPoseBox(), getNodeToParentTransform()); }

void SkeletonNode::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonNode::update(float dt) {
    RefPtr<Node> keepAlive(this);  // a listener may remove the node
    // The order matters: time advances, the state poses the skeleton, then world transforms follow
    // from the new pose. With timeScale_ 0.5 a step of 0.02 advances the state by 0.01; with 0 the
    // pose is still applied.
    state_->update(dt * timeScale_);
    state_->apply(*skeleton_);
    skeleton_->updateWorldTransform();
}

// Submits the pending triangles, if there are any, and empties the arrays. They are refilled
// straight away for the next batch, so the pointers handed to the renderer hold good only during
// the call.
void SkeletonNode::flushBatch(Renderer* renderer, const Mat4& transform) {
    if (!vertices_.empty() && batchTexture_) {
        GLProgram* program = ProgramCache::getInstance()->getProgram(programs::kSprite);
        renderer->addTriangles(getGlobalZOrder(), batchTexture_, program, nullptr, batchBlend_, vertices_.data(),
                               vertices_.size(), indices_.data(), indices_.size(), &transform);
    }
    vertices_.clear();
    indices_.clear();
}

void SkeletonNode::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!renderer) return;
    // Page textures are resolved at drawing time because reading a skeleton does no GL work and
    // may happen on any thread.
    for (const RefPtr<Atlas>& atlas : data_->atlases)
        if (!atlas->isResolved()) atlas->resolvePages();
    const Color3B& nodeColor = getDisplayedColor();
    const float nodeAlpha = getDisplayedOpacity() / 255.0f;
    const Color4F& skeletonColor = skeleton_->color;
    vertices_.clear();
    indices_.clear();
    // Forgetting the last frame's texture makes the first visible slot open a new batch. The
    // pointer is not retained, so it must not be compared across frames.
    batchTexture_ = nullptr;
    // Two triangles sharing the edge from corner 0 to corner 2.
    static const uint16_t kQuad[6] = {0, 1, 2, 2, 3, 0};
    for (const Slot* slot : skeleton_->getDrawOrder()) {
        const Attachment* a = slot->getAttachment();
        if (!a || a->getType() == AttachmentType::BoundingBox) continue;
        Atlas* atlas = nullptr;
        Texture2D* texture = nullptr;
        Color4F ac;
        size_t count = 0;
        const uint16_t* tris = nullptr;
        size_t triCount = 0;
        if (a->getType() == AttachmentType::Region) {
            const auto* region = static_cast<const RegionAttachment*>(a);
            atlas = region->getAtlas();
            if (atlas && !atlas->isResolved()) atlas->resolvePages();
            texture = region->getTexture();
            if (!texture) continue;
            ac = region->color;
            world_.resize(8);
            uvs_.resize(8);
            region->computeWorldVertices(slot->getBone(), world_.data());
            region->computeUVs(uvs_.data());
            count = 4;
            tris = kQuad;
            triCount = 6;
        } else {
            // Whatever is neither a region nor a bounding box is cast to a mesh unchecked, so a
            // new attachment type needs its own branch before this one.
            const auto* mesh = static_cast<const MeshAttachment*>(a);
            atlas = mesh->getAtlas();
            if (atlas && !atlas->isResolved()) atlas->resolvePages();
            texture = mesh->getTexture();
            if (!texture || mesh->triangles.empty()) continue;
            ac = mesh->color;
            // worldVerticesLength counts floats, two per vertex: 10 gives 5 vertices.
            count = static_cast<size_t>(mesh->worldVerticesLength / 2);
            world_.resize(count * 2);
            uvs_.resize(count * 2);
            mesh->computeWorldVertices(*slot, world_.data());
            mesh->computeUVs(uvs_.data());
            tris = mesh->triangles.data();
            triCount = mesh->triangles.size();
        }
        const Color4F& sc = slot->color;
        float alpha = skeletonColor.a * sc.a * ac.a * nodeAlpha;
        // Invisible slots are left out before the batch test, so they do not split a batch.
        if (alpha <= 0) continue;
        bool premultiplied = texture->hasPremultipliedAlpha();
        float m = premultiplied ? alpha : 1.0f;
        Color4B color(floatToByte(skeletonColor.r * sc.r * ac.r * (nodeColor.r / 255.0f) * m),
                      floatToByte(skeletonColor.g * sc.g * ac.g * (nodeColor.g / 255.0f) * m),
                      floatToByte(skeletonColor.b * sc.b * ac.b * (nodeColor.b / 255.0f) * m), floatToByte(alpha));
        BlendFunc blend = blendFor(slot->getData().blendMode, premultiplied);
        // Only neighbouring slots are merged, which preserves the draw order: textures A, A, B, A
        // make three batches. The vertex limit keeps indices within 16 bits: 65533 vertices plus 4
        // would exceed it, so the batch is flushed and base restarts at 0. The flush comes first
        // because it reads the old texture and blend.
        if (texture != batchTexture_ || blend != batchBlend_ || vertices_.size() + count > 65535) {
            flushBatch(renderer, transform);
            batchTexture_ = texture;
            batchBlend_ = blend;
        }
        uint16_t base = static_cast<uint16_t>(vertices_.size());
        for (size_t i = 0; i < count; ++i) {
            V3F_C4B_T2F v;
            v.vertices = Vec3(world_[i * 2], world_[i * 2 + 1], 0);
            v.colors = color;
            v.texCoords = Tex2F(uvs_[i * 2], uvs_[i * 2 + 1]);
            vertices_.push_back(v);
        }
        // An attachment's indices start at 0 and are shifted to its place in the batch: a second
        // quad, at base 4, becomes 4, 5, 6, 6, 7, 4.
        for (size_t i = 0; i < triCount; ++i) indices_.push_back(static_cast<uint16_t>(base + tris[i]));
    }
    // The last batch is still pending when the loop ends.
    flushBatch(renderer, transform);
}

} // namespace ze
