#pragma once
// QXLayerJson1x: the scene document of the editor's first layout, a root with
// "widgetTree": widgets with a "classname", "options" and "children", an
// optional list of sprite sheets ("textures" / "texturesPng", relative to the
// document's folder) and named animations ("animation"."actionlist").
//
// Unlike layout 2, numbers are read as they stand, anchors default to
// (0.5, 0.5), every widget's "ZOrder" is its local z-order, and a child's
// position is taken relative to its parent's anchor point (the parent's
// content size times its anchor is added). Named animations become ready-made
// action sequences (QXJsonAnimation) played by name; they answer no timeline,
// and loop, target node and start callback are ignored.
//
// With sprite sheets (as many images as sheet files, at least one) the
// document is in sprite-frame mode: image views and buttons take their images
// as sprite-frame names.

#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefContainers.h"
#include "framework/QXLayerJson.h"

namespace ze {
class Action;
class ActionInterval;
}

struct PreloadJsonResourceInfo;

// One named animation of a layout-1 document: an action per animated node,
// all started together.
class QXJsonAnimation : public ze::Ref {
public:
    static QXJsonAnimation* create(bool loop);
    bool init(bool loop);

    // The node is held weakly; the action is retained.
    void addNodeAction(ze::Node* node, ze::Action* action);
    // For each node in order: stops all its actions (stopAll) or only this
    // animation's, then runs the animation's action on it from its start.
    void playAnimation(bool stopAll);
    void stopAnimation();
    // Some node runs an action of its animation's tag.
    bool isAnimationPlaying() const;

    float getDuration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds; }
    bool isLoop() const { return loop_; }
    size_t getNodeCount() const { return nodes_.size(); }

private:
    std::vector<ze::WeakPtr<ze::Node>> nodes_;
    ze::RefVector<ze::Action> actions_;
    float duration_ = 0;
    bool loop_ = false;
};

class QXLayerJson1x : public QXLayerJson {
public:
    // Reads the file as a layout-1 document; null (with a log line) on failure.
    static QXLayerJson1x* create(const std::string& path);
    bool init() override;

    bool initFromJson(const ze::JsonValue& root, const std::string& path) override;

    ze::Node* createJsonNodeByType(const std::string& name, JsonNodeType type, const std::string& firstFile,
                                   const std::string& secondFile, bool horizontal) override;

    // The kind of a widget's (or its options') "classname". The option paths
    // (getJsonOptionsPath) are QXLayerJsonParse's.
    static JsonNodeType getJsonNodeType(const ze::JsonValue& object) { return getLayout1NodeType(object); }

    ze::Node* createAndReadJsonNode(const ze::JsonValue& widget);
    ze::Node* readJsonNode(const ze::JsonValue& widget, ze::Node* node);
    ze::Node* readJsonNodeOptions(const ze::JsonValue& options, ze::Node* node, JsonNodeType& type);

    void readAllJsonAnimation(const ze::JsonValue& animation);
    void readJsonAnimation(const ze::JsonValue& entry);
    ze::Action* readJsonNodeAnimation(ze::Node* node, const ze::JsonValue& entry, bool loop, float unitTime,
                                      float& duration);
    ze::ActionInterval* readJsonNodeAnimationFrame(ze::Node* node, const ze::JsonValue& frame, float stepDuration);

    // ===== Animations (no timelines: every play answers null) =============================
    QXActionTimeline* playAllAnimation(bool stopFirst = true, bool loop = false, ze::Node* target = nullptr,
                                       const QXTimelineStartCallback& callback = nullptr) override;
    QXActionTimeline* playAnimation(const std::string& name, bool stopFirst = true, bool loop = false,
                                    ze::Node* target = nullptr,
                                    const QXTimelineStartCallback& callback = nullptr) override;
    void stopAnimation(const std::string& name);
    void stopAllAnimation() override;
    float getAnimationDuration(const std::string& name) override;
    bool isAnimationLoop(const std::string& name) const;
    bool isAnimationPlaying(const std::string& name) const;
    QXJsonAnimation* getJsonAnimation(const std::string& name) const;

    bool isSpriteFrameMode() const { return spriteFrameMode_; }

    // ===== Preload scan (any thread: the preloader's workers) =================================
    // The preloader's scan of this layout (QXLayerJsonPreload::scanLayout1Root
    // and scanLayout1Widget). Sprite-sheet images (sheet mode adds no other
    // images), then the widget tree: image views, bitmap-font pages, button
    // images, skeletons.
    static void parseJsonPreloadRoot(PreloadJsonResourceInfo* info, const ze::JsonValue& root);
    static void parseJsonPreloadNode(const ze::JsonValue& widget, PreloadJsonResourceInfo* info,
                                     bool spriteFrameMode);

    QXLayerJson1x();
    ~QXLayerJson1x() override;

private:
    bool spriteFrameMode_ = false;
    std::map<std::string, ze::RefPtr<QXJsonAnimation>> animations_;
};
