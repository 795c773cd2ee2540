// Skeletons: the skeleton JSON, its atlas text and the atlas page images.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "tools/resgen/Painter.h"
#include "tools/resgen/Writers.h"

namespace zoo::resgen {

using rapidjson::Value;

namespace {

// One atlas rectangle in whole pixels. Name and size are set while the skins are walked; x and y
// stay 0 until the packing loop places the region.
struct PackedRegion {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
};

// One atlas image with the regions assigned to it, in the order their attachments were met. The
// size starts at 1 by 1 and only grows during packing, up to the far edge of the furthest region.
struct Page {
    std::string name;
    std::vector<PackedRegion> regions;
    int width = 1, height = 1;
};

// Keeps three decimals, with halves going away from zero: 12.34567 becomes 12.346.
double round3(double v) { return std::round(v * 1000.0) / 1000.0; }

} // namespace

// Builds the whole JSON document in memory first, collecting every problem through the local fail,
// and writes nothing to disk until all checks have passed. After that it writes the JSON, packs
// the pages, then writes the atlas text and the images. A write that fails in this later part
// returns at once, so files already written stay behind.
bool writeSkeleton(WriteContext& ctx, const SkeletonSpec& skel) {
    rapidjson::Document d;
    auto& a = d.GetAllocator();
    // Copies the text into the document's allocator, so temporaries such as joined strings may be
    // passed without outliving the call.
    auto s = [&](const std::string& t) { return Value(t.c_str(), static_cast<rapidjson::SizeType>(t.size()), a); };
    // Rounds first and then tests for a whole value, so 2.0001 is written as 2 and 2.5 stays 2.5.
    // The omission tests further down look at the unrounded value, so an x of 0.0001 is still
    // written, as 0.
    auto num = [&](double v) {
        v = round3(v);
        return v == std::floor(v) ? Value(static_cast<int64_t>(v)) : Value(v);
    };
    const std::string base = baseNameOf(skel.path);
    const std::string defaultPage = base + ".png";
    bool ok = true;
    // Records the problem and lets the building go on, so one run reports as many mistakes as
    // possible. The ok flag is looked at once, just before the first write.
    auto fail = [&](const std::string& m) {
        ctx.fail(skel.origin, m);
        ok = false;
    };

    d.SetObject();
    Value header(rapidjson::kObjectType);
    header.AddMember("hash", s(base), a);
    header.AddMember("width", num(skel.width), a);
    header.AddMember("height", num(skel.height), a);
    d.AddMember("skeleton", header, a);

    // Bones: "root" first, at the origin, unturned, scale 1.
    Value bones(rapidjson::kArrayType);
    std::set<std::string> boneNames;
    for (size_t i = 0; i < skel.bones.size(); ++i) {
        const BoneSpec& b = skel.bones[i];
        Value o(rapidjson::kObjectType);
        o.AddMember("name", s(b.name), a);
        // The root entry carries its name and nothing else; a position, turn or scale given in its
        // description is not written.
        if (i == 0) {
            if (b.name != "root" || !b.parent.empty()) fail("the first bone must be \"root\" without a parent");
            bones.PushBack(o, a);
            boneNames.insert(b.name);
            continue;
        }
        // The bone's own name is inserted only at the end of the pass, so this test refuses a
        // forward reference and also a bone that names itself as parent. The order of the list is
        // therefore a valid parent-first order.
        if (b.parent.empty() || !boneNames.count(b.parent))
            fail("bone \"" + b.name + "\" needs a parent listed before it");
        o.AddMember("parent", s(b.parent), a);
        // Values equal to the default (0, or 1 for the scales) are left out of the JSON; the same
        // holds for the attachments below.
        if (b.length != 0) o.AddMember("length", num(b.length), a);
        if (b.x != 0) o.AddMember("x", num(b.x), a);
        if (b.y != 0) o.AddMember("y", num(b.y), a);
        if (b.rotation != 0) o.AddMember("rotation", num(b.rotation), a);
        if (b.scaleX != 1) o.AddMember("scaleX", num(b.scaleX), a);
        if (b.scaleY != 1) o.AddMember("scaleY", num(b.scaleY), a);
        // RapidJSON moves the value into the array and leaves the local one null, so every member
        // has to be added before this step.
        bones.PushBack(o, a);
        if (!boneNames.insert(b.name).second) fail("bone \"" + b.name + "\" is listed twice");
    }
    d.AddMember("bones", bones, a);

    Value slots(rapidjson::kArrayType);
    std::set<std::string> slotNames;
    for (const SlotSpec& sl : skel.slots) {
        // Bones must be complete before this loop, just as slotNames must be complete before the
        // skins are checked against it.
        if (!boneNames.count(sl.bone)) fail("slot \"" + sl.name + "\" is on the unknown bone \"" + sl.bone + "\"");
        if (!slotNames.insert(sl.name).second) fail("slot \"" + sl.name + "\" is listed twice");
        Value o(rapidjson::kObjectType);
        o.AddMember("name", s(sl.name), a);
        o.AddMember("bone", s(sl.bone), a);
        if (!sl.attachment.empty()) o.AddMember("attachment", s(sl.attachment), a);
        slots.PushBack(o, a);
    }
    d.AddMember("slots", slots, a);

    // Skins keyed by name; every region attachment gets an atlas region.
    std::vector<Page> pages;
    // Finds a page by name or appends a new one. The reference points into the vector and the next
    // new page may move the elements, so use it at once and do not keep it.
    auto pageFor = [&](const std::string& name) -> Page& {
        for (Page& p : pages)
            if (p.name == name) return p;
        pages.push_back(Page{name, {}, 1, 1});
        return pages.back();
    };
    // Creating the default page first puts it at the head of the atlas. If nothing lands on it, it
    // is removed after packing.
    pageFor(defaultPage);
    std::set<std::string> regionNames;
    Value skins(rapidjson::kObjectType);
    for (const SkinSpec& skin : skel.skins) {
        Value so(rapidjson::kObjectType);
        for (const AttachmentSpec& at : skin.attachments) {
            if (!slotNames.count(at.slot)) fail("skin \"" + skin.name + "\" names the unknown slot \"" + at.slot + "\"");
            Value o(rapidjson::kObjectType);
            if (at.box) {
                // The vertices are one flat list x, y, x, y, so 8 numbers make 4 vertices.
                const size_t count = at.vertices.size() / 2;
                if (count < 3 || count > 8) fail("bounding box \"" + at.name + "\" needs 3 to 8 vertices");
                o.AddMember("type", "boundingbox", a);
                o.AddMember("vertexCount", static_cast<int>(count), a);
                Value vs(rapidjson::kArrayType);
                for (double v : at.vertices) vs.PushBack(num(v), a);
                o.AddMember("vertices", vs, a);
            } else {
                // The path is written only when the atlas region has another name than the
                // attachment.
                if (at.region != at.name) o.AddMember("path", s(at.region), a);
                if (at.x != 0) o.AddMember("x", num(at.x), a);
                if (at.y != 0) o.AddMember("y", num(at.y), a);
                if (at.rotation != 0) o.AddMember("rotation", num(at.rotation), a);
                o.AddMember("width", num(at.width), a);
                o.AddMember("height", num(at.height), a);
                // Regions are shared by name across all skins and slots. The first attachment that
                // uses a region decides its pixel size and page; later ones add only their JSON
                // entry.
                if (regionNames.insert(at.region).second) {
                    PackedRegion r;
                    r.name = at.region;
                    // An explicit atlas size wins. Otherwise the attachment's size is rounded and
                    // held to at least one pixel: a width of 40.6 gives 41, and 0.3 gives 1
                    // instead of an empty rectangle.
                    r.w = at.atlasWidth > 0 ? at.atlasWidth : std::max(1, static_cast<int>(std::lround(at.width)));
                    r.h = at.atlasHeight > 0 ? at.atlasHeight : std::max(1, static_cast<int>(std::lround(at.height)));
                    pageFor(at.page.empty() ? defaultPage : at.page).regions.push_back(r);
                }
            }
            // Attachments are grouped under their slot. RapidJSON's AddMember does not look for an
            // existing name, so the slot object is searched for first and created only when
            // absent.
            auto slotMember = so.FindMember(at.slot.c_str());
            if (slotMember == so.MemberEnd()) {
                so.AddMember(s(at.slot), Value(rapidjson::kObjectType), a);
                // Adding a member may move the object's storage, which makes the old iterator
                // useless; hence the second search.
                slotMember = so.FindMember(at.slot.c_str());
            }
            slotMember->value.AddMember(s(at.name), o, a);
        }
        skins.AddMember(s(skin.name), so, a);
    }
    d.AddMember("skins", skins, a);

    // Events: the declared ones and any an animation names.
    std::vector<EventSpec> events = skel.events;
    // The search runs over the growing list, so an undeclared event used by several animations is
    // added once. It gets a name and default values, which the loop below leaves out.
    for (const SkelAnimSpec& an : skel.animations)
        for (const auto& e : an.events)
            if (std::none_of(events.begin(), events.end(), [&](const EventSpec& x) { return x.name == e.first; }))
                events.push_back(EventSpec{e.first});
    if (!events.empty()) {
        Value ev(rapidjson::kObjectType);
        for (const EventSpec& e : events) {
            Value o(rapidjson::kObjectType);
            if (e.intValue != 0) o.AddMember("int", e.intValue, a);
            if (e.floatValue != 0) o.AddMember("float", e.floatValue, a);
            if (!e.stringValue.empty()) o.AddMember("string", s(e.stringValue), a);
            ev.AddMember(s(e.name), o, a);
        }
        d.AddMember("events", ev, a);
    }

    // Animations: a small turn, move or swell of one bone that ends where it began.
    Value anims(rapidjson::kObjectType);
    for (const SkelAnimSpec& an : skel.animations) {
        // Without a named bone the second one in the list is moved, since the first is the root; a
        // skeleton with a single bone moves the root itself.
        std::string bone = an.bone.empty() ? (skel.bones.size() > 1 ? skel.bones[1].name : "root") : an.bone;
        if (!boneNames.count(bone)) fail("animation \"" + an.name + "\" moves the unknown bone \"" + bone + "\"");
        const double t = an.seconds, mid = round3(an.seconds / 2);
        Value keys(rapidjson::kArrayType);
        const char* kind = "rotate";
        // Three keys at the start, middle and end, with the outer two at rest. A Rotate with a =
        // 10 over 1 second gives angle 0 at time 0, 10 at 0.5 and 0 at 1, so the animation can
        // repeat without a jump.
        for (int k = 0; k < 3; ++k) {
            Value key(rapidjson::kObjectType);
            key.AddMember("time", num(k == 0 ? 0 : k == 1 ? mid : t), a);
            const bool peak = k == 1;
            if (an.kind == SkelAnimSpec::Kind::Rotate) {
                key.AddMember("angle", num(peak ? an.a : 0), a);
            } else if (an.kind == SkelAnimSpec::Kind::Move) {
                kind = "translate";
                key.AddMember("x", num(peak ? an.a : 0), a);
                key.AddMember("y", num(peak ? an.b : 0), a);
            } else {
                // The rest value of a scale is 1, not 0, and the same peak is used for both axes.
                kind = "scale";
                key.AddMember("x", num(peak ? an.a : 1), a);
                key.AddMember("y", num(peak ? an.a : 1), a);
            }
            keys.PushBack(key, a);
        }
        Value timelines(rapidjson::kObjectType);
        timelines.AddMember(Value(kind, a), keys, a);
        Value bonesObj(rapidjson::kObjectType);
        bonesObj.AddMember(s(bone), timelines, a);
        Value ao(rapidjson::kObjectType);
        ao.AddMember("bones", bonesObj, a);
        if (!an.events.empty()) {
            auto sorted = an.events;
            // Events are written in time order; the stable sort keeps those with equal times in
            // the order of the description.
            std::stable_sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) { return x.second < y.second; });
            Value evs(rapidjson::kArrayType);
            for (const auto& e : sorted) {
                Value o(rapidjson::kObjectType);
                o.AddMember("time", num(e.second), a);
                o.AddMember("name", s(e.first), a);
                evs.PushBack(o, a);
            }
            ao.AddMember("events", evs, a);
        }
        // This test has to come before AddMember, which would accept a second member of the same
        // name.
        if (anims.HasMember(an.name.c_str())) {
            fail("animation \"" + an.name + "\" is listed twice");
            continue;
        }
        anims.AddMember(s(an.name), ao, a);
    }
    d.AddMember("animations", anims, a);
    // From here on files are written, so a description with any problem leaves the disk untouched.
    if (!ok) return false;

    rapidjson::StringBuffer buf;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buf);
    w.SetIndent(' ', 2);
    d.Accept(w);
    if (!ctx.writeText(skel.path, std::string(buf.GetString(), buf.GetSize()) + "\n")) return false;

    // Pack each page's regions on shelves at most 1024 wide, 2 pixels apart.
    for (Page& p : pages) {
        int x = 0, y = 0, shelf = 0;
        for (PackedRegion& r : p.regions) {
            // A new shelf starts below the tallest region of the current one. With widths 600, 400
            // and 100 the first two sit at x 0 and 602; the third would end at 1104, so it goes to
            // x 0 on the next shelf. The test x > 0 keeps a region wider than 1024 from opening an
            // empty shelf: it stands alone and widens the page.
            if (x > 0 && x + r.w > 1024) {
                x = 0;
                y += shelf + 2;
                shelf = 0;
            }
            r.x = x;
            r.y = y;
            x += r.w + 2;
            shelf = std::max(shelf, r.h);
            p.width = std::max(p.width, r.x + r.w);
            p.height = std::max(p.height, r.y + r.h);
        }
    }
    // A page without regions of its own (the default one of a skeleton whose
    // regions all live elsewhere) is left out.
    pages.erase(std::remove_if(pages.begin(), pages.end(), [](const Page& p) { return p.regions.empty(); }),
                pages.end());

    // The atlas text: an empty first line, then every page after an empty line.
    std::string atlas;
    char line[128];
    for (size_t i = 0; i < pages.size(); ++i) {
        // The blank line separates pages, so the flag affects only the one before the first page.
        if (i > 0 || !skel.noLeadingEmptyLine) atlas += "\n";
        const Page& p = pages[i];
        atlas += p.name + "\nformat: RGBA8888\nfilter: Nearest,Nearest\nrepeat: none\n";
        for (const PackedRegion& r : p.regions) {
            atlas += r.name + "\n  rotate: false\n";
            // The buffer holds the six numbers even at the full width of an int; the region name
            // has no length limit and is therefore appended outside it.
            std::snprintf(line, sizeof line, "  xy: %d, %d\n  size: %d, %d\n  orig: %d, %d\n", r.x, r.y, r.w, r.h,
                          r.w, r.h);
            atlas += line;
            atlas += "  offset: 0, 0\n  index: -1\n";
        }
    }
    if (!ctx.writeText(skel.atlasPath(), atlas)) return false;

    // Page images: each region a coloured box with its name.
    const std::string folder = folderOf(skel.atlasPath());
    // The starting colour depends on the path alone, so a rerun gives the same start. The index
    // then runs on across pages instead of beginning again for each.
    size_t colourIndex = pathColourIndex(skel.path) % 97;
    for (const Page& p : pages) {
        Canvas canvas(p.width, p.height, sequenceColour(colourIndex));
        for (const PackedRegion& r : p.regions) {
            Rgb c = sequenceColour(colourIndex++);
            canvas.fillShape(Shape::Rect, c, r.x, r.y, r.w, r.h);
            canvas.drawLabel(r.name, textColourOn(c), r.x, r.y, r.w, r.h);
        }
        // Page names are relative to the atlas's folder; an atlas at the top level must not get a
        // leading slash.
        const std::string rel = folder.empty() ? p.name : folder + "/" + p.name;
        if (!canvas.savePng(ctx.full(rel))) {
            ctx.fail(skel.origin, "cannot write " + rel);
            return false;
        }
        ctx.written.push_back(rel);
    }
    return true;
}

} // namespace zoo::resgen
