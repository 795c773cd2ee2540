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

    // A sprite or an image view with a first file is set up once, straight from
    // that picture (one that does not load leaves the empty node).
    ze::Node* createJsonNodeByType(const std::string& name, JsonNodeType type, const std::string& firstFile,
                                   const std::string& secondFile, bool horizontal) override;

    // The kind of a node object's "ctype".
    static JsonNodeType getJsonNodeType(const ze::JsonValue& object) { return getLayout2NodeType(object); }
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

    // The value readers (Json_getFloatRound2, parseJsonPosition, parseJsonSize,
    // parseJsonScale, parseJsonAnchorPoint, parseJsonColor, parseJsonFilePath,
    // parseJsonBlendFunc and the text alignments) are QXLayerJsonParse's.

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
    // The preloader's scan of this layout (QXLayerJsonPreload::scanLayout2Root
    // and its parts). Lists the images, skeletons and nested documents of a
    // parsed document.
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
    // readJsonNode and readJsonNodeOptions for an object whose kind (known,
    // or Unknown) and "Name" are already read.
    ze::Node* readJsonNode(const ze::JsonValue& object, ze::Node* node, JsonNodeType type, const std::string& name);
    ze::Node* readJsonNodeOptions(const ze::JsonValue& object, ze::Node* node, JsonNodeType& type,
                                  const std::string& name);
    // Plays a clone: the common steps of playAnimation and playAnimationOnly.
    QXActionTimeline* playClone(const std::string& name, bool only, bool stopFirst, bool loop, ze::Node* target,
                                const QXTimelineStartCallback& callback);

    ze::RefPtr<QXActionTimeline> timeline_;
    // The sprite or image view createJsonNodeByType last made from its picture,
    // that picture and whether it loaded: the node's option reader does not set
    // it up a second time.
    const ze::Node* madeWithPicture_ = nullptr;
    std::string picture_;
    bool pictureLoaded_ = false;
};
