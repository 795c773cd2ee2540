// QXSkeletonAnimation: creation, animations, bones and slots, bindings, slot
// fades, geometry and cloning. Slot textures are in QXSkeletonSlotTexture.cpp.
#include "framework/QXSkeletonAnimation.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "framework/QXLog.h"
#include "framework/QXUtils.h"

namespace {

// Builds a node, runs the given initialiser, autoreleases it; null when the
// initialiser fails.
template <class Init>
QXSkeletonAnimation* makeNode(const Init& init) {
    // A failed allocation gives null instead of throwing and so shares the exit of a failed
    // initialiser; deleting null does nothing. A node that failed has not been autoreleased yet,
    // so it is deleted directly.
    auto* node = new (std::nothrow) QXSkeletonAnimation();
    if (node && init(node)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

// Truncates, does not round, and clamps to 0 .. 255: 0.5 gives 127.5 and so 127, while 1.2 gives
// 306 and so 255.
int truncatedOpacity(float alpha) {
    int o = static_cast<int>(alpha * 255.0f);
    return o < 0 ? 0 : (o > 255 ? 255 : o);
}

} // namespace

QXSkeletonAnimation::QXSkeletonAnimation() { initVariable(); }

// Runs before the base part is destroyed, so the skeleton can still be reached. The slots have to
// be detached before the attachment list is cleared, since the comparison needs those pointers.
// makeNode also deletes nodes whose initialiser failed, hence the null check on the skeleton.
QXSkeletonAnimation::~QXSkeletonAnimation() {
    // Slots must not keep pointing at generated attachments that go now.
    if (ze::Skeleton* skeleton = getSkeleton()) {
        for (ze::Slot& slot : skeleton->getSlots()) {
            for (const auto& a : slotTextureAttachments_)
                if (slot.getAttachment() == a.get()) slot.setAttachment(nullptr);
        }
    }
    slotTextureAttachments_.clear();
    slotTextureAtlases_.clear();
    sharedData_ = nullptr;
    bindings_.clear();
    fades_.clear();
}

// Ownership starts as true and is switched off by the initialisers that take ready-made data;
// clone() reads it to decide whether reloading from file is possible.
void QXSkeletonAnimation::initVariable() {
    ownsSkeletonData_ = true;
    sharedData_ = nullptr;
    bindings_.clear();
    fades_.clear();
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

// --- Creation ----------------------------------------------------------------------------

QXSkeletonAnimation* QXSkeletonAnimation::createWithData(QXSkeletonData* data) {
    return makeNode([data](QXSkeletonAnimation* n) { return n->initWithData(data); });
}

QXSkeletonAnimation* QXSkeletonAnimation::createWithData(ze::SkeletonData* data) {
    return makeNode([data](QXSkeletonAnimation* n) { return n->initWithData(data); });
}

// The unnamed last parameter is ignored: the data come from the cache as they are, whatever scale
// is asked for.
QXSkeletonAnimation* QXSkeletonAnimation::createWithFile(const std::string& jsonPath, const std::string& atlasPath,
                                                         float) {
    QXSkeletonData* data = QXSkeletonDataCache::getInstance()->addSkeletonData(jsonPath, atlasPath);
    if (!data) return nullptr;  // the cache has logged why
    return createWithData(data);
}

// The name "hero" loads "hero.json" and "hero.atlas". The scale is handed on to an overload that
// does not use it.
QXSkeletonAnimation* QXSkeletonAnimation::createWithFile(const std::string& name, float scale) {
    return createWithFile(name + ".json", name + ".atlas", scale);
}

QXSkeletonAnimation* QXSkeletonAnimation::createWithFile(const std::string& jsonPath, ze::Atlas* atlas, float scale) {
    return makeNode([&](QXSkeletonAnimation* n) { return n->initWithFile(jsonPath, atlas, scale); });
}

// The wrapper is checked before it is dereferenced. Keeping it in sharedData_ is also what makes
// clone() build the copy from the same cached data.
bool QXSkeletonAnimation::initWithData(QXSkeletonData* data) {
    if (!data) {
        qxLog("QXSkeletonAnimation", "no cached skeleton data");
        return false;
    }
    if (!ze::SkeletonNode::init(data->getSkeletonData())) return false;
    sharedData_ = data;
    ownsSkeletonData_ = false;
    return true;
}

// Leaves sharedData_ empty, so clone() of such a node passes the raw data pointer on.
bool QXSkeletonAnimation::initWithData(ze::SkeletonData* data) {
    if (!ze::SkeletonNode::init(data)) return false;
    ownsSkeletonData_ = false;
    return true;
}

// Records no file names, unlike initWithFiles. While they stay empty clone() cannot reload and
// shares this node's data instead.
bool QXSkeletonAnimation::initWithFile(const std::string& jsonPath, ze::Atlas* atlas, float scale) {
    if (!ze::SkeletonNode::init(jsonPath, atlas, scale)) return false;
    ownsSkeletonData_ = true;
    return true;
}

// The names are stored after a successful load, and together with the ownership flag they let
// clone() fetch the data again through the cache.
bool QXSkeletonAnimation::initWithFiles(const std::string& jsonPath, const std::string& atlasPath, float scale) {
    if (!ze::SkeletonNode::init(jsonPath, atlasPath, scale)) return false;
    skeletonDataFile_ = jsonPath;
    atlasFile_ = atlasPath;
    ownsSkeletonData_ = true;
    return true;
}

// --- Animations --------------------------------------------------------------------------

ze::TrackEntry* QXSkeletonAnimation::playAnimation(const std::string& name, bool loop, int track) {
    return setAnimation(track, name, loop);
}

ze::TrackEntry* QXSkeletonAnimation::addAnimation(const std::string& name, bool loop, int track, float delay) {
    // The qualified call reaches the base version, which takes the track first; the parameter
    // order of this class differs.
    return ze::SkeletonNode::addAnimation(track, name, loop, delay);
}

void QXSkeletonAnimation::stopAnimation(int track) { clearTrack(track); }

void QXSkeletonAnimation::stopAllAnimation() { clearTracks(); }

const ze::SkeletonAnimation* QXSkeletonAnimation::getAnimation(const std::string& name) const {
    return getSkeletonData() ? getSkeletonData()->findAnimation(name) : nullptr;
}

const ze::EventData* QXSkeletonAnimation::getEvent(const std::string& name) const {
    return getSkeletonData() ? getSkeletonData()->findEvent(name) : nullptr;
}

// Answers -1 when the animation is unknown; otherwise the answer is whatever the animation finds
// for the event.
float QXSkeletonAnimation::getAnimationEventTime(const std::string& animationName, const std::string& eventName,
                                                 const char* eventString, int timelineIndex) const {
    const ze::SkeletonAnimation* animation = getAnimation(animationName);
    if (!animation) return -1.0f;
    return animation->findEventTime(eventName, eventString, timelineIndex);
}

// Asks the live track, so an empty track gives an empty string. getAnimationName instead answers
// from the names recorded at each start.
std::string QXSkeletonAnimation::getPlayingAnimationName(int track) const {
    ze::TrackEntry* entry = getState() ? getState()->getCurrent(track) : nullptr;
    return entry && entry->getAnimation() ? entry->getAnimation()->getName() : std::string();
}

// The recorded name is not erased by stopAnimation, so it can still be read when the track no
// longer plays anything.
std::string QXSkeletonAnimation::getAnimationName(int track) const {
    auto it = startedAnimationNames_.find(track);
    return it == startedAnimationNames_.end() ? std::string() : it->second;
}

// An empty track counts as completed. The loop flag is not looked at: with a duration of 2 s, a
// track time of 2 or more answers true for a looping entry as well.
bool QXSkeletonAnimation::isSkeletonAniCompleted(int track) const {
    ze::TrackEntry* entry = getState() ? getState()->getCurrent(track) : nullptr;
    if (!entry || !entry->getAnimation()) return true;
    return !(entry->getTrackTime() < entry->getAnimation()->getDuration());
}

bool QXSkeletonAnimation::isAnimationLoop(int track) const {
    // The track count is checked before the entry is fetched; a track beyond it answers false, as
    // an empty one does.
    if (!getState() || track >= getState()->getTrackCount()) return false;
    ze::TrackEntry* entry = getState()->getCurrent(track);
    return entry ? entry->getLoop() : false;
}

void QXSkeletonAnimation::setAnimationMix(const std::string& from, const std::string& to, float duration, int) {
    setMix(from, to, duration);
}

void QXSkeletonAnimation::setAnimationMix(const std::vector<std::string>& names, int count, float duration, int) {
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // number. A count of 5 with 3 names uses 3.
    const size_t n = std::min(names.size(), static_cast<size_t>(std::max(count, 0)));
    // Mixes are set in both directions and a name is not mixed with itself, so three different
    // names give six calls.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            if (names[i] != names[j]) setMix(names[i], names[j], duration);
}

// Works on the time scale of the whole node. Slot fades take the frame time as it comes, so they
// run on while the animations stand still.
void QXSkeletonAnimation::pauseAllAnimation() { setTimeScale(0.0f); }

// The scale from before the pause is not remembered; the caller passes the one wanted.
void QXSkeletonAnimation::resumeAllAnimation(float timeScale) { setTimeScale(timeScale); }

void QXSkeletonAnimation::pauseAnimation(ze::TrackEntry* entry) {
    if (entry) entry->setTimeScale(0.0f);
}

void QXSkeletonAnimation::resumeAnimation(ze::TrackEntry* entry, float timeScale) {
    if (entry) entry->setTimeScale(timeScale);
}

void QXSkeletonAnimation::seekAnimation(ze::TrackEntry* entry, float time) {
    if (entry) entry->setTrackTime(time);
}

// The base handler runs first. The name is then read from the track's current entry, not from the
// entry passed in, so it reflects what the track holds by that time; a track left empty keeps its
// previous name.
void QXSkeletonAnimation::onAnimationStateEvent(ze::TrackEntry* entry, ze::AnimationEventType type,
                                                const ze::SkeletonEvent* event, int loopCount) {
    ze::SkeletonNode::onAnimationStateEvent(entry, type, event, loopCount);
    if (type != ze::AnimationEventType::Start || !entry) return;
    const int track = entry->getTrackIndex();
    ze::TrackEntry* current = getState()->getCurrent(track);
    if (current && current->getAnimation()) startedAnimationNames_[track] = current->getAnimation()->getName();
}

// --- Bones and slots ---------------------------------------------------------------------

ze::Vec2 QXSkeletonAnimation::getBonePosition(ze::Bone* bone) {
    // Works in this node's space and adds the root bone's world offset to that of the bone: a bone
    // at (30, 40) with the root at (5, 0) gives (35, 40). updateBindings sums the same two
    // offsets, so a node bound without an offset lands on this point.
    if (!bone) return ze::Vec2();
    ze::Bone* root = findBone("root");
    ze::Vec2 p(bone->worldX, bone->worldY);
    if (root) p = p + ze::Vec2(root->worldX, root->worldY);
    return p;
}

ze::Vec2 QXSkeletonAnimation::getBonePosition(const std::string& boneName) {
    ze::Bone* bone = findBone(boneName);
    if (!bone) qxLog("getBonePosition: no bone", boneName);
    return getBonePosition(bone);
}

// An unknown bone gives (0, 0) in node space, so the answer is then the world position of the
// node's own origin.
ze::Vec2 QXSkeletonAnimation::getBoneWorldPosition(const std::string& boneName) {
    return convertToWorldSpace(getBonePosition(boneName));
}

// A slot stands where its bone stands; the offset of its attachment is not included. That offset
// shows up in getSlotAnchorPoint.
ze::Vec2 QXSkeletonAnimation::getSlotPosition(ze::Slot* slot) {
    return slot ? getBonePosition(&slot->getBone()) : ze::Vec2();
}

ze::Vec2 QXSkeletonAnimation::getSlotPosition(const std::string& slotName) {
    ze::Slot* slot = findSlot(slotName);
    if (!slot) qxLog("getSlotPosition: no slot", slotName);
    return getSlotPosition(slot);
}

ze::Vec2 QXSkeletonAnimation::getSlotWorldPosition(const std::string& slotName) {
    return convertToWorldSpace(getSlotPosition(slotName));
}

void QXSkeletonAnimation::getSlotAnchorPoint(ze::Slot* slot, ze::Vec2& anchor) {
    // The centre is the answer for a missing slot, for an empty one, for an attachment that is not
    // a region and for a region of zero size, which could not be divided by.
    anchor = ze::Vec2(0.5f, 0.5f);
    const ze::Attachment* a = slot ? slot->getAttachment() : nullptr;
    if (!a || a->getType() != ze::AttachmentType::Region) return;
    const auto* region = static_cast<const ze::RegionAttachment*>(a);
    const float w = region->width * region->scaleX, h = region->height * region->scaleY;
    if (w == 0 || h == 0) return;
    const float r = ze::degToRad(region->rotation);
    const float c = std::cos(r), s = std::sin(r);
    // Vector from the region's centre back to the bone, turned into the region's own axes by
    // undoing its rotation. A 100 x 50 region at (20, 0) without rotation gives (-20, 0) and the
    // anchor (0.3, 0.5); rotated by 90 degrees it gives (0, 20) and the anchor (0.5, 0.9).
    const float ax = -region->x * c - region->y * s;
    const float ay = region->x * s - region->y * c;
    anchor = ze::Vec2(ax / w + 0.5f, ay / h + 0.5f);
}

ze::Vec2 QXSkeletonAnimation::getSlotAnchorPoint(const std::string& slotName) {
    ze::Vec2 anchor;
    getSlotAnchorPoint(findSlot(slotName), anchor);
    return anchor;
}

void QXSkeletonAnimation::getSlotInfo(ze::Slot* slot, ze::Vec2& anchor, ze::Vec2& position, ze::Size& size,
                                      float& rotation) {
    getSlotAnchorPoint(slot, anchor);
    // Without a slot the outputs stay at these values: the node's position, an empty size and no
    // rotation, with the centred anchor from above.
    position = getPosition();
    size = ze::Size();
    rotation = 0;
    if (!slot) return;
    const ze::Attachment* a = slot->getAttachment();
    if (a && a->getType() == ze::AttachmentType::Region) {
        const auto* region = static_cast<const ze::RegionAttachment*>(a);
        size = ze::Size(region->width, region->height);
    }
    // The bone's offset is added as it is, without applying this node's scale or rotation;
    // getSlotWorldPosition goes through the full transform.
    position = position + getBonePosition(&slot->getBone());
    // This is the bone's plain rotation value, not the world rotation that updateBindings uses.
    rotation = slot->getBone().rotation;
}

void QXSkeletonAnimation::getSlotInfo(const std::string& slotName, ze::Vec2& anchor, ze::Vec2& position,
                                      ze::Size& size, float& rotation) {
    getSlotInfo(findSlot(slotName), anchor, position, size, rotation);
}

// --- Bindings ----------------------------------------------------------------------------

void QXSkeletonAnimation::bindNodeToBone(ze::Node* node, const std::string& boneName, const ze::Vec2& offset,
                                         bool followRotation, float rotationOffset, bool followScale,
                                         float scaleFactor) {
    ze::Bone* bone = findBone(boneName);
    // A failed binding is logged and leaves the list unchanged.
    if (!node || !bone) {
        qxLog("bindNodeToBone: no node or no bone", boneName);
        return;
    }
    BoneBinding binding;
    binding.node = node;
    // The root is looked up once here. It and the bone are used again on each update without a new
    // search, so both must stay valid as long as the binding exists.
    binding.rootBone = findBone("root");
    binding.bone = bone;
    binding.offset = offset;
    binding.followRotation = followRotation;
    binding.rotationOffset = rotationOffset;
    binding.followScale = followScale;
    binding.scaleFactor = scaleFactor;
    // Duplicates are not merged. A node bound twice has two entries, and the later one sets its
    // position last.
    bindings_.push_back(binding);
}

void QXSkeletonAnimation::removeBindNode(ze::Node* node) {
    for (auto it = bindings_.begin(); it != bindings_.end(); ++it) {
        // A binding whose node is gone also yields null, so without the second test a null
        // argument would match it. The first match alone is removed, and the loop has to end there
        // because erasing invalidates the iterator.
        if (it->node.get() == node && node) {
            bindings_.erase(it);
            return;
        }
    }
}

// Moves each bound node to its bone: the point is built in this node's space, taken to world space
// and then into the space of the node's parent. Rotation and scale follow the same route if the
// binding asks for them, by combining the bone, the root and this node's world values and taking
// out those of the parent.
void QXSkeletonAnimation::updateBindings() {
    bool haveOwnChain = false;
    float ownRotation = 0, ownScaleX = 1, ownScaleY = 1;
    for (size_t i = 0; i < bindings_.size();) {
        BoneBinding& b = bindings_[i];
        ze::Node* node = b.node.get();
        if (!node) {  // the bound node is gone: its binding ends
            // The next binding moves into this slot, so the index stays where it is.
            bindings_.erase(bindings_.begin() + static_cast<long>(i));
            continue;
        }
        // Advances before the early exits below, which would otherwise repeat the same binding for
        // ever.
        ++i;
        ze::Node* parent = node->getParentOrOwner();
        // A node without a parent keeps its binding and is placed once it has one.
        if (!parent) continue;
        const float rootX = b.rootBone ? b.rootBone->worldX : 0, rootY = b.rootBone ? b.rootBone->worldY : 0;
        const ze::Vec2 p(rootX + b.bone->worldX + b.offset.x, rootY + b.bone->worldY + b.offset.y);
        node->setPosition(parent->convertToNodeSpace(convertToWorldSpace(p)));
        if (!b.followRotation && !b.followScale) continue;
        // This node's world rotation and scale are the same for all bindings, so they are worked
        // out at most once per call, and not at all when the bindings follow position alone.
        if (!haveOwnChain) {
            haveOwnChain = true;
            ownRotation = QXUtils::getNodeToWorldRotation(this);
            const ze::Vec2 ownScale = QXUtils::getNodeToWorldScale(this);
            ownScaleX = ownScale.x;
            ownScaleY = ownScale.y;
        }
        const float parentRotation = QXUtils::getNodeToWorldRotation(parent);
        const ze::Vec2 parentScale = QXUtils::getNodeToWorldScale(parent);
        const float parentScaleX = parentScale.x, parentScaleY = parentScale.y;
        if (b.followRotation) {
            const float rootRotation = b.rootBone ? b.rootBone->getWorldRotationX() : 0;
            // Bone angles enter with the opposite sign to node angles. With an offset of 90, a
            // bone at 30, the root at 0, this node at 10 and the parent at 5 the result is 90 - 30
            // - 0 + 10 - 5 = 65.
            node->setRotation(b.rotationOffset - b.bone->getWorldRotationX() - rootRotation + ownRotation -
                              parentRotation);
        }
        if (b.followScale) {
            const float rsx = b.rootBone ? b.rootBone->getWorldScaleX() : 1;
            const float rsy = b.rootBone ? b.rootBone->getWorldScaleY() : 1;
            // Dividing by the parent's scale cancels what the node inherits: bone 2, root 1, own
            // 0.5 and parent 0.5 give 2 before the factor. A parent scaled to 0 gives 0 instead of
            // a division by zero.
            const float sx = parentScaleX != 0 ? b.bone->getWorldScaleX() * rsx * ownScaleX / parentScaleX : 0;
            const float sy = parentScaleY != 0 ? b.bone->getWorldScaleY() * rsy * ownScaleY / parentScaleY : 0;
            node->setScale(sx * b.scaleFactor, sy * b.scaleFactor);
        }
    }
}

// --- Slot fades --------------------------------------------------------------------------

void QXSkeletonAnimation::setSlotOpacity(const std::string& slotName, int opacity) {
    ze::Slot* slot = findSlot(slotName);
    if (!slot) return;
    // Clamped first, so 300 becomes 255 and an alpha of 1. A running fade is not stopped; it
    // carries on from this value at its old speed.
    slot->color.a = std::max(0, std::min(255, opacity)) / 255.0f;
}

int QXSkeletonAnimation::getSlotOpacity(const std::string& slotName) {
    ze::Slot* slot = findSlot(slotName);
    // A missing slot reads as fully opaque.
    return slot ? static_cast<int>(slot->color.a * 255.0f) : 255;
}

void QXSkeletonAnimation::slotFadeTo(const std::string& slotName, float duration, int opacity) {
    ze::Slot* slot = findSlot(slotName);
    // A duration of zero or less starts nothing, which also keeps the speed below from dividing by
    // zero.
    if (!slot || duration <= 0) return;
    opacity = std::max(0, std::min(255, opacity));
    if (truncatedOpacity(slot->color.a) == opacity) return;
    // Keeps a slot down to one fade; two would both add their step to the same alpha on each
    // update.
    stopSlotFadeTo(slot);
    SlotFade fade;
    fade.slot = slot;
    fade.target = opacity / 255.0f;
    // Signed alpha change per second: from 1 to 0 in 2 s gives -0.5. updateFades reads the
    // direction from the sign.
    fade.speed = (fade.target - slot->color.a) / duration;
    fades_.push_back(fade);
}

void QXSkeletonAnimation::stopSlotFadeTo(ze::Slot* slot) {
    fades_.erase(std::remove_if(fades_.begin(), fades_.end(), [slot](const SlotFade& f) { return f.slot == slot; }),
                 fades_.end());
}

void QXSkeletonAnimation::stopSlotFadeTo(const std::string& slotName) {
    if (ze::Slot* slot = findSlot(slotName)) stopSlotFadeTo(slot);
}

void QXSkeletonAnimation::clearSlotFadeTo() { fades_.clear(); }

void QXSkeletonAnimation::updateFades(float dt) {
    std::vector<size_t> finished;
    for (size_t i = 0; i < fades_.size(); ++i) {
        SlotFade& f = fades_[i];
        float alpha = f.slot->color.a + f.speed * dt;
        // The sign tells on which side the target is passed, and the last step is cut to land on
        // it: alpha 0.05 at speed -0.5 with a step of 0.2 s would reach -0.05 and is set to 0.
        if ((f.speed > 0 && alpha >= f.target) || (f.speed < 0 && alpha <= f.target)) {
            alpha = f.target;
            finished.push_back(i);
        }
        f.slot->color.a = alpha;
    }
    // The indexes were collected in rising order, so erasing from the back keeps the remaining
    // ones valid: with 0 and 2 finished, 2 goes first.
    for (auto it = finished.rbegin(); it != finished.rend(); ++it) fades_.erase(fades_.begin() + static_cast<long>(*it));
}

// --- Frame update ------------------------------------------------------------------------

void QXSkeletonAnimation::update(float dt) {
    ze::RefPtr<ze::Node> keepAlive(this);  // a listener may remove the node
    // The base step has to come first: the bindings then read the bones as this frame leaves them,
    // and a fade writes its alpha after the base step has run.
    ze::SkeletonNode::update(dt);
    updateBindings();
    if (dt > 0) updateFades(dt);
}

void QXSkeletonAnimation::onEnter() {
    doOnEnter();
    ze::SkeletonNode::onEnter();
}

void QXSkeletonAnimation::onExit() {
    doOnExit();
    ze::SkeletonNode::onExit();
}

// --- Geometry ----------------------------------------------------------------------------

void QXSkeletonAnimation::setTouchAbleSize(const ze::Size& size) {
    const ze::Vec2& anchor = getAnchorPoint();
    // The rectangle is placed relative to the anchor: a size of 100 x 40 with the anchor (0.5, 0)
    // gives the origin (-50, 0).
    setCustomizeTouchRect(ze::Rect(-size.width * anchor.x, -size.height * anchor.y, size.width, size.height), true);
}

ze::Rect QXSkeletonAnimation::getSpContentRectInNode() { return getPoseBox(); }

ze::Rect QXSkeletonAnimation::getContentRectInNode() { return getSpContentRectInNode(); }

// The bounding box is in the parent's space, so the parent's transform is applied, not this
// node's, which would count twice. Without a parent the box is returned unchanged.
ze::Rect QXSkeletonAnimation::getContentRectInWorld() {
    const ze::Rect box = getBoundingBox();
    ze::Node* parent = getParent();
    return parent ? ze::rectApplyTransform(box, parent->getNodeToWorldTransform()) : box;
}

ze::Size QXSkeletonAnimation::getContentScaleSize() { return getBoundingBox().size; }

// The texture calls of the sprite interface have no effect on a skeleton.
void QXSkeletonAnimation::loadSpriteTexture(bool) {}
void QXSkeletonAnimation::unloadSpriteTexture() {}
void QXSkeletonAnimation::loadSpriteTextureAddSuffix(const std::string&, const std::string&, bool) {}
void QXSkeletonAnimation::loadSpriteTextureRemoveSuffix(const std::string&, bool) {}

// --- Cloning -----------------------------------------------------------------------------

QXBase* QXSkeletonAnimation::clone(bool copyTouch, bool clonePlainChildren) {
    QXSkeletonAnimation* copy = nullptr;
    // Sources are tried from the cheapest on: the cached data already held, then a reload through
    // the cache by file name, then the raw data. A copy made by the second way holds cached data
    // itself, so its own clones take the first.
    if (sharedData_) {
        copy = createWithData(sharedData_.get());
    } else if (ownsSkeletonData_ && !skeletonDataFile_.empty()) {
        copy = createWithFile(skeletonDataFile_, atlasFile_, 1.0f);
    }
    // Data that are not cached (or no longer load) are shared with this node.
    if (!copy) copy = createWithData(getSkeletonData());
    if (!copy) return nullptr;
    // Creation does not record the file names, so they are carried over by hand.
    copy->setSkeletonDataFile(skeletonDataFile_);
    copy->setAtlasFile(atlasFile_);
    QXBase::copyProperties(this, copy, copyTouch);
    // Opacity and colour are set on top of the copied properties, before the children are cloned
    // into the copy.
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    QXBase::cloneSubNodes(this, copy, copyTouch, clonePlainChildren);
    return copy;
}

// Shares this node's data directly and clones no children. The copy does not count as owner, so
// the file names it receives do not make its own clone() reload; that shares the data again.
QXSkeletonAnimation* QXSkeletonAnimation::cloneWithSkeletonData(bool copyProperties, bool copyTouch) {
    QXSkeletonAnimation* copy = createWithData(getSkeletonData());
    if (!copy) return nullptr;
    copy->setSkeletonDataFile(skeletonDataFile_);
    copy->setAtlasFile(atlasFile_);
    if (copyProperties) {
        QXBase::copyProperties(this, copy, copyTouch);
        copy->setOpacity(getOpacity());
        copy->setColor(getColor());
    }
    return copy;
}
