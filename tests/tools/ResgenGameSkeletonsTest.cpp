// The games' document skeletons of the generated tree, read the way the scenes
// get them (a skeleton node of a document): the animations, bones, slots, skins
// and events the games name, with the lengths that chains wait on; and the
// skeletons whose shape a game relies on (the bear's reach, the bed's bounce,
// the peacock's dressing slots, the tap areas sized from a pose).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonData.h"
#include "framework/QXSkeletonAnimation.h"
#include "tests/tools/ResgenGameFixture.h"
#include "tools/resgen/Text.h"

namespace {

using zt::Lookup;

// "a,b{1..3}" -> a, b1, b2, b3.
std::vector<std::string> names(const std::string& list) {
    // Commas are split first and braces expanded afterwards, so a brace group cannot hold a comma;
    // alternatives inside one are parted by "|", as in "aniStart_0{1|2}".
    std::vector<std::string> out;
    for (const std::string& item : zoo::resgen::split(list, ',')) {
        // An empty list, the default of the optional columns, gives no names, so the loops over
        // those columns simply run zero times.
        if (item.empty()) continue;
        std::vector<std::string> expanded;
        std::string error;
        zoo::resgen::expandBraces(item, expanded, error);
        out.insert(out.end(), expanded.begin(), expanded.end());
    }
    return out;
}

// One skeleton node and what it must contain. `doc` is the document's path and `node` the lookup
// path inside it, which may run through parents with "/". The other fields are lists in the syntax
// of names(). Those left out default to "", which checks nothing; a row that fills a later column
// must still write "" for the skipped ones before it.
struct SkeletonRow {
    const char* doc;
    const char* node;
    const char* animations;
    const char* bones = "";
    const char* slots = "";
    const char* skins = "";
    const char* events = "";
};

// Each row is a separate lookup, and a doc may recur with different nodes. The crocodile shows how
// much the braces pack: its animations expand to 2 + 1 + 3 + 2 + 3 + 3 + 3 + 1 = 18 names and its
// bones to 23. Where a list spans several literals, the comma that ends a literal must stay, or
// two names would fuse into one.
const SkeletonRow kSkeletons[] = {
    {"game/json/p001_recorder01.json", "bigScreenSP", "aniRun,aniRun3"},
    {"game/json/p001_recorder02.json", "bird_001", "aniLand,aniIdle,aniRap0{1..3},aniHappy"},
    {"game/json/p001_recorder02.json", "bird_002", "aniLand,aniIdle,aniRap0{1..3},aniHappy"},
    {"game/json/p001_recorder02.json", "bird_003", "aniLand,aniIdle,aniRap0{1..3},aniHappy"},
    {"game/json/p001_recorder02.json", "MC_Wave_SP", "aniRun"},
    {"game/json/p001_recorder02.json", "soundSP", "aniRun,aniIdle"},
    {"game/json/p002_makeUp.json", "screenBigSP", "aniRun2"},
    {"game/json/p002_makeUp.json", "sound", "aniRun"},
    {"game/json/p002_makeUp.json", "peacock", "aniIdle,aniIdle2,aniCorrect,aniIncorrect,aniUnfold,aniFunny",
     "feather{01..10}bone,yuguanbone,clothes03bone", "clothes01,clothes02,clothes01c,clothes01cs"},
    {"game/json/p002_makeUp.json", "shadow_01/ideaSke", "aniIn,aniIdle,aniOut", "bone4"},
    {"game/json/p004_teethClean.json", "crocodileSk",
     "aniStart_0{1|2},aniIdle,aniInterlude_0{1..3},aniPain_0{1|2},aniSneeze_0{1..3},aniComfortable_0{1..3},"
     "aniSpecial_{begin|middle|last},aniHappy",
     "mouthup,mouthdown,teeheup_{01..10},teethdown_{01..10},moss", "", "01,02,03,04"},
    {"game/json/p004_teethClean.json", "birdSK", "bird1,bird2,bird3"},
    {"game/json/p004_teethClean.json", "tool_01/tool", "aniRun"},
    {"game/json/p004_teethClean.json", "tool_04/tool", "aniRun"},
    {"game/json/p004_teethClean.json", "perfumeScroll/perfumeItem01/perfume", "aniRun", "", "", "01,02,03,04"},
    {"game/json/p005_dophinShow.json", "dolphinSkeleton", "aniIdle01,aniIdle02,aniWin,aniSpecial"},
    {"game/json/p005_dophinShow.json", "personLayer/seat01/personSK", "aniIdle01", "", "", "boy,girl01,girl02"},
    {"game/json/p008_catchFish.json", "bearSP", "aniIdle,aniHappy,aniClaw0{1..4},aniSpecial", "", "box", "",
     "stop,emptyOn"},
    {"game/json/p008_catchFish.json", "frozen004SP", "explode02"},
    {"game/json/p008_catchFish.json", "rainbowFish", "aniCatch"},
    {"game/json/p009_canon.json", "ani_baseF", "aniRun,aniFire"},
    {"game/json/p009_canon.json", "ani_baseB", "aniRun,aniFire"},
    {"game/json/p009_canon.json", "barrel/ani_FireF", "aniRun,aniFire"},
    {"game/json/p009_canon.json", "barrel_back/ani_FireB", "aniRun,aniFire"},
    {"game/json/p009_canon.json", "squirrelSke", "aniIn,aniIdle,aniHappy,aniSpecial,aniFly"},
    {"game/json/p010_jump.json", "bedSkeleton", "aniRun", "elephant"},
    {"game/json/p010_jump.json", "air", "aniRun"},
    {"game/json/p010_jump.json", "gasSkeleton01", "aniRun3"},
    {"game/json/p010_jump.json", "gasSkeleton02", "aniRun2"},
    {"game/json/p012_landClean.json", "Spine_tash_kitchen_waste", "aniPrompt,aniRight,aniWrong"},
    {"game/json/p012_landClean.json", "Spine_tash_recycling", "aniPrompt,aniRight,aniWrong"},
    {"game/json/p012_landClean.json", "Spine_tash_non_recycling", "aniPrompt,aniRight,aniWrong"},
    {"game/json/p047_bandGame.json", "animalsLayer01/musician01", "aniIdle047,aniClick047"},
    {"game/json/p047_bandGame.json", "animalsLayer07/musician07", "aniIdle047,aniClick047"},
    {"game/json/p047_bandGame.json", "scale06", "aniRun"},
};

class ResgenGameSkeletons : public zt::GameDocumentTest {
protected:
    // The cast is unchecked and relies on Lookup::Skel to yield only skeleton nodes. A null result
    // stays null through the cast, so callers assert on the pointer before using it.
    QXSkeletonAnimation* skeleton(const char* doc, const std::string& path) {
        return static_cast<QXSkeletonAnimation*>(find(document(doc), Lookup::Skel, path));
    }
};

} // namespace

// EXPECT failures let the walk go on, while an ASSERT failure leaves the whole test, so rows after
// a missing node or animation are not examined in that run.
TEST_F(ResgenGameSkeletons, EveryNamedPartExistsAndEveryAnimationIsShort) {
    for (const SkeletonRow& row : kSkeletons) {
        // Names the row in every failure message until the end of this pass, which matters because
        // all rows share the same checks.
        SCOPED_TRACE(std::string(row.doc) + " " + row.node);
        QXSkeletonAnimation* node = skeleton(row.doc, row.node);
        ASSERT_NE(node, nullptr);
        const ze::SkeletonData* data = node->getSkeletonData();
        ASSERT_NE(data, nullptr);
        // "root" first, at the origin, unturned, at scale 1.
        ASSERT_FALSE(data->bones.empty());
        // The assertion above has to end the test on an empty list, since bones[0] would otherwise
        // read past the vector.
        EXPECT_EQ(data->bones[0].name, "root");
        // Compared exactly, without a tolerance: the root must hold precisely these values,
        // because an offset, turn or scale there would carry over to every bone below it.
        EXPECT_TRUE(data->bones[0].x == 0 && data->bones[0].y == 0 && data->bones[0].rotation == 0 &&
                    data->bones[0].scaleX == 1 && data->bones[0].scaleY == 1);
        // Chains wait on every animation: finite and short (the pump's stroke is 0.15 s).
        for (const std::string& a : names(row.animations)) {
            const ze::SkeletonAnimation* animation = data->findAnimation(a);
            ASSERT_NE(animation, nullptr) << "animation " << a;
            // Both limits are inclusive, so a stroke of exactly 0.15 s passes. An infinite length
            // fails the upper limit, and a NaN fails both.
            EXPECT_GE(animation->getDuration(), 0.15f) << a;
            EXPECT_LE(animation->getDuration(), 0.5f) << a;
        }
        for (const std::string& b : names(row.bones)) EXPECT_NE(data->findBone(b), nullptr) << "bone " << b;
        for (const std::string& s : names(row.slots)) EXPECT_NE(data->findSlot(s), nullptr) << "slot " << s;
        // Skins are also put on the node itself, in list order, so the bounding box further down
        // is read after the last of them, "04" for the crocodile.
        for (const std::string& k : names(row.skins)) {
            EXPECT_NE(data->findSkin(k), nullptr) << "skin " << k;
            EXPECT_TRUE(node->setSkin(k)) << "skin " << k;
        }
        for (const std::string& e : names(row.events)) EXPECT_NE(data->findEvent(e), nullptr) << "event " << e;
        // A visible pose around the origin: content, touch and hint sizes come from it.
        const ze::Rect box = node->getBoundingBox();
        EXPECT_GT(box.size.width, 0);
        EXPECT_GT(box.size.height, 0);
    }
}

// Pins exact lengths and event times, where the table test above only sets a range for lengths and
// asks that events exist.
TEST_F(ResgenGameSkeletons, LengthsAndEventsThatTheGamesTime) {
    // `seconds` is the full length of the animation; `at` is the event's time within it and is
    // read only when `event` is not empty.
    struct TimeRow {
        const char* doc;
        const char* node;
        const char* animation;
        float seconds;
        const char* event;   // "" when none
        float at;
    };
    const TimeRow rows[] = {
        // A swipe: the hit test at "stop", the empty swipe's sound at "emptyOn", both before the end.
        {"game/json/p008_catchFish.json", "bearSP", "aniClaw01", 0.5f, "stop", 0.3f},
        {"game/json/p008_catchFish.json", "bearSP", "aniClaw04", 0.5f, "emptyOn", 0.45f},
        {"game/json/p004_teethClean.json", "perfumeScroll/perfumeItem01/perfume", "aniRun", 0.4f, "", 0},
        {"game/json/p010_jump.json", "bedSkeleton", "aniRun", 0.4f, "", 0},
        {"game/json/p010_jump.json", "air", "aniRun", 0.15f, "", 0},
        {"game/json/p002_makeUp.json", "peacock", "aniFunny", 0.3f, "", 0},
    };
    for (const TimeRow& row : rows) {
        SCOPED_TRACE(std::string(row.node) + " " + row.animation);
        QXSkeletonAnimation* node = skeleton(row.doc, row.node);
        ASSERT_NE(node, nullptr);
        const ze::SkeletonAnimation* animation = node->getAnimation(row.animation);
        ASSERT_NE(animation, nullptr);
        EXPECT_FLOAT_EQ(animation->getDuration(), row.seconds);
        // Looks at the first character: "" starts with its terminator, so rows without an event
        // skip the time check.
        if (*row.event) {
            EXPECT_FLOAT_EQ(node->getAnimationEventTime(row.animation, row.event), row.at);
        }
    }
    // Each swipe sends "stop" before "emptyOn".
    QXSkeletonAnimation* bear = skeleton("game/json/p008_catchFish.json", "bearSP");
    ASSERT_NE(bear, nullptr);
    // The rows above pin "stop" only for aniClaw01 and "emptyOn" only for aniClaw04, so this loop
    // is what holds the order for all four swipes. Equal times fail too.
    for (const std::string& claw : names("aniClaw0{1..4}"))
        EXPECT_LT(bear->getAnimationEventTime(claw, "stop"), bear->getAnimationEventTime(claw, "emptyOn")) << claw;
}

// The blocks for the bear, the bed, the peacock and the tap areas do not depend on each other, but
// a failed ASSERT in one keeps the later ones from running.
TEST_F(ResgenGameSkeletons, ShapesTheGamesRelyOn) {
    // The bear's box covers the whole flight area in its space, so a swipe meets every flyer.
    QXSkeletonAnimation* bear = skeleton("game/json/p008_catchFish.json", "bearSP");
    ASSERT_NE(bear, nullptr);
    const ze::SkeletonData* bearData = bear->getSkeletonData();
    // Attachments are looked up by slot index together with name, so the index is needed here and
    // not just the slot's data; a negative one means the slot was not found.
    const int boxSlot = bearData->findSlotIndex("box");
    ASSERT_GE(boxSlot, 0);
    ze::Attachment* box = bearData->defaultSkin->getAttachment(boxSlot, "box");
    ASSERT_NE(box, nullptr);
    // The type must be settled before the static_cast below, which would otherwise read `vertices`
    // from an unrelated attachment.
    ASSERT_EQ(box->getType(), ze::AttachmentType::BoundingBox);
    const std::vector<float>& v = static_cast<ze::BoundingBoxAttachment*>(box)->vertices;
    // Four corners as x, y pairs.
    ASSERT_EQ(v.size(), 8u);
    // The corners run from (-700, -80) to (700, 560), a box 1400 wide and 640 high. The vectors
    // are compared element by element, so the same rectangle started from another corner would
    // fail.
    EXPECT_EQ(v, (std::vector<float>{-700, -80, 700, -80, 700, 560, -700, 560}));

    // The bed carries the elephant at (681, 153.6) and dips it by 30 halfway through a bounce.
    QXSkeletonAnimation* bed = skeleton("game/json/p010_jump.json", "bedSkeleton");
    ASSERT_NE(bed, nullptr);
    // The bone's position is in the skeleton's own space, where its height is 53.6 as the checks
    // below show; converting to world space brings in the node's placement and gives 153.6.
    ze::Vec2 rest = bed->convertToWorldSpace(bed->getBonePosition("elephant"));
    EXPECT_NEAR(rest.x, 681, 0.01);
    EXPECT_NEAR(rest.y, 153.6, 0.01);
    bed->playAnimation("aniRun", false, 0);
    // "aniRun" lasts 0.4 s, so its lowest point is at 0.2 s, which 12 steps reach at 60 steps a
    // second.
    step(12);
    // The dip should bring the bone to 23.6; the tolerance is wider than at rest because the bone
    // is caught in motion.
    EXPECT_NEAR(bed->getBonePosition("elephant").y, 53.6 - 30, 0.5);
    // 32 steps in total, past the 24 that the bounce takes, so the bone must be back at its
    // resting height.
    step(20);
    EXPECT_NEAR(bed->getBonePosition("elephant").y, 53.6, 0.01);

    // The peacock's dressing slots each show a region of their own name, where the dressing appears.
    QXSkeletonAnimation* peacock = skeleton("game/json/p002_makeUp.json", "peacock");
    ASSERT_NE(peacock, nullptr);
    const ze::SkeletonData* pd = peacock->getSkeletonData();
    for (const std::string& slot : names("clothes01,clothes02,clothes01c,clothes01cs")) {
        const ze::SlotData* data = pd->findSlot(slot);
        ASSERT_NE(data, nullptr) << slot;
        // The slot's own attachment name is what it shows before any animation or code changes it,
        // so it has to match the slot.
        EXPECT_EQ(data->attachmentName, slot);
        // The name alone does not prove that a picture exists: the default skin must also hold an
        // attachment under this slot and name, and it must be a region before its size is read.
        ze::Attachment* a = pd->defaultSkin->getAttachment(pd->findSlotIndex(slot), slot);
        ASSERT_NE(a, nullptr) << slot;
        ASSERT_EQ(a->getType(), ze::AttachmentType::Region) << slot;
        EXPECT_FLOAT_EQ(static_cast<ze::RegionAttachment*>(a)->width, 120) << slot;
        EXPECT_FLOAT_EQ(static_cast<ze::RegionAttachment*>(a)->height, 100) << slot;
    }

    // Tap areas sized from a pose: the birds, the speaker, the music box, the pump.
    struct SizeRow {
        const char* doc;
        const char* node;
        float w, h;
    };
    // The list's type is spelled out because a loop cannot deduce an element type from nested
    // braces.
    for (const SizeRow& row : std::initializer_list<SizeRow>{{"game/json/p001_recorder02.json", "bird_001", 140, 140},
                                                             {"game/json/p001_recorder02.json", "soundSP", 140, 140},
                                                             {"game/json/p002_makeUp.json", "sound", 120, 120},
                                                             {"game/json/p010_jump.json", "air", 120, 160}}) {
        QXSkeletonAnimation* node = skeleton(row.doc, row.node);
        ASSERT_NE(node, nullptr) << row.node;
        // No animation is started on these nodes here, so the box is that of the pose they have
        // when loaded; half a unit of deviation is allowed.
        EXPECT_NEAR(node->getBoundingBox().size.width, row.w, 0.5) << row.node;
        EXPECT_NEAR(node->getBoundingBox().size.height, row.h, 0.5) << row.node;
    }
}
