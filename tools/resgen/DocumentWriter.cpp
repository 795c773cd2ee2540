// Scene documents in the editor's two layouts.
#include <algorithm>
#include <cmath>
#include <set>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "tools/resgen/Descriptions.h"
#include "tools/resgen/Writers.h"

namespace zoo::resgen {

using rapidjson::Value;

namespace {

using Alloc = rapidjson::Document::AllocatorType;

// Turns one described document into JSON text for layout 1 or layout 2. writeDocument picks the
// layout and makes a Builder, whose document1 or document2 walks the node tree recursively through
// widget1 or node2 and adds the animation data. The Builder shares three things across these
// calls: the allocator behind its JSON values, the set of resource paths met on the way, and a
// flag that one bad option clears. Building goes on after a bad option so that later ones are
// reported too, but no text is then written. The text must be made while the Builder still exists.
const char* const kDefaultFont = "fonts/zoo.ttf";
const char* const kDefaultBitmapFont = "fonts/num.fnt";

// Indented by two spaces and closed with a newline: the form in which whole documents are written.
std::string toText(const Value& v) {
    rapidjson::StringBuffer buf;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buf);
    w.SetIndent(' ', 2);
    v.Accept(w);
    return std::string(buf.GetString(), buf.GetSize()) + "\n";
}

// One line without spaces, for JSON that is itself stored inside a JSON string, as the
// "customProperty" of a layout-1 skeleton is.
std::string toCompactText(const Value& v) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    v.Accept(w);
    return std::string(buf.GetString(), buf.GetSize());
}

// Holds references to the context and the document, so both must outlive it. Values returned by
// its methods keep memory from the allocator of `out` and must not be used after the Builder is
// gone.
class Builder {
public:
    Builder(WriteContext& ctx, const DocumentSpec& doc) : ctx_(ctx), doc_(doc) {}

    Alloc& a() { return out.GetAllocator(); }
    // Serves only as the owner of the allocator; the finished tree is a separate value returned by
    // document1 or document2.
    rapidjson::Document out;

    // Copies the text into the allocator, so temporaries can be passed. The explicit length keeps
    // the value independent of a terminating zero.
    Value s(const std::string& text) { return Value(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), a()); }
    // A number at document precision: documentNumber rounds to two decimals first. Whole results
    // are stored as integers, so 12.0 is printed as 12 and not as 12.0. The 1e12 limit keeps the
    // cast within the range of int64_t.
    Value n(double v) {
        double r = documentNumber(v);
        if (r == std::floor(r) && std::fabs(r) < 1e12) return Value(static_cast<int64_t>(r));
        return Value(r);
    }
    // The same integer shortcut without the rounding. Easing points need it, since two decimals
    // would change the curve; layout 1 uses it for its coordinates as well.
    Value raw(double v) {
        if (v == std::floor(v) && std::fabs(v) < 1e12) return Value(static_cast<int64_t>(v));
        return Value(v);
    }
    // AddMember moves the value: v is null afterwards, so a child must be filled completely before
    // it is put into its parent. The member is appended without a search for an equal key;
    // replacing is left to merge.
    void put(Value& obj, const char* key, Value& v) { obj.AddMember(Value(key, a()), v, a()); }
    // Lets temporaries be passed directly; inside, v is an lvalue again and is moved from in the
    // same way.
    void put(Value& obj, const char* key, Value&& v) { obj.AddMember(Value(key, a()), v, a()); }
    Value xy(const char* kx, double x, const char* ky, double y) {
        Value o(rapidjson::kObjectType);
        put(o, kx, n(x));
        put(o, ky, n(y));
        return o;
    }
    // Besides building the reference, notes the path in used_. Going through here is what brings a
    // path into the "UsedResources" of layout 2.
    Value file(const std::string& path) {
        used_.insert(path);
        Value o(rapidjson::kObjectType);
        put(o, "Type", s("Normal"));
        put(o, "Path", s(path));
        put(o, "Plist", s(""));
        return o;
    }
    Value colour(const Rgb& c, bool withAlpha = true) {
        Value o(rapidjson::kObjectType);
        if (withAlpha) put(o, "A", Value(255));
        put(o, "R", Value(c.r));
        put(o, "G", Value(c.g));
        put(o, "B", Value(c.b));
        return o;
    }
    // The raw keys of a "set" entry replace or join the object's members.
    void merge(Value& obj, const std::shared_ptr<rapidjson::Document>& set) {
        // The set lives in a document with its own allocator, so each value is copied deeply into
        // this one. Replacement is per top-level member: a "Size" in the set replaces the whole
        // "Size" object, not just the X or Y it names.
        if (!set) return;
        for (auto m = set->MemberBegin(); m != set->MemberEnd(); ++m) {
            Value copy(m->value, a());
            auto existing = obj.FindMember(m->name);
            if (existing != obj.MemberEnd())
                existing->value = copy;
            else
                obj.AddMember(Value(m->name, a()), copy, a());
        }
    }
    // Reports the message with the node's origin, kind and name, and marks the document as failed.
    // It returns false so that the option readers can pass the result straight on.
    bool fail(const NodeSpec& node, const std::string& message) {
        ctx_.fail(node.origin + " (" + node.kind + " " + node.name + ")", message);
        ok_ = false;
        return false;
    }
    // Needs exactly three numbers, as in "250,120,30"; fractions are cut off by the casts. On
    // failure the caller's colour keeps its previous value.
    bool rgb(const NodeSpec& node, const std::string& key, Rgb& out) {
        std::vector<double> v;
        if (!parseNumbers(node.opts.get(key), v) || v.size() != 3) return fail(node, "bad colour " + key + "=");
        out = Rgb{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])};
        return true;
    }
    // With `single`, one number stands for both values: "scale=1.5" gives x = 1.5 and y = 1.5.
    // Without it, the option must hold a pair.
    bool pair(const NodeSpec& node, const std::string& key, double& x, double& y, bool single = false) {
        if (parsePair(node.opts.get(key), x, y)) return true;
        if (single && parseNumber(node.opts.get(key), x)) {
            y = x;
            return true;
        }
        return fail(node, "bad value " + key + "=" + node.opts.get(key));
    }
    bool number(const NodeSpec& node, const std::string& key, double& v) {
        if (parseNumber(node.opts.get(key), v)) return true;
        return fail(node, "bad number " + key + "=" + node.opts.get(key));
    }
    bool integer(const NodeSpec& node, const std::string& key, int& v) {
        if (parseInt(node.opts.get(key), v)) return true;
        return fail(node, "bad whole number " + key + "=" + node.opts.get(key));
    }

    Value node2(const NodeSpec& node);
    Value document2();
    Value widget1(const NodeSpec& node, int z, bool sheetMode);
    Value document1();

    bool ok() const { return ok_; }

private:
    void generalOptions(const NodeSpec& node, Value& o);
    void layerOptions(const NodeSpec& node, Value& o);
    Value timelines2();
    Value frame2(const std::string& property, const FrameSpec& f);
    const NodeSpec* findNode(const std::vector<NodeSpec>& nodes, const std::string& name) const;

    WriteContext& ctx_;
    const DocumentSpec& doc_;
    // Ordered and free of duplicates, so the list written from it does not depend on the order in
    // which nodes are visited.
    std::set<std::string> used_;
    // Only ever goes from true to false; writeDocument reads it once the whole tree is built.
    bool ok_ = true;
};

// Kinds for which layout 2 writes a (0.5, 0.5) anchor when the description gives none. Kinds
// outside this list get the key only when "anchor" is given.
bool usesCentredAnchor(const std::string& kind) {
    return kind == "Sprite" || kind == "KVSprite" || kind == "ImageView" || kind == "Button" || kind == "Skel" ||
           kind == "Label" || kind == "BMLabel";
}

// Kinds that node2 passes to layerOptions, which handles their size, clipping and background.
bool isLayerKind(const std::string& kind) {
    return kind == "Layer" || kind == "Marker" || kind == "Panel" || kind == "Node" || kind == "ScrollView" ||
           kind == "VList" || kind == "HList" || kind == "PageView";
}

// The layer kinds that clip their content by default in layout 2; each must also be in
// isLayerKind, because layerOptions is what looks at this.
bool isScrollKind(const std::string& kind) {
    return kind == "ScrollView" || kind == "VList" || kind == "HList" || kind == "PageView";
}

// Options common to all layout-2 nodes, called by node2 after the members specific to the kind. An
// option that does not parse is reported and its key left out.
void Builder::generalOptions(const NodeSpec& node, Value& o) {
    if (node.opts.has("tag")) {
        int tag = 0;
        if (integer(node, "tag", tag)) put(o, "Tag", Value(tag));
    }
    // Zero means that the node has no action tag. Timelines name their target by this number.
    if (node.actionTag != 0) put(o, "ActionTag", Value(node.actionTag));
    // Anchor: (0.5, 0.5) for pictures, labels and skeletons, (0, 0) (absent)
    // for layers unless given; "anchor=none" leaves the key out.
    std::string anchor = node.opts.get("anchor");
    if (anchor != "none") {
        double ax = 0.5, ay = 0.5;
        bool write = usesCentredAnchor(node.kind);
        // A given anchor replaces the default of the kind: "anchor=0,1" writes ScaleX 0 and ScaleY
        // 1 even for a layer. If the pair is bad, write becomes false and no anchor is put.
        if (!anchor.empty()) write = pair(node, "anchor", ax, ay);
        if (write) put(o, "AnchorPoint", xy("ScaleX", ax, "ScaleY", ay));
    }
    if (node.hasPos) put(o, "Position", xy("X", node.x, "Y", node.y));
    if (node.opts.has("scale")) {
        double sx = 1, sy = 1;
        if (pair(node, "scale", sx, sy, true)) put(o, "Scale", xy("ScaleX", sx, "ScaleY", sy));
    }
    if (node.opts.has("rotation")) {
        double r = 0;
        if (number(node, "rotation", r)) put(o, "Rotation", n(r));
    }
    // "Rotation" alone turns nothing: the skews carry the angle.
    if (node.opts.has("rot")) {
        double r = 0;
        if (number(node, "rot", r)) {
            put(o, "RotationSkewX", n(r));
            put(o, "RotationSkewY", n(r));
        }
    }
    // Two separate angles, where "rot" puts the same angle into both keys.
    if (node.opts.has("skew")) {
        double x = 0, y = 0;
        if (pair(node, "skew", x, y)) {
            put(o, "RotationSkewX", n(x));
            put(o, "RotationSkewY", n(y));
        }
    }
    if (node.opts.has("color")) {
        Rgb c;
        if (rgb(node, "color", c)) put(o, "CColor", colour(c));
    }
    if (node.opts.has("alpha")) {
        int alpha = 255;
        if (integer(node, "alpha", alpha)) put(o, "Alpha", Value(alpha));
    }
    // Presence alone counts for flags such as this one: whatever value "hidden" carries, the node
    // is written as invisible.
    if (node.opts.has("hidden")) put(o, "VisibleForFrame", Value(false));
    if (node.opts.has("user")) put(o, "UserData", s(node.opts.get("user")));
    // A bare "click" uses the node's own name as the callback name.
    if (node.opts.has("click")) put(o, "CallBackName", s(node.opts.get("click").empty() ? node.name : node.opts.get("click")));
}

void Builder::layerOptions(const NodeSpec& node, Value& o) {
    if (node.hasSize) put(o, "Size", xy("X", node.w, "Y", node.h));
    // Scroll kinds clip unless "noclip" is given, other layers only with "clip". If both options
    // are present, "clip" wins. The key is written only when true.
    bool clip = node.opts.has("clip") || (isScrollKind(node.kind) && !node.opts.has("noclip"));
    if (clip) put(o, "ClipAble", Value(true));
    if (node.opts.has("bg")) {
        Rgb c;
        if (rgb(node, "bg", c)) {
            // The index tells which fill applies: 1 goes with "SingleColor", 2 with the
            // "FirstColor" and "EndColor" of a gradient.
            put(o, "ComboBoxIndex", Value(1));
            put(o, "SingleColor", colour(c));
        }
    }
    if (node.opts.has("gradient")) {
        auto parts = split(node.opts.get("gradient"), ':');
        std::vector<double> a, b;
        // The count of parts is tested first, so parts[0] and parts[1] are read only when both
        // exist. "255,0,0:0,0,255" gives a = {255, 0, 0} and b = {0, 0, 255}.
        if (parts.size() != 2 || !parseNumbers(parts[0], a) || !parseNumbers(parts[1], b) || a.size() != 3 ||
            b.size() != 3) {
            fail(node, "gradient=r,g,b:r,g,b");
        } else {
            put(o, "ComboBoxIndex", Value(2));
            put(o, "FirstColor", colour(Rgb{int(a[0]), int(a[1]), int(a[2])}));
            put(o, "EndColor", colour(Rgb{int(b[0]), int(b[1]), int(b[2])}));
            put(o, "ColorVector", xy("ScaleX", 0, "ScaleY", 1));
        }
    }
    if (node.opts.has("bgalpha")) {
        int alpha = 255;
        if (integer(node, "bgalpha", alpha)) put(o, "BackColorAlpha", Value(alpha));
    }
    if (node.opts.has("img")) put(o, "FileData", file(node.opts.get("img")));
}

// Shared by ImageView and Button in layout 2. The four numbers are origin and then size:
// "10,12,20,24" gives origin (10, 12), width 20 and height 24, unrounded. Any other count of
// numbers fails the document.
void scale9(Builder& b, const NodeSpec& node, Value& o) {
    if (!node.opts.has("scale9")) return;
    std::vector<double> v;
    if (!parseNumbers(node.opts.get("scale9"), v) || v.size() != 4) {
        b.fail(node, "scale9=x,y,w,h");
        return;
    }
    b.put(o, "Scale9Enable", Value(true));
    b.put(o, "Scale9OriginX", b.raw(v[0]));
    b.put(o, "Scale9OriginY", b.raw(v[1]));
    b.put(o, "Scale9Width", b.raw(v[2]));
    b.put(o, "Scale9Height", b.raw(v[3]));
}

// Builds one layout-2 node and, by recursion, its children. The order is: members of the kind,
// general options, children, "ctype", and last the raw "set" keys. A kind without a branch here,
// such as Raw, gets its name, general options, children, type and set only.
Value Builder::node2(const NodeSpec& node) {
    Value o(rapidjson::kObjectType);
    put(o, "Name", s(node.name));
    const std::string& k = node.kind;
    if (isLayerKind(k)) {
        layerOptions(node, o);
        // The direction keys differ by kind: a VList is always marked vertical, a PageView only on
        // request, and an HList gets no key. A ScrollView uses another key and writes it in both
        // cases.
        if (k == "VList") put(o, "DirectionType", s("Vertical"));
        if (k == "PageView" && node.opts.has("vertical")) put(o, "DirectionType", s("Vertical"));
        if (k == "ScrollView") put(o, "ScrollDirectionType", s(node.opts.has("vertical") ? "Vertical" : "Horizontal"));
    } else if (k == "Sprite" || k == "KVSprite" || k == "ImageView") {
        if (node.opts.has("img")) put(o, "FileData", file(node.opts.get("img")));
        // Only ImageView carries a size among the three picture kinds; a size given to a Sprite or
        // KVSprite is not written.
        if (k == "ImageView" && node.hasSize) put(o, "Size", xy("X", node.w, "Y", node.h));
        if (node.opts.has("flipx")) put(o, "FlipX", Value(true));
        if (node.opts.has("flipy")) put(o, "FlipY", Value(true));
        if (node.opts.has("blend")) {
            double src = 1, dst = 771;
            if (pair(node, "blend", src, dst)) {
                Value b(rapidjson::kObjectType);
                put(b, "Src", raw(src));
                put(b, "Dst", raw(dst));
                put(o, "BlendFunc", b);
            }
        }
        if (k == "ImageView") scale9(*this, node, o);
    } else if (k == "Button") {
        if (node.opts.has("img")) put(o, "NormalFileData", file(node.opts.get("img")));
        if (node.opts.has("pressed")) put(o, "PressedFileData", file(node.opts.get("pressed")));
        if (node.opts.has("disabled")) put(o, "DisabledFileData", file(node.opts.get("disabled")));
        // Font, font size and text colour are written only along with a text, so these options
        // have no effect on a button without one. The default font joins the used resources here
        // too.
        if (node.opts.has("text")) {
            put(o, "ButtonText", s(node.opts.get("text")));
            put(o, "FontResource", file(node.opts.get("font", kDefaultFont)));
            int size = 24;
            if (node.opts.has("fontsize")) integer(node, "fontsize", size);
            put(o, "FontSize", Value(size));
            Rgb c{250, 250, 250};
            if (node.opts.has("textcolor")) rgb(node, "textcolor", c);
            put(o, "TextColor", colour(c));
        }
        if (node.opts.has("off")) put(o, "DisplayState", Value(false));
        scale9(*this, node, o);
    } else if (k == "Label") {
        // "font=none": the system font (no "FontResource").
        if (node.opts.get("font") != "none") put(o, "FontResource", file(node.opts.get("font", kDefaultFont)));
        int size = 24;
        if (node.opts.has("fontsize")) integer(node, "fontsize", size);
        put(o, "FontSize", Value(size));
        if (node.opts.has("text")) put(o, "LabelText", s(node.opts.get("text")));
        std::string h = node.opts.get("halign"), v = node.opts.get("valign");
        // One word for both axes, taking precedence over "halign" and "valign". Of the words
        // accepted below, only "center" is valid for both.
        if (node.opts.has("align")) h = v = node.opts.get("align", "center");
        // Left and top are expressed by leaving the key out, which is why only the other two words
        // of each axis write something.
        if (h == "center") put(o, "HorizontalAlignmentType", s("HT_Center"));
        if (h == "right") put(o, "HorizontalAlignmentType", s("HT_Right"));
        if (v == "center") put(o, "VerticalAlignmentType", s("VT_Center"));
        if (v == "bottom") put(o, "VerticalAlignmentType", s("VT_Bottom"));
        if (!h.empty() && h != "center" && h != "right" && h != "left") fail(node, "halign is left, center or right");
        if (!v.empty() && v != "center" && v != "bottom" && v != "top") fail(node, "valign is top, center or bottom");
        // The flag goes with the size: a label without a described size gets neither key.
        if (node.hasSize) {
            put(o, "IsCustomSize", Value(true));
            put(o, "Size", xy("X", node.w, "Y", node.h));
        }
    } else if (k == "BMLabel") {
        put(o, "LabelBMFontFile_CNB", file(node.opts.get("fnt", kDefaultBitmapFont)));
        put(o, "LabelText", s(node.opts.get("text", "0")));
    } else if (k == "Skel") {
        const std::string skel = node.opts.get("file");
        put(o, "JsonFile", file(skel));
        // The atlas is not named in the node but is needed with the skeleton, so its path is
        // derived and listed too: "a/b.json" adds "a/b.atlas".
        used_.insert(replaceFirst(skel, ".json", ".atlas"));
        if (node.opts.has("skin")) put(o, "Skin", s(node.opts.get("skin")));
        if (node.opts.has("anim")) {
            put(o, "Animation", s(node.opts.get("anim")));
            // Both switches are on unless the option is exactly "false", and both are written only
            // when an animation is named.
            put(o, "AutoPlay", Value(node.opts.get("autoplay", "true") != "false"));
            put(o, "Loop", Value(node.opts.get("loop", "true") != "false"));
        }
    } else if (k == "Particle" || k == "Project" || k == "TileMap") {
        put(o, "FileData", file(node.opts.get("file")));
        if (k == "Particle" && node.opts.has("blend")) {
            double src = 1, dst = 771;
            if (pair(node, "blend", src, dst)) {
                Value b(rapidjson::kObjectType);
                put(b, "Src", raw(src));
                put(b, "Dst", raw(dst));
                put(o, "BlendFunc", b);
            }
        }
    }
    generalOptions(node, o);
    if (!node.children.empty()) {
        Value children(rapidjson::kArrayType);
        for (const NodeSpec& c : node.children) children.PushBack(node2(c), a());
        put(o, "Children", children);
    }
    put(o, "ctype", s(node.ctype));
    // Has to stay after all other puts: only then can a "set" entry replace what was computed
    // above, including "ctype".
    merge(o, node.set);
    return o;
}

// One key frame of a layout-2 timeline. The value arrives as text, and the property decides both
// how it is parsed and which "ctype" the frame gets. Generated and described timelines both come
// through here.
Value Builder::frame2(const std::string& property, const FrameSpec& f) {
    Value o(rapidjson::kObjectType);
    put(o, "FrameIndex", Value(f.index));
    put(o, "Tween", Value(f.tween));
    const char* ctype = "FrameData";
    double x = 0, y = 0;
    if (property == "Position" || property == "Scale" || property == "AnchorPoint" || property == "RotationSkew") {
        parsePair(f.value, x, y);
        put(o, "X", n(x));
        put(o, "Y", n(y));
        // Position alone uses the point type; Scale, AnchorPoint and RotationSkew share the scale
        // type.
        ctype = property == "Position" ? "PointFrameData" : "ScaleValueFrameData";
    } else if (property == "VisibleForFrame") {
        // Only the exact text "true" shows the node; every other text gives false.
        put(o, "Value", Value(f.value == "true"));
        ctype = "BoolFrameData";
    } else if (property == "Alpha" || property == "ZOrder") {
        int v = 0;
        parseInt(f.value, v);
        put(o, "Value", Value(v));
        ctype = "IntFrameData";
    } else if (property == "CColor") {
        std::vector<double> c;
        parseNumbers(f.value, c);
        // Guarantees three channels before they are indexed: missing ones become 255, so "200,100"
        // gives (200, 100, 255), and surplus ones are dropped.
        c.resize(3, 255);
        put(o, "Color", colour(Rgb{int(c[0]), int(c[1]), int(c[2])}));
        ctype = "ColorFrameData";
    } else if (property == "FrameEvent") {
        put(o, "Value", s(f.value));
        ctype = "EventFrameData";
    } else if (property == "FileData") {
        // Uses file, so a texture that appears only in a key frame is listed among the used
        // resources as well.
        put(o, "TextureFile", file(f.value));
        ctype = "TextureFrameData";
    } else if (property == "ActionValue") {
        // "loop:name", "once:name" or "single:index".
        size_t colon = f.value.find(':');
        // Without a colon the whole text is the kind and arg is empty: "loop" plays all animations
        // in a loop. "loop:walk" loops walk, and "single:3" shows frame 3. A kind other than
        // "single" or "loop" is played once.
        std::string kind = f.value.substr(0, colon), arg = colon == std::string::npos ? "" : f.value.substr(colon + 1);
        if (kind == "single") {
            int index = 0;
            parseInt(arg, index);
            put(o, "InnerActionType", s("SingleFrame"));
            put(o, "SingleFrameIndex", Value(index));
        } else {
            put(o, "InnerActionType", s(kind == "loop" ? "LoopAction" : "NoLoopAction"));
            put(o, "CurrentAniamtionName", s(arg.empty() ? "-- ALL --" : arg));
            put(o, "SingleFrameIndex", Value(0));
        }
        ctype = "InnerActionFrameData";
    } else {
        // Properties without a branch keep their value as plain text, under the general
        // "FrameData" type.
        put(o, "Value", s(f.value));
    }
    if (f.hasEase) {
        Value e(rapidjson::kObjectType);
        put(e, "Type", Value(f.easeType));
        if (!f.points.empty()) {
            // Four numbers are the inner control points of one cubic from
            // (0, 0) to (1, 1); more are the whole flattened point list.
            std::vector<double> pts = f.points;
            if (pts.size() == 4) {
                pts.insert(pts.begin(), {0.0, 0.0});
                pts.insert(pts.end(), {1.0, 1.0});
            }
            Value list(rapidjson::kArrayType);
            // Takes the numbers in twos. The four numbers 0.25, 0.1, 0.25, 1 have become (0, 0),
            // (0.25, 0.1), (0.25, 1), (1, 1) by now. The bound i + 1 keeps the read of Y inside
            // the list when the count is odd.
            for (size_t i = 0; i + 1 < pts.size(); i += 2) {
                Value p(rapidjson::kObjectType);
                put(p, "X", raw(pts[i]));
                put(p, "Y", raw(pts[i + 1]));
                list.PushBack(p, a());
            }
            put(e, "Points", list);
        }
        put(o, "EasingData", e);
    }
    put(o, "ctype", s(ctype));
    return o;
}

// Collects the generated timelines first and the described ones after them. All generated ranges
// share one Scale and one FrameEvent timeline, so their frames are gathered over the whole loop
// before either is added.
Value Builder::timelines2() {
    Value list(rapidjson::kArrayType);
    // Takes the frames by value and moves them into the timeline, so callers hand their array over
    // and do not use it again.
    auto timeline = [&](int tag, const std::string& property, Value frames) {
        Value t(rapidjson::kObjectType);
        put(t, "ActionTag", Value(tag));
        put(t, "Property", s(property));
        put(t, "Frames", frames);
        put(t, "ctype", s("TimelineData"));
        list.PushBack(t, a());
    };
    bool generated = false;
    Value scale(rapidjson::kArrayType), events(rapidjson::kArrayType);
    for (const RangeSpec& r : doc_.ranges) {
        if (!r.generated) continue;
        generated = true;
        // A cosmetic pulse: (1, 1), (1.1, 1.1), (1, 1); both values on every
        // frame, since a missing one reads as 0.
        const int mid = (r.start + r.end) / 2;
        for (auto [index, v] : {std::pair<int, const char*>{r.start, "1,1"}, {mid, "1.1,1.1"}, {r.end, "1,1"}}) {
            FrameSpec f;
            f.index = index;
            f.value = v;
            scale.PushBack(frame2("Scale", f), a());
        }
        // Sound keys right after the start, awaited texts one frame before the end.
        std::vector<std::pair<int, std::string>> placed;
        // Two cursors move towards each other. For start 10, end 20 and the events "a:1", "x",
        // "b:2", "y", the ones with a colon take frames 11 and 12, while x takes 19 and y takes
        // 18. Of the awaited texts, the first listed therefore lies latest.
        int soundAt = r.start + 1, awaitAt = r.end - 1;
        for (const std::string& e : r.events) {
            if (e.find(':') != std::string::npos)
                placed.emplace_back(soundAt++, e);
            else
                placed.emplace_back(awaitAt--, e);
        }
        // Each cursor stands one step past its last placed event, so cursors that have just
        // crossed by one still mean distinct frames. From 0 to 3, frames 1 and 2 are free: two
        // events fit, a third fails. A range whose end equals its start fails even with no events.
        if (soundAt > awaitAt + 1) {
            ctx_.fail(doc_.origin, "range \"" + r.name + "\" is too short for its events");
            ok_ = false;
        }
        // Awaited texts were placed backwards, so sorting is needed to put the frames in ascending
        // order. Within a range that passed the check no two frames are equal, so the order is
        // unambiguous.
        std::sort(placed.begin(), placed.end(),
                  [](const auto& x, const auto& y) { return x.first < y.first; });
        for (const auto& p : placed) {
            FrameSpec f;
            f.index = p.first;
            f.value = p.second;
            events.PushBack(frame2("FrameEvent", f), a());
        }
    }
    if (generated) {
        timeline(9001, "Scale", std::move(scale));
        // The Scale timeline is written for any generated range, the event timeline only when some
        // range has events.
        if (!events.Empty()) timeline(9001, "FrameEvent", std::move(events));
    }
    for (const TimelineSpec& t : doc_.timelines) {
        Value frames(rapidjson::kArrayType);
        for (const FrameSpec& f : t.frames) frames.PushBack(frame2(t.property, f), a());
        timeline(t.tag, t.property, std::move(frames));
    }
    return list;
}

// Wraps the node tree in the layout-2 envelope. A document without duration, ranges and timelines
// gets neither "Animation" nor "AnimationList"; any one of the three brings in both.
Value Builder::document2() {
    Value root(rapidjson::kObjectType);
    Value object(rapidjson::kObjectType);
    put(object, "Name", s(doc_.rootName));
    put(object, "Size", xy("X", doc_.width, "Y", doc_.height));
    Value children(rapidjson::kArrayType);
    for (const NodeSpec& c : doc_.nodes) children.PushBack(node2(c), a());
    if (!children.Empty()) put(object, "Children", children);
    put(object, "ctype", s("LayerObjectData"));

    Value body(rapidjson::kObjectType);
    if (doc_.duration > 0 || !doc_.ranges.empty() || !doc_.timelines.empty()) {
        Value anim(rapidjson::kObjectType);
        put(anim, "Duration", Value(doc_.duration));
        put(anim, "Speed", raw(doc_.speed));
        put(anim, "Timelines", timelines2());
        put(anim, "ctype", s("TimelineActionData"));
        put(body, "Animation", anim);
        Value list(rapidjson::kArrayType);
        // Lists all ranges, described as well as generated; only the generated ones also gain
        // frames in timelines2.
        for (const RangeSpec& r : doc_.ranges) {
            Value e(rapidjson::kObjectType);
            put(e, "Name", s(r.name));
            put(e, "StartIndex", Value(r.start));
            put(e, "EndIndex", Value(r.end));
            put(e, "ctype", s("AnimationInfoData"));
            list.PushBack(e, a());
        }
        put(body, "AnimationList", list);
    }
    put(body, "ObjectData", object);
    // Must come after the nodes and the timelines are built, since both add paths to used_ while
    // they are being built. Read earlier, the list would lack them.
    Value usedList(rapidjson::kArrayType);
    for (const std::string& u : used_) usedList.PushBack(s(u), a());
    put(body, "UsedResources", usedList);

    Value content(rapidjson::kObjectType);
    put(content, "Content", body);
    put(content, "ctype", s("GameProjectContent"));
    put(root, "ID", s(baseNameOf(doc_.path)));
    put(root, "Version", s("3.10.0.0"));
    put(root, "Name", s(baseNameOf(doc_.path)));
    put(root, "Content", content);
    put(root, "Type", s("Layer"));
    return root;
}

// --- Layout 1 ------------------------------------------------------------------------------

std::string classnameOf(const NodeSpec& node) {
    // Several kinds share one layout-1 class, and widget1 chooses its branches mostly by that
    // class. Raw passes its own type through, so a Raw node whose type is "Button" is treated as a
    // button. An empty result, as for Particle, Project or TileMap, makes widget1 fail the
    // document.
    const std::string& k = node.kind;
    if (k == "Layer" || k == "Marker" || k == "Panel" || k == "Node") return "Panel";
    if (k == "Sprite" || k == "KVSprite" || k == "ImageView") return "ImageView";
    if (k == "Button") return "Button";
    if (k == "Label") return "Label";
    if (k == "BMLabel") return "LabelBMFont";
    if (k == "Skel") return "KVSpineView";
    if (k == "ScrollView") return "ScrollView";
    if (k == "VList" || k == "HList") return "ListView";
    if (k == "PageView") return "PageView";
    if (k == "Raw") return node.ctype;
    return std::string();
}

// Depth first, a node before its children, and the first match wins when names repeat. The pointer
// leads into the document's own tree; null means that no node has the name.
const NodeSpec* Builder::findNode(const std::vector<NodeSpec>& nodes, const std::string& name) const {
    for (const NodeSpec& n : nodes) {
        if (n.name == name) return &n;
        if (const NodeSpec* c = findNode(n.children, name)) return c;
    }
    return nullptr;
}

// Builds one layout-1 widget: an outer object with class and children, and an "options" object
// with everything else. z is the position among the siblings, and sheetMode tells whether pictures
// are sheet frames. Unlike layout 2, most options are written even when not given, with their
// defaults.
Value Builder::widget1(const NodeSpec& node, int z, bool sheetMode) {
    Value w(rapidjson::kObjectType);
    Value o(rapidjson::kObjectType);
    const std::string cls = classnameOf(node);
    if (cls.empty()) fail(node, "has no layout-1 form");
    const std::string& k = node.kind;
    put(o, "classname", s(cls));
    put(o, "name", s(node.name));
    int zorder = z;
    // An explicit "z" replaces the sibling position; the numbering of the other siblings does not
    // shift.
    if (node.opts.has("z")) integer(node, "z", zorder);
    put(o, "ZOrder", Value(zorder));
    put(o, "x", raw(node.x));
    put(o, "y", raw(node.y));
    double sx = 1, sy = 1;
    if (node.opts.has("scale")) pair(node, "scale", sx, sy, true);
    put(o, "scaleX", raw(sx));
    put(o, "scaleY", raw(sy));
    // In this layout every kind defaults to a centred anchor, panels included, and the default is
    // written out. Only "anchor=none" omits the keys.
    double ax = 0.5, ay = 0.5;
    if (node.opts.has("anchor") && node.opts.get("anchor") != "none") pair(node, "anchor", ax, ay);
    if (node.opts.get("anchor") != "none") {
        put(o, "anchorPointX", raw(ax));
        put(o, "anchorPointY", raw(ay));
    }
    double rot = 0;
    // There is a single angle here, so both options feed it; "rotation" is read second and wins
    // when both are given.
    if (node.opts.has("rot")) number(node, "rot", rot);
    if (node.opts.has("rotation")) number(node, "rotation", rot);
    put(o, "rotation", raw(rot));
    if (node.opts.has("tag")) {
        int tag = 0;
        integer(node, "tag", tag);
        put(o, "tag", Value(tag));
    }
    put(o, "visible", Value(!node.opts.has("hidden")));
    // Without a described size the widget is told to ignore its size, and width and height are
    // written as 0.
    put(o, "ignoreSize", Value(!node.hasSize));
    put(o, "width", raw(node.hasSize ? node.w : 0));
    put(o, "height", raw(node.hasSize ? node.h : 0));
    // A frame reference names an entry in a texture sheet (type 1), not a file (type 0), so its
    // path is kept out of used_.
    auto fileRef = [&](const std::string& path, bool frame) {
        if (!frame) used_.insert(path);
        Value r(rapidjson::kObjectType);
        put(r, "path", s(path));
        put(r, "plist", s(""));
        put(r, "resourceType", Value(frame ? 1 : 0));
        return r;
    };
    // Colour and opacity for the pictures, buttons and both label kinds. All four values are
    // written each time; opacity is 255 unless "alpha" is given.
    auto colours = [&]() {
        Rgb c;
        if (node.opts.has("color")) rgb(node, "color", c);
        put(o, "colorR", Value(c.r));
        put(o, "colorG", Value(c.g));
        put(o, "colorB", Value(c.b));
        int alpha = 255;
        if (node.opts.has("alpha")) integer(node, "alpha", alpha);
        put(o, "opacity", Value(alpha));
    };
    if (cls == "Panel") {
        put(o, "clipAble", Value(node.opts.has("clip")));
    } else if (cls == "ImageView" || cls == "Button") {
        if (cls == "ImageView" && node.opts.has("img")) put(o, "fileNameData", fileRef(node.opts.get("img"), sheetMode));
        if (cls == "Button") {
            if (node.opts.has("img")) put(o, "normalData", fileRef(node.opts.get("img"), sheetMode));
            if (node.opts.has("pressed")) put(o, "pressedData", fileRef(node.opts.get("pressed"), sheetMode));
            if (node.opts.has("disabled")) put(o, "disabledData", fileRef(node.opts.get("disabled"), sheetMode));
            if (node.opts.has("text")) {
                put(o, "text", s(node.opts.get("text")));
                const std::string font = node.opts.get("font", kDefaultFont);
                used_.insert(font);
                put(o, "fontName", s(font));
                int size = 24;
                if (node.opts.has("fontsize")) integer(node, "fontsize", size);
                put(o, "fontSize", Value(size));
                Rgb c{250, 250, 250};
                if (node.opts.has("textcolor")) rgb(node, "textcolor", c);
                put(o, "textColorR", Value(c.r));
                put(o, "textColorG", Value(c.g));
                put(o, "textColorB", Value(c.b));
            }
        }
        colours();
        put(o, "flipX", Value(node.opts.has("flipx")));
        put(o, "flipY", Value(node.opts.has("flipy")));
    } else if (cls == "Label") {
        if (node.opts.has("text")) put(o, "text", s(node.opts.get("text")));
        int size = 24;
        if (node.opts.has("fontsize")) integer(node, "fontsize", size);
        put(o, "fontSize", Value(size));
        const std::string font = node.opts.get("font", kDefaultFont);
        if (font != "none") {
            used_.insert(font);
            put(o, "fontName", s(font));
        }
        // Left, top and an empty word give 0, center gives 1, right and bottom give 2, so one
        // function serves both axes.
        auto alignment = [&](const std::string& v) { return v == "center" ? 1 : v == "right" || v == "bottom" ? 2 : 0; };
        std::string h = node.opts.get("halign"), v = node.opts.get("valign");
        if (node.opts.has("align")) h = v = node.opts.get("align", "center");
        put(o, "hAlignment", Value(alignment(h)));
        put(o, "vAlignment", Value(alignment(v)));
        put(o, "areaWidth", raw(node.hasSize ? node.w : 0));
        put(o, "areaHeight", raw(node.hasSize ? node.h : 0));
        colours();
    } else if (cls == "LabelBMFont") {
        const std::string fnt = node.opts.get("fnt", kDefaultBitmapFont);
        // Passes false even in sheet mode: the bitmap font is referenced as a file of its own and
        // not as a frame.
        put(o, "fileNameData", fileRef(fnt, false));
        put(o, "text", s(node.opts.get("text", "0")));
        colours();
    } else if (cls == "KVSpineView") {
        const std::string skel = node.opts.get("file");
        used_.insert(skel);
        used_.insert(replaceFirst(skel, ".json", ".atlas"));
        Value p(rapidjson::kObjectType);
        put(p, "JsonFile", s(skel));
        put(p, "AtlasFile", s(replaceFirst(skel, ".json", ".atlas")));
        if (node.opts.has("skin")) put(p, "Skin", s(node.opts.get("skin")));
        if (node.opts.has("anim")) put(p, "Animation", s(node.opts.get("anim")));
        put(p, "AniLoop", Value(node.opts.get("loop", "true") != "false"));
        // The skeleton settings are nested as text: p is serialised first and the result stored as
        // one string member, whose quotes are escaped when the document is written.
        put(o, "customProperty", s(toCompactText(p)));
    } else if (cls == "ScrollView" || cls == "ListView" || cls == "PageView") {
        bool vertical = k == "VList" || node.opts.has("vertical");
        put(o, "direction", Value(vertical ? 1 : 2));
        put(o, "editorClipAble", Value(!node.opts.has("noclip")));
    }
    // Applies to the options object only, and must run before that object is moved into the widget
    // below.
    merge(o, node.set);
    put(w, "classname", s(cls));
    put(w, "name", Value());
    Value children(rapidjson::kArrayType);
    int index = 0;
    // Children are numbered 0, 1, 2 in described order, which is their stacking order unless a "z"
    // says otherwise.
    for (const NodeSpec& c : node.children) children.PushBack(widget1(c, index++, sheetMode), a());
    put(w, "children", children);
    put(w, "options", o);
    return w;
}

// Writes the animations first, then the document settings, then the widget tree under a root panel
// made here.
Value Builder::document1() {
    // Pictures count as sheet frames only if the document lists texture sheets and has one PNG for
    // each; with two textures and one PNG they stay files.
    const bool sheetMode = !doc_.textures.empty() && doc_.textures.size() == doc_.texturesPng.size();
    Value root(rapidjson::kObjectType);
    Value anim(rapidjson::kObjectType);
    Value actions(rapidjson::kArrayType);
    for (const Anim1Spec& spec : doc_.animations1) {
        Value e(rapidjson::kObjectType);
        put(e, "name", s(spec.name));
        put(e, "loop", Value(spec.loop));
        put(e, "unittime", raw(spec.unit));
        Value nodes(rapidjson::kArrayType);
        for (const Anim1Node& an : spec.nodes) {
            // Needed only for the position fallback below. If no node has that name, node is null
            // and a missing position becomes 0.
            const NodeSpec* node = findNode(doc_.nodes, an.node);
            Value ne(rapidjson::kObjectType);
            put(ne, "name", s(an.node));
            put(ne, "ActionTag", Value(an.tag));
            Value frames(rapidjson::kArrayType);
            for (const Anim1Frame& f : an.frames) {
                // Every key frame drives all four values: those not given keep the node's own.
                Value fr(rapidjson::kObjectType);
                put(fr, "frameid", Value(f.id));
                put(fr, "positionx", raw(f.hasPos ? f.x : node ? node->x : 0));
                put(fr, "positiony", raw(f.hasPos ? f.y : node ? node->y : 0));
                put(fr, "rotation", raw(f.rotation));
                put(fr, "scalex", raw(f.scaleX));
                put(fr, "scaley", raw(f.scaleY));
                put(fr, "opacity", Value(f.opacity));
                put(fr, "tweenType", Value(f.tween));
                frames.PushBack(fr, a());
            }
            put(ne, "actionframelist", frames);
            nodes.PushBack(ne, a());
        }
        put(e, "actionnodelist", nodes);
        actions.PushBack(e, a());
    }
    put(anim, "actionlist", actions);
    put(anim, "classname", Value());
    put(anim, "name", s("AnimationManager"));
    put(root, "animation", anim);
    put(root, "dataScale", Value(1));
    put(root, "designHeight", raw(doc_.height));
    put(root, "designWidth", raw(doc_.width));
    Value textures(rapidjson::kArrayType), pngs(rapidjson::kArrayType);
    for (const std::string& t : doc_.textures) textures.PushBack(s(t), a());
    for (const std::string& t : doc_.texturesPng) pngs.PushBack(s(t), a());
    put(root, "textures", textures);
    put(root, "texturesPng", pngs);
    put(root, "version", s("1.6.0.0"));

    // The root panel: the document's own size, anchor (0, 0) at the origin.
    NodeSpec rootNode;
    rootNode.kind = "Panel";
    rootNode.name = doc_.rootName;
    rootNode.hasSize = true;
    rootNode.w = doc_.width;
    rootNode.h = doc_.height;
    // Needed because widget1 would otherwise centre the panel's anchor.
    rootNode.opts.values["anchor"] = "0,0";
    // Copies the tree, since the described document is read-only here. The document's nodes become
    // children of the panel and are numbered from 0.
    rootNode.children = doc_.nodes;
    rootNode.origin = doc_.origin;
    put(root, "widgetTree", widget1(rootNode, 0, sheetMode));
    return root;
}

} // namespace

// Rounds to two decimals and then makes sure that a reader who multiplies by 100 in float and cuts
// off the fraction gets the same hundredths. For 1.05 the float product is just under 105 and is
// cut to 104, so 1.051 is returned, which gives 105.
double documentNumber(double v) {
    double r = std::round(v * 100.0) / 100.0;
    // Whole numbers need no check and leave here without a nudge.
    if (r == std::floor(r)) return r;
    const long long want = std::llround(r * 100.0);
    const float scaled = static_cast<float>(r) * 100.0f;
    const long long got = static_cast<long long>(std::trunc(scaled));
    // The nudge points away from zero, because truncation goes towards it: -1.05 becomes -1.051. A
    // thousandth is too little to reach the next hundredth.
    if (got != want) r += r > 0 ? 0.001 : -0.001;
    return r;
}

// Returns false without writing when any option was bad; otherwise the result is that of
// writeText.
bool writeDocument(WriteContext& ctx, const DocumentSpec& doc) {
    Builder b(ctx, doc);
    // Layout 1 is chosen by the exact number; every other value gives layout 2. The value depends
    // on b for its memory, so b has to live until the text is made.
    Value v = doc.layout == 1 ? b.document1() : b.document2();
    if (!b.ok()) return false;
    return ctx.writeText(doc.path, toText(v));
}

} // namespace zoo::resgen
