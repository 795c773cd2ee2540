#pragma once
// QXLayerJson2x: the scene document of the editor's second layout: a root
// whose "Content" holds another "Content" with the node tree "ObjectData", the
// timeline "Animation" and the named ranges "AnimationList".
//
// Every node object names its kind in "ctype" and its name in "Name". A node
// is made, its kind's options are read, it is named, the general options are
// applied and it is registered, all before its children ("Children", in
// drawing order), which get local z-orders 10, 20, 30 ... for the children
// actually made. Layout-2 defaults differ from the engine's: the anchor point
// is (0, 0) unless given, positions, scales, anchors and angles are truncated
// toward zero to hundredths, the rotation skews always replace "Rotation", and
// colours and alphas are taken modulo 256.
//
// A nested document node ("ProjectNodeObjectData") reads its own layout-2
// file with its own registry and timeline; a document that would nest itself
// stays empty. The timeline and the play operations are in QXActionTimeline.

#include <map>
#include <set>
#include <string>

#include "engine/base/Math.h"
#include "framework/QXLayerJson.h"

struct PreloadJsonResourceInfo;

class QXLayerJson2x : public QXLayerJson {
public:
    // Reads the file as a layout-2 document; null (with a log line) when it is
    // missing, does not parse or the document cannot be built.
    static QXLayerJson2x* create(const std::string& path);
    bool init() override;

    // ===== Reading ======================================================================
    bool initFromJson(const ze::JsonValue& root, const std::string& path) override;

    ze::Node* createJsonNodeByType(const std::string& name, JsonNodeType type, const std::string& firstFile,
                                   const std::string& secondFile, bool horizontal) override;

    // The kind of a node object's "ctype".
    static JsonNodeType getJsonNodeType(const ze::JsonValue& object);
    ze::Node* createAndReadJsonNode(const ze::JsonValue& object, JsonNodeType& type);
    ze::Node* readJsonNode(const ze::JsonValue& object, ze::Node* node);
    ze::Node* readJsonNodeOptions(const ze::JsonValue& object, ze::Node* node, JsonNodeType& type);

    // The option readers. Those that take a node answer it, a node put in its
    // place, or null to drop the entry with its subtree; those that take a name
    // make the node.
    virtual ze::Node* readJsonNodeOptionsGeneral(const ze::JsonValue& object, ze::Node* node, JsonNodeType type);
    virtual ze::Node* readJsonNodeOptionsLayer(const ze::JsonValue& object, ze::Node* node);
    virtual ze::Node* readJsonNodeOptionsSprite(const ze::JsonValue& object, ze::Node* node);
    virtual ze::Node* readJsonNodeOptionsImageView(const ze::JsonValue& object, ze::Node* node);
    virtual ze::Node* readJsonNodeOptionsButton(const ze::JsonValue& object, ze::Node* node);
    virtual ze::Node* readJsonNodeOptionsParticle(const ze::JsonValue& object, const std::string& name);
    virtual ze::Node* readJsonNodeOptionsSpine(const ze::JsonValue& object, const std::string& name);
    virtual ze::Node* readJsonNodeOptionsLabel(const ze::JsonValue& object, ze::Node* node);
    virtual ze::Node* readJsonNodeOptionsBMFont(const ze::JsonValue& object, ze::Node* node);
    virtual ze::Node* readJsonNodeOptionsScrollLayer(const ze::JsonValue& object, const std::string& name,
                                                     JsonNodeType type);
    virtual ze::Node* readJsonNodeOptionsTMXTiledMap(const ze::JsonValue& object, const std::string& name);
    virtual ze::Node* readJsonNodeOptionsLayerJson(const ze::JsonValue& object, ze::Node* node);

    // ===== Value readers =================================================================
    // Truncated toward zero to hundredths: the number times 100 in single
    // precision, cut toward zero, divided by 100.
    static float Json_getFloatRound2(const ze::JsonValue& object, const char* key, float defaultValue);
    static ze::Vec2 parseJsonPosition(const ze::JsonValue& object);
    // present tells whether the object exists.
    static ze::Size parseJsonSize(const ze::JsonValue& object, bool* present = nullptr);
    static ze::Vec2 parseJsonScale(const ze::JsonValue& object);
    static ze::Vec2 parseJsonAnchorPoint(const ze::JsonValue& object);
    static ze::Color3B parseJsonColor(const ze::JsonValue& object);
    // The "Path" of a file reference; empty when none.
    static std::string parseJsonFilePath(const ze::JsonValue& object);
    static ze::BlendFunc parseJsonBlendFunc(const ze::JsonValue& object);
    // 0 left, 1 centre, 2 right; 0 top, 1 centre, 2 bottom.
    static int parseJsonTextHAlignment(const ze::JsonValue& object);
    static int parseJsonTextVAlignment(const ze::JsonValue& object);

    // ===== Animations ====================================================================
    QXActionTimeline* playAllAnimation(bool stopFirst = true, bool loop = false, ze::Node* target = nullptr,
                                       const QXTimelineStartCallback& callback = nullptr) override;
    QXActionTimeline* playAnimation(const std::string& name, bool stopFirst = true, bool loop = false,
                                    ze::Node* target = nullptr,
                                    const QXTimelineStartCallback& callback = nullptr) override;
    QXActionTimeline* playAnimationOnly(const std::string& name, bool stopFirst = true, bool loop = false,
                                        ze::Node* target = nullptr,
                                        const QXTimelineStartCallback& callback = nullptr) override;
    QXActionTimeline* playAnimationRelative(ze::Node* node, const std::string& name, bool stopNodeActions,
                                            bool loop = false,
                                            const QXTimelineStartCallback& callback = nullptr) override;
    // Stops every action of tag 32019 on the document itself.
    void stopAllAnimation() override;
    float getAnimationDuration(const std::string& name) override;
    QXActionTimeline* getActionTimeline() override;

    // ===== Preload scan (any thread: the preloader's workers) =================================
    // Lists the images, skeletons and nested documents of a parsed document.
    static void parseJsonPreloadRoot(PreloadJsonResourceInfo* info, const ze::JsonValue& root);
    static void parseJsonPreloadNode(const ze::JsonValue& object, PreloadJsonResourceInfo* info);
    // The "TextureFile" images of the "FileData" timelines.
    static void parseJsonPreloadNodeAnimations(const ze::JsonValue& timelines, PreloadJsonResourceInfo* info);
    // The image of a file reference member, when the file exists.
    static void parseJsonPreloadNodeFilePath(const ze::JsonValue& object, const char* key,
                                             PreloadJsonResourceInfo* info);

    QXLayerJson2x();
    ~QXLayerJson2x() override;

private:
    // Plays a clone: the common steps of playAnimation and playAnimationOnly.
    QXActionTimeline* playClone(const std::string& name, bool only, bool stopFirst, bool loop, ze::Node* target,
                                const QXTimelineStartCallback& callback);

    ze::RefPtr<QXActionTimeline> timeline_;
};
