#pragma once
// QXLayerJsonParse: the reading that the scene-document family shares. The
// document layer (QXLayerJson, which derives from this so that its readers
// answer these helpers under their own names, e.g.
// QXLayerJson2x::parseJsonPosition), the document timeline (QXActionTimeline)
// and the preloader's document scans (QXLayerJsonPreload) use it; it uses
// none of them.
//
// It holds the file and JSON helpers, the node kinds of both layouts, layout
// 1's option paths, layout 2's value readers and the guard against node trees
// nested too deeply. Everything here is static and may run on any thread (the
// depth guard counts per thread).

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "engine/base/Math.h"
#include "engine/data/Json.h"

// The kind of a scene-document node. Both layouts map their type names onto it.
enum class JsonNodeType {
    Unknown = 0,
    Layer = 1,
    Sprite = 2,
    Button = 3,
    Label = 4,
    Skeleton = 5,
    BMFontLabel = 6,
    ScrollView = 7,
    ListView = 8,
    PageView = 9,
    ImageView = 10,
    Particle = 11,
    LayerJson = 12,
    TileMap = 13,
};

class QXLayerJsonParse {
public:
    // ===== Files and JSON ================================================================

    // The key under which a document file is compared with others: its full
    // path, or the path as given when it is not found.
    static std::string documentKey(const std::string& path);
    // The whole file, found through the file utilities (search paths apply);
    // empty when missing.
    static std::string readJsonFileData(const std::string& path);
    // The parsed file, or null (with a log line) when missing or not JSON.
    static std::unique_ptr<ze::JsonDocument> readJsonFromFile(const std::string& path);
    // Releases a parsed file.
    static void disposeJson(std::unique_ptr<ze::JsonDocument>& root) { root.reset(); }
    // The root has a member "widgetTree" (compared without regard to case).
    static bool isJson1x(const ze::JsonValue& root);
    // The index-th element of an array or member value of an object; refers to
    // nothing past the end.
    static ze::JsonValue Json_getItemAt(const ze::JsonValue& array, int index) { return array.at(index); }
    // The default when the member is absent, else whether it is the literal true.
    static bool Json_getBool(const ze::JsonValue& object, const char* key, bool defaultValue) {
        return object.getBool(key, defaultValue);
    }

    // ===== Node kinds ====================================================================

    // Layout 1: the kind of a widget's (or its options') "classname".
    static JsonNodeType getLayout1NodeType(const ze::JsonValue& object);
    // Layout 2: the kind of a node object's "ctype".
    static JsonNodeType getLayout2NodeType(const ze::JsonValue& object);

    // ===== Layout 1 ======================================================================

    // options.key."path", or empty.
    static std::string getJsonOptionsPath(const ze::JsonValue& options, const char* key);

    // ===== Layout 2 value readers ========================================================

    // Truncated toward zero to hundredths: the number times 100 in single
    // precision, cut toward zero, divided by 100.
    // Inline, so that a literal key's length is known where it is written.
    static float Json_getFloatRound2(const ze::JsonValue& object, const char* key, float defaultValue) {
        // A parsed number is never NaN (a double beyond float's range becomes
        // an infinity), so NaN marks a member that is absent or no number.
        const float value = object.getFloat(key, std::numeric_limits<float>::quiet_NaN());
        if (std::isnan(value)) return defaultValue;
        return std::trunc(value * 100.0f) / 100.0f;
    }
    static ze::Vec2 parseJsonPosition(const ze::JsonValue& object);
    // present tells whether the object exists.
    static ze::Size parseJsonSize(const ze::JsonValue& object, bool* present = nullptr);
    static ze::Vec2 parseJsonScale(const ze::JsonValue& object);
    static ze::Vec2 parseJsonAnchorPoint(const ze::JsonValue& object);
    // Channels taken modulo 256; white when absent.
    static ze::Color3B parseJsonColor(const ze::JsonValue& object);
    // The "Path" of a file reference; empty when none.
    static std::string parseJsonFilePath(const ze::JsonValue& object);
    static ze::BlendFunc parseJsonBlendFunc(const ze::JsonValue& object);
    // 0 left, 1 centre, 2 right; 0 top, 1 centre, 2 bottom.
    static int parseJsonTextHAlignment(const ze::JsonValue& object);
    static int parseJsonTextVAlignment(const ze::JsonValue& object);

    // ===== Depth guard ===================================================================

    // Nodes nested deeper than this (counted across nested documents) are
    // skipped with their subtrees, with a log line: no editor writes such
    // trees, and reading them would exhaust the stack.
    static constexpr int kMaxNodeDepth = 256;

    // While alive, one level deeper in the node trees being read on this
    // thread; tooDeep() past kMaxNodeDepth (logged once per document tree).
    class NodeDepthScope {
    public:
        NodeDepthScope();
        ~NodeDepthScope();
        NodeDepthScope(const NodeDepthScope&) = delete;
        NodeDepthScope& operator=(const NodeDepthScope&) = delete;
        bool tooDeep() const { return tooDeep_; }

    private:
        bool tooDeep_ = false;
    };
};
