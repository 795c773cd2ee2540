// QXLayerJsonParse: files, node kinds, option paths, value readers and the
// depth guard shared by the scene-document family.
#include "framework/QXLayerJsonParse.h"

#include <cstring>

#include "engine/data/FileUtils.h"
#include "framework/QXLog.h"

namespace {

// How deep the node trees being read on this thread are.
thread_local int t_nodeDepth = 0;
// Stays set until a scope opens at depth 0, so a tree with many branches past the limit writes one
// log line, not one for each branch.
thread_local bool t_depthLogged = false;

// Colours and alphas are taken modulo 256.
uint8_t byteOf(int value) { return static_cast<uint8_t>(static_cast<unsigned>(value) & 0xffu); }

} // namespace

// --- Files and JSON -----------------------------------------------------------------------

std::string QXLayerJsonParse::documentKey(const std::string& path) {
    // Two spellings that resolve to one file give equal keys, which is how queueNestedDocuments
    // finds a document inside its own chain. A path that is not found matches by its spelling
    // alone.
    std::string full = ze::FileUtils::getInstance()->fullPathForFilename(path);
    return full.empty() ? path : full;
}

std::string QXLayerJsonParse::readJsonFileData(const std::string& path) {
    ze::FileUtils* files = ze::FileUtils::getInstance();
    std::string full = files->fullPathForFilename(path);
    // A missing file and an empty one look the same to the caller, so readJsonFromFile reports
    // both as unreadable.
    if (full.empty()) return std::string();
    return files->getDataFromFile(full);
}

// Null does not stop a preload: parseJson then leaves the resource lists empty, and the request
// still runs through to its callback.
std::unique_ptr<ze::JsonDocument> QXLayerJsonParse::readJsonFromFile(const std::string& path) {
    std::string data = readJsonFileData(path);
    if (data.empty()) {
        qxLog("readJsonFromFile", "cannot read " + path);
        return nullptr;
    }
    auto document = ze::JsonDocument::parse(data, nullptr, path.c_str());
    if (!document) qxLog("readJsonFromFile", "not valid JSON: " + path);
    return document;
}

// The preloader scans every root without this member as layout 2, so an unrecognised document is
// not rejected here.
bool QXLayerJsonParse::isJson1x(const ze::JsonValue& root) { return root.hasMember("widgetTree"); }

// --- Node kinds ---------------------------------------------------------------------------

JsonNodeType QXLayerJsonParse::getLayout1NodeType(const ze::JsonValue& object) {
    const char* classname = object.getString("classname", nullptr);
    // The object's own name wins; the options are asked when it has none.
    if (!classname) classname = object.member("options").getString("classname", nullptr);
    if (!classname) return JsonNodeType::Unknown;
    struct Entry {
        const char* name;
        JsonNodeType type;
    };
    // "ImageView" becomes Sprite here, whereas layout 2 keeps a separate ImageView kind for its
    // image views.
    static const Entry kTypes[] = {
        {"Panel", JsonNodeType::Layer},           {"ImageView", JsonNodeType::Sprite},
        {"Button", JsonNodeType::Button},         {"Label", JsonNodeType::Label},
        {"KVSpineView", JsonNodeType::Skeleton},  {"LabelBMFont", JsonNodeType::BMFontLabel},
        {"ScrollView", JsonNodeType::ScrollView}, {"ListView", JsonNodeType::ListView},
        {"PageView", JsonNodeType::PageView},
    };
    const std::string kind(classname);
    for (const Entry& e : kTypes)
        if (kind == e.name) return e.type;
    return JsonNodeType::Unknown;
}

JsonNodeType QXLayerJsonParse::getLayout2NodeType(const ze::JsonValue& object) {
    const char* ctype = object.getString("ctype", nullptr);
    if (!ctype) return JsonNodeType::Unknown;
    struct Entry {
        const char* name;
        size_t length;
        JsonNodeType type;
    };
// sizeof counts the terminating zero, hence the minus one: "ButtonObjectData" gives 17 - 1 = 16.
// The name must be a literal, since a pointer would yield the pointer's size.
#define QX_KIND(name, type) {name, sizeof name - 1, JsonNodeType::type}
    static const Entry kTypes[] = {
        QX_KIND("PanelObjectData", Layer),
        QX_KIND("LayerObjectData", Layer),
        QX_KIND("SingleNodeObjectData", Layer),
        QX_KIND("SpriteObjectData", Sprite),
        QX_KIND("KVSpriteObjectData", Sprite),
        QX_KIND("ButtonObjectData", Button),
        QX_KIND("TextObjectData", Label),
        QX_KIND("KVSpineObjectData", Skeleton),
        QX_KIND("TextBMFontObjectData", BMFontLabel),
        QX_KIND("ScrollViewObjectData", ScrollView),
        QX_KIND("ListViewObjectData", ListView),
        QX_KIND("PageViewObjectData", PageView),
        QX_KIND("ImageViewObjectData", ImageView),
        QX_KIND("ParticleObjectData", Particle),
        QX_KIND("ProjectNodeObjectData", LayerJson),
        QX_KIND("GameMapObjectData", TileMap),
    };
#undef QX_KIND
    // The length first: every document node asks, and only a few kinds share one.
    const size_t length = std::strlen(ctype);
    // Equal lengths also keep memcmp inside ctype's own characters. "ListViewObjectData" and
    // "PageViewObjectData" are both 18 long, so the bytes decide between them.
    for (const Entry& e : kTypes)
        if (e.length == length && std::memcmp(ctype, e.name, length) == 0) return e.type;
    return JsonNodeType::Unknown;
}

// --- Layout 1 -----------------------------------------------------------------------------

std::string QXLayerJsonParse::getJsonOptionsPath(const ze::JsonValue& options, const char* key) {
    return options.member(key).getString("path", "");
}

// --- Layout 2 value readers -----------------------------------------------------------------

ze::Vec2 QXLayerJsonParse::parseJsonPosition(const ze::JsonValue& object) {
    // Each axis defaults on its own. 12.349 becomes 12.34 and -0.019 becomes -0.01, so negative
    // values move up toward zero.
    return ze::Vec2(Json_getFloatRound2(object, "X", 0), Json_getFloatRound2(object, "Y", 0));
}

ze::Size QXLayerJsonParse::parseJsonSize(const ze::JsonValue& object, bool* present) {
    // Lets the caller tell a missing size from a given one of 0 by 0; an empty object counts as
    // present.
    if (present) *present = object.isObject();
    return ze::Size(Json_getFloatRound2(object, "X", 0), Json_getFloatRound2(object, "Y", 0));
}

ze::Vec2 QXLayerJsonParse::parseJsonScale(const ze::JsonValue& object) {
    // A missing axis stays at 1, so a node given only "ScaleX" keeps its height.
    return ze::Vec2(Json_getFloatRound2(object, "ScaleX", 1), Json_getFloatRound2(object, "ScaleY", 1));
}

ze::Vec2 QXLayerJsonParse::parseJsonAnchorPoint(const ze::JsonValue& object) {
    // The keys are the same as for a scale but the default is 0, so the two readers cannot stand
    // in for each other.
    return ze::Vec2(Json_getFloatRound2(object, "ScaleX", 0), Json_getFloatRound2(object, "ScaleY", 0));
}

ze::Color3B QXLayerJsonParse::parseJsonColor(const ze::JsonValue& object) {
    // A missing channel counts as 255 by itself. Out-of-range values wrap instead of clamping: 256
    // gives 0, 300 gives 44 and -1 gives 255.
    return ze::Color3B(byteOf(object.getInt("R", 255)), byteOf(object.getInt("G", 255)),
                       byteOf(object.getInt("B", 255)));
}

std::string QXLayerJsonParse::parseJsonFilePath(const ze::JsonValue& object) { return object.getString("Path", ""); }

ze::BlendFunc QXLayerJsonParse::parseJsonBlendFunc(const ze::JsonValue& object) {
    ze::BlendFunc blend;
    // The factors fall back separately: an object with only "Src" still gets 771 as its
    // destination.
    blend.src = static_cast<uint32_t>(object.getInt("Src", 1));
    blend.dst = static_cast<uint32_t>(object.getInt("Dst", 771));
    return blend;
}

int QXLayerJsonParse::parseJsonTextHAlignment(const ze::JsonValue& object) {
    const char* value = object.getString("HorizontalAlignmentType", nullptr);
    if (!value) return 0;
    // An absent member has already answered 0, so any string other than the centre one means 2.
    return std::string(value) == "HT_Center" ? 1 : 2;
}

int QXLayerJsonParse::parseJsonTextVAlignment(const ze::JsonValue& object) {
    const char* value = object.getString("VerticalAlignmentType", nullptr);
    if (!value) return 0;
    return std::string(value) == "VT_Center" ? 1 : 2;
}

// --- Depth guard --------------------------------------------------------------------------

QXLayerJsonParse::NodeDepthScope::NodeDepthScope() {
    // Depth 0 means this scope opens a new outermost tree on the thread, so its first overrun may
    // be logged again.
    if (t_nodeDepth == 0) t_depthLogged = false;
    ++t_nodeDepth;
    // The level is counted before the test: level 256 is still read and level 257 is the first
    // refused.
    tooDeep_ = t_nodeDepth > kMaxNodeDepth;
    if (tooDeep_ && !t_depthLogged) {
        t_depthLogged = true;
        qxLog("QXLayerJson", "nodes nested too deeply, skipped");
    }
}

// Runs for refused levels too, because the constructor counted them. A scope must end on the
// thread that opened it, or both threads' depths drift.
QXLayerJsonParse::NodeDepthScope::~NodeDepthScope() { --t_nodeDepth; }
