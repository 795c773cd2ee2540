#pragma once
// QXLayerJson: a layer built from a scene document, a JSON file written by the
// scene editor ("game/json/p041_main.json"). The document is read in one of two
// layouts: layout 1 (a root with "widgetTree", QXLayerJson1x) or layout 2 (a
// root with "Content" > "Content" > "ObjectData", QXLayerJson2x). The reader
// builds a tree of framework nodes under the document and registers every node
// it makes in the document's registry, in reading order (pre-order), under the
// node's name. Scene code reaches the nodes only through the lookups here:
// the first entry of a name wins, and a typed lookup answers null when that
// first node is of another kind.
//
// The registry holds weak references: a registered node that was removed from
// the tree by other means (and destroyed) looks up as null. Nodes belong to
// their parents in the node tree, never to the registry.
//
// Named animations are played through one interface; layout 2 answers the
// running timeline clone (QXActionTimeline), layout 1 answers null.
//
// A document that nests itself (directly or through other documents) is
// refused where the cycle closes: that nested document stays empty, with a log
// line. Render thread only, apart from the static file and JSON helpers.
//
// The file and JSON helpers, the node kinds, the value readers and the depth
// guard are the family's shared parsing (QXLayerJsonParse), a base of this
// class so that scene code and the readers reach them under the documents'
// names (QXLayerJson::readJsonFromFile, QXLayerJson2x::parseJsonPosition).

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/data/Json.h"
#include "framework/QXLayer.h"
#include "framework/QXLayerJsonParse.h"

namespace ze {
class Label;
class ParticleSystem;
class TMXTiledMap;
}

class QXActionTimeline;
class QXButton;
class QXScrollLayer;
class QXSkeletonAnimation;
class QXSprite;
class QXSpriteImageView;

// The action tag of every play of a document timeline.
constexpr int QX_TAG_JSON_TIMELINE = 32019;
// The tag of a layer's background (colour layer or image) in its protected node.
constexpr int QX_TAG_JSON_BACKGROUND = 32020;

// Receives the running timeline clone after it was started on its node and
// before it plays: the place to set frame-event and last-frame callbacks.
using QXTimelineStartCallback = std::function<void(QXActionTimeline*)>;

class QXLayerJson : public QXLayer, public QXLayerJsonParse {
public:
    // Reads the file: a root with "widgetTree" makes a layout-1 document, any
    // other root a layout-2 document. Null (with a log line) when the file is
    // missing, does not parse or cannot be read as a document.
    static QXLayerJson* create(const std::string& path);

    // ===== Reading (overridden by the readers) ===========================================

    // Makes the node of a kind (the name is not used): a layer, an empty sprite,
    // an empty button, an empty text label, a skeleton from (first file =
    // skeleton data, second file = atlas), a horizontal or vertical scroll layer
    // for the three scroll kinds; null for every other kind or when making the
    // node fails. Autoreleased.
    virtual ze::Node* createJsonNodeByType(const std::string& name, JsonNodeType type, const std::string& firstFile,
                                           const std::string& secondFile, bool horizontal);
    // Called once for each node read below the document, after its subtree.
    virtual void readJsonNodeCompleted(const std::string& name, ze::Node* node) {}

    // ===== Animations ===================================================================

    virtual QXActionTimeline* playAllAnimation(bool stopFirst = true, bool loop = false, ze::Node* target = nullptr,
                                               const QXTimelineStartCallback& callback = nullptr) = 0;
    virtual QXActionTimeline* playAnimation(const std::string& name, bool stopFirst = true, bool loop = false,
                                            ze::Node* target = nullptr,
                                            const QXTimelineStartCallback& callback = nullptr) = 0;
    // Layout 2 only: the named range with only the timelines that overlap it.
    virtual QXActionTimeline* playAnimationOnly(const std::string& name, bool stopFirst = true, bool loop = false,
                                                ze::Node* target = nullptr,
                                                const QXTimelineStartCallback& callback = nullptr);
    // Layout 2 only: the named range (empty name: the whole timeline) on node,
    // position key frames taken relative to the node's position.
    virtual QXActionTimeline* playAnimationRelative(ze::Node* node, const std::string& name, bool stopNodeActions,
                                                    bool loop = false,
                                                    const QXTimelineStartCallback& callback = nullptr);
    virtual void stopAllAnimation() = 0;
    // Seconds; 0 for an unknown name.
    virtual float getAnimationDuration(const std::string& name) = 0;
    // The document's own timeline (layout 2), or null.
    virtual QXActionTimeline* getActionTimeline() { return nullptr; }

    // The common start of both readers: remembers the path, removes every child
    // and empties the registry. Answers true.
    virtual bool initFromJson(const ze::JsonValue& root, const std::string& path);
    // Reads and parses the file, then initFromJson; false when the file is
    // missing, does not parse, or is being read further up on this thread.
    virtual bool initFromJsonFile(const std::string& path);

    // ===== Registry =====================================================================
    // Only this document's entries; nested documents keep their own.

    int getSubNodeCount() const { return static_cast<int>(subNodeNames_.size()); }
    // Index of the first entry of that name (byte for byte), -1 when none.
    int getSubNodeIndexByKey(const std::string& name) const;
    // Name of the first entry holding that node, null when it is not registered.
    const char* getSubKeyByNode(const ze::Node* node) const;
    // Name of an entry; the empty name outside 0 .. count-1.
    std::string getSubKeyByIndex(int index) const;
    // Node of an entry; null outside 0 .. count-1 or when the node is gone.
    ze::Node* getSubNodeByIndex(int index) const;
    // The first node of that name, null when none (or gone).
    ze::Node* getSubNode(const std::string& name) const;

    // The first node of the name as a kind; null when absent or of another kind
    // (a later entry of the same name is not tried).
    QXBase* getSubBase(const std::string& name) const;
    QXSprite* getSubSprite(const std::string& name) const;
    QXSpriteImageView* getSubImageView(const std::string& name) const;
    QXLayer* getSubLayer(const std::string& name) const;
    QXButton* getSubButton(const std::string& name) const;
    ze::Label* getSubLabel(const std::string& name) const;
    QXSkeletonAnimation* getSubSkeleton(const std::string& name) const;
    QXScrollLayer* getSubScrollLayer(const std::string& name) const;
    ze::ParticleSystem* getSubParticle(const std::string& name) const;
    QXLayerJson* getSubLayerJson(const std::string& name) const;
    ze::TMXTiledMap* getSubTMXTiledMap(const std::string& name) const;

    // Appends an entry (duplicates allowed); the tree is not touched.
    void addSubNode(const std::string& name, ze::Node* node);
    // The first entry of the name takes the node, else addSubNode.
    void setSubNode(const std::string& name, ze::Node* node);
    // Removes the first node of the name from its parent and erases its entry;
    // nothing when the name is not registered or its node is gone.
    void removeSubNode(const std::string& name, bool cleanup = true);
    // Puts node in the place of the first node of the name: same name, parent,
    // local z-order and tag (and with copyProperties position, scale, rotation,
    // opacity and colour); the old node is removed with cleanup. Nothing when
    // the name is not registered or already holds node.
    void replaceSubNode(const std::string& name, ze::Node* node, bool copyProperties);
    // Wires a click on the first node of the name (a framework node): the click
    // callback, then by effectMode 0 no press effect, 1 the default press
    // effect, other values leave it; then swallowing and touch priority.
    // Answers the node's QXBase, or null (nothing wired).
    QXBase* setSubNodeOnClick(const std::string& name, const QXTouchHandler& handler, int effectMode = -1,
                              int priority = 0, bool swallow = true);

    const std::string& getJsonFileName() const { return jsonFileName_; }

    QXLayerJson();
    ~QXLayerJson() override;

protected:
    // Appends (name, node) to the registry (the readers' registration step).
    void registerSubNode(const std::string& name, ze::Node* node) { addSubNode(name, node); }

    // A vertical list whose first item reaches above the list moves every item
    // down by the excess (both layouts).
    static void lowerVerticalListItems(ze::Node* node, JsonNodeType type);

    // A reader of type T built from the file and autoreleased; null (with a log
    // line under `where`) when the document cannot be built.
    template <class T>
    static T* createFromFile(const std::string& path, const char* where) {
        auto* document = new (std::nothrow) T();
        if (!document) return nullptr;
        if (!document->initFromJsonFile(path)) {
            logCreateFailure(where, path);
            document->release();
            return nullptr;
        }
        document->autorelease();
        return document;
    }
    static void logCreateFailure(const char* where, const std::string& path);

    // While alive, marks a document file as being read on this thread.
    // refused() is true when the file was already being read further up: the
    // document nests itself.
    class ReadingScope {
    public:
        explicit ReadingScope(const std::string& path);
        ~ReadingScope();
        ReadingScope(const ReadingScope&) = delete;
        ReadingScope& operator=(const ReadingScope&) = delete;
        bool refused() const { return refused_; }

    private:
        bool refused_ = false;
        bool pushed_ = false;
    };

private:
    std::string jsonFileName_;
    std::vector<std::string> subNodeNames_;
    std::vector<ze::WeakPtr<ze::Node>> subNodes_;
};
