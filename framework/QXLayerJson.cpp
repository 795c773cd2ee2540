// QXLayerJson: reading a document file, the choice of layout, the node factory
// and the registry of named sub-nodes.
#include "framework/QXLayerJson.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TMXTiledMap.h"
#include "framework/QXButton.h"
#include "framework/QXLayerJson1x.h"
#include "framework/QXLayerJson2x.h"
#include "framework/QXLog.h"
#include "framework/QXScrollLayer.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSkeletonDataCache.h"
#include "framework/QXSprite.h"

namespace {

// The files being read on this thread, outermost first.
thread_local std::vector<std::string> t_readingDocuments;

} // namespace

QXLayerJson::QXLayerJson() = default;
QXLayerJson::~QXLayerJson() = default;

// --- Reading scope ------------------------------------------------------------------------

QXLayerJson::ReadingScope::ReadingScope(const std::string& path) {
    // The key stays listed for as long as the scope lives, so a chain such as A, B, A is refused
    // at the second A. The same file used twice side by side is fine, since the first scope has
    // ended by then. The list is per thread, so two threads may read one file at once.
    std::string key = documentKey(path);
    for (const std::string& open : t_readingDocuments)
        if (open == key) {
            // Nothing is pushed in this case, so the destructor must not pop: the entry belongs to
            // the outer scope that is still reading.
            refused_ = true;
            qxLog("QXLayerJson", "document nests itself, refused: " + path);
            return;
        }
    t_readingDocuments.push_back(key);
    pushed_ = true;
}

QXLayerJson::ReadingScope::~ReadingScope() {
    // Takes off the last entry, not a particular key, so scopes must end in the reverse order of
    // their start. Local variables do this by themselves.
    if (pushed_ && !t_readingDocuments.empty()) t_readingDocuments.pop_back();
}

// --- Reading files and the choice of layout ---------------------------------------------------

bool QXLayerJson::initFromJsonFile(const std::string& path) {
    // Opened before the file is read and held until the return, so that documents nested inside
    // are checked against this one.
    ReadingScope scope(path);
    if (scope.refused()) return false;
    std::unique_ptr<ze::JsonDocument> json = readJsonFromFile(path);
    if (!json) return false;
    // The root is taken from json, so the parsed document is disposed of only after the nodes are
    // built.
    bool ok = initFromJson(json->root(), path);
    disposeJson(json);
    return ok;
}

// Moves the items of a vertical list down when the first one sticks out above the content's top
// edge. All items move by the same amount, so their spacing stays. Horizontal lists, empty lists
// and other node types are left as they are.
void QXLayerJson::lowerVerticalListItems(ze::Node* node, JsonNodeType type) {
    if (type != JsonNodeType::ListView) return;
    auto* list = dynamic_cast<QXScrollLayer*>(node);
    if (!list || list->isHScrollbox() || node->getChildrenCount() == 0) return;
    ze::Node* first = node->getChildren().front();
    // The first child's upper edge, from its unscaled height. At y 480 with height 100 and anchor
    // 0.5 it is 530; in a content 500 high the excess is 30, and each child goes down by 30.
    const float top = first->getPositionY() + first->getContentSize().height * (1 - first->getAnchorPoint().y);
    const float excess = top - node->getContentSize().height;
    // Items are never raised: a list that ends below the top edge stays there.
    if (excess <= 0) return;
    for (ze::Node* child : node->getChildren()) {
        child->setPositionY(child->getPositionY() - excess);
        // Framework children save their position again, so that the saved one agrees with the
        // move.
        if (QXBase* base = QXBase::convertToQXBase(child)) base->saveCurrentPosition();
    }
}

void QXLayerJson::logCreateFailure(const char* where, const std::string& path) {
    qxLog(where, "cannot build the document " + path);
}

// Reads the file first, because its content decides which reader class is made. The result is
// autoreleased, so a caller that wants to keep it must retain it. Null means a refused nesting, an
// unreadable file, no memory or a failed build.
QXLayerJson* QXLayerJson::create(const std::string& path) {
    ReadingScope scope(path);
    if (scope.refused()) return nullptr;
    std::unique_ptr<ze::JsonDocument> json = readJsonFromFile(path);
    if (!json) return nullptr;
    ze::JsonValue root = json->root();
    QXLayerJson* document = nullptr;
    if (isJson1x(root))
        document = new (std::nothrow) QXLayerJson1x();
    else
        document = new (std::nothrow) QXLayerJson2x();
    if (!document) return nullptr;
    if (!document->initFromJson(root, path)) {
        qxLog("QXLayerJson::create", "cannot build the document " + path);
        // Gives up the reference that came with new; the object has not been handed to the
        // autorelease pool yet.
        document->release();
        return nullptr;
    }
    document->autorelease();
    return document;
}

// --- Reading --------------------------------------------------------------------------------

bool QXLayerJson::initFromJson(const ze::JsonValue& root, const std::string& path) {
    // This base step takes nothing from root. It empties the node and both registry lists, so that
    // reading into the same object again does not leave names from the previous document.
    jsonFileName_ = path;
    removeAllChildrenWithCleanup(true);
    subNodeNames_.clear();
    subNodes_.clear();
    return true;
}

// Makes an empty node of the given type for the reader to fill in. The two files matter only for
// skeletons, horizontal only for the scrolling types, and name only for the log. Callers must
// expect null, for a type without a case here as well as for a failed creation.
ze::Node* QXLayerJson::createJsonNodeByType(const std::string& name, JsonNodeType type, const std::string& firstFile,
                                            const std::string& secondFile, bool horizontal) {
    switch (type) {
    case JsonNodeType::Layer:
        return QXLayer::create();
    case JsonNodeType::Sprite:
        return QXSprite::create();
    case JsonNodeType::Button:
        return QXButton::create();
    case JsonNodeType::Label:
    case JsonNodeType::BMFontLabel: {
        // An empty label on the system font; the reader gives it its font.
        auto* label = new (std::nothrow) ze::Label();
        if (label && label->initWithSystemFont("", "", 14, ze::Size(), ze::TextHAlignment::LEFT, ze::TextVAlignment::TOP)) {
            label->autorelease();
            return label;
        }
        // A label whose initialisation failed still has the reference from new, so it is released
        // by hand.
        if (label) label->release();
        qxLog("createJsonNodeByType", "cannot make a label for " + name);
        return nullptr;
    }
    case JsonNodeType::Skeleton: {
        // Skeletons preloaded into the cache are shared; others are parsed here.
        QXSkeletonAnimation* skeleton = nullptr;
        // The lookup uses the first file alone; on a hit the second one plays no part in the
        // building.
        if (QXSkeletonData* cached = QXSkeletonDataCache::getInstance()->getSkeletonData(firstFile))
            skeleton = QXSkeletonAnimation::createWithData(cached);
        else
            skeleton = QXSkeletonAnimation::createWithFile(firstFile, secondFile, 1.0f);
        if (skeleton) {
            // Both names are recorded whichever way the skeleton was made, so a shared one also
            // knows its files.
            skeleton->setSkeletonDataFile(firstFile);
            skeleton->setAtlasFile(secondFile);
        }
        return skeleton;
    }
    case JsonNodeType::ScrollView:
    case JsonNodeType::ListView:
    case JsonNodeType::PageView:
        // The three scrolling types share two classes, and only the direction chooses between
        // them.
        if (horizontal) return ze::createObject<QXHScrollLayer>();
        return ze::createObject<QXVScrollLayer>();
    default:
        return nullptr;
    }
}

// A plain document has no timelines: this and playAnimationRelative return null and never call the
// start callback.
QXActionTimeline* QXLayerJson::playAnimationOnly(const std::string&, bool, bool, ze::Node*,
                                                 const QXTimelineStartCallback&) {
    return nullptr;
}

QXActionTimeline* QXLayerJson::playAnimationRelative(ze::Node*, const std::string&, bool, bool,
                                                     const QXTimelineStartCallback&) {
    return nullptr;
}

// --- Registry -------------------------------------------------------------------------------

int QXLayerJson::getSubNodeIndexByKey(const std::string& name) const {
    // Names and nodes sit in two parallel lists, where one index means the same entry in both. The
    // search stops at the first match, so with the names a, b, a the key "a" gives 0.
    for (size_t i = 0; i < subNodeNames_.size(); ++i)
        if (subNodeNames_[i] == name) return static_cast<int>(i);
    return -1;
}

const char* QXLayerJson::getSubKeyByNode(const ze::Node* node) const {
    if (!node) return nullptr;
    // The pointer returned belongs to the registry's own string, so it must not be kept across a
    // change to the registry.
    for (size_t i = 0; i < subNodes_.size(); ++i)
        if (subNodes_[i].get() == node) return subNodeNames_[i].c_str();
    return nullptr;
}

std::string QXLayerJson::getSubKeyByIndex(int index) const {
    if (index < 0 || index >= getSubNodeCount()) return std::string();
    return subNodeNames_[static_cast<size_t>(index)];
}

ze::Node* QXLayerJson::getSubNodeByIndex(int index) const {
    if (index < 0 || index >= getSubNodeCount()) return nullptr;
    return subNodes_[static_cast<size_t>(index)].get();
}

ze::Node* QXLayerJson::getSubNode(const std::string& name) const {
    // An unknown name gives index -1, which getSubNodeByIndex turns into null.
    return getSubNodeByIndex(getSubNodeIndexByKey(name));
}

QXBase* QXLayerJson::getSubBase(const std::string& name) const { return QXBase::convertToQXBase(getSubNode(name)); }

// Like the other typed getters below, this gives null both when the name is unknown and when the
// node is of another type, so the result alone does not tell which.
QXSprite* QXLayerJson::getSubSprite(const std::string& name) const {
    return dynamic_cast<QXSprite*>(getSubNode(name));
}

QXSpriteImageView* QXLayerJson::getSubImageView(const std::string& name) const {
    return dynamic_cast<QXSpriteImageView*>(getSubNode(name));
}

QXLayer* QXLayerJson::getSubLayer(const std::string& name) const { return dynamic_cast<QXLayer*>(getSubNode(name)); }

QXButton* QXLayerJson::getSubButton(const std::string& name) const {
    return dynamic_cast<QXButton*>(getSubNode(name));
}

ze::Label* QXLayerJson::getSubLabel(const std::string& name) const {
    return dynamic_cast<ze::Label*>(getSubNode(name));
}

QXSkeletonAnimation* QXLayerJson::getSubSkeleton(const std::string& name) const {
    return dynamic_cast<QXSkeletonAnimation*>(getSubNode(name));
}

QXScrollLayer* QXLayerJson::getSubScrollLayer(const std::string& name) const {
    return dynamic_cast<QXScrollLayer*>(getSubNode(name));
}

ze::ParticleSystem* QXLayerJson::getSubParticle(const std::string& name) const {
    return dynamic_cast<ze::ParticleSystem*>(getSubNode(name));
}

QXLayerJson* QXLayerJson::getSubLayerJson(const std::string& name) const {
    return dynamic_cast<QXLayerJson*>(getSubNode(name));
}

ze::TMXTiledMap* QXLayerJson::getSubTMXTiledMap(const std::string& name) const {
    return dynamic_cast<ze::TMXTiledMap*>(getSubNode(name));
}

// Adds to the registry only, not to the node tree. A name already present is not replaced: name
// lookups keep finding the older entry, and the new one is reached by index or by node.
void QXLayerJson::addSubNode(const std::string& name, ze::Node* node) {
    subNodeNames_.push_back(name);
    subNodes_.emplace_back(node);
}

void QXLayerJson::setSubNode(const std::string& name, ze::Node* node) {
    int index = getSubNodeIndexByKey(name);
    if (index < 0) {
        addSubNode(name, node);
        return;
    }
    // Only the registry entry changes; the former node stays where it is in the tree.
    // replaceSubNode swaps the nodes in the tree too.
    subNodes_[static_cast<size_t>(index)] = node;
}

void QXLayerJson::removeSubNode(const std::string& name, bool cleanup) {
    int index = getSubNodeIndexByKey(name);
    if (index < 0) return;
    // Holds the node while its parent and the registry let go of it.
    ze::RefPtr<ze::Node> node(subNodes_[static_cast<size_t>(index)].get());
    if (!node) return;
    node->removeFromParentAndCleanup(cleanup);
    // Both lists lose the same index to stay parallel. Later entries move down by one, so indices
    // obtained before this call may no longer fit.
    subNodeNames_.erase(subNodeNames_.begin() + index);
    subNodes_.erase(subNodes_.begin() + index);
}

// Puts a node in the place of a registered one, under the same name and index and, if the old node
// has a parent, at the same place in the tree. An unknown name or a null node changes nothing.
void QXLayerJson::replaceSubNode(const std::string& name, ze::Node* node, bool copyProperties) {
    int index = getSubNodeIndexByKey(name);
    if (index < 0 || !node) return;
    ze::RefPtr<ze::Node> old(subNodes_[static_cast<size_t>(index)].get());
    // Without this, replacing a node by itself would end with it removed from its parent.
    if (old.get() == node) return;
    // The node's present parent may hold its only other reference, which goes away when the node
    // is taken out below.
    ze::RefPtr<ze::Node> keep(node);
    node->setName(subNodeNames_[static_cast<size_t>(index)]);
    if (old) {
        // Anchor point, content size and visibility are not among the copied values, so the new
        // node keeps its own.
        if (copyProperties) {
            node->setPosition(old->getPosition());
            node->setScaleX(old->getScaleX());
            node->setScaleY(old->getScaleY());
            node->setRotationSkewX(old->getRotationSkewX());
            node->setRotationSkewY(old->getRotationSkewY());
            node->setOpacity(old->getOpacity());
            node->setColor(old->getColor());
        }
        if (ze::Node* parent = old->getParent()) {
            // Has to leave its present parent before it can be added to another. No cleanup here,
            // as the node stays in use, unlike the old one, which is removed with cleanup.
            if (node->getParent()) node->removeFromParentAndCleanup(false);
            parent->addChild(node, old->getLocalZOrder(), old->getTag());
            old->removeFromParentAndCleanup(true);
        }
    }
    subNodes_[static_cast<size_t>(index)] = node;
}

// Sets up a click on a named node and returns it for further settings, or null when the name is
// unknown or the node is not a framework one. An effectMode of 0 turns the press effect off and 1
// selects the default; any other value, such as 2, leaves the effect as it was.
QXBase* QXLayerJson::setSubNodeOnClick(const std::string& name, const QXTouchHandler& handler, int effectMode,
                                       int priority, bool swallow) {
    QXBase* base = getSubBase(name);
    if (!base) return nullptr;
    base->setOnClick(handler);
    if (effectMode == 0)
        base->noClickMoveEffect();
    else if (effectMode == 1)
        base->defaultClickMoveEffect();
    base->setTouchSwallowsTouches(swallow);
    base->setTouchPriority(priority);
    return base;
}
