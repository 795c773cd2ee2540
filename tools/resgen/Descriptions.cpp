/*
 * Turns JSON description files into a model of the resources to generate. Loading comes first:
 * each file's sections are split into lines, brace groups are expanded, and specs are appended to
 * the shared model, while problems collect in one error list and a false result. Resolving must
 * follow once all files and the sound rows are in, because it merges skeletons, fills in default
 * paths, and creates the pictures, skeletons and maps that document nodes only mention. Two
 * further parts answer questions about the result: which node types a lookup accepts, and how long
 * a sound lasts.
 */
#include "tools/resgen/Descriptions.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <rapidjson/error/en.h>

namespace zoo::resgen {

namespace fs = std::filesystem;

namespace {

// Maps the kind word of a node line to the type name stored in the node. Several kinds share a
// type, such as Layer and Marker or VList and HList. Raw has an empty entry on purpose: it is a
// known kind, but parseNodeLine takes its type from ctype=.
const std::map<std::string, std::string>& kindTable() {
    static const std::map<std::string, std::string> table = {
        {"Layer", "LayerObjectData"},       {"Marker", "LayerObjectData"},
        {"Panel", "PanelObjectData"},       {"Node", "SingleNodeObjectData"},
        {"Sprite", "SpriteObjectData"},     {"KVSprite", "KVSpriteObjectData"},
        {"ImageView", "ImageViewObjectData"}, {"Button", "ButtonObjectData"},
        {"Label", "TextObjectData"},        {"BMLabel", "TextBMFontObjectData"},
        {"Skel", "KVSpineObjectData"},      {"ScrollView", "ScrollViewObjectData"},
        {"VList", "ListViewObjectData"},    {"HList", "ListViewObjectData"},
        {"PageView", "PageViewObjectData"}, {"Particle", "ParticleObjectData"},
        {"Project", "ProjectNodeObjectData"}, {"TileMap", "GameMapObjectData"},
        {"Raw", ""},
    };
    return table;
}

// Option keys a node line may carry; a typo is reported instead of ignored.
const std::set<std::string>& nodeOptionKeys() {
    // One list serves all node kinds, so a key valid for a Label is also let through on a Sprite.
    // A new node option has to be entered here before parseNodeLine accepts it.
    static const std::set<std::string> keys = {
        "anchor", "scale", "rot", "rotation", "skew", "tag", "actiontag", "user", "click", "hidden", "alpha",
        "color", "img", "pressed", "disabled", "shape", "fill", "plain", "label", "inset", "nofile", "noimg",
        "text", "fontsize", "font", "fnt", "halign", "valign", "align", "clip", "noclip", "bg", "bgalpha",
        "gradient", "file", "skin", "skins", "anim", "loop", "autoplay", "anims", "events", "region", "flipx",
        "flipy", "blend", "off", "vertical", "horizontal", "ctype", "scale9", "z", "textcolor"};
    return keys;
}

// The options of a line in the "images" section. They are also node options, which lets
// resolveNode hand a node's options straight to addImage.
const std::set<std::string>& imageOptionKeys() {
    static const std::set<std::string> keys = {"shape", "fill", "plain", "label", "inset"};
    return keys;
}

// Builds the place for an error message: "a.json: documents" and index 2 give "a.json:
// documents[2]".
std::string at(const std::string& where, size_t index) { return where + "[" + std::to_string(index) + "]"; }

// Takes the stored length, so text with a zero character inside is not cut short. The value must
// already be known to be a string.
std::string str(const rapidjson::Value& v) { return std::string(v.GetString(), v.GetStringLength()); }

// Splits tokens into the first `positional` plain tokens, then options.
// "@x,y" and "WxH" tokens are kept apart.
struct LineParts {
    std::vector<std::string> words;
    Options opts;
    // The flags tell an absent position or size from one given as zeros, since the numbers start
    // at 0 either way.
    bool hasPos = false;
    double x = 0, y = 0;
    bool hasSize = false;
    double w = 0, h = 0;
};

// With positional 2, the line "Sprite star @10,20 64x32 alpha=128 hidden" gives the words Sprite
// and star, the position 10,20, the size 64 by 32, and the options alpha with "128" and hidden
// with an empty value. Fewer words than positional are not an error here; callers that need them
// check the count.
bool splitLine(const std::string& line, size_t positional, LineParts& out, std::string& error) {
    std::vector<std::string> tokens;
    if (!tokenize(line, tokens, error)) return false;
    for (const std::string& t : tokens) {
        // The leading words are taken as they are, before any look at their form. A name such as
        // "8x8" is therefore not mistaken for a size, but an option written too early is swallowed
        // as a word.
        if (out.words.size() < positional) {
            out.words.push_back(t);
            continue;
        }
        if (!t.empty() && t[0] == '@') {
            if (!parsePair(t.substr(1), out.x, out.y)) {
                error = "bad position \"" + t + "\"";
                return false;
            }
            out.hasPos = true;
        } else if (looksLikeSize(t)) {
            if (!parseSize(t, out.w, out.h)) {
                error = "bad size \"" + t + "\"";
                return false;
            }
            out.hasSize = true;
        } else {
            // Only the first "=" separates, so "a=b=c" stores "b=c" under a. A token without "="
            // is a bare switch, found by has() with an empty value. When a key, position or size
            // is repeated, the later one replaces the earlier.
            size_t eq = t.find('=');
            if (eq == std::string::npos)
                out.opts.values[t] = "";
            else
                out.opts.values[t.substr(0, eq)] = t.substr(eq + 1);
        }
    }
    return true;
}

// Stops at the first key outside the allowed set and names it, so one line yields one message even
// when it holds several unknown keys.
bool checkKeys(const Options& opts, const std::set<std::string>& allowed, std::string& error) {
    for (const auto& kv : opts.values) {
        if (!allowed.count(kv.first)) {
            error = "unknown option \"" + kv.first + "\"";
            return false;
        }
    }
    return true;
}

// Raw tree of indented lines, before brace expansion.
struct RawLine {
    int indent = 0;
    std::string text;
    // Shared, not copied: when a brace group turns this line into several nodes, they all point to
    // the same raw keys. Code that changes the keys of one node would change them for the others
    // too.
    std::shared_ptr<rapidjson::Document> set;
    std::string origin;
    std::vector<RawLine> children;
};

// Needs exactly three numbers and cuts fractions off, so 128.9 becomes 128. On failure out keeps
// its old value.
bool parseColor(const std::string& text, Rgb& out) {
    std::vector<double> v;
    if (!parseNumbers(text, v) || v.size() != 3) return false;
    out.r = static_cast<int>(v[0]);
    out.g = static_cast<int>(v[1]);
    out.b = static_cast<int>(v[2]);
    return true;
}

// An unknown name leaves out unchanged and returns false; addImage then reports the name it was
// given.
bool parseShape(const std::string& text, Shape& out) {
    static const std::map<std::string, Shape> shapes = {{"rect", Shape::Rect},   {"disc", Shape::Disc},
                                                         {"round", Shape::Round}, {"soft", Shape::Soft},
                                                         {"wheel", Shape::Wheel}, {"arrow", Shape::ArrowLeft}};
    auto it = shapes.find(text);
    if (it == shapes.end()) return false;
    out = it->second;
    return true;
}

// The folder that holds a document's own images and skeletons: the parent of
// the document's folder ("game/json/a.json" -> "game").
std::string documentHome(const std::string& docPath) {
    std::string dir = folderOf(docPath);
    std::string parent = folderOf(dir);
    // A document only one folder deep has no grandparent, so its own folder serves: "json/a.json"
    // gives "json".
    return parent.empty() ? dir : parent;
}

// Without a first part there is no slash either, which keeps the result a relative path.
std::string joinPath(const std::string& a, const std::string& b) { return a.empty() ? b : a + "/" + b; }

} // namespace

// Returns an empty string for an unknown kind, and also for Raw, whose type is written in the node
// line; the result alone does not tell the two apart.
std::string ctypeOfKind(const std::string& kind) {
    auto it = kindTable().find(kind);
    return it == kindTable().end() ? std::string() : it->second;
}

// Tells whether a lookup of the given kind may find a node of type c. The lookup kinds are a
// vocabulary of their own: Scroll and Json exist only here, while Panel and KVSprite are node
// kinds that no lookup uses, so they get false. A wider kind takes the narrower types: a Sprite
// lookup accepts a button, but a Button lookup accepts no sprite.
bool lookupAccepts(const std::string& kind, const std::string& c) {
    auto any = [&](std::initializer_list<const char*> list) {
        for (const char* s : list)
            if (c == s) return true;
        return false;
    };
    if (kind == "Layer" || kind == "Marker")
        return any({"LayerObjectData", "PanelObjectData", "SingleNodeObjectData", "ScrollViewObjectData",
                    "ListViewObjectData", "PageViewObjectData", "ProjectNodeObjectData"});
    if (kind == "Sprite")
        return any({"SpriteObjectData", "KVSpriteObjectData", "ImageViewObjectData", "ButtonObjectData"});
    if (kind == "ImageView") return any({"ImageViewObjectData", "ButtonObjectData"});
    if (kind == "Button") return c == "ButtonObjectData";
    if (kind == "Label") return any({"TextObjectData", "TextBMFontObjectData"});
    if (kind == "Skel") return c == "KVSpineObjectData";
    if (kind == "Scroll") return any({"ScrollViewObjectData", "ListViewObjectData", "PageViewObjectData"});
    if (kind == "Particle") return c == "ParticleObjectData";
    if (kind == "Json" || kind == "Project") return c == "ProjectNodeObjectData";
    if (kind == "TileMap") return c == "GameMapObjectData";
    // The general Node lookup still leaves out text, bitmap text, particle and tile map types;
    // those are reached through their own kinds.
    if (kind == "Node")
        return any({"LayerObjectData", "PanelObjectData", "SingleNodeObjectData", "SpriteObjectData",
                    "KVSpriteObjectData", "ImageViewObjectData", "ButtonObjectData", "KVSpineObjectData",
                    "ScrollViewObjectData", "ListViewObjectData", "PageViewObjectData", "ProjectNodeObjectData"});
    return false;
}

// Only records the message; stopping or going on is up to the caller. The list grows with each
// problem, which resolve uses to tell whether it added any.
void DescriptionLoader::error(const std::string& where, const std::string& message) {
    errors_.push_back(where + ": " + message);
}

bool DescriptionLoader::loadFolder(const std::string& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error(folder, "not a folder");
        return false;
    }
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path().string());
    }
    // Directory iteration has no fixed order. Sorting the paths makes the order of loading, and
    // with it the order of pictures and documents and the place named first in a conflict, the
    // same on each run.
    std::sort(files.begin(), files.end());
    bool ok = true;
    // The call stands left of "&&", so a file is still loaded after an earlier one has failed.
    // With the operands swapped, the first failure would hide the errors of all later files.
    for (const std::string& f : files) ok = loadFile(f) && ok;
    return ok;
}

bool DescriptionLoader::loadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error(path, "cannot be read");
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // Messages carry the file's name without its folder, and addImage later cuts the same name out
    // of the origin.
    return loadText(ss.str(), fs::path(path).filename().string());
}

bool DescriptionLoader::readLines(const rapidjson::Value& v, const std::string& where,
                                  std::vector<std::string>& lines) {
    // Turns an array of strings into plain lines: brace groups are expanded, so a line with one
    // group of three items becomes three, then each is trimmed and blank ones are dropped. The
    // lines are appended, so a caller that uses its vector again must clear it first. A bad entry
    // ends the reading, and lines already added are left in the vector.
    if (!v.IsArray()) {
        error(where, "must be an array of lines");
        return false;
    }
    for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
        if (!v[i].IsString()) {
            error(at(where, i), "must be a line of text");
            return false;
        }
        std::vector<std::string> expanded;
        std::string err;
        if (!expandBraces(str(v[i]), expanded, err)) {
            error(at(where, i), err);
            return false;
        }
        for (auto& e : expanded)
            if (!trim(e).empty()) lines.push_back(trim(e));
    }
    return true;
}

bool DescriptionLoader::addImage(const std::string& path, const Options& opts, bool sized, double w, double h,
                                 const std::string& origin) {
    // Adds a picture or merges one more mention of it. Different places may each give a part: a
    // node can supply the size and an "images" line the shape. If one mention says 64x32, another
    // without a size agrees, but one with 32x32 is a conflict. An empty path counts as no picture
    // and succeeds.
    if (path.empty()) return true;
    if (!endsWith(path, ".png")) {
        error(origin, "image \"" + path + "\" must be a \".png\"");
        return false;
    }
    ImageSpec incoming;
    incoming.path = path;
    incoming.origin = origin;
    // Every place starts with its description file: "ui-kit.json: images ...".
    incoming.source = origin.substr(0, origin.find(':'));
    if (sized) {
        incoming.sized = true;
        // Rounds to the nearest pixel but never below 1: 63.5 becomes 64, and 0.3, which would
        // round to 0, becomes 1.
        incoming.width = std::max(1, static_cast<int>(w + 0.5));
        incoming.height = std::max(1, static_cast<int>(h + 0.5));
    }
    // Each part has a flag of its own saying that it was given. The merge below needs it, because
    // a default shape or fill must not count as a wish that could clash with an earlier one.
    if (opts.has("shape")) {
        if (!parseShape(opts.get("shape"), incoming.shape)) {
            error(origin, "unknown shape \"" + opts.get("shape") + "\"");
            return false;
        }
        incoming.shapeSet = true;
    }
    if (opts.has("fill")) {
        if (!parseColor(opts.get("fill"), incoming.fill)) {
            error(origin, "bad fill colour \"" + opts.get("fill") + "\"");
            return false;
        }
        incoming.fillSet = true;
    }
    if (opts.has("plain")) {
        incoming.label = false;
        incoming.labelSet = true;
    }
    if (opts.has("inset") && !parseInt(opts.get("inset"), incoming.inset)) {
        error(origin, "bad inset");
        return false;
    }

    auto it = model_.images.find(path);
    // The first mention goes into the map and the order list together. writeImages walks the list
    // and looks each path up in the map, so the two must stay in step.
    if (it == model_.images.end()) {
        model_.images[path] = incoming;
        model_.imageOrder.push_back(path);
        return true;
    }
    ImageSpec& have = it->second;
    // Reports both places, the new one as the message's origin and the first one in its text, and
    // returns false so that callers can return it directly.
    auto conflict = [&](const std::string& what) {
        error(origin, "image \"" + path + "\": " + what + " differs from " + have.origin);
        return false;
    };
    if (incoming.sized) {
        if (have.sized && (have.width != incoming.width || have.height != incoming.height)) return conflict("size");
        have.sized = true;
        have.width = incoming.width;
        have.height = incoming.height;
    }
    if (incoming.shapeSet) {
        if (have.shapeSet && have.shape != incoming.shape) return conflict("shape");
        have.shape = incoming.shape;
        have.shapeSet = true;
    }
    if (incoming.fillSet) {
        if (have.fillSet && !(have.fill == incoming.fill)) return conflict("fill");
        have.fill = incoming.fill;
        have.fillSet = true;
    }
    // Only "plain" sets this flag, so merging can switch a label off but no later mention can
    // switch it on again.
    if (incoming.labelSet) {
        have.label = false;
        have.labelSet = true;
    }
    // Unlike size, shape and fill, the inset is not compared: the latest mention that gives one
    // wins.
    if (opts.has("inset")) have.inset = incoming.inset;
    return true;
}

bool DescriptionLoader::loadText(const std::string& text, const std::string& source) {
    rapidjson::Document d;
    // The descriptions are written by hand, so comments and trailing commas are accepted on top of
    // strict JSON.
    d.Parse<rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag>(text.c_str(), text.size());
    if (d.HasParseError()) {
        error(source, std::string("not valid JSON at offset ") + std::to_string(d.GetErrorOffset()) + ": " +
                          rapidjson::GetParseError_En(d.GetParseError()));
        return false;
    }
    if (!d.IsObject()) {
        error(source, "the top level must be an object");
        return false;
    }
    // Sections are read to the end even after an error, so one run shows as many mistakes as
    // possible. That is why the read calls below stand before "&& ok" and not after it.
    bool ok = true;
    for (auto m = d.MemberBegin(); m != d.MemberEnd(); ++m) {
        std::string key = str(m->name);
        const rapidjson::Value& v = m->value;
        std::string where = source + ": " + key;
        // Free text for people; its value is not looked at, whatever its type.
        if (key == "about") continue;
        if (key == "documents" || key == "skeletons" || key == "particles" || key == "curves" || key == "shapes" ||
            key == "sheets") {
            if (!v.IsArray()) {
                error(where, "must be an array");
                ok = false;
                continue;
            }
            for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
                // The entry's index goes into its place, so an error in the third document reads
                // "documents[2]".
                std::string w = at(where, i);
                if (key == "documents")
                    ok = readDocument(v[i], w) && ok;
                else if (key == "skeletons")
                    ok = readSkeleton(v[i], w) && ok;
                else if (key == "particles")
                    ok = readParticle(v[i], w) && ok;
                else if (key == "curves")
                    ok = readCurve(v[i], w) && ok;
                else if (key == "shapes")
                    ok = readShapes(v[i], w) && ok;
                else
                    ok = readSheet(v[i], w) && ok;
            }
        } else if (key == "images") {
            std::vector<std::string> lines;
            if (!readLines(v, where, lines)) {
                ok = false;
                continue;
            }
            for (const std::string& line : lines) {
                LineParts p;
                std::string err;
                // The first word is the path; what remains may be a size and picture options. A
                // bad line is skipped and the following ones are still read.
                if (!splitLine(line, 1, p, err) || !checkKeys(p.opts, imageOptionKeys(), err)) {
                    error(where, err + " in \"" + line + "\"");
                    ok = false;
                    continue;
                }
                ok = addImage(p.words[0], p.opts, p.hasSize, p.w, p.h, where + " \"" + line + "\"") && ok;
            }
        } else if (key == "fonts") {
            std::vector<std::string> lines;
            if (!readLines(v, where, lines)) {
                ok = false;
                continue;
            }
            for (const std::string& line : lines) {
                LineParts p;
                std::string err;
                if (!splitLine(line, 1, p, err) || !checkKeys(p.opts, {"from", "heart"}, err)) {
                    error(where, err + " in \"" + line + "\"");
                    ok = false;
                    continue;
                }
                TrueTypeSpec t;
                t.path = p.words[0];
                // The source font defaults to DejaVuSans.ttf. heart is a bare switch: its presence
                // counts, not its value.
                t.from = p.opts.get("from", "DejaVuSans.ttf");
                t.heart = p.opts.has("heart");
                t.origin = where;
                model_.trueTypeFonts.push_back(t);
            }
        } else if (key == "bitmapFonts") {
            std::vector<std::string> lines;
            if (!readLines(v, where, lines)) {
                ok = false;
                continue;
            }
            for (const std::string& line : lines) {
                LineParts p;
                std::string err;
                if (!splitLine(line, 1, p, err) || !checkKeys(p.opts, {"chars", "size", "from"}, err)) {
                    error(where, err + " in \"" + line + "\"");
                    ok = false;
                    continue;
                }
                BitmapFontSpec b;
                b.path = p.words[0];
                // Without chars= the font gets the ten digits only, which suits counters and
                // scores; any other text needs its characters listed.
                b.chars = p.opts.get("chars", "0123456789");
                b.from = p.opts.get("from", "DejaVuSans-Bold.ttf");
                b.origin = where;
                // The size is parsed only when it was given, so a line without one keeps the
                // default of BitmapFontSpec instead of failing.
                if (!endsWith(b.path, ".fnt") || (p.opts.has("size") && !parseInt(p.opts.get("size"), b.size))) {
                    error(where, "bad bitmap font line \"" + line + "\"");
                    ok = false;
                    continue;
                }
                model_.bitmapFonts.push_back(b);
            }
        } else if (key == "tileMaps") {
            std::vector<std::string> lines;
            if (!readLines(v, where, lines)) {
                ok = false;
                continue;
            }
            for (const std::string& line : lines) {
                LineParts p;
                std::string err;
                TileMapSpec t;
                // Tiles are 32 by 32 unless tile= says otherwise. The map's own size, the plain
                // WxH token, counts tiles: "maps/a.tmx 20x15 tile=64x64" means 20 columns and 15
                // rows of tiles 64 wide and high.
                double tw = 32, th = 32;
                if (!splitLine(line, 1, p, err) || !checkKeys(p.opts, {"tile"}, err) ||
                    (p.opts.has("tile") && !parseSize(p.opts.get("tile"), tw, th))) {
                    // err is still empty when the line itself was fine and only tile= could not be
                    // parsed, so that case gets its own wording.
                    error(where, (err.empty() ? "bad tile size" : err) + " in \"" + line + "\"");
                    ok = false;
                    continue;
                }
                t.path = p.words[0];
                if (p.hasSize) {
                    t.columns = static_cast<int>(p.w);
                    t.rows = static_cast<int>(p.h);
                }
                t.tileWidth = static_cast<int>(tw);
                t.tileHeight = static_cast<int>(th);
                t.origin = where;
                model_.tileMaps.push_back(t);
            }
        } else if (key == "files") {
            std::vector<std::string> lines;
            if (!readLines(v, where, lines)) {
                ok = false;
                continue;
            }
            // Only noted down as needed; nothing about these files is read or checked while
            // loading.
            for (const std::string& line : lines) model_.requiredFiles.push_back(line);
        } else if (key == "sounds") {
            ok = readSounds(v, where) && ok;
        } else {
            // A misspelt section would otherwise drop all its content in silence, so it is an
            // error.
            error(where, "unknown section");
            ok = false;
        }
    }
    return ok;
}

// --- Documents -------------------------------------------------------------------------

namespace {

// Fills a node from one expanded line: kind and name first, then position, size and options in any
// order. The kind is checked before the option keys, so a misspelt kind is the error reported even
// if an option is wrong too. Children, origin and raw keys are left to expandTree.
bool parseNodeLine(const std::string& text, NodeSpec& node, std::string& error) {
    LineParts p;
    if (!splitLine(text, 2, p, error)) return false;
    if (p.words.size() < 2) {
        error = "a node line needs a kind and a name";
        return false;
    }
    node.kind = p.words[0];
    node.name = p.words[1];
    auto it = kindTable().find(node.kind);
    if (it == kindTable().end()) {
        error = "unknown node kind \"" + node.kind + "\"";
        return false;
    }
    if (!checkKeys(p.opts, nodeOptionKeys(), error)) return false;
    node.ctype = it->second;
    node.opts = p.opts;
    // The table's empty type is replaced by the one in the line. It is not compared with the known
    // types, which lets a document hold a node type that has no kind word.
    if (node.kind == "Raw") {
        node.ctype = p.opts.get("ctype");
        if (node.ctype.empty()) {
            error = "a Raw node needs ctype=";
            return false;
        }
    }
    node.hasPos = p.hasPos;
    node.x = p.x;
    node.y = p.y;
    node.hasSize = p.hasSize;
    node.w = p.w;
    node.h = p.h;
    // 0 stands for "no action tag"; resolveDocument gives such a node a tag only when a timeline
    // is bound to it by name.
    if (p.opts.has("actiontag") && !parseInt(p.opts.get("actiontag"), node.actionTag)) {
        error = "bad actiontag";
        return false;
    }
    return true;
}

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    // An empty search text would match at each position and the loop would not end. Going on
    // behind the inserted text also keeps a replacement that contains the search text from being
    // replaced again: "a" to "aa" turns "aa" into "aaaa" and stops.
    if (from.empty()) return;
    for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size()) s.replace(p, from.size(), to);
}

using Subs = std::vector<std::pair<std::string, std::string>>;

// Turns raw lines into nodes and expands brace groups down the tree. If a parent's group has two
// items, there are two parents, each with its own copy of the children. A child that repeats the
// parent's group text, braces included, gets that parent's item; a child's group with other text
// is expanded anew under each parent.
bool expandTree(const std::vector<RawLine>& lines, const Subs& subs, std::vector<NodeSpec>& out,
                std::string& error, std::string& errorOrigin) {
    for (const RawLine& raw : lines) {
        std::string text = raw.text;
        // The parents' items must go in before groups are searched, otherwise a repeated group
        // would be expanded a second time under each parent.
        for (const auto& s : subs) replaceAll(text, s.first, s.second);
        std::vector<BraceGroup> groups;
        if (!findBraceGroups(text, groups, error)) {
            errorOrigin = raw.origin;
            return false;
        }
        // Groups in one line advance together: two groups of three items give three lines, not
        // nine, and groups of three and two items are an error. A group with a single item fits
        // any length, as it does not vary.
        size_t count = 1;
        for (const BraceGroup& g : groups) {
            if (g.items.size() == 1) continue;
            if (count != 1 && g.items.size() != count) {
                error = "brace groups of different lengths";
                errorOrigin = raw.origin;
                return false;
            }
            count = g.items.size();
        }
        for (size_t i = 0; i < count; ++i) {
            // A fresh copy for each item, so that one node's choice reaches its children but not
            // its siblings.
            Subs mine = subs;
            std::string line = text;
            if (!groups.empty()) {
                line = substituteGroups(text, groups, i);
                for (const BraceGroup& g : groups)
                    if (g.items.size() > 1) mine.emplace_back(text.substr(g.begin, g.end - g.begin), g.items[i]);
            }
            NodeSpec node;
            node.origin = raw.origin;
            if (!parseNodeLine(line, node, error)) {
                // The message quotes the line after expansion, which shows which item caused the
                // error. An error in a child keeps the child's own place, as the recursion below
                // returns without touching it.
                errorOrigin = raw.origin + " \"" + trim(line) + "\"";
                return false;
            }
            node.set = raw.set;
            if (!expandTree(raw.children, mine, node.children, error, errorOrigin)) return false;
            out.push_back(std::move(node));
        }
    }
    return true;
}

// Reads one key frame: "30 10,20 notween" is frame 30 with the value 10,20 and no tween from there
// on. The value stays text in the spec; the checks at the end only make sure that its form fits
// the property, so that the mistake is reported with its line.
bool parseFrame(const std::string& line, const std::string& property, FrameSpec& f, std::string& error) {
    std::vector<std::string> tokens;
    if (!tokenize(line, tokens, error)) return false;
    if (tokens.size() < 2 || !parseInt(tokens[0], f.index)) {
        error = "a frame needs an index and a value";
        return false;
    }
    f.value = tokens[1];
    for (size_t i = 2; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        if (t == "notween") {
            f.tween = false;
        } else if (startsWith(t, "ease=")) {
            // Skips the five characters of "ease=". What follows is a type number, with optional
            // points behind a colon; without a colon the first substr takes the whole text.
            std::string e = t.substr(5);
            f.hasEase = true;
            size_t colon = e.find(':');
            if (!parseInt(e.substr(0, colon), f.easeType)) {
                error = "bad ease \"" + t + "\"";
                return false;
            }
            if (colon != std::string::npos && !parseNumbers(e.substr(colon + 1), f.points)) {
                error = "bad ease points \"" + t + "\"";
                return false;
            }
        } else {
            error = "unknown frame option \"" + t + "\"";
            return false;
        }
    }
    // These properties need two numbers, so a uniform scale must be written "2,2" and not "2".
    // Properties not named in the checks below are passed through as they are.
    static const std::set<std::string> pairs = {"Position", "Scale", "AnchorPoint", "RotationSkew"};
    double a = 0, b = 0;
    int n = 0;
    if (pairs.count(property) && !parsePair(f.value, a, b)) {
        error = "the value of a " + property + " frame is \"x,y\"";
        return false;
    }
    if ((property == "Alpha" || property == "ZOrder") && !parseInt(f.value, n)) {
        error = "the value of a " + property + " frame is a whole number";
        return false;
    }
    if (property == "VisibleForFrame" && f.value != "true" && f.value != "false") {
        error = "the value of a VisibleForFrame frame is true or false";
        return false;
    }
    return true;
}

} // namespace

// The common start of objects that describe one file. list names a second key that must be
// present, or is null when the path is enough; only its presence is checked, so its type is the
// caller's business. The origin then carries the path, which makes later messages easier to place.
template <class Spec>
bool DescriptionLoader::readPathObject(const rapidjson::Value& v, const std::string& where, const char* list,
                                       const std::string& message, Spec& spec) {
    if (!v.IsObject() || !v.HasMember("path") || !v["path"].IsString() || (list && !v.HasMember(list))) {
        error(where, message);
        return false;
    }
    spec.path = str(v["path"]);
    spec.origin = where + " (" + spec.path + ")";
    return true;
}

bool DescriptionLoader::readDocument(const rapidjson::Value& v, const std::string& where) {
    // The spec is built up in a local and handed to the model only at the end, so a document with
    // an error leaves nothing half read behind.
    DocumentSpec doc;
    if (!readPathObject(v, where, nullptr, "a document needs a \"path\"", doc)) return false;
    std::string w = doc.origin;
    // The root takes the document's base name, "a" for "game/json/a.json", until a "root" key
    // replaces it.
    doc.rootName = baseNameOf(doc.path);
    static const std::set<std::string> known = {"path", "layout", "size", "root", "tree", "tl", "ranges",
                                                "timelines", "duration", "speed", "animations", "textures",
                                                "texturesPng", "lookups", "nestingCycle", "about"};
    for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
        if (!known.count(str(m->name))) {
            error(w, "unknown key \"" + str(m->name) + "\"");
            return false;
        }
    }
    if (v.HasMember("layout")) {
        if (!v["layout"].IsInt() || (v["layout"].GetInt() != 1 && v["layout"].GetInt() != 2)) {
            error(w, "\"layout\" is 1 or 2");
            return false;
        }
        doc.layout = v["layout"].GetInt();
    }
    if (v.HasMember("size") && (!v["size"].IsString() || !parseSize(str(v["size"]), doc.width, doc.height))) {
        error(w, "\"size\" is \"WxH\"");
        return false;
    }
    if (v.HasMember("root") && v["root"].IsString()) doc.rootName = str(v["root"]);
    if (v.HasMember("nestingCycle")) doc.nestingCycle = v["nestingCycle"].IsTrue();
    if (v.HasMember("speed")) {
        if (!v["speed"].IsNumber()) {
            error(w, "\"speed\" is a number");
            return false;
        }
        doc.speed = v["speed"].GetDouble();
    }
    if (v.HasMember("duration")) {
        if (!v["duration"].IsInt()) {
            error(w, "\"duration\" is a whole number of frames");
            return false;
        }
        doc.duration = v["duration"].GetInt();
    }

    // The node tree: indented lines (two blanks a level), optionally objects
    // {"line": ..., "set": {raw keys}}.
    if (v.HasMember("tree")) {
        const rapidjson::Value& tree = v["tree"];
        if (!tree.IsArray()) {
            error(w, "\"tree\" must be an array");
            return false;
        }
        std::vector<RawLine> roots;
        std::vector<std::pair<int, std::vector<RawLine>*>> stack;   // indent -> list to append to
        // A bottom entry with indent -1. Real indents start at 0, so the loop that pops the stack
        // can never remove it, and a line without blanks becomes a root.
        stack.push_back({-1, &roots});
        for (rapidjson::SizeType i = 0; i < tree.Size(); ++i) {
            RawLine raw;
            raw.origin = w + " tree[" + std::to_string(i) + "]";
            const rapidjson::Value& e = tree[i];
            if (e.IsString()) {
                raw.text = str(e);
            } else if (e.IsObject() && e.HasMember("line") && e["line"].IsString()) {
                raw.text = str(e["line"]);
                if (e.HasMember("set")) {
                    if (!e["set"].IsObject()) {
                        error(raw.origin, "\"set\" must be an object");
                        return false;
                    }
                    raw.set = std::make_shared<rapidjson::Document>();
                    // A deep copy with an allocator of its own: the parsed file is a local of
                    // loadText, while the node keeps these keys as long as the model lives.
                    raw.set->CopyFrom(e["set"], raw.set->GetAllocator());
                }
            } else {
                error(raw.origin, "a tree entry is a line or {\"line\": ..., \"set\": {...}}");
                return false;
            }
            size_t indent = raw.text.find_first_not_of(' ');
            // Blank entries are dropped before they touch the stack, so they can separate parts of
            // a tree without ending a level.
            if (indent == std::string::npos) continue;
            raw.indent = static_cast<int>(indent);
            raw.text = trim(raw.text);
            while (stack.back().first >= raw.indent) stack.pop_back();
            // After popping, the top is the nearest earlier line with a smaller indent, the
            // parent. With indents 0, 2, 4, 2 the fourth line pops the entries of 4 and 2 and
            // becomes a sibling of the second. Any deeper indent opens a level, whether by two
            // blanks or more.
            std::vector<RawLine>* list = stack.back().second;
            list->push_back(std::move(raw));
            // The stack points into vectors that still grow. That holds because a line is appended
            // only after the entries for children of this list's elements are popped, so moving
            // the elements leaves no stale pointer. Pushing the entry before appending would break
            // it.
            stack.push_back({list->back().indent, &list->back().children});
        }
        std::string err, errOrigin;
        // Expansion waits until the tree is complete, because a parent that multiplies has to copy
        // all of its children.
        if (!expandTree(roots, {}, doc.nodes, err, errOrigin)) {
            error(errOrigin, err);
            return false;
        }
    }

    // Generated ranges: "name [frames]: event event ...".
    if (v.HasMember("tl")) {
        std::vector<std::string> lines;
        if (!readLines(v["tl"], w + " tl", lines)) return false;
        for (const std::string& line : lines) {
            RangeSpec r;
            // Splits at the first colon: "walk 30: step hit" is the range walk of 30 frames with
            // the events step and hit. Without a colon the whole line is the head and the range
            // has no events.
            size_t colon = line.find(':');
            std::string head = trim(line.substr(0, colon));
            if (colon != std::string::npos) {
                std::vector<std::string> evs;
                std::string err;
                if (!tokenize(line.substr(colon + 1), evs, err)) {
                    error(w, err);
                    return false;
                }
                r.events = evs;
            }
            std::vector<std::string> words;
            std::string err;
            tokenize(head, words, err);
            // The length may be left out, which keeps the default of RangeSpec, but a range
            // shorter than two frames is refused. Its start and end are not known yet;
            // resolveDocument lays the generated ranges out.
            if (words.empty() || words.size() > 2 || (words.size() == 2 && !parseInt(words[1], r.length)) ||
                r.length < 2) {
                error(w + " tl", "bad range \"" + line + "\" (\"name [frames]: events\")");
                return false;
            }
            r.name = words[0];
            doc.ranges.push_back(r);
        }
    }
    // Explicit ranges: "name start end".
    if (v.HasMember("ranges")) {
        std::vector<std::string> lines;
        if (!readLines(v["ranges"], w + " ranges", lines)) return false;
        for (const std::string& line : lines) {
            std::vector<std::string> words;
            std::string err;
            tokenize(line, words, err);
            RangeSpec r;
            // Marks start and end as fixed. resolveDocument leaves such a range where it is and
            // puts the generated ones behind it.
            r.generated = false;
            if (words.size() != 3 || !parseInt(words[1], r.start) || !parseInt(words[2], r.end)) {
                error(w + " ranges", "bad range \"" + line + "\" (\"name start end\")");
                return false;
            }
            r.name = words[0];
            doc.ranges.push_back(r);
        }
    }
    if (v.HasMember("timelines")) {
        const rapidjson::Value& tls = v["timelines"];
        if (!tls.IsArray()) {
            error(w, "\"timelines\" must be an array");
            return false;
        }
        for (rapidjson::SizeType i = 0; i < tls.Size(); ++i) {
            const rapidjson::Value& t = tls[i];
            std::string tw = w + " timelines[" + std::to_string(i) + "]";
            if (!t.IsObject() || !t.HasMember("property") || !t["property"].IsString() || !t.HasMember("frames")) {
                error(tw, "a timeline needs \"property\" and \"frames\" (and \"node\" or \"tag\")");
                return false;
            }
            TimelineSpec spec;
            spec.origin = tw;
            spec.property = str(t["property"]);
            if (t.HasMember("node") && t["node"].IsString()) spec.node = str(t["node"]);
            if (t.HasMember("tag") && t["tag"].IsInt()) spec.tag = t["tag"].GetInt();
            // A tag of 0 counts as not given. With a node name, resolveDocument looks the node up
            // and overwrites the tag, so the name wins when both are present.
            if (spec.node.empty() && spec.tag == 0) {
                error(tw, "a timeline needs \"node\" or \"tag\"");
                return false;
            }
            std::vector<std::string> lines;
            if (!readLines(t["frames"], tw + " frames", lines)) return false;
            for (const std::string& line : lines) {
                FrameSpec f;
                std::string err;
                if (!parseFrame(line, spec.property, f, err)) {
                    error(tw, err + " in \"" + line + "\"");
                    return false;
                }
                spec.frames.push_back(f);
            }
            doc.timelines.push_back(spec);
        }
    }
    // Layout-1 animations.
    if (v.HasMember("animations")) {
        const rapidjson::Value& anims = v["animations"];
        if (!anims.IsArray()) {
            error(w, "\"animations\" must be an array");
            return false;
        }
        for (rapidjson::SizeType i = 0; i < anims.Size(); ++i) {
            const rapidjson::Value& a = anims[i];
            std::string aw = w + " animations[" + std::to_string(i) + "]";
            if (!a.IsObject() || !a.HasMember("name") || !a["name"].IsString() || !a.HasMember("nodes") ||
                !a["nodes"].IsArray()) {
                error(aw, "an animation needs \"name\" and \"nodes\"");
                return false;
            }
            Anim1Spec spec;
            spec.name = str(a["name"]);
            if (a.HasMember("loop")) spec.loop = a["loop"].IsTrue();
            if (a.HasMember("unittime") && a["unittime"].IsNumber()) spec.unit = a["unittime"].GetDouble();
            for (rapidjson::SizeType k = 0; k < a["nodes"].Size(); ++k) {
                const rapidjson::Value& n = a["nodes"][k];
                if (!n.IsObject() || !n.HasMember("node") || !n["node"].IsString() || !n.HasMember("frames")) {
                    error(aw, "an animated node needs \"node\" and \"frames\"");
                    return false;
                }
                Anim1Node node;
                node.node = str(n["node"]);
                if (n.HasMember("tag") && n["tag"].IsInt()) node.tag = n["tag"].GetInt();
                std::vector<std::string> lines;
                if (!readLines(n["frames"], aw + " frames", lines)) return false;
                for (const std::string& line : lines) {
                    LineParts p;
                    std::string err;
                    Anim1Frame f;
                    // The first word is the frame's number. err stays empty when only that number
                    // was bad, and the message then falls back to "bad frame".
                    if (!splitLine(line, 1, p, err) || !parseInt(p.words[0], f.id) ||
                        !checkKeys(p.opts, {"rot", "scale", "alpha", "tween"}, err)) {
                        error(aw, (err.empty() ? "bad frame" : err) + " in \"" + line + "\"");
                        return false;
                    }
                    f.hasPos = p.hasPos;
                    f.x = p.x;
                    f.y = p.y;
                    if (p.opts.has("rot")) parseNumber(p.opts.get("rot"), f.rotation);
                    // Accepts both forms: "2,3" sets the axes separately, while "2" is no pair and
                    // is read as one number for both.
                    if (p.opts.has("scale") && !parsePair(p.opts.get("scale"), f.scaleX, f.scaleY)) {
                        parseNumber(p.opts.get("scale"), f.scaleX);
                        f.scaleY = f.scaleX;
                    }
                    if (p.opts.has("alpha")) parseInt(p.opts.get("alpha"), f.opacity);
                    if (p.opts.has("tween")) parseInt(p.opts.get("tween"), f.tween);
                    node.frames.push_back(f);
                }
                spec.nodes.push_back(node);
            }
            doc.animations1.push_back(spec);
        }
    }
    // Both lists are read the same way. In layout 1 they matter as a pair: lists of equal,
    // non-zero length make resolveDocument treat the nodes' pictures as sprite-frame names.
    for (const char* key : {"textures", "texturesPng"}) {
        if (!v.HasMember(key)) continue;
        std::vector<std::string> lines;
        if (!readLines(v[key], w + " " + key, lines)) return false;
        (std::string(key) == "textures" ? doc.textures : doc.texturesPng) = lines;
    }
    if (v.HasMember("lookups")) {
        std::vector<std::string> lines;
        if (!readLines(v["lookups"], w + " lookups", lines)) return false;
        for (const std::string& line : lines) {
            std::vector<std::string> words;
            std::string err;
            tokenize(line, words, err);
            if (words.size() != 2) {
                error(w, "bad lookup \"" + line + "\" (\"Kind name\")");
                return false;
            }
            LookupSpec l;
            l.kind = words[0];
            l.name = words[1];
            // A star at the end is a mark and not part of the name: "Sprite star*" looks for
            // "star" with firstMatch set.
            if (endsWith(l.name, "*")) {
                l.firstMatch = true;
                l.name.pop_back();
            }
            doc.lookups.push_back(l);
        }
    }
    model_.documents.push_back(std::move(doc));
    return true;
}

// --- Skeletons ---------------------------------------------------------------------------

bool DescriptionLoader::readSkeletonLine(const std::string& line, const std::string& where, SkeletonSpec& s) {
    // The short form names only the path, the region's size, and the animations, events and skins.
    // Marking it automatic matters twice: resolve builds the bones, slot and regions for it, and
    // document nodes that use the same file may add further names.
    LineParts p;
    std::string err;
    if (!splitLine(line, 1, p, err) || !checkKeys(p.opts, {"region", "anims", "events", "skins"}, err)) {
        error(where, err + " in \"" + line + "\"");
        return false;
    }
    s.path = p.words[0];
    s.automatic = true;
    s.origin = where;
    double rw = 120, rh = 120;
    if (p.opts.has("region") && !parseSize(p.opts.get("region"), rw, rh)) {
        error(where, "bad region size in \"" + line + "\"");
        return false;
    }
    s.width = rw;
    s.height = rh;
    // Empty names are skipped, so a missing option or a stray comma adds nothing.
    for (const std::string& a : split(p.opts.get("anims"), ','))
        if (!a.empty()) s.animations.push_back(SkelAnimSpec{a});
    for (const std::string& e : split(p.opts.get("events"), ','))
        if (!e.empty()) s.events.push_back(EventSpec{e});
    for (const std::string& k : split(p.opts.get("skins"), ','))
        if (!k.empty()) s.skins.push_back(SkinSpec{k, {}});
    return true;
}

bool DescriptionLoader::readSkeleton(const rapidjson::Value& v, const std::string& where) {
    SkeletonSpec s;
    if (v.IsString()) {
        std::vector<std::string> lines;
        // The single string is wrapped in an array of one, so that readLines does the brace
        // expansion and trimming here too; one string can thus describe several skeletons.
        rapidjson::Document one;
        one.SetArray();
        one.PushBack(rapidjson::Value(v, one.GetAllocator()), one.GetAllocator());
        if (!readLines(one, where, lines)) return false;
        for (const std::string& line : lines) {
            SkeletonSpec auto_;
            if (!readSkeletonLine(line, where, auto_)) return false;
            if (!endsWith(auto_.path, ".json")) {
                error(where, "a skeleton path ends with \".json\"");
                return false;
            }
            model_.skeletons.push_back(auto_);
        }
        return true;
    }
    if (!readPathObject(v, where, nullptr, "a skeleton is a line or an object with \"path\"", s)) return false;
    std::string w = s.origin;
    if (!endsWith(s.path, ".json")) {
        error(w, "a skeleton path ends with \".json\"");
        return false;
    }
    static const std::set<std::string> known = {"path", "size", "bones", "slots", "skins", "events",
                                                "animations", "noLeadingEmptyLine", "about"};
    for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
        if (!known.count(str(m->name))) {
            error(w, "unknown key \"" + str(m->name) + "\"");
            return false;
        }
    }
    if (v.HasMember("size") && (!v["size"].IsString() || !parseSize(str(v["size"]), s.width, s.height))) {
        error(w, "\"size\" is \"WxH\"");
        return false;
    }
    // Only the JSON value true switches this on; any other value counts as false.
    if (v.HasMember("noLeadingEmptyLine")) s.noLeadingEmptyLine = v["noLeadingEmptyLine"].IsTrue();
    std::vector<std::string> lines;
    if (v.HasMember("bones")) {
        if (!readLines(v["bones"], w + " bones", lines)) return false;
        for (const std::string& line : lines) {
            LineParts p;
            std::string err;
            BoneSpec b;
            // The second token is the parent, whatever it looks like, so a position or an option
            // may only follow a named parent: "arm root @10,5 rot=30". A bone without a parent is
            // just its name.
            if (!splitLine(line, 2, p, err) || p.words.empty() ||
                !checkKeys(p.opts, {"rot", "scale", "length"}, err)) {
                error(w + " bones", (err.empty() ? "bad bone" : err) + " in \"" + line + "\"");
                return false;
            }
            b.name = p.words[0];
            if (p.words.size() > 1) b.parent = p.words[1];
            b.x = p.x;
            b.y = p.y;
            if (p.opts.has("rot")) parseNumber(p.opts.get("rot"), b.rotation);
            if (p.opts.has("length")) parseNumber(p.opts.get("length"), b.length);
            // As with frame scales, "0.5" is no pair and sets both axes, while "0.5,1" sets them
            // separately.
            if (p.opts.has("scale") && !parsePair(p.opts.get("scale"), b.scaleX, b.scaleY)) {
                parseNumber(p.opts.get("scale"), b.scaleX);
                b.scaleY = b.scaleX;
            }
            s.bones.push_back(b);
        }
    }
    // Guarantees that the first bone is called root, also for a skeleton that lists no bones, so
    // slots and other bones may name it without describing it.
    if (s.bones.empty() || s.bones[0].name != "root") s.bones.insert(s.bones.begin(), BoneSpec{"root"});
    // readLines appends, so without this the bone lines would be read again as slots. The same
    // goes for the other clear() calls below.
    lines.clear();
    if (v.HasMember("slots")) {
        if (!readLines(v["slots"], w + " slots", lines)) return false;
        for (const std::string& line : lines) {
            std::vector<std::string> words;
            std::string err;
            tokenize(line, words, err);
            // Name and bone are required; without a third word the slot starts with an empty
            // attachment name.
            if (words.size() < 2 || words.size() > 3) {
                error(w + " slots", "bad slot \"" + line + "\" (\"name bone [attachment]\")");
                return false;
            }
            s.slots.push_back(SlotSpec{words[0], words[1], words.size() > 2 ? words[2] : std::string()});
        }
    }
    if (v.HasMember("skins")) {
        const rapidjson::Value& skins = v["skins"];
        if (!skins.IsObject()) {
            error(w, "\"skins\" is an object of skin name -> attachment lines");
            return false;
        }
        for (auto m = skins.MemberBegin(); m != skins.MemberEnd(); ++m) {
            SkinSpec skin;
            skin.name = str(m->name);
            lines.clear();
            if (!readLines(m->value, w + " skins." + skin.name, lines)) return false;
            for (const std::string& line : lines) {
                size_t colon = line.find(':');
                if (colon == std::string::npos) {
                    error(w, "an attachment line is \"slot: name ...\", not \"" + line + "\"");
                    return false;
                }
                AttachmentSpec a;
                // The slot is cut off before the line is split into tokens, so the part in front
                // of the colon is taken whole, and the attachment's name is the first word after
                // it.
                a.slot = trim(line.substr(0, colon));
                LineParts p;
                std::string err;
                if (!splitLine(line.substr(colon + 1), 1, p, err) || p.words.empty() ||
                    !checkKeys(p.opts, {"rot", "region", "page", "atlas", "box"}, err)) {
                    error(w, (err.empty() ? "bad attachment" : err) + " in \"" + line + "\"");
                    return false;
                }
                a.name = p.words[0];
                a.x = p.x;
                a.y = p.y;
                if (p.hasSize) {
                    a.width = p.w;
                    a.height = p.h;
                }
                if (p.opts.has("rot")) parseNumber(p.opts.get("rot"), a.rotation);
                // The atlas region has the attachment's name unless region= gives another, which
                // lets two skins use one attachment name with different pictures.
                a.region = p.opts.get("region", a.name);
                a.page = p.opts.get("page");
                if (p.opts.has("atlas")) {
                    double aw = 0, ah = 0;
                    if (!parseSize(p.opts.get("atlas"), aw, ah)) {
                        error(w, "bad atlas size in \"" + line + "\"");
                        return false;
                    }
                    a.atlasWidth = static_cast<int>(aw);
                    a.atlasHeight = static_cast<int>(ah);
                }
                if (p.opts.has("box")) {
                    a.box = true;
                    // The corners are a flat list of x and y, so the count must be even:
                    // box=0,0,40,0,40,20 has six numbers and is a triangle.
                    if (!parseNumbers(p.opts.get("box"), a.vertices) || a.vertices.size() % 2 != 0) {
                        error(w, "a bounding box is box=x1,y1,x2,y2,... in \"" + line + "\"");
                        return false;
                    }
                }
                skin.attachments.push_back(a);
            }
            // "default" goes to the front wherever it was written: red, default, blue are stored
            // as default, red, blue. The other skins keep their order.
            if (skin.name == "default")
                s.skins.insert(s.skins.begin(), skin);
            else
                s.skins.push_back(skin);
        }
    }
    lines.clear();
    if (v.HasMember("events")) {
        if (!readLines(v["events"], w + " events", lines)) return false;
        for (const std::string& line : lines) {
            LineParts p;
            std::string err;
            EventSpec e;
            if (!splitLine(line, 1, p, err) || !checkKeys(p.opts, {"int", "float", "string"}, err)) {
                error(w + " events", err + " in \"" + line + "\"");
                return false;
            }
            e.name = p.words[0];
            if (p.opts.has("int")) parseInt(p.opts.get("int"), e.intValue);
            if (p.opts.has("float")) parseNumber(p.opts.get("float"), e.floatValue);
            // An event without string= gets an empty text, while int and float keep the defaults
            // of EventSpec when they are not given.
            e.stringValue = p.opts.get("string");
            s.events.push_back(e);
        }
    }
    lines.clear();
    if (v.HasMember("animations")) {
        if (!readLines(v["animations"], w + " animations", lines)) return false;
        for (const std::string& line : lines) {
            LineParts p;
            std::string err;
            SkelAnimSpec a;
            if (!splitLine(line, 2, p, err) || p.words.empty() ||
                !checkKeys(p.opts, {"bone", "rotate", "move", "scale", "events"}, err)) {
                error(w + " animations", (err.empty() ? "bad animation" : err) + " in \"" + line + "\"");
                return false;
            }
            a.name = p.words[0];
            // The length has to stand right behind the name. An option in its place is taken as
            // the second word and refused as a bad length; a line with the name alone keeps the
            // default length.
            if (p.words.size() > 1 && !parseNumber(p.words[1], a.seconds)) {
                error(w + " animations", "bad length in \"" + line + "\"");
                return false;
            }
            a.bone = p.opts.get("bone");
            // An animation has one kind of movement. If a line gives several, rotate goes before
            // move and move before scale; with none of them the kind stays at its default.
            if (p.opts.has("rotate")) {
                a.kind = SkelAnimSpec::Kind::Rotate;
                parseNumber(p.opts.get("rotate"), a.a);
            } else if (p.opts.has("move")) {
                a.kind = SkelAnimSpec::Kind::Move;
                parsePair(p.opts.get("move"), a.a, a.b);
            } else if (p.opts.has("scale")) {
                a.kind = SkelAnimSpec::Kind::Scale;
                parseNumber(p.opts.get("scale"), a.a);
            }
            for (const std::string& ev : split(p.opts.get("events"), ',')) {
                if (ev.empty()) continue;
                size_t atSign = ev.find('@');
                double t = a.seconds;
                if (atSign != std::string::npos && !parseNumber(ev.substr(atSign + 1), t)) {
                    error(w + " animations", "bad event time in \"" + line + "\"");
                    return false;
                }
                a.events.emplace_back(ev.substr(0, atSign), t);
            }
            s.animations.push_back(a);
        }
    }
    model_.skeletons.push_back(std::move(s));
    return true;
}

// --- Particles, curves, shapes, sheets -----------------------------------------------------------

bool DescriptionLoader::readParticle(const rapidjson::Value& v, const std::string& where) {
    // Shared by both ways of writing a particle: the string form passes its whole line, the object
    // form a line made of path and texture plus its "set" object.
    auto add = [&](const std::string& line, const rapidjson::Value* set) {
        LineParts p;
        std::string err;
        if (!splitLine(line, 1, p, err)) {
            error(where, err);
            return false;
        }
        ParticleSpec spec;
        spec.path = p.words[0];
        spec.origin = where + " (" + spec.path + ")";
        if (!endsWith(spec.path, ".plist")) {
            error(spec.origin, "a particle file ends with \".plist\"");
            return false;
        }
        // The picture is expected beside the particle file: "fx/star.plist" uses "fx/star.png"
        // unless texture= names another.
        spec.texture = p.opts.get("texture", replaceFirst(spec.path, ".plist", ".png"));
        // Apart from texture, each option is kept as a number under its own name. There is no list
        // of known keys, so the names reach the spec as written.
        for (const auto& kv : p.opts.values) {
            if (kv.first == "texture") continue;
            double n = 0;
            if (!parseNumber(kv.second, n)) {
                error(spec.origin, "\"" + kv.first + "\" must be a number");
                return false;
            }
            spec.numbers[kv.first] = n;
        }
        if (set) {
            for (auto m = set->MemberBegin(); m != set->MemberEnd(); ++m) {
                if (!m->value.IsNumber()) {
                    error(spec.origin, "\"" + str(m->name) + "\" must be a number");
                    return false;
                }
                spec.numbers[str(m->name)] = m->value.GetDouble();
            }
        }
        model_.particles.push_back(spec);
        return true;
    };
    if (v.IsString()) {
        // A string may hold brace groups and so describe several particles. They are added one by
        // one, and the first bad one ends the entry.
        std::vector<std::string> expanded;
        std::string err;
        if (!expandBraces(str(v), expanded, err)) {
            error(where, err);
            return false;
        }
        for (const std::string& line : expanded)
            if (!add(line, nullptr)) return false;
        return true;
    }
    if (v.IsObject() && v.HasMember("path") && v["path"].IsString()) {
        const rapidjson::Value* set = v.HasMember("set") && v["set"].IsObject() ? &v["set"] : nullptr;
        std::string line = str(v["path"]);
        if (v.HasMember("texture") && v["texture"].IsString()) line += " texture=" + str(v["texture"]);
        return add(line, set);
    }
    error(where, "a particle is a line \"path key=value ...\" or {\"path\", \"texture\", \"set\"}");
    return false;
}

bool DescriptionLoader::readCurve(const rapidjson::Value& v, const std::string& where) {
    const char* needs = "a curve file needs \"path\" and \"paths\"";
    CurveSpec c;
    if (!readPathObject(v, where, "paths", needs, c)) return false;
    // readPathObject only made sure that "paths" exists; its type has to be checked before the
    // loop below asks for its size.
    if (!v["paths"].IsArray()) {
        error(where, needs);
        return false;
    }
    if (v.HasMember("handle") && v["handle"].IsNumber()) c.handle = v["handle"].GetDouble();
    for (rapidjson::SizeType i = 0; i < v["paths"].Size(); ++i) {
        std::vector<std::string> lines;
        if (!readLines(v["paths"][i], c.origin + " paths", lines)) return false;
        std::vector<CurvePoint> points;
        for (const std::string& line : lines) {
            // One part is a bare point, "10,20", and three parts also carry two handles,
            // "10,20|5,20|15,20". Only the long form sets the handles flag; two parts, or more
            // than three, are an error.
            auto parts = split(line, '|');
            CurvePoint p;
            bool ok = parsePair(parts[0], p.ax, p.ay);
            if (parts.size() == 3) {
                ok = ok && parsePair(parts[1], p.hx, p.hy) && parsePair(parts[2], p.kx, p.ky);
                p.handles = true;
            } else if (parts.size() != 1) {
                ok = false;
            }
            if (!ok) {
                error(c.origin, "a curve point is \"x,y\" or \"x,y|hx,hy|kx,ky\", not \"" + line + "\"");
                return false;
            }
            points.push_back(p);
        }
        // The smallest path is one segment, so a single point or an empty list is refused.
        if (points.size() < 2) {
            error(c.origin, "a path needs at least two points");
            return false;
        }
        c.paths.push_back(points);
    }
    model_.curves.push_back(c);
    return true;
}

bool DescriptionLoader::readShapes(const rapidjson::Value& v, const std::string& where) {
    ShapeFileSpec s;
    if (!readPathObject(v, where, "bodies", "a shape file needs \"path\" and \"bodies\"", s)) return false;
    if (v.HasMember("ptm") && v["ptm"].IsNumber()) s.ptm = v["ptm"].GetDouble();
    std::vector<std::string> lines;
    if (!readLines(v["bodies"], s.origin + " bodies", lines)) return false;
    // Reads each body token by token. In "crate box 40x20 @5,0 friction=0.5 + circle 8" the first
    // fixture is a box with corners from -15,-10 to 25,10, friction applies to it, and the circle
    // of radius 8 starts a second one. An option belongs to the fixture opened last.
    for (const std::string& line : lines) {
        std::vector<std::string> tokens;
        std::string err;
        tokenize(line, tokens, err);
        auto fail = [&](const std::string& why) {
            error(s.origin, why + " in \"" + line + "\"");
            return false;
        };
        if (tokens.size() < 2) return fail("a body is \"name fixture [+ fixture]\"");
        BodySpec body;
        body.name = tokens[0];
        // f and poly are the open fixture and polygon. They point into vectors that grow, so each
        // is taken again from back() after an element is added; an older pointer could be stale by
        // then.
        FixtureSpec* f = nullptr;
        std::vector<std::pair<double, double>>* poly = nullptr;
        for (size_t i = 1; i < tokens.size(); ++i) {
            const std::string& t = tokens[i];
            double a = 0, b = 0;
            if (startsWith(t, "anchor=")) {
                if (!parsePair(t.substr(7), body.anchorX, body.anchorY)) return fail("bad anchor");
            } else if (t == "+") {
                // Closes the fixture: until box, circle or poly opens the next one, any option or
                // point is reported as outside a fixture. anchor= is the exception, since it
                // belongs to the body and is tested first.
                f = nullptr;
            } else if (t == "box" || t == "circle" || t == "poly") {
                body.fixtures.push_back(FixtureSpec{});
                f = &body.fixtures.back();
                f->circle = t == "circle";
                // Box and circle leave no open polygon, so loose points after them are refused.
                // For poly it is set again at once.
                poly = nullptr;
                if (t == "poly") {
                    f->polygons.emplace_back();
                    poly = &f->polygons.back();
                }
                if (t == "box" || t == "circle") {
                    if (i + 1 >= tokens.size()) return fail("a " + t + " needs its size");
                    // Takes the size token here, moving the loop on, so the loop does not meet it
                    // as an unexpected word. An "@x,y" behind it is taken the same way; without
                    // one the centre is 0,0.
                    const std::string& size = tokens[++i];
                    double cx = 0, cy = 0;
                    if (i + 1 < tokens.size() && tokens[i + 1][0] == '@') {
                        if (!parsePair(tokens[i + 1].substr(1), cx, cy)) return fail("bad position");
                        ++i;
                    }
                    if (t == "circle") {
                        if (!parseNumber(size, f->radius) || f->radius <= 0) return fail("bad radius");
                        f->cx = cx;
                        f->cy = cy;
                    } else {
                        double w = 0, h = 0;
                        if (!parseSize(size, w, h)) return fail("bad box size");
                        // Corners around the centre, starting at the smallest x and y and going
                        // counter-clockwise when y points up.
                        f->polygons.push_back({{cx - w / 2, cy - h / 2},
                                               {cx + w / 2, cy - h / 2},
                                               {cx + w / 2, cy + h / 2},
                                               {cx - w / 2, cy + h / 2}});
                    }
                }
            } else if (!f) {
                return fail("\"" + t + "\" outside a fixture");
            } else if (t == "|") {
                if (f->circle) return fail("\"|\" in a circle");
                // "|" starts another polygon of the same fixture, so a shape made of several parts
                // shares one friction, density, restitution and sensor flag.
                f->polygons.emplace_back();
                poly = &f->polygons.back();
            } else if (t == "sensor") {
                f->sensor = true;
            } else if (startsWith(t, "friction=")) {
                if (!parseNumber(t.substr(9), f->friction)) return fail("bad friction");
            } else if (startsWith(t, "density=")) {
                if (!parseNumber(t.substr(8), f->density)) return fail("bad density");
            } else if (startsWith(t, "restitution=")) {
                if (!parseNumber(t.substr(12), f->restitution)) return fail("bad restitution");
            } else if (poly && parsePair(t, a, b)) {
                // Points are tried last, after all keywords, and only while a polygon is open.
                poly->emplace_back(a, b);
            } else {
                return fail("unexpected \"" + t + "\"");
            }
        }
        if (body.fixtures.empty()) return fail("a body needs a fixture");
        s.bodies.push_back(body);
    }
    model_.shapes.push_back(s);
    return true;
}

bool DescriptionLoader::readSheet(const rapidjson::Value& v, const std::string& where) {
    SheetSpec s;
    if (!readPathObject(v, where, "frames", "a sheet needs \"path\" and \"frames\"", s)) return false;
    if (!endsWith(s.path, ".plist")) {
        error(s.origin, "a sheet path ends with \".plist\"");
        return false;
    }
    std::vector<std::string> lines;
    if (!readLines(v["frames"], s.origin + " frames", lines)) return false;
    for (const std::string& line : lines) {
        LineParts p;
        std::string err;
        // A frame takes no options, so any "key=value" or extra bare word is an error and not a
        // silent no-op.
        if (!splitLine(line, 1, p, err) || !p.opts.values.empty()) {
            error(s.origin, "a frame is \"name WxH\", not \"" + line + "\"");
            return false;
        }
        SheetFrame f;
        f.name = p.words[0];
        // Without a size the frame keeps the defaults of SheetFrame; fractions are cut off.
        if (p.hasSize) {
            f.width = static_cast<int>(p.w);
            f.height = static_cast<int>(p.h);
        }
        s.frames.push_back(f);
    }
    model_.sheets.push_back(s);
    return true;
}

// --- Sounds ------------------------------------------------------------------------------

bool DescriptionLoader::readSounds(const rapidjson::Value& v, const std::string& where) {
    // The rows come from the sound table's own data file (SoundTableReader.h);
    // descriptions only set the lengths of the placeholder files.
    if (!v.IsObject()) {
        error(where, "must be an object");
        return false;
    }
    // Writes straight into the one sound table of the model. When several files give the same
    // setting, the one loaded last wins, and loadFolder's sorting makes that order fixed.
    SoundTable& t = model_.sounds;
    static const std::set<std::string> known = {"seconds", "defaultSeconds", "voiceSeconds", "loopSeconds",
                                                "limitExtra", "limitCap", "voicePrefix", "about"};
    for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
        std::string key = str(m->name);
        // Keys that belong to the sound rows get a hint at the right file, since a maintainer may
        // well look for them here.
        if (!known.count(key)) {
            error(where, "unknown key \"" + key + "\"" +
                             (key == "rows" || key == "loop" || key == "limits"
                                  ? " (the rows live in the sound table file, --sound-table)"
                                  : ""));
            return false;
        }
        const rapidjson::Value& x = m->value;
        if (key == "defaultSeconds" || key == "voiceSeconds" || key == "loopSeconds" || key == "limitExtra" ||
            key == "limitCap") {
            if (!x.IsNumber()) {
                error(where, "\"" + key + "\" is a number");
                return false;
            }
            double n = x.GetDouble();
            (key == "defaultSeconds" ? t.defaultSeconds
             : key == "voiceSeconds" ? t.voiceSeconds
             : key == "loopSeconds"  ? t.loopSeconds
             : key == "limitExtra"   ? t.limitExtra
                                     : t.limitCap) = n;
        } else if (key == "voicePrefix" && x.IsString()) {
            t.voicePrefix = str(x);
        }
    }
    // Explicit lengths by key; the keys are checked against the rows at resolve time.
    if (v.HasMember("seconds")) {
        if (!v["seconds"].IsObject()) {
            error(where, "\"seconds\" is an object of key -> seconds");
            return false;
        }
        for (auto m = v["seconds"].MemberBegin(); m != v["seconds"].MemberEnd(); ++m) {
            if (!m->value.IsNumber()) {
                error(where, "length of \"" + str(m->name) + "\": not a number");
                return false;
            }
            // The key cannot be checked yet, because the rows may not be loaded. Its place is kept
            // next to it so that resolve can still say where an unknown key was written.
            t.seconds[str(m->name)] = m->value.GetDouble();
            t.secondsOrigin[str(m->name)] = where;
        }
    }
    return true;
}

bool SoundTable::hasKey(const std::string& key) const {
    for (const SoundRow& r : rows)
        if (r.key == key) return true;
    return false;
}

// The set removes files shared by several rows and sorts the names. writeSounds derives each tone
// from a file's index in this list and from the list's length, so adding or removing a file can
// change the pitch of others.
std::vector<std::string> SoundTable::files() const {
    std::set<std::string> all;
    for (const SoundRow& r : rows)
        for (const std::string& f : r.files) all.insert(f);
    return std::vector<std::string>(all.begin(), all.end());
}

double SoundTable::secondsOf(const std::string& base) const {
    // A file may belong to several rows with different lengths; the longest wins, so that no row
    // gets a sound that is too short for it.
    double best = 0;
    for (const SoundRow& r : rows) {
        if (std::find(r.files.begin(), r.files.end(), base) == r.files.end()) continue;
        // Each row's length comes from the first rule that fits: an explicit length, loop, limit,
        // voice prefix, default. With a limit of 2, an extra of 1 and a cap of 2.5 the length is
        // min(3, 2.5) = 2.5 seconds.
        double s = defaultSeconds;
        auto it = seconds.find(r.key);
        if (it != seconds.end())
            s = it->second;
        else if (r.loop)
            s = loopSeconds;
        else if (r.limit > 0)
            s = std::min(r.limit + limitExtra, limitCap);
        else if (startsWith(base, voicePrefix))
            s = voiceSeconds;
        best = std::max(best, s);
    }
    // Covers a file that no row names, and rows whose lengths are not above zero.
    return best > 0 ? best : defaultSeconds;
}

// --- Resolve -----------------------------------------------------------------------------

bool DescriptionLoader::resolve() {
    // The result depends only on errors added from here on, so messages left from loading do not
    // make this step fail.
    size_t before = errors_.size();
    // Explicit skeletons first, so that document nodes naming them do not make
    // automatic ones; automatic entries of the same path merge.
    std::vector<SkeletonSpec> merged;
    for (SkeletonSpec& s : model_.skeletons) {
        auto same = std::find_if(merged.begin(), merged.end(), [&](const SkeletonSpec& m) { return m.path == s.path; });
        if (same == merged.end()) {
            merged.push_back(s);
            continue;
        }
        // Two descriptions of one path can be joined only when both are automatic, as those are
        // mere lists of names. A fully described skeleton has its own bones and slots, which
        // cannot be merged sensibly.
        if (!same->automatic || !s.automatic) {
            error(s.origin, "the skeleton \"" + s.path + "\" is also described by " + same->origin);
            continue;
        }
        for (const auto& a : s.animations) same->animations.push_back(a);
        for (const auto& e : s.events) same->events.push_back(e);
        for (const auto& k : s.skins) same->skins.push_back(k);
    }
    // Has to happen before the documents are resolved: resolveNode searches this list and adds to
    // it.
    model_.skeletons = merged;
    for (DocumentSpec& doc : model_.documents) resolveDocument(doc);
    for (const auto& kv : model_.sounds.seconds)
        if (!model_.sounds.hasKey(kv.first))
            error(model_.sounds.secondsOrigin[kv.first], "length of \"" + kv.first + "\": no row of the sound table");

    // Automatic skeletons: a "main" bone on the root, one slot with one region
    // around the origin, each animation a small turn of "main"; skins get a
    // region of their own on the same slot.
    for (SkeletonSpec& s : model_.skeletons) {
        if (!s.automatic) continue;
        std::string base = baseNameOf(s.path);
        // Nodes that use the same skeleton tend to name the same animations. The first entry of a
        // name is kept and the order stays as it was; events are treated the same way.
        std::vector<SkelAnimSpec> anims;
        for (const SkelAnimSpec& a : s.animations)
            if (std::none_of(anims.begin(), anims.end(), [&](const SkelAnimSpec& x) { return x.name == a.name; }))
                anims.push_back(a);
        s.animations = anims;
        std::vector<EventSpec> events;
        for (const EventSpec& e : s.events)
            if (std::none_of(events.begin(), events.end(), [&](const EventSpec& x) { return x.name == e.name; }))
                events.push_back(e);
        s.events = events;
        // "default" is left out, since the default skin is made below in any case and would
        // otherwise appear twice.
        std::vector<std::string> skinNames;
        for (const SkinSpec& k : s.skins)
            if (k.name != "default" && std::find(skinNames.begin(), skinNames.end(), k.name) == skinNames.end())
                skinNames.push_back(k.name);
        s.bones = {BoneSpec{"root"}, BoneSpec{"main", "root"}};
        s.slots = {SlotSpec{"main", "main", base}};
        AttachmentSpec region;
        region.slot = "main";
        region.name = base;
        region.region = base;
        region.width = s.width;
        region.height = s.height;
        s.skins = {SkinSpec{"default", {region}}};
        for (const std::string& k : skinNames) {
            AttachmentSpec other = region;
            // The attachment keeps its name and only the region differs: for "cat.json" with the
            // skin red, the slot shows "cat", which is the region "cat" by default and "cat_red"
            // in the skin.
            other.region = base + "_" + k;
            s.skins.push_back(SkinSpec{k, {other}});
        }
        for (SkelAnimSpec& a : s.animations) a.bone = "main";
    }
    return errors_.size() == before;
}

bool DescriptionLoader::resolveDocument(DocumentSpec& doc) {
    bool ok = true;
    // True when a layout-1 document lists its sheets and their pictures in lists of equal length.
    // The nodes' pictures are then frames inside those sheets, so resolveNode must not create a
    // file for each.
    const bool sheetMode = doc.layout == 1 && !doc.textures.empty() && doc.textures.size() == doc.texturesPng.size();
    for (NodeSpec& n : doc.nodes) ok = resolveNode(doc, n, sheetMode) && ok;

    // Generated ranges: laid out one after another with a gap of 10 frames,
    // all driven on one inert "timelineNode" (tag 9001) put first under the root.
    bool anyGenerated = std::any_of(doc.ranges.begin(), doc.ranges.end(), [](const RangeSpec& r) { return r.generated; });
    if (anyGenerated && doc.layout == 2) {
        // Starts 10 frames behind the last fixed range. If that one ends at 40, a generated range
        // of 30 frames runs from 50 to 80 and the next one starts at 90. Without fixed ranges the
        // first starts at 0.
        int cursor = 0;
        for (const RangeSpec& r : doc.ranges)
            if (!r.generated) cursor = std::max(cursor, r.end + 10);
        for (RangeSpec& r : doc.ranges) {
            if (!r.generated) continue;
            r.start = cursor;
            r.end = cursor + r.length;
            cursor = r.end + 10;
        }
        bool hasNode = false;
        // Looks at the top level only. A document that brings its own "timelineNode" there keeps
        // it and gets no second one.
        for (const NodeSpec& n : doc.nodes) hasNode = hasNode || n.name == "timelineNode";
        if (!hasNode) {
            NodeSpec t;
            t.kind = "Layer";
            t.ctype = "LayerObjectData";
            t.name = "timelineNode";
            t.actionTag = 9001;
            t.origin = doc.origin;
            // Inserting at the front moves the other nodes, so it must be done before byName below
            // collects pointers to them. The tag 9001 is then also among the used ones.
            doc.nodes.insert(doc.nodes.begin(), t);
        }
    } else if (anyGenerated) {
        error(doc.origin, "generated ranges (\"tl\") need layout 2");
        ok = false;
    }
    std::set<std::string> names;
    for (const RangeSpec& r : doc.ranges) {
        if (!names.insert(r.name).second) {
            error(doc.origin, "the range \"" + r.name + "\" is listed twice");
            ok = false;
        }
        // The duration is only ever raised: a given value stays when it is long enough, otherwise
        // it grows to the end of the last range, and further below to the last frame of a timeline
        // bound by name.
        doc.duration = std::max(doc.duration, r.end);
    }
    // Timelines bound by node name get the node's action tag (one is given when
    // the node has none).
    std::map<std::string, NodeSpec*> byName;
    std::set<int> usedTags;
    std::function<void(NodeSpec&)> index = [&](NodeSpec& n) {
        // When several nodes share a name, the first one met going down the tree, parent before
        // children, is the one that timelines bind to.
        if (!byName.count(n.name)) byName[n.name] = &n;
        // All tags must be collected before the first new one is given out, otherwise a new tag
        // could equal that of a node further down.
        if (n.actionTag != 0) usedTags.insert(n.actionTag);
        for (NodeSpec& c : n.children) index(c);
    };
    for (NodeSpec& n : doc.nodes) index(n);
    int nextTag = 1001;
    // Counts up from 1001 past tags in use: with 1001 and 1002 taken, the next is 1003.
    auto freshTag = [&]() {
        while (usedTags.count(nextTag)) ++nextTag;
        usedTags.insert(nextTag);
        return nextTag;
    };
    for (TimelineSpec& t : doc.timelines) {
        // A timeline bound by tag alone has nothing to look up and keeps the tag it was given.
        if (t.node.empty()) continue;
        auto it = byName.find(t.node);
        if (it == byName.end()) {
            error(t.origin, "no node \"" + t.node + "\" in the document");
            ok = false;
            continue;
        }
        // A tag is given only once per node, so several timelines on one node share it and stay
        // bound together.
        if (it->second->actionTag == 0) it->second->actionTag = freshTag();
        t.tag = it->second->actionTag;
        for (const FrameSpec& f : t.frames) {
            doc.duration = std::max(doc.duration, f.index);
            // Each FileData value is a picture that the animation switches to, so it must be
            // generated although no node names it. No size is passed, which leaves room for other
            // mentions to set one.
            if (t.property == "FileData") ok = addImage(f.value, Options{}, false, 0, 0, t.origin) && ok;
        }
    }
    return ok;
}

// Fills in the files a node leaves unsaid and enters what it refers to in the model, then does the
// same for its children. Errors do not stop it, so the rest of the tree is still resolved.
bool DescriptionLoader::resolveNode(DocumentSpec& doc, NodeSpec& n, bool sheetMode) {
    bool ok = true;
    const std::string home = documentHome(doc.path);
    const std::string docBase = baseNameOf(doc.path);
    const std::string origin = n.origin + " (" + n.kind + " " + n.name + ")";
    const bool imageKind = n.kind == "Sprite" || n.kind == "KVSprite" || n.kind == "Button";
    // Without img= a picture node gets a path made of document and node: star in
    // "game/json/a.json" uses "game/a/star.png". noimg prevents that. The path is stored in the
    // node's options, where later steps find it like a written one.
    if (imageKind && !n.opts.has("img") && !n.opts.has("noimg"))
        n.opts.values["img"] = joinPath(home, docBase + "/" + n.name + ".png");
    for (const char* key : {"img", "pressed", "disabled"}) {
        if (!n.opts.has(key)) continue;
        const std::string path = n.opts.get(key);
        // With nofile the path stays in the document but no picture is made; it is noted as absent
        // on purpose, so that the gap can be told from a mistake.
        if (n.opts.has("nofile")) {
            model_.absentOnPurpose.insert(path);
            continue;
        }
        if (sheetMode && n.kind != "Layer" && n.kind != "Panel") continue;   // sprite-frame names
        // The node's size is the size of its main picture only. The pressed and disabled pictures
        // are added without one, and so is the picture of a Layer or Panel, whose size is that of
        // an area.
        bool sized = std::string(key) == "img" && n.hasSize && n.kind != "Layer" && n.kind != "Panel";
        ok = addImage(path, n.opts, sized, n.w, n.h, origin) && ok;
    }
    if (n.kind == "Skel") {
        // The default follows the same pattern in a folder of its own: the node cat in
        // "game/json/a.json" uses "game/skeleton/a/cat/cat.json".
        if (!n.opts.has("file"))
            n.opts.values["file"] = joinPath(home, "skeleton/" + docBase + "/" + n.name + "/" + n.name + ".json");
        const std::string file = n.opts.get("file");
        auto it = std::find_if(model_.skeletons.begin(), model_.skeletons.end(),
                               [&](const SkeletonSpec& s) { return s.path == file; });
        if (n.opts.has("nofile")) {
            model_.absentOnPurpose.insert(file);
            // A skeleton that is left out also lacks the atlas next to it, so both paths are
            // noted.
            model_.absentOnPurpose.insert(replaceFirst(file, ".json", ".atlas"));
        } else if (it == model_.skeletons.end()) {
            SkeletonSpec s;
            s.path = file;
            s.automatic = true;
            s.origin = origin;
            model_.skeletons.push_back(s);
            // Adding to the vector may move its elements, so the iterator must be taken again
            // before it is used below.
            it = model_.skeletons.end() - 1;
        }
        // Only automatic skeletons take names from nodes; one that is fully described stays as
        // written, and region, anims, events and skins in the node line have no effect on it.
        if (!n.opts.has("nofile") && it->automatic) {
            if (n.opts.has("region")) {
                double w = 0, h = 0;
                if (!parseSize(n.opts.get("region"), w, h)) {
                    error(origin, "bad region size");
                    ok = false;
                } else {
                    // When several nodes give a region size for the same file, the node resolved
                    // last decides.
                    it->width = w;
                    it->height = h;
                }
            }
            std::vector<std::string> anims = split(n.opts.get("anims"), ',');
            // The animation or skin a node starts with is added to the lists as well, so the
            // generated skeleton has it even when anims= or skins= is missing. Repeated names are
            // removed later in resolve.
            if (n.opts.has("anim")) anims.push_back(n.opts.get("anim"));
            for (const std::string& a : anims)
                if (!a.empty()) it->animations.push_back(SkelAnimSpec{a});
            for (const std::string& e : split(n.opts.get("events"), ','))
                if (!e.empty()) it->events.push_back(EventSpec{e});
            std::vector<std::string> skins = split(n.opts.get("skins"), ',');
            if (n.opts.has("skin")) skins.push_back(n.opts.get("skin"));
            for (const std::string& k : skins)
                if (!k.empty()) it->skins.push_back(SkinSpec{k, {}});
        }
    }
    if ((n.kind == "Particle" || n.kind == "Project" || n.kind == "TileMap") && n.opts.has("nofile"))
        model_.absentOnPurpose.insert(n.opts.get("file"));
    if (n.kind == "Particle") {
        if (!n.opts.has("file")) {
            error(origin, "a Particle node needs file=");
            ok = false;
        } else if (!n.opts.has("nofile")) {
            const std::string file = n.opts.get("file");
            // A description of the same path that was already loaded wins; only a particle nobody
            // described gets this plain entry, with its picture beside it.
            if (std::none_of(model_.particles.begin(), model_.particles.end(),
                             [&](const ParticleSpec& p) { return p.path == file; })) {
                ParticleSpec p;
                p.path = file;
                p.texture = replaceFirst(file, ".plist", ".png");
                p.origin = origin;
                model_.particles.push_back(p);
            }
        }
    }
    if (n.kind == "TileMap") {
        if (!n.opts.has("file")) {
            error(origin, "a TileMap node needs file=");
            ok = false;
        } else if (!n.opts.has("nofile") &&
                   std::none_of(model_.tileMaps.begin(), model_.tileMaps.end(),
                                [&](const TileMapSpec& t) { return t.path == n.opts.get("file"); })) {
            // Only path and origin are set, so a map known from a node alone gets the size and
            // tiles that TileMapSpec starts with.
            TileMapSpec t;
            t.path = n.opts.get("file");
            t.origin = origin;
            model_.tileMaps.push_back(t);
        }
    }
    // Only the presence of file= is checked. Unlike the other kinds with a file, no entry is made
    // for the named document here.
    if (n.kind == "Project" && !n.opts.has("file")) {
        error(origin, "a Project node needs file=");
        ok = false;
    }
    for (NodeSpec& c : n.children) ok = resolveNode(doc, c, sheetMode) && ok;
    return ok;
}

} // namespace zoo::resgen
