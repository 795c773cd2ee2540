// Skeleton JSON reading: what the fixture turns into, reading at a scale,
// meshes and weights, event times, and bad input.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonJson.h"
#include "engine/base/Log.h"
#include "tests/engine/anim/AnimTestSupport.h"

using namespace ze;
using Kind = AnimationTimeline::Kind;

namespace {

// Gives each test its own folder, files and atlas. The atlas is loaded on a worker, so its pages
// stay without textures and no GL is needed. Tests edit the fixture's JSON with replaced() or
// build a tiny one with skeleton(), then parse it with read(), which leaves the reader's message
// in error_.
class SkeletonDataTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can use atlas_ without
    // checking it.
    void SetUp() override {
        files_ = zt::writeSkeletonFiles(dir_);
        atlas_ = zt::loadAtlasOnWorker(files_.atlas);
        ASSERT_TRUE(atlas_);
    }
    // The reader is local, so its message is copied to error_ before it goes away. Each call
    // overwrites error_, which therefore describes the latest read only.
    RefPtr<SkeletonData> read(const std::string& json, float scale = 1.0f) {
        SkeletonJson reader(atlas_.get());
        reader.setScale(scale);
        RefPtr<SkeletonData> data = reader.readSkeletonData(json, "test.json");
        error_ = reader.getError();
        return data;
    }
    std::string replaced(const std::string& from, const std::string& to) const {
        return replaced(zt::kSkeletonJson, from, to);
    }
    // Replaces the first match only. A missing match fails the test, so a change to the fixture
    // cannot quietly leave a case reading unedited JSON. It is an EXPECT because ASSERT needs a
    // function returning void; the text then comes back unchanged.
    static std::string replaced(std::string s, const std::string& from, const std::string& to) {
        size_t p = s.find(from);
        EXPECT_NE(p, std::string::npos) << from;
        if (p != std::string::npos) s.replace(p, from.size(), to);
        return s;
    }

    // One bone and one slot "s", with the skins and the animation "a" given.
    static std::string skeleton(const std::string& skins, const std::string& animation) {
        // Both arguments are pasted in as they are, so each must be a complete JSON value; "{}"
        // gives an animation without timelines.
        return R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}], "skins": )" + skins +
               R"(, "animations": {"a": )" + animation + "}}";
    }
    struct RefusedCase {
        std::string json;
        const char* message;
    };
    // The same fragment must appear both in the reader's error and in the log. The capture is made
    // before the read so that it sees the line.
    void expectRefused(const RefusedCase& c) {
        SCOPED_TRACE(c.json);
        LogCapture log;
        EXPECT_FALSE(read(c.json));
        EXPECT_NE(error_.find(c.message), std::string::npos) << error_;
        EXPECT_TRUE(log.contains(c.message));
    }

    zt::TempDir dir_;
    zt::SkeletonFiles files_;
    RefPtr<Atlas> atlas_;
    std::string error_;
};

} // namespace

TEST_F(SkeletonDataTest, ReadsTheFixture) {
    RefPtr<SkeletonData> data = read(zt::kSkeletonJson);
    ASSERT_TRUE(data) << error_;
    EXPECT_EQ(data->width, 100);
    ASSERT_EQ(data->bones.size(), 3u);
    EXPECT_EQ(data->bones[0].name, "root");
    // -1 marks a bone without a parent. Other values index the bones list, where a parent stands
    // before its children: "arm" at 2 points to "body" at 1.
    EXPECT_EQ(data->bones[0].parentIndex, -1);
    EXPECT_EQ(data->bones[2].parentIndex, 1);
    EXPECT_EQ(data->bones[1].rotation, 90);
    EXPECT_EQ(data->bones[2].scaleX, 2);
    EXPECT_EQ(data->bones[2].scaleY, 1);
    EXPECT_TRUE(data->bones[2].inheritRotation);

    ASSERT_EQ(data->slots.size(), 2u);
    const SlotData* box = data->findSlot("box");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->boneIndex, 2);
    EXPECT_EQ(box->attachmentName, "box");
    EXPECT_EQ(box->blendMode, BlendMode::Additive);
    // The slot's colour is written FF8000FF, two hex digits per channel, so green is 80 hex = 128
    // of 255, about 0.502.
    EXPECT_NEAR(box->color.g, 128 / 255.0f, 1e-6);
    EXPECT_EQ(data->findSlot("body")->blendMode, BlendMode::Normal);
    EXPECT_EQ(data->findSlot("body")->color, Color4F(1, 1, 1, 1));

    ASSERT_EQ(data->skins.size(), 3u);
    ASSERT_TRUE(data->defaultSkin);
    EXPECT_EQ(data->defaultSkin->getName(), "default");
    // Attachments are looked up by slot index and name; 0 is "body" and 1 is "box". The cast gives
    // null for a missing attachment as well as for one of another kind, so the ASSERT covers both.
    auto* region = dynamic_cast<RegionAttachment*>(data->defaultSkin->getAttachment(0, "body"));
    ASSERT_TRUE(region);
    EXPECT_EQ(region->getRegion(), atlas_->findRegion("body"));
    EXPECT_EQ(region->width, 40);
    // Same slot and same name as in the default skin, but another atlas region: this is how a skin
    // changes the picture without touching the slot.
    auto* red = dynamic_cast<RegionAttachment*>(data->findSkin("red")->getAttachment(0, "body"));
    ASSERT_TRUE(red);
    EXPECT_EQ(red->getRegion(), atlas_->findRegion("body_red"));
    auto* bbox = dynamic_cast<BoundingBoxAttachment*>(data->defaultSkin->getAttachment(1, "box"));
    ASSERT_TRUE(bbox);
    // Counts numbers, not corners: four corners with x and y make 8.
    EXPECT_EQ(bbox->worldVerticesLength, 8);
    EXPECT_FALSE(bbox->isWeighted());

    const EventData* hit = data->findEvent("hit");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->intValue, 1);
    EXPECT_EQ(hit->stringValue, "paw");

    const SkeletonAnimation* swing = data->findAnimation("swing");
    const SkeletonAnimation* nod = data->findAnimation("nod");
    ASSERT_TRUE(swing && nod);
    EXPECT_FLOAT_EQ(swing->getDuration(), 1.0f);
    EXPECT_FLOAT_EQ(nod->getDuration(), 0.5f);
    auto kinds = [](const SkeletonAnimation* a) {
        std::vector<Kind> k;
        for (const auto& t : a->getTimelines()) k.push_back(t->getKind());
        return k;
    };
    // The order is compared too. The event timeline must be at index 3, since the cast below and
    // the timeline numbers in EventTimesByName depend on it.
    EXPECT_EQ(kinds(swing), (std::vector<Kind>{Kind::Rotate, Kind::Translate, Kind::Color, Kind::Event}));
    EXPECT_EQ(kinds(nod), (std::vector<Kind>{Kind::Rotate, Kind::Attachment, Kind::DrawOrder, Kind::Event}));
    // Event keys take their values from the key, else from the event.
    const auto& events = static_cast<const EventTimeline&>(*swing->getTimelines()[3]).events;
    ASSERT_EQ(events.size(), 3u);
    // "hit" at 0 brings no values and gets 1 and "paw" from the event; "stop" at 0.5 brings its
    // own "mid", and "hit" at 1 its own 3.
    EXPECT_EQ(events[0].intValue, 1);
    EXPECT_EQ(events[0].stringValue, "paw");
    EXPECT_EQ(events[1].stringValue, "mid");
    EXPECT_EQ(events[2].intValue, 3);
    EXPECT_EQ(data->findAnimation("none"), nullptr);
}

TEST_F(SkeletonDataTest, EventTimesByName) {
    RefPtr<SkeletonData> data = read(zt::kSkeletonJson);
    ASSERT_TRUE(data);
    const SkeletonAnimation* swing = data->findAnimation("swing");
    // A null string or a timeline of -1 matches anything, and an answer of -1 means not found.
    // "hit" is at 0 and at 1, and the first key wins. "paw" is found although it comes from the
    // event and not the key. Of the four timelines, 3 holds the events, 0 holds rotation and 9 is
    // past the end; the last two find nothing.
    struct Case {
        const char* event;
        const char* string;
        int timeline;
        float time;
    } cases[] = {
        {"hit", nullptr, -1, 0.0f},   {"stop", nullptr, -1, 0.5f}, {"stop", "mid", -1, 0.5f},
        {"hit", "paw", -1, 0.0f},     {"stop", "other", -1, -1.0f}, {"none", nullptr, -1, -1.0f},
        {"stop", nullptr, 3, 0.5f},   {"stop", nullptr, 0, -1.0f},  {"stop", nullptr, 9, -1.0f},
    };
    for (const Case& c : cases) {
        // The null string is swapped for "-" because a std::string must not be built from a null
        // pointer.
        SCOPED_TRACE(std::string(c.event) + " " + (c.string ? c.string : "-") + " " + std::to_string(c.timeline));
        EXPECT_FLOAT_EQ(swing->findEventTime(c.event, c.string, c.timeline), c.time);
    }
    EXPECT_FLOAT_EQ(data->findAnimation("nod")->findEventTime("stop"), 0.5f);
}

TEST_F(SkeletonDataTest, ReadsAtAScale) {
    RefPtr<SkeletonData> data = read(zt::kSkeletonJson, 2.0f);
    ASSERT_TRUE(data);
    // Positions are lengths and double: (10, 20) becomes (20, 40). So do the region's width, 40 to
    // 80, and the box's corner, -10 to -20.
    EXPECT_EQ(data->bones[1].x, 20);
    EXPECT_EQ(data->bones[1].y, 40);
    EXPECT_EQ(data->bones[2].scaleX, 2);  // scales are not lengths
    auto* region = static_cast<RegionAttachment*>(data->defaultSkin->getAttachment(0, "body"));
    EXPECT_EQ(region->width, 80);
    auto* bbox = static_cast<BoundingBoxAttachment*>(data->defaultSkin->getAttachment(1, "box"));
    EXPECT_EQ(bbox->vertices[0], -20);
    // Translate keys are lengths too: at 0.5 s the arm sits 20 further out.
    Skeleton skeleton(data.get());
    data->findAnimation("swing")->apply(skeleton, 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(skeleton.findBone("arm")->x, 100 + 20);
}

TEST_F(SkeletonDataTest, MeshesPlainAndWeightedWithDeform) {
    // A square mesh on "arm" (plain) and the same square weighted half to
    // "body", half to "arm"; a deform key moves the first vertex.
    std::string json = replaced(R"("red": {)", R"("red": {"box": {
        "mesh": {"type": "mesh", "path": "body", "uvs": [0, 1, 1, 1, 1, 0, 0, 0], "triangles": [0, 1, 2, 2, 3, 0],
                 "vertices": [-10, -10, 10, -10, 10, 10, -10, 10], "hull": 4, "width": 20, "height": 20},
        "weighted": {"type": "mesh", "path": "body", "uvs": [0, 1, 1, 1, 1, 0, 0, 0], "triangles": [0, 1, 2, 2, 3, 0],
                 "vertices": [1, 2, -10, -10, 1, 1, 2, 10, -10, 1, 2, 1, 0, 0, 0.5, 2, 0, 0, 0.5, 1, 1, -10, 10, 1]}},)");
    // Edits the text already changed above, so both changes end up in one JSON. A deform key lists
    // numbers from its offset on, counted in single coordinates: offset 1 with [4] moves only y of
    // vertex 0.
    json = replaced(json, R"("nod": {)", R"("nod": {"deform": {"red": {"box": {"mesh": [
        {"time": 0, "offset": 0, "vertices": [0, 0]}, {"time": 1, "offset": 1, "vertices": [4]}]}}},)");
    RefPtr<SkeletonData> data = read(json);
    ASSERT_TRUE(data) << error_;
    Skin* skin = data->findSkin("red");
    auto* mesh = dynamic_cast<MeshAttachment*>(skin->getAttachment(1, "mesh"));
    auto* weighted = dynamic_cast<MeshAttachment*>(skin->getAttachment(1, "weighted"));
    ASSERT_TRUE(mesh && weighted);
    // No field names the form. The plain mesh has 8 vertex numbers for 8 uv numbers; the weighted
    // one has 24, because each vertex is a bone count followed by bone index, x, y and weight for
    // each bone.
    EXPECT_FALSE(mesh->isWeighted());
    EXPECT_TRUE(weighted->isWeighted());
    // "hull": 4 counts vertices, while hullLength counts their coordinates, hence 8.
    EXPECT_EQ(mesh->hullLength, 8);
    EXPECT_EQ(mesh->triangles.size(), 6u);

    Skeleton skeleton(data.get());
    // computeWorldVertices works from the bones' world transforms, so they have to be computed
    // first.
    skeleton.updateWorldTransform();
    Slot& slot = *skeleton.findSlot("box");
    float out[8];
    slot.setAttachment(mesh);
    mesh->computeWorldVertices(slot, out);
    // The arm's world transform is [2 0; 0 1] at (10, 70).
    EXPECT_NEAR(out[0], -10, 1e-4);
    // Vertex 0 is (-10, -10): x is 2 * -10 + 10 = -10 and y is -10 + 70 = 60. Vertex 2, (10, 10),
    // lands at (30, 80) in the same way.
    EXPECT_NEAR(out[1], 60, 1e-4);
    EXPECT_NEAR(out[4], 30, 1e-4);
    EXPECT_NEAR(out[5], 80, 1e-4);
    slot.setAttachment(weighted);
    weighted->computeWorldVertices(slot, out);
    EXPECT_NEAR(out[0], -10, 1e-4);  // vertex 0 wholly on the arm
    EXPECT_NEAR(out[1], 60, 1e-4);
    // Vertex 2: half of the body's origin (10, 20), half of the arm's (10, 70).
    EXPECT_NEAR(out[4], 10, 1e-4);
    EXPECT_NEAR(out[5], 45, 1e-4);
    EXPECT_NEAR(out[6], 0, 1e-4);  // vertex 3 wholly on "body" (turned 90): (-10, 10) -> (0, 10)
    EXPECT_NEAR(out[7], 10, 1e-4);

    // The deform applies while the mesh is in its slot: half-way, y of vertex 0 moved by 2.
    slot.setAttachment(mesh);
    // Half-way between 0 and 4 is 2, and the arm's y scale is 1, so y goes from 60 to 62. The
    // world transforms are not updated after apply, so only the deform moves the vertex.
    data->findAnimation("nod")->apply(skeleton, 0.5f, 1.0f);
    mesh->computeWorldVertices(slot, out);
    EXPECT_NEAR(out[1], 62, 1e-4);
    slot.setAttachment(weighted);  // another attachment drops the offsets
    EXPECT_TRUE(slot.deform.empty());
    float uvs[8];
    // The mesh's own uvs run from 0 to 1 over its region and are mapped to the page. "body" is 40
    // x 20 at (0, 0), so vertex 0 with (0, 1) gets (0, 20 / 64) and vertex 1 with (1, 1) gets u =
    // 40 / 64.
    mesh->computeUVs(uvs);
    EXPECT_FLOAT_EQ(uvs[0], 0);
    EXPECT_FLOAT_EQ(uvs[1], 20.0f / 64);
    EXPECT_FLOAT_EQ(uvs[2], 40.0f / 64);
}

TEST_F(SkeletonDataTest, BadInputAnswersNullWithAMessage) {
    // Most cases break one spot of the fixture. "parent listed later" hangs "body" on "arm", which
    // does exist but follows it, so a parent must already have been read. In the draw order case
    // an offset of -1 moves "box" from 1 to 0, while -5 would put it before the start of the two
    // slots.
    struct Case {
        const char* label;
        std::string json;
        const char* message;
    } cases[] = {
        {"malformed JSON", "{\"bones\": [", "malformed JSON"},
        {"not an object", "[1, 2]", "not an object"},
        {"no bones", "{}", "no bones"},
        {"unknown parent", replaced(R"("parent": "body")", R"("parent": "leg")"), "unknown parent bone: leg"},
        {"parent listed later", replaced(R"("parent": "root", "x": 10)", R"("parent": "arm", "x": 10)"),
         "unknown parent bone: arm"},
        {"unknown slot bone", replaced(R"("bone": "arm")", R"("bone": "tail")"), "unknown bone of slot box: tail"},
        {"unknown slot in a skin", replaced(R"("red": {"body")", R"("red": {"tail")"), "unknown slot in skin red: tail"},
        {"region missing from the atlas", replaced(R"("path": "body_red")", R"("path": "body_green")"),
         "region not found in the atlas: body_green"},
        {"unknown bone in an animation", replaced(R"("arm": {)", R"("leg": {)"), "unknown bone in animation swing: leg"},
        {"unknown event in an animation", replaced(R"({"time": 0.5, "name": "stop"})", R"({"time": 0.5, "name": "go"})"),
         "unknown event in animation nod: go"},
        {"bad colour", replaced("FF8000FF", "orange"), "bad colour of slot box"},
        {"bad draw order", replaced(R"("offset": -1)", R"("offset": -5)"), "bad draw order in animation nod"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LogCapture log;
        EXPECT_FALSE(read(c.json));
        EXPECT_NE(error_.find(c.message), std::string::npos) << error_;
        EXPECT_TRUE(log.contains(c.message));
    }
    LogCapture log;
    // read() takes JSON text, so the file variant needs a reader of its own.
    SkeletonJson reader(atlas_.get());
    EXPECT_FALSE(reader.readSkeletonDataFile(dir_.file("missing.json")));
    EXPECT_TRUE(log.contains("missing.json"));
}

// Maps read by their member names (skins, a skin's slots, an animation's bones,
// slots and deform) hold no names when they are arrays: refused, like every
// other malformed part.
TEST_F(SkeletonDataTest, ArraysWhereNamedMapsBelongAreRefused) {
    // A valid skin for the cases that break the animation, so that reading gets past the skins and
    // reaches the part under test. The first two cases break the skins and pass an empty
    // animation.
    const std::string skins =
        R"({"default": {"s": {"m": {"type": "boundingbox", "vertexCount": 1, "vertices": [0, 0]}}}})";
    const RefusedCase cases[] = {
        {skeleton(R"({"default": [1]})", "{}"), "skin default is not an object"},
        {skeleton(R"({"default": {"s": [{"type": "boundingbox"}]}})", "{}"), "slot s of skin default is not an object"},
        {skeleton(skins, R"({"bones": [{"rotate": []}]})"), "bones of animation a are not an object"},
        {skeleton(skins, R"({"slots": [[]]})"), "slots of animation a are not an object"},
        {skeleton(skins, R"({"deform": [{}]})"), "deform of animation a is not an object"},
        {skeleton(skins, R"({"deform": {"default": [1]}})"),
         "skin default in the deform of animation a is not an object"},
        {skeleton(skins, R"({"deform": {"default": {"s": [[{"time": 0}]]}}})"),
         "slot s in the deform of animation a is not an object"},
    };
    for (const RefusedCase& c : cases) expectRefused(c);
    // Keys that are arrays hold no values: read as keys of defaults.
    RefPtr<SkeletonData> data = read(skeleton(skins, R"({"bones": {"root": {"rotate": [[1, 2]], "scale": [[]]}},
        "slots": {"s": {"attachment": [["m"]], "color": [[0]]}}})"));
    ASSERT_TRUE(data) << error_;
    // An array key has no "time" member, so its time is the default 0, and with all keys at 0 the
    // animation has no length.
    EXPECT_EQ(data->animations[0]->getDuration(), 0);
}

TEST_F(SkeletonDataTest, CountsBeyondTheirArraysAreRefused) {
    // This is 2 to the 30th and fits a 32-bit int. Doubled for x and y it is one more than the
    // largest such int, and times four, for the numbers per bone, it would wrap to 0. A length
    // check that multiplies in 32 bits could therefore let it through.
    const std::string huge = "1073741824";
    // The count stands in three places: as the vertex count beside two numbers, as the bone count
    // that opens a weighted vertex, and as the hull of a mesh with three vertices. The rest of
    // each JSON is well formed, so the count alone causes the refusal.
    const RefusedCase cases[] = {
        {skeleton(R"({"default": {"s": {"m": {"type": "boundingbox", "vertexCount": )" + huge +
                      R"(, "vertices": [0, 0]}}}})", "{}"),
         "bad vertex count of attachment m of skin default"},
        {skeleton(R"({"default": {"s": {"m": {"type": "boundingbox", "vertexCount": 1, "vertices": [)" + huge +
                      R"(, 0, 0, 0, 1]}}}})", "{}"),
         "bad weighted vertices: attachment m of skin default"},
        {skeleton(R"({"default": {"s": {"m": {"type": "mesh", "path": "body", "uvs": [0, 1, 1, 1, 1, 0],
                      "triangles": [0, 1, 2], "vertices": [0, 0, 1, 0, 1, 1], "hull": )" + huge + "}}}}", "{}"),
         "bad hull of attachment m of skin default"},
    };
    for (const RefusedCase& c : cases) expectRefused(c);
}

TEST_F(SkeletonDataTest, ParsesOnAWorkerThread) {
    // Takes the files and not atlas_, and hands back only the skeleton data, so the atlas it was
    // read with is reached through data->atlases. Its pages are still unresolved because no render
    // thread was involved.
    RefPtr<SkeletonData> data = zt::loadSkeletonOnWorker(files_);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->animations.size(), 2u);
    ASSERT_EQ(data->atlases.size(), 1u);
    EXPECT_FALSE(data->atlases[0]->isResolved());
}
