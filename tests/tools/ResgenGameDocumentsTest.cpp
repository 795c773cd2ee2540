// The games' scene documents of the generated tree read back through the
// framework's document reader: every node a game looks up, found with the kind
// its lookup needs (a document lookup, or a child reached by name below one);
// every range the games play, sending exactly its frame events; the story
// picture of every game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "framework/QXSprite.h"
#include "tests/tools/ResgenGameFixture.h"
#include "tests/tools/ResgenTestSupport.h"

namespace {

using zt::Lookup;

// The paths are relative to the resources directory, which the fixture gives the engine as its
// search path. The fixture also keys its loaded documents by this text, so two spellings of one
// path would load the document twice.
constexpr const char* kChoice = "game/json/p001_recorder01.json";
constexpr const char* kRap = "game/json/p001_recorder02.json";
constexpr const char* kPeacock = "game/json/p002_makeUp.json";
// Shares the prefix p002 with kPeacock, as kRap shares p001 with kChoice. The fourteen documents
// therefore carry twelve distinct prefixes.
constexpr const char* kMagazine = "game/json/p002_pop01.json";
constexpr const char* kCrocodile = "game/json/p004_teethClean.json";
constexpr const char* kDolphin = "game/json/p005_dophinShow.json";
constexpr const char* kFish = "game/json/p006_photograph.json";
// The time pictures of this document lie under game/p007_springGame, so a picture folder cannot be
// derived from the document's file name.
constexpr const char* kGiraffe = "game/json/p007_game.json";
constexpr const char* kBear = "game/json/p008_catchFish.json";
constexpr const char* kCannon = "game/json/p009_canon.json";
constexpr const char* kTrampoline = "game/json/p010_jump.json";
constexpr const char* kRepair = "game/json/p011_repair.json";
constexpr const char* kLitter = "game/json/p012_landClean.json";
// The prefixes are names and not positions: none of these documents has p003, and the last one
// jumps from p012 to p047.
constexpr const char* kBand = "game/json/p047_bandGame.json";

// One expected node. A row holds only literals, so a new lookup in a game needs no more than a new
// row.
struct NodeRow {
    const char* doc;
    // For a single name the kind selects which typed lookup of the document is called. For a
    // longer path it is tested on the node reached at the end, and Lookup::Node then accepts a
    // node of whatever kind.
    Lookup kind;
    // Paths can go deeper than two names: "sideLayer/wall/image_001" finds sideLayer in the
    // document, then wall as its child, then image_001 as the child of wall. The row's kind
    // applies to image_001 alone.
    const char* path;   // "a" (a document lookup) or "a/b" (b a child of a)
};

// Names are keys and must match the document letter for letter, so spellings such as
// "peacockHiar", "phtotPos1" and "borkeFence" have to stay as they are. A name does not settle its
// kind: "add_pos" is a label for the dolphin and the bear but a plain node under the giraffe's
// labelLayer. Some nodes have two rows, such as "MCLayer/MC_Wave_SP" and "MC_Wave_SP", because
// both routes must work. Numbered runs are partly given by their ends, as with "teeth_up_01" and
// "teeth_up_10".
const NodeRow kNodes[] = {
    // Bird choice.
    {kChoice, Lookup::Sprite, "head_001"}, {kChoice, Lookup::Sprite, "head_002"}, {kChoice, Lookup::Sprite, "head_003"},
    {kChoice, Lookup::Skel, "bigScreenSP"},
    // Bird rap: the perch markers are found in the document (the birds are moved into the perch).
    {kRap, Lookup::Layer, "stick"}, {kRap, Lookup::Node, "stick/left_pos01"}, {kRap, Lookup::Node, "left_pos02"},
    {kRap, Lookup::Node, "right_pos02"}, {kRap, Lookup::Node, "right_pos03"},
    {kRap, Lookup::Skel, "bird_001"}, {kRap, Lookup::Skel, "bird_002"}, {kRap, Lookup::Skel, "bird_003"},
    {kRap, Lookup::Node, "front_pos01"}, {kRap, Lookup::Node, "front_pos02"}, {kRap, Lookup::Node, "front_pos03"},
    {kRap, Lookup::Layer, "MCLayer"}, {kRap, Lookup::Skel, "MCLayer/MC_Wave_SP"}, {kRap, Lookup::Skel, "MC_Wave_SP"},
    {kRap, Lookup::Layer, "timeBox"}, {kRap, Lookup::Label, "timeBox/minute"}, {kRap, Lookup::Label, "second"},
    {kRap, Lookup::Label, "minute"}, {kRap, Lookup::Label, "text"}, {kRap, Lookup::Skel, "soundSP"},
    {kRap, Lookup::Sprite, "cd"},
    // Peacock: the skeletons, the templates with their children, the visitors and their bubbles, the wall.
    {kPeacock, Lookup::Skel, "peacock"}, {kPeacock, Lookup::Skel, "sound"}, {kPeacock, Lookup::Skel, "screenBigSP"},
    {kPeacock, Lookup::Sprite, "peacockFur"}, {kPeacock, Lookup::Sprite, "peacockFur/spot"},
    {kPeacock, Lookup::Sprite, "peacockFur/pattern"}, {kPeacock, Lookup::Layer, "peacockFur/judgeRect"},
    {kPeacock, Lookup::Sprite, "peacockHiar"}, {kPeacock, Lookup::Sprite, "peacockHiar/spot"},
    {kPeacock, Lookup::Sprite, "decoration"},
    {kPeacock, Lookup::Sprite, "shadow_01"}, {kPeacock, Lookup::Skel, "shadow_01/ideaSke"},
    {kPeacock, Lookup::Sprite, "shadow_02"}, {kPeacock, Lookup::Skel, "shadow_02/ideaSke"},
    {kPeacock, Lookup::Layer, "wallLayer"}, {kPeacock, Lookup::Sprite, "wallLayer/image_001"},
    {kPeacock, Lookup::Sprite, "wallLayer/image_002"}, {kPeacock, Lookup::Sprite, "wallLayer/image_003"},
    {kPeacock, Lookup::Sprite, "wallLayer/image_004"},
    // The six bars (their items are checked item by item elsewhere); three carry a wheel and its pointer.
    {kPeacock, Lookup::Layer, "wallpaperLayer"}, {kPeacock, Lookup::Scroll, "wallpaperScroll"},
    {kPeacock, Lookup::Layer, "furLayer"}, {kPeacock, Lookup::Scroll, "furScroll"},
    {kPeacock, Lookup::Sprite, "furLayer/colorPan"}, {kPeacock, Lookup::Node, "furLayer/colorPointer"},
    {kPeacock, Lookup::Layer, "markLayer"}, {kPeacock, Lookup::Scroll, "markScroll"},
    {kPeacock, Lookup::Layer, "headLayer"}, {kPeacock, Lookup::Scroll, "headScroll"},
    {kPeacock, Lookup::Sprite, "headLayer/colorPan"}, {kPeacock, Lookup::Node, "headLayer/colorPointer"},
    {kPeacock, Lookup::Layer, "clothLayer"}, {kPeacock, Lookup::Scroll, "clothScroll"},
    {kPeacock, Lookup::Sprite, "clothLayer/colorPan"}, {kPeacock, Lookup::Node, "clothLayer/colorPointer"},
    {kPeacock, Lookup::Layer, "decoLayer"}, {kPeacock, Lookup::Scroll, "decoScroll"},
    {kPeacock, Lookup::Layer, "flashligt"}, {kPeacock, Lookup::Sprite, "camera"},
    // The magazine.
    {kMagazine, Lookup::Layer, "sideLayer"}, {kMagazine, Lookup::Layer, "sideLayer/wall"},
    {kMagazine, Lookup::Sprite, "sideLayer/wall/image_001"}, {kMagazine, Lookup::Sprite, "sideLayer/wall/image_004"},
    {kMagazine, Lookup::Particle, "Particle_1"}, {kMagazine, Lookup::Button, "button_save"},
    {kMagazine, Lookup::Button, "button_mail"}, {kMagazine, Lookup::Button, "button_share"},
    // Crocodile.
    {kCrocodile, Lookup::Skel, "crocodileSk"}, {kCrocodile, Lookup::Skel, "birdSK"},
    {kCrocodile, Lookup::Layer, "tipLayer"}, {kCrocodile, Lookup::Sprite, "tipLayer/tip"},
    {kCrocodile, Lookup::Sprite, "tipLayer/text"}, {kCrocodile, Lookup::Sprite, "mouseUp"},
    {kCrocodile, Lookup::Sprite, "mouseDown"}, {kCrocodile, Lookup::Sprite, "tongue"}, {kCrocodile, Lookup::Sprite, "fur"},
    {kCrocodile, Lookup::Particle, "Particle_moss"}, {kCrocodile, Lookup::Sprite, "teeth_up_01"},
    {kCrocodile, Lookup::Sprite, "teeth_up_10"}, {kCrocodile, Lookup::Sprite, "teeth_down_01"},
    {kCrocodile, Lookup::Sprite, "teeth_down_10"}, {kCrocodile, Lookup::Sprite, "cloud01"},
    {kCrocodile, Lookup::Sprite, "cloud02"}, {kCrocodile, Lookup::Sprite, "cleaning_tool"},
    {kCrocodile, Lookup::Node, "cleaning_tool/offset_pos"}, {kCrocodile, Lookup::Sprite, "cleaning_tool/judgeRect"},
    {kCrocodile, Lookup::Sprite, "trash_01"}, {kCrocodile, Lookup::Node, "trash_pos1"},
    {kCrocodile, Lookup::Node, "trash_pos2"}, {kCrocodile, Lookup::Sprite, "teethBin"},
    {kCrocodile, Lookup::Layer, "teethBin/collisionLayer"}, {kCrocodile, Lookup::Sprite, "perfumeJudgeRect"},
    {kCrocodile, Lookup::Layer, "toolPosLayer"}, {kCrocodile, Lookup::Layer, "toolLayer"},
    {kCrocodile, Lookup::Layer, "tool_01"}, {kCrocodile, Lookup::Sprite, "tool_01/touchRect"},
    {kCrocodile, Lookup::Skel, "tool_01/tool"}, {kCrocodile, Lookup::Layer, "tool_01/tool/collisionLayer"},
    {kCrocodile, Lookup::Node, "tool_01/offset_pos"}, {kCrocodile, Lookup::Sprite, "tool_01/star"},
    {kCrocodile, Lookup::Sprite, "tool_02/tool"}, {kCrocodile, Lookup::Layer, "tool_02/tool/collisionLayer"},
    {kCrocodile, Lookup::Sprite, "tool_03/tool"}, {kCrocodile, Lookup::Layer, "tool_03/tool/collisionLayer"},
    {kCrocodile, Lookup::Skel, "tool_04/tool"}, {kCrocodile, Lookup::Layer, "tool_04/tool/collisionLayer"},
    {kCrocodile, Lookup::Layer, "perfumeLayer"}, {kCrocodile, Lookup::Scroll, "perfumeScroll"},
    {kCrocodile, Lookup::Skel, "perfumeScroll/perfumeItem01/perfume"},
    {kCrocodile, Lookup::Sprite, "perfumeScroll/perfumeItem04/lock"},
    // Dolphin show.
    {kDolphin, Lookup::Layer, "bgLayer"}, {kDolphin, Lookup::Sprite, "poolBg"}, {kDolphin, Lookup::Node, "waterLine"},
    {kDolphin, Lookup::Node, "startAndEndPos"}, {kDolphin, Lookup::Layer, "Lv001"},
    {kDolphin, Lookup::Node, "Lv001/Ball01"}, {kDolphin, Lookup::Node, "Lv009/Ball04"},
    {kDolphin, Lookup::Node, "Lv009/HR_InWater01"}, {kDolphin, Lookup::Node, "Lv009/HR_OnSky01"},
    {kDolphin, Lookup::Node, "Lv009/VR_InWater01"}, {kDolphin, Lookup::Node, "Lv009/VR_OnSky01"},
    {kDolphin, Lookup::Node, "Lv009/Trampoline01"}, {kDolphin, Lookup::Node, "Lv009/Net01"},
    {kDolphin, Lookup::Layer, "personLayer"}, {kDolphin, Lookup::Skel, "personLayer/seat01/personSK"},
    {kDolphin, Lookup::Skel, "personLayer/seat10/personSK"}, {kDolphin, Lookup::Layer, "starLayer"},
    {kDolphin, Lookup::Layer, "dolphinLayer"}, {kDolphin, Lookup::Skel, "dolphinSkeleton"},
    {kDolphin, Lookup::Node, "dolphinNode001"}, {kDolphin, Lookup::Node, "dolphinNode002"},
    {kDolphin, Lookup::Node, "dolphinNode003"}, {kDolphin, Lookup::Layer, "porpFront"},
    {kDolphin, Lookup::Layer, "infoLayer"}, {kDolphin, Lookup::Layer, "tips"}, {kDolphin, Lookup::Sprite, "left"},
    {kDolphin, Lookup::Sprite, "right"}, {kDolphin, Lookup::Sprite, "up"}, {kDolphin, Lookup::Sprite, "down"},
    {kDolphin, Lookup::Layer, "progressLayer"}, {kDolphin, Lookup::Sprite, "progressLayer/bar"},
    {kDolphin, Lookup::Label, "add_pos"}, {kDolphin, Lookup::Sprite, "star_01"}, {kDolphin, Lookup::Sprite, "star_03"},
    {kDolphin, Lookup::Node, "level_01"}, {kDolphin, Lookup::Node, "level_03"},
    {kDolphin, Lookup::Label, "number_text"}, {kDolphin, Lookup::Sprite, "cloud_01"},
    {kDolphin, Lookup::Sprite, "cloud_02"},
    // Fish photos.
    {kFish, Lookup::Layer, "bgLayer"}, {kFish, Lookup::Layer, "magnifLayer_01"}, {kFish, Lookup::Layer, "magnifLayer_03"},
    {kFish, Lookup::Layer, "allFishLayer_01"}, {kFish, Lookup::Layer, "allFishLayer_02"},
    {kFish, Lookup::Layer, "allFishLayer_03/fishLayer_10"}, {kFish, Lookup::Sprite, "allFishLayer_02/maskLayer_02/mask"},
    {kFish, Lookup::Node, "allFishLayer_03/bubblePos_05"}, {kFish, Lookup::Layer, "cameraLayer"},
    {kFish, Lookup::Sprite, "camera_01"}, {kFish, Lookup::Sprite, "camera_01/light"},
    {kFish, Lookup::Sprite, "camera_01/white"}, {kFish, Lookup::Sprite, "camera_02"}, {kFish, Lookup::Sprite, "camera_03"},
    {kFish, Lookup::Sprite, "whiteFrame"}, {kFish, Lookup::Sprite, "leftBtn"}, {kFish, Lookup::Sprite, "rightBtn"},
    {kFish, Lookup::Label, "filmNum"}, {kFish, Lookup::Layer, "UILayer"}, {kFish, Lookup::Node, "UILayer/photoPos_01"},
    {kFish, Lookup::Node, "photoPos_06"}, {kFish, Lookup::Node, "phtotPos1"}, {kFish, Lookup::Node, "phtotPos6"},
    // Giraffe photos: slots and sources by kind layer and item name.
    {kGiraffe, Lookup::Sprite, "propBar"}, {kGiraffe, Lookup::Sprite, "giraffePhoto"},
    {kGiraffe, Lookup::Sprite, "giraffePhoto/flashLight"}, {kGiraffe, Lookup::Sprite, "giraffePhoto/glassLayer/glass_10"},
    {kGiraffe, Lookup::Sprite, "giraffePhoto/hatLayer/hat_08"}, {kGiraffe, Lookup::Sprite, "giraffePhoto/tieLayer/tie_05"},
    {kGiraffe, Lookup::Sprite, "giraffePhoto/mouthLayer/mouth_08"},
    {kGiraffe, Lookup::Sprite, "giraffePhoto/propLayer/prop_13"}, {kGiraffe, Lookup::Layer, "srcDecoLayer"},
    {kGiraffe, Lookup::Sprite, "srcDecoLayer/glassLayer/glass_01"},
    {kGiraffe, Lookup::Sprite, "srcDecoLayer/propLayer/prop_13"}, {kGiraffe, Lookup::Layer, "whiteMask"},
    {kGiraffe, Lookup::Layer, "labelLayer"}, {kGiraffe, Lookup::Sprite, "labelLayer/tens"},
    {kGiraffe, Lookup::Sprite, "labelLayer/ones"}, {kGiraffe, Lookup::Node, "labelLayer/add_pos"},
    {kGiraffe, Lookup::Node, "photo_pos01"}, {kGiraffe, Lookup::Node, "photo_pos03"},
    // Bear fishing.
    {kBear, Lookup::Layer, "bearLayer"}, {kBear, Lookup::Skel, "bearSP"}, {kBear, Lookup::Layer, "iceLayer"},
    {kBear, Lookup::Sprite, "frozen001"}, {kBear, Lookup::Sprite, "frozen003"}, {kBear, Lookup::Skel, "frozen004SP"},
    {kBear, Lookup::Layer, "fishLayer"}, {kBear, Lookup::Node, "teach_pos"}, {kBear, Lookup::Layer, "areaLeft"},
    {kBear, Lookup::Layer, "areaRight"}, {kBear, Lookup::Layer, "areaTop"}, {kBear, Lookup::Skel, "rainbowFish"},
    {kBear, Lookup::Layer, "pawTowardLayer"}, {kBear, Lookup::Sprite, "timer"}, {kBear, Lookup::Sprite, "timer/tens"},
    {kBear, Lookup::Sprite, "timer/ones"}, {kBear, Lookup::Layer, "progressLayer"}, {kBear, Lookup::Sprite, "bar"},
    {kBear, Lookup::Label, "add_pos"}, {kBear, Lookup::Sprite, "star_02"}, {kBear, Lookup::Node, "level_02"},
    {kBear, Lookup::Label, "numbers"}, {kBear, Lookup::Layer, "comboLayer"}, {kBear, Lookup::Label, "comboLayer/combo_num"},
    {kBear, Lookup::Layer, "bucketLayer"}, {kBear, Lookup::Sprite, "bucketFront"}, {kBear, Lookup::Node, "fish_pos01"},
    {kBear, Lookup::Node, "fish_pos02"}, {kBear, Lookup::Sprite, "cloud01"}, {kBear, Lookup::Sprite, "cloud02"},
    // Squirrel cannon.
    {kCannon, Lookup::Sprite, "tree"}, {kCannon, Lookup::Sprite, "treeShandow"}, {kCannon, Lookup::Layer, "nutArea01"},
    {kCannon, Lookup::Layer, "cannonLayer"}, {kCannon, Lookup::Skel, "ani_baseF"}, {kCannon, Lookup::Skel, "ani_baseB"},
    {kCannon, Lookup::Sprite, "barrel"}, {kCannon, Lookup::Skel, "barrel/ani_FireF"},
    {kCannon, Lookup::Sprite, "barrel_back"}, {kCannon, Lookup::Skel, "barrel_back/ani_FireB"},
    {kCannon, Lookup::Sprite, "squirrel"}, {kCannon, Lookup::Skel, "squirrelSke"},
    {kCannon, Lookup::Layer, "squirrelSke/judgeRect"}, {kCannon, Lookup::Sprite, "rotateTip"},
    {kCannon, Lookup::Layer, "progressLayer"}, {kCannon, Lookup::Sprite, "progressLayer/bar"},
    {kCannon, Lookup::Sprite, "tens"}, {kCannon, Lookup::Sprite, "ones"}, {kCannon, Lookup::Node, "cut_01"},
    {kCannon, Lookup::Node, "cut_03"}, {kCannon, Lookup::Sprite, "star01"}, {kCannon, Lookup::Sprite, "star03"},
    {kCannon, Lookup::Label, "squiNum"},
    // Elephant trampoline.
    {kTrampoline, Lookup::Layer, "landLayer"}, {kTrampoline, Lookup::Layer, "skyLayer"},
    {kTrampoline, Lookup::Layer, "skyLayer/subSkyLayer001"}, {kTrampoline, Lookup::Layer, "subSkyLayer002"},
    {kTrampoline, Lookup::Sprite, "clound01"}, {kTrampoline, Lookup::Sprite, "subSkyLayer002/clound04"},
    {kTrampoline, Lookup::Skel, "bedShadow"}, {kTrampoline, Lookup::Skel, "bedSkeleton"}, {kTrampoline, Lookup::Skel, "air"},
    {kTrampoline, Lookup::Skel, "gasSkeleton01"}, {kTrampoline, Lookup::Skel, "gasSkeleton02"},
    {kTrampoline, Lookup::Layer, "timerLayer"}, {kTrampoline, Lookup::Sprite, "timerLayer/tens"},
    {kTrampoline, Lookup::Sprite, "timerLayer/ones"}, {kTrampoline, Lookup::Layer, "progressLayer"},
    {kTrampoline, Lookup::Sprite, "progressLayer/bar"}, {kTrampoline, Lookup::Node, "barTopHigh"},
    {kTrampoline, Lookup::Sprite, "star_01"}, {kTrampoline, Lookup::Sprite, "star_03"},
    {kTrampoline, Lookup::Label, "numbers"},
    // Zoo repair: the places of the six steps, the dust-poof places, the tool panel.
    {kRepair, Lookup::Layer, "fenceLayer"}, {kRepair, Lookup::Layer, "borkeFence"},
    {kRepair, Lookup::Sprite, "borkeFence/brokenFence01"}, {kRepair, Lookup::Sprite, "brokenFence06"},
    {kRepair, Lookup::Layer, "normalFence"}, {kRepair, Lookup::Sprite, "normalFence/fence06"},
    {kRepair, Lookup::Layer, "signLayer"}, {kRepair, Lookup::Layer, "sign01"}, {kRepair, Lookup::Sprite, "sign01/signBoard01"},
    {kRepair, Lookup::Sprite, "signBoard03"}, {kRepair, Lookup::Node, "hammer_pos01"}, {kRepair, Lookup::Node, "hammer_pos03"},
    {kRepair, Lookup::Layer, "birdNet"}, {kRepair, Lookup::Layer, "collisionLayer01"}, {kRepair, Lookup::Node, "net_pos"},
    {kRepair, Lookup::Sprite, "net_broken"}, {kRepair, Lookup::Layer, "trash"}, {kRepair, Lookup::Sprite, "trashFront"},
    {kRepair, Lookup::Node, "drop_pos"}, {kRepair, Lookup::Node, "trash_pos"}, {kRepair, Lookup::Layer, "trashTriggerLayer"},
    {kRepair, Lookup::Layer, "garbageLayer"}, {kRepair, Lookup::Layer, "garbage001_area"},
    {kRepair, Lookup::Layer, "garbage004_area"}, {kRepair, Lookup::Layer, "ironLayer"}, {kRepair, Lookup::Sprite, "irongate"},
    {kRepair, Lookup::Sprite, "irongate_s"}, {kRepair, Lookup::Sprite, "lionface"}, {kRepair, Lookup::Node, "iron_pos"},
    {kRepair, Lookup::Layer, "ironLayer/collisionLayer"}, {kRepair, Lookup::Layer, "bushLayer"},
    {kRepair, Lookup::Sprite, "bushSprite01"}, {kRepair, Lookup::Sprite, "bushSprite03"},
    {kRepair, Lookup::Node, "brush01_pos01"}, {kRepair, Lookup::Node, "brush03_pos05"},
    {kRepair, Lookup::Layer, "toolPosLayer"}, {kRepair, Lookup::Layer, "toolPosLayer/toolLayer"},
    {kRepair, Lookup::Layer, "tool01Layer"}, {kRepair, Lookup::Layer, "tool02Layer"},
    {kRepair, Lookup::Sprite, "tool001"}, {kRepair, Lookup::Node, "tool001/offset_pos"},
    {kRepair, Lookup::Sprite, "tool003"}, {kRepair, Lookup::Node, "tool005/offset_pos"},
    {kRepair, Lookup::Node, "tool002/collision_pos"}, {kRepair, Lookup::Node, "tool004/collision_pos"},
    {kRepair, Lookup::Sprite, "tool004/clip_c01"}, {kRepair, Lookup::Node, "tool006/collision_pos"},
    {kRepair, Lookup::Sprite, "tool006/scissors001"}, {kRepair, Lookup::Sprite, "tool006/scissors002"},
    {kRepair, Lookup::Sprite, "tool001_shadow"}, {kRepair, Lookup::Sprite, "tool006_shadow"},
    {kRepair, Lookup::Sprite, "tool01Layer/target01"}, {kRepair, Lookup::Sprite, "tool02Layer/target02"},
    // Litter sorting.
    {kLitter, Lookup::Node, "Layer01"}, {kLitter, Lookup::Node, "Layer02"}, {kLitter, Lookup::Node, "Layer03"},
    {kLitter, Lookup::Layer, "layer_kitchen_waste"}, {kLitter, Lookup::Skel, "layer_kitchen_waste/Spine_tash_kitchen_waste"},
    {kLitter, Lookup::Layer, "layer_recycling"}, {kLitter, Lookup::Skel, "Spine_tash_recycling"},
    {kLitter, Lookup::Layer, "layer_non_recycling"}, {kLitter, Lookup::Skel, "Spine_tash_non_recycling"},
    {kLitter, Lookup::Sprite, "kitchen_waste01"}, {kLitter, Lookup::Sprite, "recycling04"},
    {kLitter, Lookup::Sprite, "non_recycling04"},
    // Band.
    {kBand, Lookup::Layer, "animalsLayer01"}, {kBand, Lookup::Skel, "animalsLayer01/musician01"},
    {kBand, Lookup::Layer, "animalsLayer07"}, {kBand, Lookup::Layer, "unlockLayer01"}, {kBand, Lookup::Layer, "unlockLayer07"},
    {kBand, Lookup::Skel, "scale01"}, {kBand, Lookup::Skel, "scale06"}, {kBand, Lookup::Sprite, "fire_layer"},
};

// Adds nothing to the fixture but the suite name. Every TEST_F gets its own instance with newly
// loaded documents, so a picture switched or a range played in one test does not show in another.
class ResgenGameDocuments : public zt::GameDocumentTest {};

} // namespace

// A missing node does not end the test, so one run lists every broken lookup. A document that
// cannot be loaded does end it.
TEST_F(ResgenGameDocuments, EveryNodeTheGamesLookUpIsFoundWithItsKind) {
    for (const NodeRow& row : kNodes) {
        // Asked for again on every row, but loaded only on the first: later rows of the same
        // document get the kept one. Keeping the rows grouped by document saves moving documents
        // in and out of the scene.
        QXLayerJson* doc = document(row.doc);
        // Fatal, because every further row of this document would fail for the same reason and
        // bury the cause.
        ASSERT_NE(doc, nullptr) << row.doc;
        // The message names the document, the kind and the path, since the source line of the
        // failure is the same for all rows.
        EXPECT_NE(find(doc, row.kind, row.path), nullptr)
            << row.doc << ": no " << zt::lookupName(row.kind) << " \"" << row.path << "\"";
    }
}

// Compares the whole list of events in order, so an extra, missing, repeated or swapped event
// fails. Scene code reacts to these events by name, and a stray one can be as harmful as a lost
// one.
TEST_F(ResgenGameDocuments, EveryPlayedRangeSendsExactlyItsFrameEvents) {
    struct RangeRow {
        // The same document can appear in several rows. Its ranges are then played one after
        // another on the same loaded object.
        const char* doc;
        // Range names are case-sensitive text: most begin with a small letter, while the litter
        // document's is "Intro".
        const char* range;
        const char* target;   // a node the range is played on, or ""
        // The expected events in the order they are sent. An empty list is a real expectation,
        // namely that the range is silent, and does not mean that the check is skipped.
        std::vector<std::string> events;
    };
    // The event text is compared as it stands, including the part before the colon: the intro of
    // the p002 peacock document is expected to send "P003:sfx_08". Where "Aniend" follows sounds,
    // as in "boardIn", its place at the end of the list is checked too.
    const RangeRow rows[] = {
        {kChoice, "headIn", "", {"Aniend"}},
        {kRap, "MCIn", "", {"MCInAniend"}},
        {kRap, "MCOut", "", {"MCOutAniend"}},
        {kRap, "DJIn", "", {"DJInAniend"}},
        // Each sound key of "DJOut" schedules the game's end once more: exactly one.
        {kRap, "DJOut", "", {"Common:sfx_06"}},
        {kPeacock, "intro", "", {"Common:sfx_06", "P003:sfx_08"}},
        {kPeacock, "lightIn", "", {}},
        {kMagazine, "magazineIn", "", {}},
        // No "AniEnd" (capital E) anywhere: it would open the crocodile's story again.
        {kCrocodile, "tipIn", "", {"Common:sfx_05"}},
        {kCrocodile, "tipFinish", "tipLayer", {}},
        {kCrocodile, "toolIn", "", {}},
        {kCrocodile, "boardIn", "", {"Common:sfx_04", "Common:sfx_05", "Aniend"}},
        {kGiraffe, "intro", "", {"Common:sfx_06", "Common:sfx_05"}},
        {kBear, "intro", "", {"Aniend"}},
        {kRepair, "barIn", "", {"Aniend"}},
        {kRepair, "toolOut", "", {"Aniend"}},
        {kRepair, "barOut", "", {"Aniend"}},
        {kRepair, "tool01In", "", {"Aniend"}},
        {kRepair, "tool02In", "", {"Aniend"}},
        {kRepair, "trashIn", "", {"Aniend"}},
        {kRepair, "trashOut", "", {"Aniend"}},
        {kLitter, "Intro", "", {"Aniend"}},
    };
    for (const RangeRow& row : rows) {
        // The checks below print only values, so the trace adds which document and range they
        // belong to. It is dropped at the end of each pass and does not pile up over the rows.
        SCOPED_TRACE(std::string(row.doc) + " " + row.range);
        QXLayerJson* doc = document(row.doc);
        ASSERT_NE(doc, nullptr);
        // Tests the first character of the text: "" starts with the terminating zero, so no lookup
        // is made and the target stays null. Only "tipFinish" names a target here, and "tipLayer"
        // is then looked up as a plain node.
        ze::Node* target = *row.target ? find(doc, Lookup::Node, row.target) : nullptr;
        // A null target is right for a row without a name but an error for a row with one. Without
        // this check a lost node would let the range play untargeted, and its empty event list
        // could still match.
        if (*row.target) {
            ASSERT_NE(target, nullptr);
        }
        // Read before playing because playRange derives its number of frames from the same
        // duration.
        const float seconds = doc->getAnimationDuration(row.range);
        // The bounds are inclusive. At 60 frames a second, 0.2 to 0.5 seconds are 12 to 30 frames,
        // so playRange steps between 17 and 35 frames for a range within them.
        EXPECT_GE(seconds, 0.2f);
        EXPECT_LE(seconds, 0.5f);
        // If the range cannot be played, playRange returns one entry such as "no range lightIn".
        // That differs from every row, so a missing range fails even where no events are expected.
        EXPECT_EQ(playRange(doc, row.range, target), row.events);
        // A retargeted play leaves its target at scale 1.
        if (target) {
            // Valid only after playRange has returned, since by then the range has run to its end
            // plus a few frames. During the play the scale may have other values.
            EXPECT_FLOAT_EQ(target->getScaleX(), 1.0f);
            EXPECT_FLOAT_EQ(target->getScaleY(), 1.0f);
        }
    }
}

// Follows each sprite through its switches and checks file name, load state and size after each
// one. The switches act on the live sprite, so a row starts from the picture that the former row
// of the same sprite left behind.
TEST_F(ResgenGameDocuments, EveryPictureVariantTheGamesSwitchToLoads) {
    // In order per sprite: each switch replaces the former suffix.
    struct VariantRow {
        const char* doc;
        // A path as in NodeRow, always looked up as a sprite. Rows with the same document and path
        // reach the same object, because the document stays loaded for the whole test.
        const char* sprite;
        // The text that stands before the suffix in the file name and is kept there. It is usually
        // "_", but it can be a letter of the name itself.
        const char* separator;
        // The new suffix without separator and extension. With "_" and "down" the camera's file
        // becomes "camera_down.png".
        const char* text;
        // The full expected path, folder included, which shows that an underscore in the folder
        // name, as in "p002_makeUp", is not taken for the separator of the suffix.
        const char* file;
    };
    // Row order matters. The camera goes to "camera_down.png" first, and "up" must then give
    // "camera_up.png", not "camera_down_up.png". The star has no underscore in its file name, so
    // its separator is the "r" of "star": what follows it is replaced by "02", giving
    // "star02.png".
    const VariantRow rows[] = {
        {kPeacock, "camera", "_", "down", "game/p002_makeUp/camera_down.png"},
        {kPeacock, "camera", "_", "up", "game/p002_makeUp/camera_up.png"},
        {kPeacock, "decoScroll/decoItem01/deco", "_", "s", "game/p002_makeUp/decorations/deco001_s.png"},
        {kPeacock, "decoScroll/decoItem06/deco", "_", "s", "game/p002_makeUp/decorations/deco006_s.png"},
        {kCrocodile, "tipLayer/tip", "_", "clean", "game/p004_teethClean/tip_clean.png"},
        {kCrocodile, "tipLayer/tip", "_", "stone", "game/p004_teethClean/tip_stone.png"},
        {kCrocodile, "tipLayer/tip", "_", "black", "game/p004_teethClean/tip_black.png"},
        {kCrocodile, "tipLayer/tip", "_", "hole", "game/p004_teethClean/tip_hole.png"},
        {kCrocodile, "tipLayer/tip", "_", "tongue", "game/p004_teethClean/tip_tongue.png"},
        {kCrocodile, "tool_02/tool", "_", "02", "game/p004_teethClean/pliers_02.png"},
        {kCrocodile, "tool_02/tool", "_", "03", "game/p004_teethClean/pliers_03.png"},
        {kGiraffe, "labelLayer/tens", "_", "9", "game/p007_springGame/time_9.png"},
        {kGiraffe, "labelLayer/ones", "_", "1", "game/p007_springGame/time_1.png"},
        {kCannon, "tens", "_", "7", "game/p009_canon/num_7.png"},
        {kCannon, "star01", "r", "02", "game/p009_canon/star02.png"},
    };
    for (const VariantRow& row : rows) {
        // The sprite alone would not tell the five "tipLayer/tip" rows apart, so the suffix is
        // part of the trace.
        SCOPED_TRACE(std::string(row.sprite) + " " + row.text);
        // The cast needs no check of its own: find returns a node for Lookup::Sprite only if it is
        // a QXSprite, and a null result stays null. A document that fails to load also ends up
        // here as null, because find accepts a null document.
        auto* sprite = static_cast<QXSprite*>(find(document(row.doc), Lookup::Sprite, row.sprite));
        ASSERT_NE(sprite, nullptr);
        // Held as a value, so that it keeps the old size while the sprite changes. For the later
        // rows of a sprite this is the size of the previous variant, which ties all its variants
        // to one size.
        const ze::Size before = sprite->getContentSize();
        sprite->loadSpriteTextureAddSuffix(row.separator, row.text, false);
        // Checks how the name was put together. It says nothing yet about whether such a picture
        // exists in the generated tree.
        EXPECT_EQ(sprite->getSpriteFileName(), row.file);
        // The counterpart to the name check: a correctly built name is of no use if its picture
        // was never generated.
        EXPECT_TRUE(sprite->isSpriteLoaded());
        // A variant of another size would change the sprite's extent in the scene when the game
        // switches to it.
        EXPECT_EQ(sprite->getContentSize(), before);
    }
}

// Needs no engine and no scene, so it is a plain TEST: the pictures are read straight from their
// files.
TEST(ResgenGamePictures, EveryGameHasItsStoryPicture) {
    // Counts the pictures from 1 to 12 without gaps. This number is not the document prefix, which
    // skips p003 and ends at p047.
    for (int game = 1; game <= 12; ++game) {
        char rel[64];
        // Pads the number to three digits: 1 gives "game/p032_story/p001.png" and 12 gives
        // "game/p032_story/p012.png". Each is 24 characters long, well within the buffer.
        std::snprintf(rel, sizeof rel, "game/p032_story/p%03d.png", game);
        // The pointer takes over the new image, so it is released at the end of each pass and also
        // when the ASSERT below leaves the test early.
        ze::RefPtr<ze::Image> image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
        // Fatal, since an image that was not read has no size worth comparing. The test therefore
        // stops at the first unreadable picture.
        ASSERT_TRUE(image->initWithImageFile(zt::resource(rel))) << rel;
        // Width and height are checked separately and without stopping, so one run reports all
        // pictures of a wrong size.
        EXPECT_EQ(image->getWidth(), 600) << rel;
        EXPECT_EQ(image->getHeight(), 340) << rel;
    }
}
