/*
 * Reads a generated resource tree back from disk and compares it with the model it was made from,
 * collecting one message for each mismatch. checkTree builds a Checker, whose run method goes
 * through the model kind by kind; the check methods parse a file, test its structure and pass the
 * files it names to needFile. They share the message list, the sets of paths already reported or
 * checked, and the graph of nested documents. That graph is filled while documents are checked, so
 * the cycle search has to follow them. Problems end up in the returned list, and checking goes on
 * with the next item.
 */
#include "tools/resgen/SelfCheck.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "engine/data/Json.h"
#include "engine/data/Plist.h"
#include "engine/data/Value.h"
#include "tools/resgen/Descriptions.h"

namespace zoo::resgen {

namespace fs = std::filesystem;

namespace {

// Meant for a single run: the messages and the sets of seen paths pile up and are not cleared. The
// model is held by reference and must outlive the checker.
class Checker {
public:
    Checker(const Model& model, const std::string& outDir) : model_(model), out_(outDir) {}

    std::vector<std::string> run();

private:
    void miss(const std::string& file, const std::string& what) { misses_.push_back(file + ": " + what); }
    // An empty file counts as missing. The error_code overloads report trouble through ec instead
    // of throwing, and the size is asked for only once the path is known to be a regular file.
    bool exists(const std::string& rel) const {
        std::error_code ec;
        return fs::is_regular_file(out_ + "/" + rel, ec) && fs::file_size(out_ + "/" + rel, ec) > 0;
    }
    // Binary mode leaves line ends as they are on disk, which checkAtlas depends on. Unlike
    // exists, this succeeds on an empty file.
    bool read(const std::string& rel, std::string& text) const {
        std::ifstream in(out_ + "/" + rel, std::ios::binary);
        if (!in) return false;
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }
    // Reports its own failure, whether the file is missing or does not parse, so callers just
    // return on null without adding a message.
    std::unique_ptr<ze::JsonDocument> json(const std::string& rel) {
        std::string text;
        if (!read(rel, text)) {
            miss(rel, "missing");
            return nullptr;
        }
        auto doc = ze::JsonDocument::parse(text, nullptr, rel.c_str());
        if (!doc) miss(rel, "does not parse as JSON");
        return doc;
    }
    // On success the value is a dictionary, so callers may use asValueMap at once. On failure the
    // message has been added and a null value comes back, which callers test with isNull.
    ze::Value plist(const std::string& rel) {
        std::string text;
        if (!read(rel, text)) {
            miss(rel, "missing");
            return ze::Value();
        }
        ze::Value v = ze::readPlistData(text, rel.c_str());
        if (v.getType() != ze::Value::Type::Map) {
            miss(rel, "does not read as a property-list dictionary");
            return ze::Value();
        }
        return v;
    }
    // Each missing file is reported once, by the first thing that names it.
    void needFile(const std::string& from, const std::string& rel, const std::string& what) {
        // An empty name means that nothing is referenced, and files listed in absentOnPurpose are
        // meant to be missing. Neither is a mismatch.
        if (rel.empty() || model_.absentOnPurpose.count(rel) || reported_.count(rel)) return;
        if (exists(rel)) return;
        reported_.insert(rel);
        miss(from, what + " \"" + rel + "\" is missing");
    }

    void checkDocument(const DocumentSpec& doc);
    void checkLayout2(const DocumentSpec& doc, ze::JsonValue root);
    void checkLayout1(const DocumentSpec& doc, ze::JsonValue root);
    void checkLookups(const DocumentSpec& doc, const std::vector<std::pair<std::string, std::string>>& nodes);
    void checkSkeleton(const std::string& jsonPath, const SkeletonSpec* spec, const std::string& from);
    void checkAtlas(const std::string& atlasPath, bool expectLeadingEmptyLine, std::set<std::string>& regions);
    void checkParticle(const ParticleSpec& p);
    void checkBitmapFont(const BitmapFontSpec& f);
    void checkCurve(const CurveSpec& c);
    void checkShapes(const ShapeFileSpec& s);
    void checkNesting();

    const Model& model_;
    std::string out_;
    std::vector<std::string> misses_;
    std::map<std::string, std::vector<std::string>> nested_;   // document -> nested documents
    // Paths whose check has begun. A skeleton can be reached from several documents and from the
    // model's own list, but is checked once.
    std::set<std::string> skeletonsChecked_;
    // Filled by needFile alone; files that json, plist or read find missing are not entered here.
    std::set<std::string> reported_;
};

// Layout-1 class names seen as the layout-2 kinds they build.
std::string ctypeOfClass(const std::string& cls) {
    // With this translation checkLookups can judge both layouts by the same type names. A class
    // that is not in the table gets an empty type.
    static const std::map<std::string, std::string> m = {
        {"Panel", "LayerObjectData"},           {"ImageView", "SpriteObjectData"},
        {"Button", "ButtonObjectData"},         {"Label", "TextObjectData"},
        {"KVSpineView", "KVSpineObjectData"},   {"LabelBMFont", "TextBMFontObjectData"},
        {"ScrollView", "ScrollViewObjectData"}, {"ListView", "ListViewObjectData"},
        {"PageView", "PageViewObjectData"}};
    auto it = m.find(cls);
    return it == m.end() ? std::string() : it->second;
}

// Turns a null pointer into an empty string, since a std::string must not be built from null.
// Callers treat a missing string and an empty one alike.
std::string str(ze::JsonValue v) {
    const char* s = v.asString("");
    return s ? s : "";
}

} // namespace

// Checks run in a fixed order, which also decides who is named in a message: the first item to
// need a missing file is the one blamed for it.
std::vector<std::string> Checker::run() {
    for (const DocumentSpec& doc : model_.documents) checkDocument(doc);
    // Needs nested_ complete, so it has to come after the loop over all documents.
    checkNesting();
    for (const SkeletonSpec& s : model_.skeletons) checkSkeleton(s.path, &s, s.path);
    for (const ParticleSpec& p : model_.particles) checkParticle(p);
    for (const TrueTypeSpec& f : model_.trueTypeFonts) needFile(f.origin, f.path, "font");
    for (const BitmapFontSpec& f : model_.bitmapFonts) checkBitmapFont(f);
    for (const CurveSpec& c : model_.curves) checkCurve(c);
    for (const ShapeFileSpec& s : model_.shapes) checkShapes(s);
    for (const SheetSpec& s : model_.sheets) {
        ze::Value v = plist(s.path);
        if (v.isNull()) continue;
        const ze::ValueMap& meta = ze::valueForKey(v.asValueMap(), "metadata").asValueMap();
        std::string tex = ze::valueForKey(meta, "textureFileName").asString();
        // The sheet names its image relative to its own folder, while needFile expects a path from
        // the output root.
        needFile(s.path, (folderOf(s.path).empty() ? "" : folderOf(s.path) + "/") + tex, "sheet image");
    }
    for (const TileMapSpec& t : model_.tileMaps) {
        std::string text;
        if (!read(t.path, text)) {
            miss(t.path, "missing");
            continue;
        }
        size_t at = text.find("<image source=\"");
        if (at == std::string::npos) {
            miss(t.path, "has no tileset image");
            continue;
        }
        // 15 is the length of the searched text, so at now points to the first character of the
        // name. Without a closing quote the count becomes huge and substr stops at the end of the
        // text.
        at += 15;
        std::string image = text.substr(at, text.find('"', at) - at);
        needFile(t.path, (folderOf(t.path).empty() ? "" : folderOf(t.path) + "/") + image, "tileset image");
    }
    // Folder, file and extension are joined with nothing between them, so the folder must bring
    // its own slash and the extension its own dot.
    for (const SoundRow& row : model_.sounds.rows)
        for (const std::string& f : row.files)
            needFile("sound table", model_.sounds.folder + f + model_.sounds.extension, "the file of \"" + row.key + "\"");
    for (const auto& kv : model_.images) needFile(kv.second.origin, kv.first, "image");
    for (const std::string& f : model_.requiredFiles) needFile("files", f, "file");
    return misses_;
}

// The presence of "widgetTree" decides which layout a file really has. A document in the wrong
// layout gets that one message and is not walked, which spares a string of follow-up messages
// about absent nodes.
void Checker::checkDocument(const DocumentSpec& doc) {
    auto parsed = json(doc.path);
    if (!parsed) return;
    ze::JsonValue root = parsed->root();
    const bool isLayout1 = root.hasMember("widgetTree");
    if (doc.layout == 1 && !isLayout1) return miss(doc.path, "is not in layout 1 (no \"widgetTree\")");
    if (doc.layout == 2 && (isLayout1 || !root.member("Content").member("Content").member("ObjectData")))
        return miss(doc.path, "is not in layout 2 (\"Content\".\"Content\".\"ObjectData\")");
    if (doc.layout == 2)
        checkLayout2(doc, root);
    else
        checkLayout1(doc, root);
}

// Takes (name, type) pairs in reading order and gives at most one message per lookup. The type
// test looks at the first node of that name and comes before the duplicate test: if "title"
// appears twice and the first is of the wrong kind, only the kind is reported. Duplicates are
// accepted when the lookup is marked firstMatch.
void Checker::checkLookups(const DocumentSpec& doc, const std::vector<std::pair<std::string, std::string>>& nodes) {
    for (const LookupSpec& l : doc.lookups) {
        int count = 0;
        std::string firstType;
        for (const auto& n : nodes) {
            if (n.first != l.name) continue;
            if (count++ == 0) firstType = n.second;
        }
        if (count == 0) {
            miss(doc.path, "no node \"" + l.name + "\" for a " + l.kind + " lookup");
        } else if (!lookupAccepts(l.kind, firstType)) {
            miss(doc.path, "the first \"" + l.name + "\" is a " + firstType + ", not a " + l.kind);
        } else if (count > 1 && !l.firstMatch) {
            miss(doc.path, "\"" + l.name + "\" appears " + std::to_string(count) + " times");
        }
    }
}

void Checker::checkLayout2(const DocumentSpec& doc, ze::JsonValue root) {
    ze::JsonValue body = root.member("Content").member("Content");
    ze::JsonValue object = body.member("ObjectData");
    if (str(object.member("ctype")) != "LayerObjectData") miss(doc.path, "the root is not a LayerObjectData");
    ze::JsonValue size = object.member("Size");
    // The tolerance of 0.01 absorbs the rounding of sizes written as decimal text.
    if (std::fabs(size.getDouble("X") - doc.width) > 0.01 || std::fabs(size.getDouble("Y") - doc.height) > 0.01)
        miss(doc.path, "the root's Size is not " + formatNumber(doc.width) + " x " + formatNumber(doc.height));
    if (object.hasMember("Position") || object.hasMember("AnchorPoint"))
        miss(doc.path, "the root has a Position or an AnchorPoint");

    // Nodes in reading order, and every file they name.
    std::vector<std::pair<std::string, std::string>> nodes;
    static const char* const fileKeys[] = {"FileData",         "NormalFileData", "PressedFileData", "DisabledFileData",
                                           "FontResource",      "LabelBMFontFile_CNB", "JsonFile"};
    // A std::function, because the lambda calls itself. A node is entered before its children,
    // which gives the reading order checkLookups needs; the root is walked with registered false,
    // so lookups do not find it.
    std::function<void(ze::JsonValue, bool)> walk = [&](ze::JsonValue n, bool registered) {
        const std::string ctype = str(n.member("ctype"));
        if (registered) nodes.emplace_back(str(n.member("Name")), ctype);
        for (const char* key : fileKeys) {
            std::string path = str(n.member(key).member("Path"));
            if (path.empty()) continue;
            // Besides being a file that must exist, a nested document is an edge of the graph that
            // checkNesting searches. The edge is kept even if the file is missing.
            if (ctype == "ProjectNodeObjectData" && std::string(key) == "FileData") {
                nested_[doc.path].push_back(path);
                needFile(doc.path, path, "nested document");
                continue;
            }
            needFile(doc.path, path, std::string(key) + " of \"" + str(n.member("Name")) + "\"");
            // A skeleton's atlas is not named in the node: it is expected beside the JSON file
            // under the same name, so "hero.json" needs "hero.atlas".
            if (std::string(key) == "JsonFile") {
                needFile(doc.path, replaceFirst(path, ".json", ".atlas"), "atlas of \"" + str(n.member("Name")) + "\"");
                if (!skeletonsChecked_.count(path)) {
                    // A skeleton the model describes is left to run, which can pass its
                    // specification. Others are checked here for their structure alone, and only
                    // if they exist, as needFile has dealt with a missing one.
                    auto spec = std::find_if(model_.skeletons.begin(), model_.skeletons.end(),
                                             [&](const SkeletonSpec& s) { return s.path == path; });
                    if (spec == model_.skeletons.end() && exists(path)) checkSkeleton(path, nullptr, doc.path);
                }
            }
        }
        ze::JsonValue children = n.member("Children");
        for (int i = 0; i < children.size(); ++i) walk(children.at(i), true);
    };
    walk(object, false);
    checkLookups(doc, nodes);

    // Timeline: ranges inside a positive duration, events in their ranges,
    // sound keys in the table, texture frames present.
    ze::JsonValue anim = body.member("Animation");
    const int duration = anim.getInt("Duration", 0);
    // Events of all timelines are gathered first, as (frame, text) pairs, because a range may
    // expect an event from any of them.
    std::vector<std::pair<int, std::string>> events;
    ze::JsonValue timelines = anim.member("Timelines");
    for (int i = 0; i < timelines.size(); ++i) {
        ze::JsonValue t = timelines.at(i);
        const std::string property = str(t.member("Property"));
        ze::JsonValue frames = t.member("Frames");
        for (int k = 0; k < frames.size(); ++k) {
            ze::JsonValue f = frames.at(k);
            if (property == "FrameEvent") {
                std::string text = str(f.member("Value"));
                events.emplace_back(f.getInt("FrameIndex", 0), text);
                // A colon marks the text as a sound key, which must be in the sound table. Other
                // events are just kept for the range test below.
                if (text.find(':') != std::string::npos && !model_.sounds.hasKey(text))
                    miss(doc.path, "the sound event \"" + text + "\" is not a row of the sound table");
            } else if (property == "FileData") {
                needFile(doc.path, str(f.member("TextureFile").member("Path")), "texture frame");
            }
        }
    }
    // Without ranges to test, the duration does not matter and is not checked.
    if (doc.ranges.empty()) return;
    if (duration <= 0) return miss(doc.path, "has ranges but no positive \"Duration\"");
    ze::JsonValue list = body.member("AnimationList");
    for (const RangeSpec& r : doc.ranges) {
        bool found = false;
        for (int i = 0; i < list.size(); ++i) {
            ze::JsonValue e = list.at(i);
            if (str(e.member("Name")) != r.name) continue;
            found = true;
            const int s = e.getInt("StartIndex", 0), end = e.getInt("EndIndex", 0);
            // A range may end at the duration but must not be empty. With a duration of 60, 0 to
            // 60 passes, while 30 to 30 and 40 to 61 are reported.
            if (s < 0 || s >= end || end > duration)
                miss(doc.path, "the range \"" + r.name + "\" does not lie inside 0 .. " + std::to_string(duration));
            for (const std::string& ev : r.events) {
                // The end frame is not part of the range: in a range from 0 to 30 an event at
                // frame 29 counts as inside and one at frame 30 does not.
                bool inside = std::any_of(events.begin(), events.end(), [&](const auto& x) {
                    return x.second == ev && x.first >= s && x.first < end;
                });
                if (!inside) miss(doc.path, "the event \"" + ev + "\" is not inside the range \"" + r.name + "\"");
            }
        }
        if (!found) miss(doc.path, "no range \"" + r.name + "\" in \"AnimationList\"");
    }
}

void Checker::checkLayout1(const DocumentSpec& doc, ze::JsonValue root) {
    const std::string dir = folderOf(doc.path);
    // Sheet names are relative to the document's folder and go through inDir. The paths in the
    // widgets' options are checked from the output root as they stand.
    auto inDir = [&](const std::string& name) { return dir.empty() ? name : dir + "/" + name; };
    ze::JsonValue textures = root.member("textures"), pngs = root.member("texturesPng");
    // Sheet mode needs at least one sheet and an image for each. Images of widgets are then taken
    // to be frames of a sheet and not looked up as files, apart from the font file of a
    // LabelBMFont.
    const bool sheetMode = textures.size() > 0 && textures.size() == pngs.size();
    for (int i = 0; i < textures.size(); ++i) needFile(doc.path, inDir(str(textures.at(i))), "sprite sheet");
    for (int i = 0; i < pngs.size(); ++i) needFile(doc.path, inDir(str(pngs.at(i))), "sprite sheet image");
    std::vector<std::pair<std::string, std::string>> nodes;
    std::function<void(ze::JsonValue, bool)> walk = [&](ze::JsonValue w, bool registered) {
        ze::JsonValue o = w.member("options");
        const std::string cls = str(w.member("classname"));
        const std::string name = str(o.member("name"));
        if (registered) nodes.emplace_back(name, ctypeOfClass(cls));
        for (const char* key : {"fileNameData", "normalData", "pressedData", "disabledData"}) {
            ze::JsonValue ref = o.member(key);
            if (!ref) continue;
            if (sheetMode && cls != "LabelBMFont") continue;
            needFile(doc.path, str(ref.member("path")), std::string(key) + " of \"" + name + "\"");
        }
        if (o.hasMember("fontName")) needFile(doc.path, str(o.member("fontName")), "font of \"" + name + "\"");
        if (cls == "KVSpineView") {
            // customProperty is a string that itself holds JSON, so it is parsed as a document of
            // its own before its skeleton and atlas paths can be read.
            auto prop = ze::JsonDocument::parse(str(o.member("customProperty")));
            if (!prop) {
                miss(doc.path, "the customProperty of \"" + name + "\" is not JSON");
            } else {
                needFile(doc.path, str(prop->root().member("JsonFile")), "skeleton of \"" + name + "\"");
                needFile(doc.path, str(prop->root().member("AtlasFile")), "atlas of \"" + name + "\"");
            }
        }
        ze::JsonValue children = w.member("children");
        for (int i = 0; i < children.size(); ++i) walk(children.at(i), true);
    };
    walk(root.member("widgetTree"), false);
    checkLookups(doc, nodes);
}

void Checker::checkNesting() {
    // A cycle of nested documents would nest without end.
    std::map<std::string, int> state;   // 1 on the stack, 2 done
    // A depth-first search in which stack holds the path from the starting document to the current
    // one. Meeting a document in state 1 closes a cycle; one in state 2 has been searched and is
    // skipped. State 0, not yet visited, is what the map returns for a new key.
    std::vector<std::string> stack;
    std::set<std::string> flagged;
    for (const DocumentSpec& d : model_.documents)
        if (d.nestingCycle) flagged.insert(d.path);
    std::function<void(const std::string&)> visit = [&](const std::string& d) {
        state[d] = 1;
        stack.push_back(d);
        // Using nested_[d] adds an empty entry for a document without nested ones. The recursion
        // may add more during this loop, which is fine because inserting into a std::map leaves
        // references to other entries valid.
        for (const std::string& n : nested_[d]) {
            if (state[n] == 1) {
                // The cycle is the part of the stack from n onwards. On the way A > B > C, with C
                // nesting B, it is B and C, and the message reads "B > C > B"; A merely leads
                // there. A cycle is accepted only if all its documents declare nestingCycle.
                auto from = std::find(stack.begin(), stack.end(), n);
                bool declared = std::all_of(from, stack.end(), [&](const std::string& x) { return flagged.count(x) != 0; });
                if (!declared) {
                    std::string path;
                    for (auto it = from; it != stack.end(); ++it) path += *it + " > ";
                    miss(d, "nested documents form a cycle: " + path + n);
                }
            } else if (state[n] == 0) {
                visit(n);
            }
        }
        stack.pop_back();
        state[d] = 2;
    };
    // Starting from each unvisited document reaches those that no other document nests.
    for (const DocumentSpec& d : model_.documents)
        if (state[d.path] == 0) visit(d.path);
}

void Checker::checkAtlas(const std::string& atlasPath, bool expectLeadingEmptyLine, std::set<std::string>& regions) {
    std::string text;
    if (!read(atlasPath, text)) return miss(atlasPath, "missing");
    // The leading line break is tested on the raw text, since the loop below reads an atlas the
    // same way with or without it.
    if (expectLeadingEmptyLine && (text.empty() || text[0] != '\n'))
        miss(atlasPath, "does not start with an empty line");
    if (!text.empty() && text.back() != '\n') miss(atlasPath, "the last line does not end with a line break");
    const std::string folder = folderOf(atlasPath);
    std::istringstream in(text);
    std::string line;
    bool expectPage = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A blank line ends a page, so the next line with text is the file name of a new page
        // image.
        if (trim(line).empty()) {
            expectPage = true;
            continue;
        }
        if (expectPage) {
            needFile(atlasPath, folder.empty() ? line : folder + "/" + line, "page image");
            expectPage = false;
            continue;
        }
        // Region names are the unindented lines without a colon. After the page line "hero.png",
        // "size: 64,64" is skipped, "head" is taken as a region, and the indented "  rotate:
        // false" is skipped.
        if (line[0] != ' ' && line.find(':') == std::string::npos) regions.insert(line);
    }
}

// spec may be null for a skeleton the model does not describe; the structure is then checked but
// not the expected names. The insert both tests and marks the path, so a second call returns at
// once.
void Checker::checkSkeleton(const std::string& path, const SkeletonSpec* spec, const std::string& from) {
    if (!skeletonsChecked_.insert(path).second) return;
    auto parsed = json(path);
    if (!parsed) return;
    ze::JsonValue root = parsed->root();
    std::set<std::string> regions;
    // The atlas comes first because the skins below need its region names. Unless a specification
    // says otherwise, a leading empty line is expected.
    checkAtlas(replaceFirst(path, ".json", ".atlas"), !(spec && spec->noLeadingEmptyLine), regions);

    ze::JsonValue bones = root.member("bones");
    ze::JsonValue first = bones.at(0);
    // Absent values count as their defaults, 0 for position and rotation and 1 for scale, so a
    // bone that gives just its name passes.
    if (str(first.member("name")) != "root" || first.getDouble("x", 0) != 0 || first.getDouble("y", 0) != 0 ||
        first.getDouble("rotation", 0) != 0 || first.getDouble("scaleX", 1) != 1 || first.getDouble("scaleY", 1) != 1)
        miss(path, "the first bone is not \"root\" at the origin, unturned, at scale 1");
    std::set<std::string> boneNames, slotNames, skinNames, animNames, eventNames;
    // All bone names must be known before the slots are looked at, as each slot has to sit on one
    // of them.
    for (int i = 0; i < bones.size(); ++i) boneNames.insert(str(bones.at(i).member("name")));
    ze::JsonValue slots = root.member("slots");
    for (int i = 0; i < slots.size(); ++i) {
        slotNames.insert(str(slots.at(i).member("name")));
        if (!boneNames.count(str(slots.at(i).member("bone"))))
            miss(path, "slot \"" + str(slots.at(i).member("name")) + "\" is on a bone the skeleton lacks");
    }
    ze::JsonValue skins = root.member("skins");
    // Skins nest three levels: skin, slot, attachment. Skin and attachment names are member names,
    // hence nameAt instead of a "name" field.
    for (int i = 0; i < skins.size(); ++i) {
        skinNames.insert(skins.nameAt(i));
        ze::JsonValue skin = skins.at(i);
        for (int k = 0; k < skin.size(); ++k) {
            ze::JsonValue slot = skin.at(k);
            for (int m = 0; m < slot.size(); ++m) {
                ze::JsonValue att = slot.at(m);
                const std::string name = slot.nameAt(m);
                if (str(att.member("type")) == "boundingbox") {
                    int count = att.getInt("vertexCount", 0);
                    // The vertices are a flat list of x and y, so a box with a vertexCount of 4
                    // must carry 8 numbers.
                    if (count < 3 || count > 8 || att.member("vertices").size() != 2 * count)
                        miss(path, "the bounding box \"" + name + "\" does not have 3 to 8 vertices");
                } else if (str(att.member("type")).empty() || str(att.member("type")) == "region") {
                    // An attachment without a "path" uses the atlas region of its own name. A
                    // missing type counts as "region"; types other than this and "boundingbox" are
                    // not examined.
                    std::string region = att.hasMember("path") ? str(att.member("path")) : name;
                    if (!regions.count(region)) miss(path, "the region \"" + region + "\" is not in the atlas");
                }
            }
        }
    }
    ze::JsonValue anims = root.member("animations");
    for (int i = 0; i < anims.size(); ++i) animNames.insert(anims.nameAt(i));
    ze::JsonValue events = root.member("events");
    for (int i = 0; i < events.size(); ++i) eventNames.insert(events.nameAt(i));
    if (!skinNames.count("default")) miss(path, "no \"default\" skin");
    if (!spec) return;
    // The comparison runs one way: names in the specification must be in the file, but extra names
    // in the file are not reported.
    for (const BoneSpec& b : spec->bones)
        if (!boneNames.count(b.name)) miss(path, "no bone \"" + b.name + "\"");
    for (const SlotSpec& s : spec->slots)
        if (!slotNames.count(s.name)) miss(path, "no slot \"" + s.name + "\"");
    for (const SkinSpec& s : spec->skins)
        if (!skinNames.count(s.name)) miss(path, "no skin \"" + s.name + "\"");
    for (const SkelAnimSpec& a : spec->animations)
        if (!animNames.count(a.name)) miss(path, "no animation \"" + a.name + "\"");
    for (const EventSpec& e : spec->events)
        if (!eventNames.count(e.name)) miss(path, "no event \"" + e.name + "\"");
}

void Checker::checkParticle(const ParticleSpec& p) {
    ze::Value v = plist(p.path);
    if (v.isNull()) return;
    const ze::ValueMap& m = v.asValueMap();
    // Kept by hand beside the defaults in writeParticle, so a key that becomes required has to be
    // added in both places. positionType is written there but not demanded here.
    static const char* const keys[] = {
        "maxParticles", "duration", "emitterType", "particleLifespan", "particleLifespanVariance", "angle",
        "angleVariance", "speed", "speedVariance", "gravityx", "gravityy", "radialAcceleration", "radialAccelVariance",
        "tangentialAcceleration", "tangentialAccelVariance", "startParticleSize", "startParticleSizeVariance",
        "finishParticleSize", "finishParticleSizeVariance", "rotationStart", "rotationStartVariance", "rotationEnd",
        "rotationEndVariance", "startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha",
        "startColorVarianceRed", "startColorVarianceGreen", "startColorVarianceBlue", "startColorVarianceAlpha",
        "finishColorRed", "finishColorGreen", "finishColorBlue", "finishColorAlpha", "finishColorVarianceRed",
        "finishColorVarianceGreen", "finishColorVarianceBlue", "finishColorVarianceAlpha", "sourcePositionx",
        "sourcePositiony", "sourcePositionVariancex", "sourcePositionVariancey", "maxRadius", "maxRadiusVariance",
        "minRadius", "minRadiusVariance", "rotatePerSecond", "rotatePerSecondVariance", "blendFuncSource",
        "blendFuncDestination", "textureFileName", "textureImageData"};
    for (const char* k : keys)
        if (!m.count(k)) miss(p.path, std::string("no \"") + k + "\"");
    const double duration = ze::valueForKey(m, "duration").asDouble();
    // -1 is the one value that is allowed without being positive.
    if (duration <= 0 && duration != -1) miss(p.path, "\"duration\" is neither positive nor -1");
    const std::string tex = ze::valueForKey(m, "textureFileName").asString();
    // The texture may lie beside the particle file or be named from the output root. The neighbour
    // is tried first; if neither exists, the message gives the name as it stands in the file.
    const std::string sibling = folderOf(p.path).empty() ? tex : folderOf(p.path) + "/" + tex;
    if (!exists(sibling)) needFile(p.path, tex, "texture");
}

void Checker::checkBitmapFont(const BitmapFontSpec& f) {
    std::string text;
    if (!read(f.path, text)) return miss(f.path, "missing");
    if (text.find("common lineHeight=") == std::string::npos) miss(f.path, "has no \"common\" line");
    std::istringstream in(text);
    std::string line;
    std::set<unsigned> ids;
    while (std::getline(in, line)) {
        if (startsWith(line, "page ")) {
            size_t at = line.find("file=\"");
            if (at == std::string::npos) {
                miss(f.path, "a page line without a file");
                continue;
            }
            // 6 is the length of file=" and so leads to the first character of the page name,
            // which runs up to the next quote.
            at += 6;
            std::string page = line.substr(at, line.find('"', at) - at);
            needFile(f.path, folderOf(f.path).empty() ? page : folderOf(f.path) + "/" + page, "page image");
        } else if (startsWith(line, "char id=")) {
            // The number starts after the 8 characters of "char id=". strtoul stops at the first
            // character that is not a digit, so the rest of the line does no harm.
            ids.insert(static_cast<unsigned>(std::strtoul(line.c_str() + 8, nullptr, 10)));
        }
    }
    // The characters are compared as single bytes. Without the cast to unsigned char, a byte above
    // 127 could turn into a huge unsigned number and never match an id.
    for (char c : f.chars)
        if (!ids.count(static_cast<unsigned char>(c))) miss(f.path, std::string("no glyph \"") + c + "\"");
}

void Checker::checkCurve(const CurveSpec& c) {
    ze::Value v = plist(c.path);
    if (v.isNull()) return;
    const ze::ValueVector& points = ze::valueForKey(v.asValueMap(), "points").asValueVector();
    const ze::ValueVector& curves = ze::valueForKey(v.asValueMap(), "curves").asValueVector();
    for (const ze::Value& p : points)
        if (split(p.asString(), '|').size() != 3) miss(c.path, "the point \"" + p.asString() + "\" is not three positions");
    if (curves.empty()) miss(c.path, "no curves");
    for (const ze::Value& curve : curves) {
        auto parts = split(curve.asString(), ',');
        int prev = -1;
        for (size_t i = 0; i < parts.size(); ++i) {
            int index = 0;
            // A curve may start at any existing point, but each further index must be one more
            // than the last. With five points "2,3,4" passes; "1,3" fails because 3 is not 1 + 1,
            // and "4,5" because there is no point 5. The first bad index ends the curve, so it is
            // reported once.
            if (!parseInt(parts[i], index) || index < 0 || index >= static_cast<int>(points.size()) ||
                (i > 0 && (index != prev + 1 || index == 0))) {
                miss(c.path, "the curve \"" + curve.asString() + "\" is not consecutive indices into the points");
                break;
            }
            prev = index;
        }
    }
}

void Checker::checkShapes(const ShapeFileSpec& s) {
    ze::Value v = plist(s.path);
    if (v.isNull()) return;
    const ze::ValueMap& m = v.asValueMap();
    if (ze::valueForKey(ze::valueForKey(m, "metadata").asValueMap(), "ptm_ratio").asDouble() <= 0)
        miss(s.path, "no positive \"ptm_ratio\"");
    for (const auto& body : ze::valueForKey(m, "bodies").asValueMap()) {
        const ze::ValueVector& fixtures = ze::valueForKey(body.second.asValueMap(), "fixtures").asValueVector();
        if (fixtures.empty()) miss(s.path, "the body \"" + body.first + "\" has no fixture");
        for (const ze::Value& f : fixtures) {
            const ze::ValueMap& fm = f.asValueMap();
            // A fixture that is not a "CIRCLE" is tested as a polygon fixture.
            if (ze::valueForKey(fm, "fixture_type").asString() == "CIRCLE") {
                if (ze::valueForKey(ze::valueForKey(fm, "circle").asValueMap(), "radius").asDouble() <= 0)
                    miss(s.path, "a circle of \"" + body.first + "\" has no positive radius");
                continue;
            }
            for (const ze::Value& poly : ze::valueForKey(fm, "polygons").asValueVector()) {
                const ze::ValueVector& pts = poly.asValueVector();
                std::vector<std::pair<double, double>> p;
                for (const ze::Value& pt : pts) {
                    std::string t = pt.asString();
                    double x = 0, y = 0;
                    // Cutting off the first and last character turns "{3,4}" into "3,4". A point
                    // that does not parse is left out of p, and the size comparison below then
                    // rejects the whole polygon.
                    if (t.size() > 2 && parsePair(t.substr(1, t.size() - 2), x, y)) p.emplace_back(x, y);
                }
                bool good = p.size() == pts.size() && p.size() >= 3 && p.size() <= 8;
                // The same left-turn test as convex uses when writing, but nothing is reversed
                // here, so a clockwise polygon in the file is reported. The loop stops at the
                // first bad corner and is not entered if the vertex count is wrong.
                for (size_t i = 0; good && i < p.size(); ++i) {
                    const auto& a = p[i];
                    const auto& b = p[(i + 1) % p.size()];
                    const auto& c = p[(i + 2) % p.size()];
                    good = (b.first - a.first) * (c.second - b.second) - (b.second - a.second) * (c.first - b.first) > 0;
                }
                if (!good)
                    miss(s.path, "a polygon of \"" + body.first +
                                     "\" is not 3 to 8 vertices, convex and counter-clockwise");
            }
        }
    }
}

// An empty result means that no mismatch was found. Each call starts with a fresh Checker, so
// nothing carries over from an earlier check.
std::vector<std::string> checkTree(const Model& model, const std::string& outDir) {
    Checker c(model, outDir);
    return c.run();
}

} // namespace zoo::resgen
