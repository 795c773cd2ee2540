/*
 * Turns skeleton JSON text into a SkeletonData object of bones, slots, skins, events and
 * animations. The two public entry points end in one parse, and a short-lived Reader then walks
 * the document section by section, filling data_ as it goes. The sections must be read in a fixed
 * order, because later ones refer to earlier ones by name and those names are resolved through
 * maps or skins filled on the way. Lengths are multiplied by the loader's scale while angles,
 * factors and weights are not. The first failure sets the shared error text, stops the walk and
 * makes the result null, so a caller never receives half a skeleton.
 */
#include "engine/anim/SkeletonJson.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/data/Json.h"

namespace ze {

namespace {

// Answers -1 for anything that is not a hex digit, which lets callers test two digits with a
// simple sign check.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "RRGGBBAA" (or "RRGGBB", opaque).
bool parseColor(const char* s, Color4F& out) {
    // Length is checked first, so the pair loop below cannot read past the end. On failure out
    // keeps its old value, since it is written only after every pair has parsed.
    size_t n = std::strlen(s);
    if (n != 8 && n != 6) return false;
    // Starting from all ones leaves alpha at 1 when only three pairs are given.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < n / 2; ++i) {
        int hi = hexDigit(s[i * 2]), lo = hexDigit(s[i * 2 + 1]);
        if (hi < 0 || lo < 0) return false;
        // Two digits make one byte, which is mapped to 0..1. For "FF8000" the pairs give 255, 128
        // and 0, so the colour is 1, about 0.502, 0, with alpha 1.
        c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = Color4F(c[0], c[1], c[2], c[3]);
    return true;
}

// A map read by its member names: an object, or nothing (absent or null reads
// as empty). An array holds no names.
bool isMap(JsonValue v) { return !v.valid() || v.isNull() || v.isObject(); }

// The members of one animation key, found in one pass over the key object
// (the first member of each name, in any letter case, as member lookups do).
// A key that is not an object has none: its values are the defaults.
struct Key {
    // A member that the key lacks stays an invalid JsonValue, and the readers then get the default
    // they pass to asFloat or asString.
    JsonValue time, angle, x, y, curve, name, color;

    explicit Key(JsonValue v) {
        int n = v.isObject() ? v.size() : 0;
        for (int i = 0; i < n; ++i) {
            const char* m = v.nameAt(i);
            JsonValue* slot = nullptr;
            // Setting bit 0x20 folds an ASCII capital onto its small letter, so one switch on the
            // first character spares most names a full comparison. An empty name folds to a space
            // and matches no case.
            switch (m[0] | 0x20) {
            case 't': if (!strcasecmp(m, "time")) slot = &time; break;
            case 'a': if (!strcasecmp(m, "angle")) slot = &angle; break;
            // The first letter already matched in either case, so a terminator right after it is
            // all that is left to check.
            case 'x': if (!m[1]) slot = &x; break;
            case 'y': if (!m[1]) slot = &y; break;
            case 'c':
                if (!strcasecmp(m, "curve")) slot = &curve;
                else if (!strcasecmp(m, "color")) slot = &color;
                break;
            case 'n': if (!strcasecmp(m, "name")) slot = &name; break;
            default: break;
            }
            // The slot is filled only while it is still invalid, which is what makes the first of
            // several equal names win.
            if (slot && !slot->valid()) *slot = v.at(i);
        }
    }
};

// Reads one document and is then spent: the name maps are never cleared and read() moves data_
// out. If reading fails, the partly filled data_ goes away with the Reader.
class Reader {
public:
    Reader(Atlas* atlas, float scale, std::string& error) : loader_(atlas), scale_(scale), error_(error) {}

    RefPtr<SkeletonData> read(JsonValue root) {
        if (!root.isObject()) return fail("the document is not an object");
        data_ = SkeletonData::create();
        if (loader_.getAtlas()) data_->atlases.emplace_back(loader_.getAtlas());
        JsonValue skel = root.member("skeleton");
        data_->width = skel.getFloat("width", 0) * scale_;
        data_->height = skel.getFloat("height", 0) * scale_;
        // The order matters, and || stops at the first failure. Slots look up bones, skins look up
        // slots, mesh weights check against the bone count, and animations need bones, slots,
        // skins and events to be complete.
        if (!readBones(root.member("bones")) || !readSlots(root.member("slots")) ||
            !readSkins(root.member("skins")) || !readEvents(root.member("events")) ||
            !readAnimations(root.member("animations")))
            return nullptr;
        // data_ is a member, so a plain return would copy the reference; the move hands it over
        // and leaves the Reader empty.
        return std::move(data_);
    }

private:
    // The null counterpart of failed(), for read(), which returns a RefPtr rather than a bool.
    std::nullptr_t fail(const std::string& message) {
        error_ = message;
        return nullptr;
    }
    // Records the message and answers false, so a bool method can report and leave in one return
    // statement.
    bool failed(const std::string& message) {
        error_ = message;
        return false;
    }

    // Answers -1 for a null or unknown name, so callers need one check for both. Unlike the member
    // lookups, the names must match in letter case.
    int boneIndex(const char* name) const {
        if (!name) return -1;
        auto it = bones_.find(name);
        return it == bones_.end() ? -1 : it->second;
    }
    int slotIndex(const char* name) const {
        if (!name) return -1;
        auto it = slots_.find(name);
        return it == slots_.end() ? -1 : it->second;
    }

    // Bones are the one section that must be present and non-empty. The index given to each bone
    // is its place in data_->bones, and the rest of the reading refers to bones by that number.
    bool readBones(JsonValue bones) {
        if (!bones.isArray() || bones.size() == 0) return failed("no bones");
        data_->bones.reserve(bones.size());
        for (int i = 0; i < bones.size(); ++i) {
            JsonValue b = bones.at(i);
            const char* name = b.getString("name");
            if (!name) return failed("a bone without a name");
            BoneData bd;
            bd.index = static_cast<int>(data_->bones.size());
            bd.name = name;
            if (const char* parent = b.getString("parent")) {
                // bones_ holds only the bones read so far, so a parent must stand before its
                // children in the array. A later or misspelt parent fails here, and in the result
                // parentIndex is below the bone's own index.
                bd.parentIndex = boneIndex(parent);
                if (bd.parentIndex < 0) return failed(std::string("unknown parent bone: ") + parent);
            }
            // Only lengths and positions take the scale. Rotation, shear and the scale factors do
            // not depend on the unit of length and are stored as read.
            bd.length = b.getFloat("length", 0) * scale_;
            bd.x = b.getFloat("x", 0) * scale_;
            bd.y = b.getFloat("y", 0) * scale_;
            bd.rotation = b.getFloat("rotation", 0);
            bd.scaleX = b.getFloat("scaleX", 1);
            bd.scaleY = b.getFloat("scaleY", 1);
            bd.shearX = b.getFloat("shearX", 0);
            bd.shearY = b.getFloat("shearY", 0);
            bd.inheritRotation = b.getBool("inheritRotation", true);
            bd.inheritScale = b.getBool("inheritScale", true);
            // This must come before the push_back, which moves the name out of bd. emplace does
            // not replace an entry, so a repeated name keeps pointing to the first bone that had
            // it.
            bones_.emplace(bd.name, bd.index);
            data_->bones.push_back(std::move(bd));
        }
        return true;
    }

    // An absent or null section is a skeleton without slots and is accepted; any other value that
    // is not an array is an error.
    bool readSlots(JsonValue slots) {
        if (!slots.valid() || slots.isNull()) return true;
        if (!slots.isArray()) return failed("\"slots\" is not an array");
        data_->slots.reserve(slots.size());
        for (int i = 0; i < slots.size(); ++i) {
            JsonValue s = slots.at(i);
            const char* name = s.getString("name");
            if (!name) return failed("a slot without a name");
            SlotData sd;
            sd.index = static_cast<int>(data_->slots.size());
            sd.name = name;
            const char* bone = s.getString("bone");
            // A missing bone name gives -1 just as an unknown one does, so a slot cannot be left
            // without a bone.
            sd.boneIndex = boneIndex(bone);
            if (sd.boneIndex < 0) return failed(std::string("unknown bone of slot ") + name + ": " + (bone ? bone : "(none)"));
            if (const char* color = s.getString("color"))
                if (!parseColor(color, sd.color)) return failed(std::string("bad colour of slot ") + name);
            if (const char* a = s.getString("attachment")) sd.attachmentName = a;
            // A missing or unrecognised blend name is no error and leaves the mode that SlotData
            // starts with.
            if (const char* blend = s.getString("blend")) {
                if (!std::strcmp(blend, "additive")) sd.blendMode = BlendMode::Additive;
                else if (!std::strcmp(blend, "multiply")) sd.blendMode = BlendMode::Multiply;
                else if (!std::strcmp(blend, "screen")) sd.blendMode = BlendMode::Screen;
            }
            // Done before the move below empties sd.name. The index is the slot's place in the
            // setup order, which the draw order keys later count from.
            slots_.emplace(sd.name, sd.index);
            data_->slots.push_back(std::move(sd));
        }
        return true;
    }

    // Fills a.vertices, and a.bones for weighted input. verticesLength is two per vertex. The
    // list's own length tells the two layouts apart: an equal count means plain x, y pairs,
    // anything else is read as weighted. A weighted vertex with at least one bone takes five
    // numbers or more, so such a list is longer than the plain one.
    bool readVertices(JsonValue array, int verticesLength, VertexAttachment& a, const char* what) {
        int n = array.size();
        a.worldVerticesLength = verticesLength;
        if (n == verticesLength) {
            a.vertices.resize(n);
            for (int i = 0; i < n; ++i) a.vertices[i] = array.at(i).asFloat(0) * scale_;
            return true;
        }
        int boneCount = static_cast<int>(data_->bones.size());
        int vertexCount = verticesLength / 2;
        int i = 0;
        // Each weighted vertex is a count followed by that many groups of bone, x, y and weight. A
        // vertex on two bones takes 1 + 2 * 4 = 9 numbers and adds three entries to a.bones (2,
        // first bone, second bone) and six floats to a.vertices.
        for (int v = 0; v < vertexCount; ++v) {
            if (i >= n) return failed(std::string("weighted vertices end early: ") + what);
            int count = array.at(i++).asInt(0);
            // Checked against the numbers that remain, so the at() calls in the loop stay inside
            // the array. With 8 numbers left a count of 2 passes and 3 fails. Dividing the
            // remainder rather than multiplying the count avoids overflow for a huge count.
            if (count < 0 || count > (n - i) / 4) return failed(std::string("bad weighted vertices: ") + what);
            a.bones.push_back(count);
            for (int k = 0; k < count; ++k) {
                // The default of -1 makes an entry that does not read as an integer fail the range
                // test instead of passing as bone 0.
                int bone = array.at(i).asInt(-1);
                if (bone < 0 || bone >= boneCount) return failed(std::string("bad vertex bone: ") + what);
                a.bones.push_back(bone);
                a.vertices.push_back(array.at(i + 1).asFloat(0) * scale_);
                a.vertices.push_back(array.at(i + 2).asFloat(0) * scale_);
                // The weight is a share and not a length, so it is not scaled.
                a.vertices.push_back(array.at(i + 3).asFloat(0));
                i += 4;
            }
        }
        // Numbers left over mean that the list and the vertex count disagree, so the layout was
        // not what it seemed.
        if (i != n) return failed(std::string("bad weighted vertices: ") + what);
        return true;
    }

    // An absent colour is fine and leaves out as it was; only text that does not parse fails.
    bool readColorMember(JsonValue v, Color4F& out, const std::string& what) {
        if (const char* c = v.getString("color"))
            if (!parseColor(c, out)) return failed("bad colour of " + what);
        return true;
    }

    // Answers false on failure; *out stays null for a kind that is read past.
    bool readAttachment(JsonValue v, const char* key, const std::string& skin, RefPtr<Attachment>* out) {
        // The type defaults to a region and the path to the attachment's key, so the simplest
        // entry needs neither. The key is the name within the skin, while the path goes to the
        // loader and appears in the error if the atlas has no such region.
        const char* type = v.getString("type", "region");
        const char* path = v.getString("path", key);
        std::string what = "attachment " + std::string(key) + " of skin " + skin;
        if (!std::strcmp(type, "region")) {
            RefPtr<RegionAttachment> a = loader_.newRegionAttachment(key, path);
            if (!a) return failed(std::string("region not found in the atlas: ") + path);
            a->x = v.getFloat("x", 0) * scale_;
            a->y = v.getFloat("y", 0) * scale_;
            a->scaleX = v.getFloat("scaleX", 1);
            a->scaleY = v.getFloat("scaleY", 1);
            a->rotation = v.getFloat("rotation", 0);
            a->width = v.getFloat("width", 32) * scale_;
            a->height = v.getFloat("height", 32) * scale_;
            if (!readColorMember(v, a->color, what)) return false;
            // Runs after the position, scale, rotation and size are set; moving it above them
            // would make it work from the old values.
            a->updateOffset();
            *out = a;
            return true;
        }
        if (!std::strcmp(type, "mesh")) {
            RefPtr<MeshAttachment> a = loader_.newMeshAttachment(key, path);
            if (!a) return failed(std::string("region not found in the atlas: ") + path);
            JsonValue uvs = v.member("uvs");
            a->regionUVs.resize(uvs.size());
            for (int i = 0; i < uvs.size(); ++i) a->regionUVs[i] = uvs.at(i).asFloat(0);
            // The number of uvs fixes the number of vertices, two per vertex, so 8 uvs mean 4
            // vertices and a plain list of 8 numbers.
            if (!readVertices(v.member("vertices"), uvs.size(), *a, what.c_str())) return false;
            JsonValue tris = v.member("triangles");
            int vertexCount = uvs.size() / 2;
            a->triangles.resize(tris.size());
            for (int i = 0; i < tris.size(); ++i) {
                int t = tris.at(i).asInt(-1);
                // Indices are tested against the vertex count before the cast, because a negative
                // one would otherwise turn into a large unsigned value.
                if (t < 0 || t >= vertexCount) return failed("bad triangle index in " + what);
                a->triangles[i] = static_cast<uint16_t>(t);
            }
            if (tris.size() % 3 != 0) return failed("bad triangle list in " + what);
            int hull = v.getInt("hull", 0);
            if (hull < 0 || hull > vertexCount) return failed("bad hull of " + what);
            // The file counts hull vertices while hullLength counts coordinates, so a hull of 4
            // becomes 8.
            a->hullLength = hull * 2;
            a->width = v.getFloat("width", 0) * scale_;
            a->height = v.getFloat("height", 0) * scale_;
            if (!readColorMember(v, a->color, what)) return false;
            *out = a;
            return true;
        }
        if (!std::strcmp(type, "boundingbox")) {
            RefPtr<BoundingBoxAttachment> a = BoundingBoxAttachment::create(key);
            // Every vertex takes at least one number (two plain, more weighted).
            int count = v.getInt("vertexCount", 0);
            if (count < 0 || count > v.member("vertices").size()) return failed("bad vertex count of " + what);
            if (!readVertices(v.member("vertices"), count * 2, *a, what.c_str())) return false;
            *out = a;
            return true;
        }
        // An unknown type is logged but does not fail the skeleton. It returns true with *out
        // still null, and readSkins then adds nothing for it.
        ZE_LOG("skeleton: attachment type %s is not supported (%s); read past", type, what.c_str());
        return true;
    }

    // Walks skin, then slot name, then attachment name. Slot names are turned into indices here,
    // so the slots must already be read.
    bool readSkins(JsonValue skins) {
        if (!skins.valid() || skins.isNull()) return true;
        if (!skins.isObject()) return failed("\"skins\" is not an object");
        for (int i = 0; i < skins.size(); ++i) {
            const char* skinName = skins.nameAt(i);
            JsonValue skinMap = skins.at(i);
            if (!isMap(skinMap)) return failed(std::string("skin ") + skinName + " is not an object");
            auto skin = std::make_unique<Skin>(skinName);
            for (int s = 0; s < skinMap.size(); ++s) {
                const char* slotName = skinMap.nameAt(s);
                int slot = slotIndex(slotName);
                if (slot < 0) return failed(std::string("unknown slot in skin ") + skinName + ": " + slotName);
                JsonValue attachments = skinMap.at(s);
                if (!isMap(attachments))
                    return failed(std::string("slot ") + slotName + " of skin " + skinName + " is not an object");
                for (int k = 0; k < attachments.size(); ++k) {
                    RefPtr<Attachment> a;
                    if (!readAttachment(attachments.at(k), attachments.nameAt(k), skinName, &a)) return false;
                    if (a) skin->addAttachment(slot, attachments.nameAt(k), a.get());
                }
            }
            // The pointer is taken before the move below. It stays valid because moving the
            // unique_ptr changes the owner and not the address of the Skin.
            if (!data_->defaultSkin && skin->getName() == "default") data_->defaultSkin = skin.get();
            data_->skins.push_back(std::move(skin));
        }
        return true;
    }

    bool readEvents(JsonValue events) {
        if (!events.valid() || events.isNull()) return true;
        if (!events.isObject()) return failed("\"events\" is not an object");
        for (int i = 0; i < events.size(); ++i) {
            JsonValue e = events.at(i);
            auto ed = std::make_unique<EventData>();
            ed->name = events.nameAt(i);
            ed->intValue = e.getInt("int", 0);
            ed->floatValue = e.getFloat("float", 0);
            ed->stringValue = e.getString("string", "");
            // The map keeps a bare pointer to an object that data_->events owns. Growing that
            // vector moves the unique_ptrs but not the EventData, so the pointer stays good for
            // the event keys read later.
            events_.emplace(ed->name, ed.get());
            data_->events.push_back(std::move(ed));
        }
        return true;
    }

    static void readCurve(JsonValue key, std::vector<Curve>& curves) { readCurveValue(key.member("curve"), curves); }

    // Pushes exactly one curve whatever the input is, so that curves stays parallel to times. An
    // absent value, another string or an array of fewer than four entries gives a default Curve.
    static void readCurveValue(JsonValue v, std::vector<Curve>& curves) {
        Curve c;
        if (v.isString()) {
            // The only string with a meaning here is "stepped"; it is compared in exact letter
            // case.
            if (!std::strcmp(v.asString(""), "stepped")) c.type = Curve::Stepped;
        } else if (v.isArray() && v.size() >= 4) {
            c.type = Curve::Bezier;
            c.cx1 = v.at(0).asFloat(0);
            c.cy1 = v.at(1).asFloat(0);
            c.cx2 = v.at(2).asFloat(1);
            c.cy2 = v.at(3).asFloat(1);
        }
        curves.push_back(c);
    }

    template <class T>
    void finish(std::vector<std::unique_ptr<AnimationTimeline>>& out, std::unique_ptr<T> t, float& duration) {
        // Takes ownership of the timeline. One without keys is dropped, and otherwise the
        // animation's duration is raised to the timeline's last time, so the duration ends up as
        // the largest of these.
        if (t->times.empty()) return;
        duration = std::max(duration, t->getLastTime());
        out.push_back(std::move(t));
    }

    // Appends up to four timelines for each bone: rotate first, then those of kVectors in table
    // order. Track names that are not asked for are ignored.
    bool readBoneTimelines(JsonValue bones, std::vector<std::unique_ptr<AnimationTimeline>>& out, float& duration,
                           const std::string& anim) {
        if (!isMap(bones)) return failed("bones of animation " + anim + " are not an object");
        for (int i = 0; i < bones.size(); ++i) {
            const char* boneName = bones.nameAt(i);
            int bone = boneIndex(boneName);
            if (bone < 0) return failed("unknown bone in animation " + anim + ": " + boneName);
            JsonValue map = bones.at(i);
            JsonValue rotate = map.member("rotate");
            // An absent track has size 0, so this also covers bones that do not rotate.
            if (rotate.size() > 0) {
                auto t = std::make_unique<RotateTimeline>();
                t->boneIndex = bone;
                int n = rotate.size();
                t->times.reserve(n);
                t->angles.reserve(n);
                t->curves.reserve(n);
                for (int k = 0; k < n; ++k) {
                    Key key(rotate.at(k));
                    t->times.push_back(key.time.asFloat(0));
                    t->angles.push_back(key.angle.asFloat(0));
                    readCurveValue(key.curve, t->curves);
                }
                finish(out, std::move(t), duration);
            }
            // These tracks share the x, y layout and differ only in the value a missing axis takes
            // and in whether it is a length. A scale key with only x = 2 is stored as 2, 1. With a
            // scale_ of 0.5, a translate key of x = 40 is stored as 20, 0.
            static const struct {
                const char* name;
                AnimationTimeline::Kind kind;
                float defaultValue;
                bool scaled;
            } kVectors[] = {
                {"translate", AnimationTimeline::Kind::Translate, 0.0f, true},
                {"scale", AnimationTimeline::Kind::Scale, 1.0f, false},
                {"shear", AnimationTimeline::Kind::Shear, 0.0f, false},
            };
            for (const auto& kind : kVectors) {
                JsonValue keys = map.member(kind.name);
                if (keys.size() == 0) continue;
                auto t = std::make_unique<BoneVectorTimeline>(kind.kind);
                t->boneIndex = bone;
                float s = kind.scaled ? scale_ : 1.0f;
                int n = keys.size();
                t->times.reserve(n);
                // x and y are interleaved, so key k has its pair at 2k and 2k + 1, against one
                // entry in times and curves.
                t->values.reserve(n * 2);
                t->curves.reserve(n);
                for (int k = 0; k < n; ++k) {
                    Key key(keys.at(k));
                    t->times.push_back(key.time.asFloat(0));
                    t->values.push_back(key.x.asFloat(kind.defaultValue) * s);
                    t->values.push_back(key.y.asFloat(kind.defaultValue) * s);
                    readCurveValue(key.curve, t->curves);
                }
                finish(out, std::move(t), duration);
            }
        }
        return true;
    }

    bool readSlotTimelines(JsonValue slots, std::vector<std::unique_ptr<AnimationTimeline>>& out, float& duration,
                           const std::string& anim) {
        if (!isMap(slots)) return failed("slots of animation " + anim + " are not an object");
        for (int i = 0; i < slots.size(); ++i) {
            const char* slotName = slots.nameAt(i);
            int slot = slotIndex(slotName);
            if (slot < 0) return failed("unknown slot in animation " + anim + ": " + slotName);
            JsonValue map = slots.at(i);
            JsonValue attachment = map.member("attachment");
            if (attachment.size() > 0) {
                auto t = std::make_unique<AttachmentTimeline>();
                t->slotIndex = slot;
                for (int k = 0; k < attachment.size(); ++k) {
                    Key key(attachment.at(k));
                    t->times.push_back(key.time.asFloat(0));
                    t->names.emplace_back(key.name.asString(""));
                    // Attachment changes read no curve from the file; a default one is pushed to
                    // keep the three lists the same length.
                    t->curves.push_back(Curve());
                }
                finish(out, std::move(t), duration);
            }
            JsonValue color = map.member("color");
            if (color.size() > 0) {
                auto t = std::make_unique<ColorTimeline>();
                t->slotIndex = slot;
                for (int k = 0; k < color.size(); ++k) {
                    Key key(color.at(k));
                    Color4F c;
                    // A key without a colour reads as opaque white. Text that does not parse fails
                    // the whole skeleton instead of falling back.
                    if (!parseColor(key.color.asString("FFFFFFFF"), c))
                        return failed("bad colour key in animation " + anim);
                    t->times.push_back(key.time.asFloat(0));
                    t->colors.push_back(c);
                    readCurveValue(key.curve, t->curves);
                }
                finish(out, std::move(t), duration);
            }
        }
        return true;
    }

    bool readDeformTimelines(JsonValue deform, std::vector<std::unique_ptr<AnimationTimeline>>& out, float& duration,
                             const std::string& anim) {
        if (!isMap(deform)) return failed("deform of animation " + anim + " is not an object");
        for (int i = 0; i < deform.size(); ++i) {
            const char* skinName = deform.nameAt(i);
            // Resolves against data_->skins, so the skins must be read before the animations.
            Skin* skin = data_->findSkin(skinName);
            if (!skin) return failed("unknown skin in animation " + anim + ": " + skinName);
            JsonValue slots = deform.at(i);
            if (!isMap(slots))
                return failed(std::string("skin ") + skinName + " in the deform of animation " + anim +
                              " is not an object");
            for (int s = 0; s < slots.size(); ++s) {
                const char* slotName = slots.nameAt(s);
                int slot = slotIndex(slotName);
                if (slot < 0) return failed("unknown slot in animation " + anim + ": " + slotName);
                JsonValue meshes = slots.at(s);
                if (!isMap(meshes))
                    return failed(std::string("slot ") + slotName + " in the deform of animation " + anim +
                                  " is not an object");
                for (int m = 0; m < meshes.size(); ++m) {
                    Attachment* a = skin->getAttachment(slot, meshes.nameAt(m));
                    // Regions have no vertex list to deform. The other kinds that readAttachment
                    // creates, meshes and bounding boxes, go through readVertices as
                    // VertexAttachment, and that makes the cast below valid.
                    if (!a || a->getType() == AttachmentType::Region)
                        return failed("unknown deformed attachment in animation " + anim + ": " + meshes.nameAt(m));
                    auto* va = static_cast<VertexAttachment*>(a);
                    // Weighted vertices hold x, y and weight for each bone influence, but only x
                    // and y can be offset. With 12 stored floats there are 4 influences and so 8
                    // offsets. Plain vertices need one offset for each float.
                    size_t length = va->isWeighted() ? va->vertices.size() / 3 * 2 : va->vertices.size();
                    auto t = std::make_unique<DeformTimeline>();
                    t->slotIndex = slot;
                    t->attachment = va;
                    JsonValue keys = meshes.at(m);
                    for (int k = 0; k < keys.size(); ++k) {
                        JsonValue key = keys.at(k);
                        // A key may list only a run of the offsets; the rest stay zero. With a
                        // length of 8, an offset of 2 and four numbers, places 2 to 5 are filled.
                        // Each key is stored at full length.
                        std::vector<float> offsets(length, 0.0f);
                        JsonValue vertices = key.member("vertices");
                        int start = key.getInt("offset", 0);
                        // The sum is made in size_t, after the sign test, so a very large offset
                        // cannot wrap round and pass.
                        if (start < 0 || static_cast<size_t>(start) + vertices.size() > length)
                            return failed("deform key out of range in animation " + anim);
                        // Offsets are lengths and take the same scale as the vertices they are
                        // added to.
                        for (int v = 0; v < vertices.size(); ++v) offsets[start + v] = vertices.at(v).asFloat(0) * scale_;
                        t->times.push_back(key.getFloat("time", 0));
                        t->offsets.push_back(std::move(offsets));
                        readCurve(key, t->curves);
                    }
                    finish(out, std::move(t), duration);
                }
            }
        }
        return true;
    }

    // Each key becomes a list where order[place] is the slot index drawn at that place. The file
    // names only the slots that move and by how many places from their setup index. A key without
    // offsets stores an empty list.
    bool readDrawOrder(JsonValue keys, std::vector<std::unique_ptr<AnimationTimeline>>& out, float& duration,
                       const std::string& anim) {
        if (keys.size() == 0) return true;
        auto t = std::make_unique<DrawOrderTimeline>();
        int slotCount = static_cast<int>(data_->slots.size());
        for (int k = 0; k < keys.size(); ++k) {
            JsonValue key = keys.at(k);
            JsonValue offsets = key.member("offsets");
            std::vector<int> order;
            if (offsets.size() > 0) {
                order.assign(slotCount, -1);
                std::vector<bool> moved(slotCount, false);
                for (int o = 0; o < offsets.size(); ++o) {
                    JsonValue entry = offsets.at(o);
                    int slot = slotIndex(entry.getString("slot"));
                    if (slot < 0) return failed("unknown slot in the draw order of animation " + anim);
                    int target = slot + entry.getInt("offset", 0);
                    // Besides the range, this rejects two slots aimed at one place and one slot
                    // listed twice. The filling loop relies on it: there must be exactly as many
                    // free places as unmoved slots, or its search could run past the end.
                    if (target < 0 || target >= slotCount || order[target] >= 0 || moved[slot])
                        return failed("bad draw order in animation " + anim);
                    order[target] = slot;
                    moved[slot] = true;
                }
                // The slots not moved fill the free places in their setup order.
                int next = 0;
                // With four slots and slot 0 moved by 2, order starts as -1, -1, 0, -1. Slots 1, 2
                // and 3 then take places 0, 1 and 3, giving 1, 2, 0, 3. next needs no step after a
                // write, since the place just filled is skipped by the next search.
                for (int slot = 0; slot < slotCount; ++slot) {
                    if (moved[slot]) continue;
                    while (order[next] >= 0) ++next;
                    order[next] = slot;
                }
            }
            t->times.push_back(key.getFloat("time", 0));
            t->orders.push_back(std::move(order));
            t->curves.push_back(Curve());
        }
        finish(out, std::move(t), duration);
        return true;
    }

    bool readEventKeys(JsonValue keys, std::vector<std::unique_ptr<AnimationTimeline>>& out, float& duration,
                       const std::string& anim) {
        if (keys.size() == 0) return true;
        auto t = std::make_unique<EventTimeline>();
        for (int k = 0; k < keys.size(); ++k) {
            JsonValue key = keys.at(k);
            const char* name = key.getString("name");
            // A missing name is treated like an unknown one, and both fail below before the
            // iterator is used.
            auto it = name ? events_.find(name) : events_.end();
            if (it == events_.end())
                return failed("unknown event in animation " + anim + ": " + (name ? name : "(none)"));
            SkeletonEvent e;
            e.data = it->second;
            e.time = key.getFloat("time", 0);
            // A key may override each value of its event on its own; what it leaves out comes from
            // the event's definition.
            e.intValue = key.getInt("int", e.data->intValue);
            e.floatValue = key.getFloat("float", e.data->floatValue);
            e.stringValue = key.getString("string", e.data->stringValue.c_str());
            t->times.push_back(e.time);
            t->events.push_back(std::move(e));
            t->curves.push_back(Curve());
        }
        finish(out, std::move(t), duration);
        return true;
    }

    // Each animation gathers its timelines in a local list while duration grows through finish().
    // Only when all five groups have been read is the animation built and added. One without keys
    // is still added, with a duration of 0.
    bool readAnimations(JsonValue animations) {
        if (!animations.valid() || animations.isNull()) return true;
        if (!animations.isObject()) return failed("\"animations\" is not an object");
        for (int i = 0; i < animations.size(); ++i) {
            std::string name = animations.nameAt(i);
            JsonValue map = animations.at(i);
            std::vector<std::unique_ptr<AnimationTimeline>> timelines;
            float duration = 0;
            if (!readBoneTimelines(map.member("bones"), timelines, duration, name) ||
                !readSlotTimelines(map.member("slots"), timelines, duration, name) ||
                !readDeformTimelines(map.member("deform"), timelines, duration, name) ||
                !readDrawOrder(map.member("drawOrder"), timelines, duration, name) ||
                !readEventKeys(map.member("events"), timelines, duration, name))
                return false;
            auto animation = std::make_unique<SkeletonAnimation>(name, duration);
            animation->timelines() = std::move(timelines);
            data_->animations.push_back(std::move(animation));
        }
        return true;
    }

    AtlasAttachmentLoader loader_;
    float scale_;
    // Refers to the string passed to the constructor, so the message outlives the Reader; that
    // string must outlive it in turn.
    std::string& error_;
    RefPtr<SkeletonData> data_;
    // Names to indices into data_->bones and data_->slots, filled as those sections are read.
    std::unordered_map<std::string, int> bones_, slots_;
    std::unordered_map<std::string, const EventData*> events_;
};

} // namespace

// Reads the text and passes it on with the path as its source, which is used in messages. A file
// that cannot be read is reported the same way as a parse failure: error_ set, a log line and
// null.
RefPtr<SkeletonData> SkeletonJson::readSkeletonDataFile(const std::string& path) {
    std::string text;
    if (!FileUtils::getInstance()->readFile(path, text)) {
        error_ = "cannot read the file";
        ZE_LOG("skeleton %s: %s", path.c_str(), error_.c_str());
        return nullptr;
    }
    return readSkeletonData(text, path);
}

RefPtr<SkeletonData> SkeletonJson::readSkeletonData(const std::string& json, const std::string& source) {
    const char* name = source.empty() ? "(text)" : source.c_str();
    // Cleared at the start so that a message from an earlier call does not linger after a success.
    error_.clear();
    JsonError jerr;
    std::unique_ptr<JsonDocument> doc = JsonDocument::parse(json, &jerr, name);
    if (!doc) {
        error_ = "malformed JSON at offset " + std::to_string(jerr.offset) + ": " + jerr.message;
        ZE_LOG("skeleton %s: %s", name, error_.c_str());
        return nullptr;
    }
    // The Reader writes into this object's error_, so after a null result the message is already
    // in place for the log and the caller.
    Reader reader(atlas_.get(), scale_, error_);
    RefPtr<SkeletonData> data = reader.read(doc->root());
    if (!data) ZE_LOG("skeleton %s: %s", name, error_.c_str());
    return data;
}

} // namespace ze
