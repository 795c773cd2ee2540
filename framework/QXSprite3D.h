#pragma once
// QXSprite3D: the engine's 3D model node with QXBase mixed in. A touch hits it
// when the ray from the camera through the touch point meets its touch box (the
// merged boxes of its visible meshes, or a custom box) in world space. It can
// draw that box as a green wire cube through DrawNode3D.
//
// DrawNode3D draws 3D line lists from a vertex buffer of its own with the
// position-colour program transformed in the vertex stage, with the depth test,
// in a custom render command. Its GL objects are made again when the app comes
// back to the foreground ("event_come_to_foreground").
//
// The model files carry no skeletal animations: playing one answers null, as
// for any animation a model does not have. Render thread only.

#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "engine/render/GL.h"
#include "engine/render/Geometry3D.h"
#include "engine/render/Sprite3D.h"
#include "framework/QXBase.h"

namespace ze {
class Action;
class Camera3D;
class EventListenerCustom;
}

class DrawNode3D : public ze::Node {
public:
    // Position x, y, z, then colour r, g, b, a: 16 bytes.
    struct Vertex {
        float x, y, z;
        uint8_t r, g, b, a;
    };

    static DrawNode3D* create();
    bool init() override;

    // Two vertices; the colour's floats 0..1 become bytes.
    void drawLine(const ze::Vec3& from, const ze::Vec3& to, const ze::Color4F& color);
    // Twelve lines over eight corners in the order of ze::AABB::getCorners.
    void drawCube(const ze::Vec3 corners[8], const ze::Color4F& color);
    void clear();

    const ze::BlendFunc& getBlendFunc() const { return blend_; }
    void setBlendFunc(const ze::BlendFunc& blend) { blend_ = blend; }

    size_t getVertexCount() const { return count_; }
    size_t getCapacity() const { return capacity_; }
    const Vertex* getVertices() const { return buffer_.data(); }
    GLuint getVertexBuffer() const { return vbo_; }

    void draw(ze::Renderer* renderer, const ze::Mat4& transform, uint32_t flags) override;

    DrawNode3D();
    ~DrawNode3D() override;

private:
    // Blend, capacity (at least 512), the vertex buffer holding the whole
    // capacity and the vertex array object when they are used; marks dirty.
    void setup();
    void releaseGL();
    // Room for n more vertices: the capacity grows by the larger of n and itself.
    void ensureCapacity(size_t n);
    void drawNow(const ze::Mat4& transform);

    std::vector<Vertex> buffer_;
    size_t count_ = 0;
    size_t capacity_ = 0;
    GLuint vbo_ = 0, vao_ = 0;
    unsigned generation_ = 0;
    bool dirty_ = true;
    ze::BlendFunc blend_ = ze::BlendFunc::ALPHA_PREMULTIPLIED;
    ze::RefPtr<ze::EventListenerCustom> foregroundListener_;
};

class QXSprite3D : public ze::Sprite3D, public QXBase {
public:
    // Null with a log line when the model does not load. The content size is
    // the size of the bounding box at creation.
    static QXSprite3D* create(const std::string& modelFile, ze::Camera3D* camera);
    // The same; then the texture replaces the model's own (null when it does not load).
    static QXSprite3D* create(const std::string& modelFile, const std::string& textureFile, ze::Camera3D* camera);

    // Sets the camera, loads the model, remembers the file on success.
    virtual bool initWithFile(const std::string& modelFile, ze::Camera3D* camera);
    using ze::Sprite3D::initWithFile;
    virtual ze::Camera3D* getCamera3d() const { return camera_.get(); }
    // Retained; the previous one is released.
    virtual void setCamera3d(ze::Camera3D* camera);
    // The model's default animation; see the next form.
    virtual ze::Action* playAnimation(float from, float duration, int repeatCount, bool stopAll);
    // The named animation of the file (the model file when empty) from `from`
    // for `duration` seconds, repeatCount times (forever below 1); with stopAll
    // the node's actions stop first. Null when the animation does not exist,
    // which is every animation of this model format.
    virtual ze::Action* playAnimation(const std::string& animationFile, const std::string& animationName, float from,
                                      float duration, int repeatCount, bool stopAll);

    // The ray from the camera (the node's, else the default camera of the running
    // scene) through the touch point against the touch box in world space.
    bool containsTouchLocation(ze::Touch* touch) override;
    // The custom box while set, else the merged boxes of the visible meshes.
    ze::AABB getTouchAABB();
    void setCustomizeTouchAABB(const ze::AABB& box);
    void cancelCustomizeTouchAABB() { customTouchBox_ = false; }

    // Textures of 3D sprites are not loaded lazily: these do nothing.
    void loadSpriteTexture(bool async) override {}
    void unloadSpriteTexture() override {}
    void loadSpriteTextureAddSuffix(const std::string&, const std::string&, bool) override {}
    void loadSpriteTextureRemoveSuffix(const std::string&, bool) override {}
    // The bounding box's size; the box through the parent's node-to-world
    // transform; that rectangle back in the node's space.
    ze::Size getContentScaleSize() override;
    ze::Rect getContentRectInWorld() override;
    ze::Rect getContentRectInNode() override;
    // The same model and texture (no camera), properties, opacity, colour and sub-nodes.
    QXBase* clone(bool copyTouch, bool clonePlainChildren) override;

    // On: the debug node (made once, a child) shows the touch box every frame.
    void setDebugDrawEnabled(bool on);
    bool isDebugDrawEnabled() const { return debugDraw_; }
    DrawNode3D* getDebugNode() const { return debugNode_; }

    const std::string& getModelFileName() const { return modelFile_; }
    const std::string& getModelTextureFileName() const { return textureFile_; }

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    QXSprite3D();
    ~QXSprite3D() override;

protected:
    int qxInstanceType() const override { return 4; }

private:
    std::string modelFile_;
    std::string textureFile_;
    ze::RefPtr<ze::Camera3D> camera_;
    bool debugDraw_ = false;
    DrawNode3D* debugNode_ = nullptr;  // a child
    ze::AABB touchBox_;
    ze::AABB customBox_;
    bool customTouchBox_ = false;
};
