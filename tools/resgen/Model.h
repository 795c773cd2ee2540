#pragma once
// What the descriptions ask for, merged over every description file: the
// resource tree as lists of specifications that the writers turn into files.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "tools/resgen/Text.h"

namespace zoo::resgen {

struct Rgb {
    int r = 255, g = 255, b = 255;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// --- Images ------------------------------------------------------------------------------

enum class Shape { Rect, Disc, Round, Soft, Wheel, ArrowLeft };

struct ImageSpec {
    std::string path;
    int width = 120, height = 120;
    bool sized = false;
    Shape shape = Shape::Rect;
    bool shapeSet = false;
    Rgb fill;
    bool fillSet = false;
    bool label = true;
    bool labelSet = false;
    int inset = 0;          // transparent border of discs and rounded boxes
    std::string origin;     // where it was first asked for
    std::string source;     // the description file of that place (it numbers the colours)
};

// --- Scene documents ---------------------------------------------------------------------

struct NodeSpec {
    std::string kind;       // notation kind ("Sprite", "VList", "Raw", ...)
    std::string ctype;      // layout-2 type name (for "Raw": as given)
    std::string name;
    Options opts;
    bool hasPos = false;
    double x = 0, y = 0;
    bool hasSize = false;
    double w = 0, h = 0;
    int actionTag = 0;      // 0: none
    std::shared_ptr<rapidjson::Document> set;   // raw keys merged into the written node
    std::vector<NodeSpec> children;
    std::string origin;
};

struct RangeSpec {
    std::string name;
    int start = 0, end = 0;
    int length = 20;
    bool generated = true;              // laid out by the generator on "timelineNode"
    std::vector<std::string> events;    // sound keys (with ":") and awaited texts
};

struct FrameSpec {
    int index = 0;
    std::string value;
    bool tween = true;
    bool hasEase = false;
    int easeType = 0;
    std::vector<double> points;         // custom curve: x1, y1, x2, y2, ...
};

struct TimelineSpec {
    std::string node;       // bound by the node's action tag
    int tag = 0;            // or given directly
    std::string property;
    std::vector<FrameSpec> frames;
    std::string origin;
};

// Layout-1 animation key frame: every value is written in every frame.
struct Anim1Frame {
    int id = 0;
    bool hasPos = false;
    double x = 0, y = 0;
    double rotation = 0, scaleX = 1, scaleY = 1;
    int opacity = 255;
    int tween = 0;
};

struct Anim1Node {
    std::string node;
    int tag = 0;
    std::vector<Anim1Frame> frames;
};

struct Anim1Spec {
    std::string name;
    bool loop = false;
    double unit = 0.1;
    std::vector<Anim1Node> nodes;
};

struct LookupSpec {
    std::string kind;       // notation kind of the lookup ("Sprite", "Layer", ...)
    std::string name;
    bool firstMatch = false; // the name may repeat; the first node must fit
};

struct DocumentSpec {
    std::string path;
    int layout = 2;
    double width = 1363, height = 768;
    std::string rootName;
    std::vector<NodeSpec> nodes;            // children of the root
    std::vector<RangeSpec> ranges;
    std::vector<TimelineSpec> timelines;
    int duration = 0;                       // 0: from the ranges
    double speed = 1.0;
    std::vector<Anim1Spec> animations1;
    std::vector<std::string> textures, texturesPng;   // layout-1 sprite sheets (document folder relative)
    std::vector<LookupSpec> lookups;
    bool nestingCycle = false;              // a deliberate cycle of nested documents
    std::string origin;
};

// --- Skeletons ---------------------------------------------------------------------------

struct BoneSpec {
    std::string name, parent;
    double x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, length = 0;
};

struct SlotSpec {
    std::string name, bone, attachment;
};

struct AttachmentSpec {
    std::string slot, name;
    bool box = false;                   // bounding box, else region
    double x = 0, y = 0, rotation = 0, width = 120, height = 120;
    std::string region;                 // atlas region (default: the name)
    std::string page;                   // atlas page image name (default: the skeleton's)
    int atlasWidth = 0, atlasHeight = 0;   // region size declared in the atlas (default: width x height)
    std::vector<double> vertices;
};

struct SkinSpec {
    std::string name;
    std::vector<AttachmentSpec> attachments;
};

struct EventSpec {
    std::string name;
    int intValue = 0;
    double floatValue = 0;
    std::string stringValue;
};

struct SkelAnimSpec {
    std::string name;
    double seconds = 0.3;
    std::string bone;
    enum class Kind { Rotate, Move, Scale } kind = Kind::Rotate;
    double a = 4, b = 0;
    std::vector<std::pair<std::string, double>> events;
};

struct SkeletonSpec {
    std::string path;                   // ".json"
    double width = 120, height = 120;
    std::vector<BoneSpec> bones;        // "root" first
    std::vector<SlotSpec> slots;
    std::vector<SkinSpec> skins;        // "default" first
    std::vector<EventSpec> events;
    std::vector<SkelAnimSpec> animations;
    bool noLeadingEmptyLine = false;    // deliberately broken atlas (fixture of the preload gap)
    bool automatic = false;             // made from document nodes or a one-line entry
    std::string origin;

    std::string atlasPath() const { return replaceFirst(path, ".json", ".atlas"); }
};

// --- Plists, fonts, maps, sounds -----------------------------------------------------------

struct ParticleSpec {
    std::string path;
    std::string texture;                // written as a soft dot
    std::map<std::string, double> numbers;
    std::string origin;
};

struct TrueTypeSpec {
    std::string path;
    std::string from;                   // a packaged font file
    bool heart = false;                 // draw "@" as a heart
    std::string origin;
};

struct BitmapFontSpec {
    std::string path;                   // ".fnt"; the page is the ".png" of the same base name
    std::string chars;
    int size = 40;
    std::string from;
    std::string origin;
};

struct CurvePoint {
    double ax = 0, ay = 0, hx = 0, hy = 0, kx = 0, ky = 0;
    bool handles = false;
};

struct CurveSpec {
    std::string path;
    std::vector<std::vector<CurvePoint>> paths;
    double handle = 50;
    std::string origin;
};

struct FixtureSpec {
    bool circle = false;
    std::vector<std::vector<std::pair<double, double>>> polygons;
    double radius = 0, cx = 0, cy = 0;
    double friction = 0.5, density = 1.0, restitution = 0.1;
    bool sensor = false;
};

struct BodySpec {
    std::string name;
    double anchorX = 0.5, anchorY = 0.5;
    std::vector<FixtureSpec> fixtures;
};

struct ShapeFileSpec {
    std::string path;
    double ptm = 32.0;
    std::vector<BodySpec> bodies;
    std::string origin;
};

struct TileMapSpec {
    std::string path;
    int columns = 4, rows = 3, tileWidth = 32, tileHeight = 32;
    std::string origin;
};

struct SheetFrame {
    std::string name;
    int width = 40, height = 40;
};

struct SheetSpec {
    std::string path;                   // ".plist"; the image is the ".png" of the same base name
    std::vector<SheetFrame> frames;
    std::string origin;
};

// One row of the sound table as far as the placeholder files need it.
struct SoundRow {
    std::string key;
    std::vector<std::string> files;     // base names
    bool loop = false;
    double limit = 0;                   // time limit in seconds, 0 = none
};

struct SoundTable {
    std::vector<SoundRow> rows;         // from the sound table file, in its order
    std::map<std::string, double> seconds;      // explicit lengths by key (descriptions)
    std::map<std::string, std::string> secondsOrigin;  // the description that set each
    double defaultSeconds = 0.4;
    double voiceSeconds = 1.0;
    double loopSeconds = 2.0;
    double limitExtra = 0.5;
    double limitCap = 3.0;
    std::string voicePrefix = "voice_";
    std::string folder = "sound/";
    std::string extension = ".mp3";

    bool hasKey(const std::string& key) const;
    // Distinct base names, sorted.
    std::vector<std::string> files() const;
    // Length of a file: the longest its rows ask for.
    double secondsOf(const std::string& base) const;
};

// --- All of it ------------------------------------------------------------------------

struct Model {
    std::vector<DocumentSpec> documents;
    std::vector<SkeletonSpec> skeletons;
    std::vector<ParticleSpec> particles;
    std::vector<TrueTypeSpec> trueTypeFonts;
    std::vector<BitmapFontSpec> bitmapFonts;
    std::vector<CurveSpec> curves;
    std::vector<ShapeFileSpec> shapes;
    std::vector<TileMapSpec> tileMaps;
    std::vector<SheetSpec> sheets;
    SoundTable sounds;
    // Images by path, and the order in which they were first asked for.
    std::map<std::string, ImageSpec> images;
    std::vector<std::string> imageOrder;
    // Files that code opens by name: they must exist after writing.
    std::vector<std::string> requiredFiles;
    // Files that documents name on purpose without any writer making them.
    std::set<std::string> absentOnPurpose;
};

} // namespace zoo::resgen
