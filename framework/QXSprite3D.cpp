// The 3D sprite's touch ray, boxes and debug cube, and the 3D line node.
#include "framework/QXSprite3D.h"

#include <algorithm>
#include <new>

#include "engine/base/Log.h"
#include "engine/render/Camera3D.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListener.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Touch.h"
#include "framework/QXLog.h"

namespace {

// Counted in vertices of 16 bytes, so the first buffer takes 8192 bytes and holds 256 lines, or 21
// whole cubes of 24 vertices each.
constexpr size_t kInitialCapacity = 512;

} // namespace

// ===== DrawNode3D ==========================================================================

static_assert(sizeof(DrawNode3D::Vertex) == 16, "position then colour, 16 bytes");

DrawNode3D::DrawNode3D() = default;

// The foreground callback holds a bare pointer to this node, so it has to be removed before the
// node goes; otherwise a later event would call setup on freed memory.
DrawNode3D::~DrawNode3D() {
    if (foregroundListener_ && foregroundListener_->isRegistered())
        ze::EventDispatcher::getInstance()->removeEventListener(foregroundListener_.get());
    releaseGL();
}

DrawNode3D* DrawNode3D::create() { return ze::createObject<DrawNode3D>(); }

bool DrawNode3D::init() {
    if (!Node::init()) return false;
    setup();
    // The GL objects are gone while the app was in the background.
    foregroundListener_ = ze::EventDispatcher::getInstance()->addCustomEventListener(
        "event_come_to_foreground", [this](ze::EventCustom*) { setup(); });
    return true;
}

// Drops both GL names, deleting them only when they belong to the living context. The cache
// forgets each name first, because GL may hand the same number out again and a stale cache entry
// would then skip a bind that is needed.
void DrawNode3D::releaseGL() {
    // Names made under an earlier context are not this context's to delete.
    if (generation_ == ze::gl::contextGeneration() && ze::gl::contextAlive()) {
        if (vbo_) {
            ze::glState().forgetBuffer(vbo_);
            glDeleteBuffers(1, &vbo_);
        }
        if (vao_ && ze::gl::deleteVertexArrays) {
            ze::glState().forgetVertexArray(vao_);
            ze::gl::deleteVertexArrays(1, &vao_);
        }
    }
    vbo_ = vao_ = 0;
}

// Runs at init and again on each return to the foreground. The vertices stay in buffer_ on the CPU
// side, so lines already drawn survive the loss of the context and are uploaded again.
void DrawNode3D::setup() {
    blend_ = ze::BlendFunc::ALPHA_PREMULTIPLIED;
    if (capacity_ < kInitialCapacity) ensureCapacity(kInitialCapacity - count_);
    // Must come before generation_ is updated below: releaseGL compares the old value with the
    // current context to tell whether the old names may be deleted.
    releaseGL();
    dirty_ = true;
    // With no context both names stay 0, and drawNow draws nothing until a later setup succeeds.
    if (!ze::gl::contextAlive()) return;
    generation_ = ze::gl::contextGeneration();
    ze::Renderer* renderer = ze::Renderer::getInstance();
    glGenBuffers(1, &vbo_);
    ze::glState().bindArrayBuffer(vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(Vertex) * capacity_), buffer_.data(),
                 GL_STREAM_DRAW);
    if (renderer->usesVertexArrayObjects() && ze::gl::genVertexArrays) {
        ze::gl::genVertexArrays(1, &vao_);
        ze::glState().bindVertexArray(vao_);
        // The vertex array records whichever buffer is bound when glVertexAttribPointer is called,
        // so vbo_ is bound directly here, whatever the cache believes.
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glEnableVertexAttribArray(ze::GLProgram::kAttribPosition);
        glVertexAttribPointer(ze::GLProgram::kAttribPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(ze::GLProgram::kAttribColor);
        glVertexAttribPointer(ze::GLProgram::kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<const void*>(12));
        ze::glState().bindVertexArray(0);
    }
    ze::glState().bindArrayBuffer(0);
    // The attribute and vertex-array bindings changed behind the cache.
    renderer->invalidateStateCache();
}

// Makes room for n more vertices, at least doubling so that repeated drawLine calls stay cheap.
// With capacity 512 and count 511, asking for 2 needs 513, so the capacity grows by max(2, 512) to
// 1024.
void DrawNode3D::ensureCapacity(size_t n) {
    if (capacity_ >= count_ + n) return;
    capacity_ += std::max(n, capacity_);
    buffer_.resize(capacity_);
}

// Appends two vertices to the CPU buffer only; the upload waits for drawNow. The colour is packed
// into four bytes, which the normalised attribute turns back into 0 to 1 in the shader.
void DrawNode3D::drawLine(const ze::Vec3& from, const ze::Vec3& to, const ze::Color4F& color) {
    ensureCapacity(2);
    const ze::Color4B c(color);
    buffer_[count_++] = Vertex{from.x, from.y, from.z, c.r, c.g, c.b, c.a};
    buffer_[count_++] = Vertex{to.x, to.y, to.z, c.r, c.g, c.b, c.a};
    dirty_ = true;
}

void DrawNode3D::drawCube(const ze::Vec3 corners[8], const ze::Color4F& color) {
    // Corners 0 to 3 loop round one face and 4 to 7 round the opposite one. The last four pairs
    // join the faces, each adding up to 7, so the second face is numbered in reverse. A different
    // corner order would draw diagonals.
    static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                      {6, 7}, {7, 4}, {0, 7}, {1, 6}, {2, 5}, {3, 4}};
    for (const auto& e : kEdges) drawLine(corners[e[0]], corners[e[1]], color);
}

void DrawNode3D::clear() {
    // The storage and its capacity are kept, so refilling each frame does not allocate again.
    count_ = 0;
    dirty_ = true;
}

void DrawNode3D::draw(ze::Renderer* renderer, const ze::Mat4& transform, uint32_t) {
    if (!renderer || count_ == 0) return;
    // The command runs later, so it holds a reference that keeps the node alive and its own copy
    // of the transform. The vertices are not copied: the command draws what the buffer holds when
    // it runs.
    ze::RefPtr<DrawNode3D> self(this);
    const ze::Mat4 t = transform;
    renderer->addCustomCommand(getGlobalZOrder(), [self, t] { self->drawNow(t); });
}

void DrawNode3D::drawNow(const ze::Mat4& transform) {
    // After a context change the old names mean nothing, so drawing is skipped until setup has
    // made new ones.
    if (!vbo_ || generation_ != ze::gl::contextGeneration()) return;
    ze::Renderer* renderer = ze::Renderer::getInstance();
    ze::GLProgram* program = ze::ProgramCache::getInstance()->getProgram(ze::programs::kPositionColorMVP);
    if (!program) return;
    program->use();
    program->setUniform(program->getMVPLocation(), renderer->getCurrentTarget().projection * transform);
    glEnable(GL_DEPTH_TEST);
    ze::glState().setBlendFunc(blend_);
    // The whole capacity is uploaded, but only after a change. The vertex array stays valid
    // through this, since it refers to the buffer by name and not to its storage.
    if (dirty_) {
        ze::glState().bindArrayBuffer(vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(Vertex) * capacity_), buffer_.data(),
                     GL_STREAM_DRAW);
        dirty_ = false;
    }
    if (vao_) {
        ze::glState().bindVertexArray(vao_);
    } else {
        // Without a vertex array of its own, the node must set the attribute pointers on every
        // draw. The colour starts at byte 12, after three 4-byte floats.
        ze::glState().bindVertexArray(0);
        ze::glState().bindArrayBuffer(vbo_);
        ze::glState().enableVertexAttribs((1u << ze::GLProgram::kAttribPosition) | (1u << ze::GLProgram::kAttribColor));
        glVertexAttribPointer(ze::GLProgram::kAttribPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glVertexAttribPointer(ze::GLProgram::kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<const void*>(12));
    }
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(count_));
    ze::glState().bindArrayBuffer(0);
    if (vao_) ze::glState().bindVertexArray(0);
    renderer->addStats(1, static_cast<uint32_t>(count_));
    glDisable(GL_DEPTH_TEST);
}

// ===== QXSprite3D ==========================================================================

QXSprite3D::QXSprite3D() = default;
QXSprite3D::~QXSprite3D() = default;

QXSprite3D* QXSprite3D::create(const std::string& modelFile, ze::Camera3D* camera) {
    auto* sprite = new (std::nothrow) QXSprite3D();
    if (!sprite) return nullptr;
    if (!sprite->initWithFile(modelFile, camera)) {
        delete sprite;
        return nullptr;
    }
    sprite->setContentSize(sprite->getBoundingBox().size);
    sprite->autorelease();
    return sprite;
}

QXSprite3D* QXSprite3D::create(const std::string& modelFile, const std::string& textureFile, ze::Camera3D* camera) {
    QXSprite3D* sprite = create(modelFile, camera);
    if (!sprite) return nullptr;
    if (!sprite->setTexture(textureFile)) {
        qxLog("QXSprite3D::create", "texture " + textureFile + " does not load");
        // The sprite is already autoreleased by the other create, so dropping the pointer here
        // does not leak it.
        return nullptr;
    }
    // Remembered only once the texture has loaded; clone uses it to choose which create to call.
    sprite->textureFile_ = textureFile;
    return sprite;
}

bool QXSprite3D::initWithFile(const std::string& modelFile, ze::Camera3D* camera) {
    setCamera3d(camera);
    if (!ze::Sprite3D::initWithFile(modelFile)) {
        qxLog("QXSprite3D::initWithFile", "model " + modelFile + " does not load");
        return false;
    }
    modelFile_ = modelFile;
    return true;
}

void QXSprite3D::setCamera3d(ze::Camera3D* camera) { camera_ = camera; }

ze::Action* QXSprite3D::playAnimation(float from, float duration, int repeatCount, bool stopAll) {
    return playAnimation("", "", from, duration, repeatCount, stopAll);
}

// Answers null for every call and starts nothing, so callers must check the result. With stopAll
// set, the running actions are still stopped.
ze::Action* QXSprite3D::playAnimation(const std::string& animationFile, const std::string& animationName, float,
                                      float, int, bool stopAll) {
    if (stopAll) stopAllActions();
    const std::string file = animationFile.empty() ? modelFile_ : animationFile;
    qxLog("QXSprite3D::playAnimation",
          "no animation \"" + animationName + "\" in " + file + " (the model format has no animations)");
    return nullptr;
}

void QXSprite3D::setCustomizeTouchAABB(const ze::AABB& box) {
    customBox_ = box;
    customTouchBox_ = true;
}

// A custom box, once set, wins over the model's own box, which is otherwise fetched afresh on each
// call.
ze::AABB QXSprite3D::getTouchAABB() {
    if (customTouchBox_) return customBox_;
    touchBox_ = getAABB();
    return touchBox_;
}

bool QXSprite3D::containsTouchLocation(ze::Touch* touch) {
    if (!touch) return false;
    ze::Camera3D* camera = camera_.get();
    ze::Director* director = ze::Director::getInstance();
    // A sprite without its own camera falls back to the default one, but only while a scene is
    // running; with neither, no touch hits.
    if (!camera && director->getRunningScene()) camera = ze::Camera3D::getDefaultCamera();
    if (!camera) return false;
    // The view point in window units, y down from the top.
    const ze::Size win = director->getWinSize();
    const ze::Vec2 location = touch->getLocation();
    // Touch y counts up from the bottom, so it is flipped: in a window 640 high, y 100 becomes
    // 540.
    const ze::Vec2 view(location.x, win.height - location.y);
    // Depth 0 and 1 give the points under the touch on the near and far planes.
    const ze::Vec3 nearPoint = camera->unproject(win, ze::Vec3(view.x, view.y, 0));
    const ze::Vec3 farPoint = camera->unproject(win, ze::Vec3(view.x, view.y, 1));
    const ze::Ray ray(nearPoint, farPoint);
    // The touch box is taken in the sprite's own space; the node-to-world transform makes it an
    // oriented box, so the test follows the sprite's rotation.
    return ray.intersects(ze::OBB(getTouchAABB(), getNodeToWorldTransform()));
}

ze::Size QXSprite3D::getContentScaleSize() { return getBoundingBox().size; }

ze::Rect QXSprite3D::getContentRectInWorld() {
    const ze::Rect box = getBoundingBox();
    // The bounding box is in the parent's space, hence the parent's transform and not the sprite's
    // own.
    return getParent() ? ze::rectApplyTransform(box, getParent()->getNodeToWorldTransform()) : box;
}

ze::Rect QXSprite3D::getContentRectInNode() {
    return ze::rectApplyTransform(getContentRectInWorld(), getWorldToNodeTransform());
}

// Loads the model again from the remembered file names, so it answers null if either no longer
// loads. The copy is created without a camera.
QXBase* QXSprite3D::clone(bool copyTouch, bool clonePlainChildren) {
    QXSprite3D* copy = textureFile_.empty() ? create(modelFile_, nullptr) : create(modelFile_, textureFile_, nullptr);
    if (!copy) return nullptr;
    QXBase::copyProperties(this, copy, copyTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    QXBase::cloneSubNodes(this, copy, copyTouch, clonePlainChildren);
    return copy;
}

void QXSprite3D::setDebugDrawEnabled(bool on) {
    debugDraw_ = on;
    if (on) {
        if (!debugNode_) {
            debugNode_ = DrawNode3D::create();
            if (debugNode_) addChild(debugNode_);
        }
        scheduleUpdate();
    } else if (debugNode_) {
        debugNode_->removeFromParent();
        debugNode_ = nullptr;
    }
}

// Rebuilds the cube each frame, so it follows changes to the touch box. Clearing comes first, so
// an empty box leaves no old cube behind.
void QXSprite3D::update(float) {
    if (!debugDraw_ || !debugNode_) return;
    debugNode_->clear();
    const ze::AABB box = getTouchAABB();
    if (box.isEmpty()) return;
    ze::Vec3 corners[8];
    box.getCorners(corners);
    debugNode_->drawCube(corners, ze::Color4F(0, 1, 0, 1));
}

void QXSprite3D::onEnter() {
    doOnEnter();
    ze::Sprite3D::onEnter();
}

void QXSprite3D::onExit() {
    doOnExit();
    ze::Sprite3D::onExit();
}
