// The scene documents the generator wrote, read back through the engine's JSON
// reader: node keys and their defaults in both layouts, timelines, numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "tests/tools/ResgenTestSupport.h"
#include "tools/resgen/Writers.h"

namespace {

// One expected member. The path goes through members by name and through array items by "#index";
// the expected text includes the quotes of a string, and "absent" stands for a member that does
// not exist.
struct KeyCase {
    const char* node;       // "" = the root object
    const char* path;
    const char* expected;   // as zt::describe prints it
};

// Parses one resource and checks a list of members against it. A node is looked up by name below
// the root object, so several cases can address the same node. A document that does not parse or a
// node that is not found ends the call, while a wrong value is reported and the remaining cases
// still run.
void expectKeys(const std::string& doc, bool layout1, std::initializer_list<KeyCase> cases) {
    auto parsed = zt::parseResource(doc);
    ASSERT_TRUE(parsed) << doc;
    // The layouts keep their root object in different places: layout 1 directly under
    // "widgetTree", layout 2 three levels down. The lookup function has to match the layout as
    // well.
    ze::JsonValue top = layout1 ? parsed->root().member("widgetTree")
                                : parsed->root().member("Content").member("Content").member("ObjectData");
    ASSERT_TRUE(top) << doc;
    for (const KeyCase& c : cases) {
        // The name is turned into a std::string so that its text is compared and not its pointer.
        // An empty name addresses the root without a search.
        ze::JsonValue node = std::string(c.node).empty() ? top : layout1 ? zt::findWidget(top, c.node)
                                                                         : zt::findNode(top, c.node);
        ASSERT_TRUE(node) << doc << ": no node " << c.node;
        // A missing member is not an error at this point: it is described as "absent", which lets
        // a case demand that a key was left out.
        EXPECT_EQ(zt::describe(zt::memberPath(node, c.path)), c.expected) << doc << ": " << c.node << "." << c.path;
    }
}

} // namespace

TEST(ResgenDocuments, Layout2NodeKeysAndDefaults) {
    // The "absent" cases matter as much as the values: they fail if the writer spells out a
    // default that it should leave to the reader. Values out of range or with too many decimals,
    // such as an Alpha of 300 or a position of 10.567, must reach the file unchanged, because
    // clamping and cutting are the readers' work and other tests depend on that input.
    expectKeys("fixtures/json/layout2_all.json", false, {
        // The root: the design size, no position, no anchor; the inert timeline node first.
        {"", "ctype", "\"LayerObjectData\""}, {"", "Size.X", "1363"}, {"", "Size.Y", "768"},
        {"", "Position", "absent"}, {"", "AnchorPoint", "absent"},
        {"", "Children.#0.Name", "\"timelineNode\""}, {"timelineNode", "ActionTag", "9001"},
        {"timelineNode", "Size", "absent"},
        // Layers keep the (0, 0) default unless given; pictures, labels and skeletons are centred.
        {"panel", "AnchorPoint.ScaleX", "0.5"}, {"panel", "Position.X", "331.5"}, {"panel", "Tag", "7"},
        {"panel", "UserData", "\"hello\""}, {"panel", "ComboBoxIndex", "1"}, {"panel", "SingleColor.G", "220"},
        {"box", "AnchorPoint", "absent"}, {"box", "ctype", "\"PanelObjectData\""}, {"box", "ClipAble", "true"},
        {"spot", "AnchorPoint.ScaleY", "0.5"}, {"spot", "FileData.Path", "\"fixtures/images/spot.png\""},
        {"spot", "Scale", "absent"}, {"spot", "Tag", "absent"}, {"spot", "CallBackName", "absent"},
        // The first of two "twin" nodes is the sprite.
        {"twin", "ctype", "\"SpriteObjectData\""}, {"twin", "Position.X", "10.56"}, {"twin", "Tag", "3"},
        {"twin", "CallBackName", "\"twin\""},
        {"photo", "ctype", "\"ImageViewObjectData\""}, {"photo", "Size.X", "200"}, {"photo", "Scale9Enable", "true"},
        {"photo", "Scale9Width", "180"}, {"emptyView", "FileData", "absent"},
        {"okButton", "NormalFileData.Path", "\"fixtures/images/ok.png\""},
        {"okButton", "PressedFileData.Path", "\"fixtures/images/ok_down.png\""}, {"okButton", "FileData", "absent"},
        {"okButton", "ButtonText", "\"OK\""}, {"okButton", "FontResource.Path", "\"fonts/zoo.ttf\""},
        {"keepEffect", "PressedFileData.Path", "\"fixtures/images/keep.png\""},
        {"kv", "ctype", "\"KVSpriteObjectData\""}, {"kv", "FlipX", "true"},
        // Alignment: absent for left / top, HT_Center / VT_Center, anything else for right / bottom.
        {"title", "HorizontalAlignmentType", "\"HT_Center\""}, {"title", "VerticalAlignmentType", "\"VT_Center\""},
        {"title", "IsCustomSize", "true"}, {"title", "Size.X", "300"}, {"title", "FontSize", "30"},
        {"title", "CColor.B", "60"}, {"title", "LabelText", "\"Title\""},
        {"plainLabel", "HorizontalAlignmentType", "absent"}, {"plainLabel", "VerticalAlignmentType", "absent"},
        {"plainLabel", "AnchorPoint", "absent"}, {"plainLabel", "FontResource.Path", "\"fonts/zoo.ttf\""},
        {"rightLabel", "HorizontalAlignmentType", "\"HT_Right\""}, {"rightLabel", "VerticalAlignmentType", "\"VT_Bottom\""},
        {"outlined", "FontResource", "absent"}, {"outlined", "OutlineEnabled", "true"},
        {"styled", "OutlineSize", "3"}, {"styled", "FontResource.Path", "\"fonts/zoo.ttf\""},
        {"score", "ctype", "\"TextBMFontObjectData\""}, {"score", "LabelBMFontFile_CNB.Path", "\"fonts/num.fnt\""},
        {"score", "LabelText", "\"+1\""},
        {"hero", "JsonFile.Path", "\"fixtures/skeleton/tiny/tiny.json\""}, {"hero", "Animation", "\"aniIdle\""},
        {"hero", "Skin", "\"red\""}, {"hero", "Loop", "true"}, {"hero", "AutoPlay", "true"},
        {"hero", "AnchorPoint.ScaleX", "0.5"}, {"gapSkel", "Animation", "absent"},
        {"ghost", "JsonFile.Path", "\"fixtures/skeleton/missing/missing.json\""},
        {"lost", "FileData.Path", "\"fixtures/images/missing.png\""},
        {"single", "ctype", "\"SingleNodeObjectData\""}, {"oddity", "ctype", "\"MysteryObjectData\""},
        {"underOddity", "ctype", "\"SpriteObjectData\""},
        // Scroll kinds: clipped; direction keys per kind.
        {"area", "ctype", "\"ScrollViewObjectData\""}, {"area", "ScrollDirectionType", "\"Vertical\""},
        {"area", "ClipAble", "true"}, {"list", "ctype", "\"ListViewObjectData\""},
        {"list", "DirectionType", "\"Vertical\""}, {"strip", "ctype", "\"ListViewObjectData\""},
        {"strip", "DirectionType", "absent"}, {"pages", "ctype", "\"PageViewObjectData\""},
        {"sparks", "ctype", "\"ParticleObjectData\""}, {"sparks", "FileData.Path", "\"fixtures/particles/burst.plist\""},
        {"sparks", "BlendFunc.Src", "770"}, {"sparks", "BlendFunc.Dst", "1"},
        {"inner", "ctype", "\"ProjectNodeObjectData\""}, {"inner", "FileData.Path", "\"fixtures/json/nested_inner.json\""},
        {"map", "ctype", "\"GameMapObjectData\""}, {"map", "FileData.Path", "\"fixtures/tmx/tiny.tmx\""},
        // Rotation alone, skews replacing it, the skew pair for a turn.
        {"noAnchor", "AnchorPoint", "absent"}, {"turned", "Rotation", "30"}, {"turned", "RotationSkewX", "absent"},
        {"skewed", "Rotation", "30"}, {"skewed", "RotationSkewX", "10"}, {"skewed", "RotationSkewY", "20"},
        {"tilted", "Rotation", "absent"}, {"tilted", "RotationSkewX", "15"}, {"tilted", "RotationSkewY", "15"},
        {"tilted", "Scale.ScaleX", "1.5"}, {"tilted", "Scale.ScaleY", "0.5"},
        {"faded", "Alpha", "128"}, {"faded", "CColor.G", "128"}, {"faded", "VisibleForFrame", "false"},
        // Raw keys for the readers' own edge cases.
        {"wrapped", "Alpha", "300"}, {"wrapped", "CColor.R", "300"}, {"truncated", "Position.X", "10.567"},
        {"truncated", "Position.Y", "absent"}, {"truncated", "Scale.ScaleY", "-1.257"},
        {"editorOnly", "EditorOnly", "true"}, {"x", "ctype", "\"SpriteObjectData\""},
        {"layoutOnly", "LayoutOnly", "true"}, {"layoutOnly", "Tag", "9"},
        {"gradient", "ComboBoxIndex", "2"}, {"gradient", "FirstColor.R", "255"}, {"gradient", "EndColor.B", "255"},
        {"gradient", "BackColorAlpha", "200"}, {"backed", "FileData.Path", "\"fixtures/images/backdrop.png\""},
    });
}

TEST(ResgenDocuments, Layout1WidgetKeysAndAnimations) {
    // Apart from the class name, a widget's values sit under "options", so most paths start there.
    // Defaults differ from layout 2: here an anchor is written even when it is 0, as on the root,
    // and "noAnchor" is the case that leaves it out. A list's direction is a number here, 1 or 2,
    // where layout 2 writes a word or nothing.
    expectKeys("fixtures/json/layout1_all.json", true, {
        {"", "classname", "\"Panel\""}, {"", "options.width", "1363"}, {"", "options.anchorPointX", "0"},
        // Class names in the widget and again in its options; anchors written (0.5 by default).
        {"board", "classname", "\"Panel\""}, {"board", "options.classname", "\"Panel\""},
        {"board", "options.anchorPointX", "0.5"}, {"board", "options.tag", "4"}, {"board", "options.width", "200"},
        {"pic", "classname", "\"ImageView\""}, {"pic", "options.x", "10"}, {"pic", "options.ZOrder", "0"},
        {"pic", "options.fileNameData.path", "\"fixtures/images/pic1.png\""}, {"pic", "options.ignoreSize", "false"},
        {"btn", "options.ZOrder", "1"}, {"btn", "options.normalData.path", "\"fixtures/images/btn1.png\""},
        {"btn", "options.pressedData.path", "\"fixtures/images/btn1_down.png\""},
        {"btn", "options.disabledData.path", "\"fixtures/images/btn1_off.png\""}, {"btn", "options.text", "\"Go\""},
        {"btn", "options.fontName", "\"fonts/zoo.ttf\""},
        // Label alignment in the engine numbering (1 = centre).
        {"caption", "options.hAlignment", "1"}, {"caption", "options.vAlignment", "1"},
        {"caption", "options.areaWidth", "200"}, {"caption", "options.colorR", "10"},
        {"points", "classname", "\"LabelBMFont\""}, {"points", "options.fileNameData.path", "\"fonts/num.fnt\""},
        {"points", "options.text", "\"12\""},
        {"walker", "classname", "\"KVSpineView\""}, {"walker", "options.ignoreSize", "false"},
        {"walker", "options.width", "120"},
        {"area", "options.direction", "1"}, {"list", "classname", "\"ListView\""}, {"list", "options.direction", "1"},
        {"strip", "options.direction", "2"}, {"pages", "classname", "\"PageView\""},
        {"oddity", "classname", "\"Mystery\""}, {"hiddenKid", "classname", "\"ImageView\""},
        {"noAnchor", "options.anchorPointX", "absent"}, {"noAnchor", "options.visible", "false"},
    });

    // Parsed again because expectKeys keeps its document to itself, and the checks below need
    // values that a plain member path cannot reach.
    auto doc = zt::parseResource("fixtures/json/layout1_all.json");
    ASSERT_TRUE(doc);
    ze::JsonValue walker = zt::findWidget(doc->root().member("widgetTree"), "walker");
    // The skeleton's settings are a JSON text stored inside a string, so that string has to be
    // parsed as a document of its own before its members can be read.
    auto prop = ze::JsonDocument::parse(walker.member("options").getString("customProperty", ""));
    ASSERT_TRUE(prop);
    EXPECT_STREQ(prop->root().getString("JsonFile", ""), "fixtures/skeleton/tiny/tiny.json");
    EXPECT_STREQ(prop->root().getString("AtlasFile", ""), "fixtures/skeleton/tiny/tiny.atlas");
    EXPECT_STREQ(prop->root().getString("Animation", ""), "aniIdle");
    EXPECT_TRUE(prop->root().isTrue("AniLoop"));

    // Every key frame carries all four values; missing ones keep the node's own.
    ze::JsonValue list = doc->root().member("animation").member("actionlist");
    // The cases below start at this array, so "#0" is the first action. Its size is checked first,
    // which keeps a missing action from showing up as a row of absent values.
    ASSERT_EQ(list.size(), 3);
    struct FrameCase {
        const char* path;
        const char* expected;
    };
    // Traced for "pic", whose own x is 10: frame 0 repeats that 10 and has rotation 0, scale 1 and
    // opacity 255, while the second key frame at 10 moves it to 110 and sets the other values. The
    // last action names a node "nobody"; it must be written all the same, so that a reader can be
    // tested with a target it may not find.
    for (const FrameCase& c : std::initializer_list<FrameCase>{
             {"#0.name", "\"move\""}, {"#0.loop", "false"}, {"#0.unittime", "0.1"},
             {"#0.actionnodelist.#0.name", "\"pic\""}, {"#0.actionnodelist.#0.ActionTag", "11"},
             {"#0.actionnodelist.#0.actionframelist.#0.positionx", "10"},
             {"#0.actionnodelist.#0.actionframelist.#0.rotation", "0"},
             {"#0.actionnodelist.#0.actionframelist.#0.scalex", "1"},
             {"#0.actionnodelist.#0.actionframelist.#0.opacity", "255"},
             {"#0.actionnodelist.#0.actionframelist.#0.tweenType", "0"},
             {"#0.actionnodelist.#0.actionframelist.#1.frameid", "10"},
             {"#0.actionnodelist.#0.actionframelist.#1.positionx", "110"},
             {"#0.actionnodelist.#0.actionframelist.#1.rotation", "30"},
             {"#0.actionnodelist.#0.actionframelist.#1.scaley", "1.5"},
             {"#0.actionnodelist.#0.actionframelist.#1.opacity", "128"},
             {"#0.actionnodelist.#0.actionframelist.#1.tweenType", "23"},
             {"#0.actionnodelist.#1.actionframelist.#0.positionx", "-50"},
             {"#1.loop", "true"}, {"#1.unittime", "0.05"},
             {"#2.name", "\"ghost\""}, {"#2.actionnodelist.#0.name", "\"nobody\""}})
        EXPECT_EQ(zt::describe(zt::memberPath(list, c.path)), c.expected) << c.path;

    // Sprite-frame mode: the sheet pair and frame names instead of files.
    auto sheet = zt::parseResource("fixtures/json/layout1_sheet.json");
    ASSERT_TRUE(sheet);
    EXPECT_STREQ(sheet->root().member("textures").at(0).asString(""), "sheet.plist");
    EXPECT_STREQ(sheet->root().member("texturesPng").at(0).asString(""), "sheet.png");
    ze::JsonValue a = zt::findWidget(sheet->root().member("widgetTree"), "a");
    EXPECT_STREQ(a.member("options").member("fileNameData").getString("path", ""), "sheet_a.png");
    // The default of 0 differs from the expected 1, so a missing resourceType fails here.
    EXPECT_EQ(a.member("options").member("fileNameData").getInt("resourceType", 0), 1);
}

// Follows one document from its ranges through the generated timelines to the explicit ones.
// Timelines are addressed by index: 0 is the generated pulse, 1 the generated events, and the
// explicit ones follow from 2 in a fixed order. A timeline added to the fixture before the last
// one shifts the indices used below.
TEST(ResgenDocuments, TimelinesRangesEventsAndEasing) {
    auto doc = zt::parseResource("fixtures/json/layout2_all.json");
    ASSERT_TRUE(doc);
    ze::JsonValue body = doc->root().member("Content").member("Content");
    ze::JsonValue anim = body.member("Animation");
    // The duration reaches to the end of the last range, "outro", at frame 120.
    EXPECT_EQ(anim.getInt("Duration", 0), 120);
    EXPECT_EQ(anim.getDouble("Speed", 0), 1.0);

    // Generated ranges are laid out after the explicit ones, 10 frames apart.
    struct Range {
        const char* name;
        int start, end;
    };
    ze::JsonValue list = body.member("AnimationList");
    // The explicit ranges end at 60, so "intro" starts at 60 + 10 = 70 and runs 20 frames to 90;
    // "outro" starts at 90 + 10 = 100 and ends at 120. The list nevertheless names the generated
    // ranges first, so its order is not the order of the frames.
    const Range ranges[] = {{"intro", 70, 90}, {"outro", 100, 120}, {"early", 0, 30}, {"late", 40, 60}, {"whole", 0, 60}};
    ASSERT_EQ(list.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(list.at(i).getString("Name", ""), ranges[i].name);
        // The default of -1 is no valid frame, so a missing index cannot pass for a range that
        // starts at 0.
        EXPECT_EQ(list.at(i).getInt("StartIndex", -1), ranges[i].start) << ranges[i].name;
        EXPECT_EQ(list.at(i).getInt("EndIndex", -1), ranges[i].end) << ranges[i].name;
    }

    // The generated pulse on the timeline node: both values on every frame
    // (a missing one would read as 0), 1 / 1.1 / 1 over each generated range.
    ze::JsonValue timelines = anim.member("Timelines");
    ze::JsonValue scale = timelines.at(0);
    EXPECT_EQ(scale.getInt("ActionTag", 0), 9001);
    EXPECT_STREQ(scale.getString("Property", ""), "Scale");
    ze::JsonValue frames = scale.member("Frames");
    ASSERT_EQ(frames.size(), 6);
    // Three key frames for each generated range: start, middle and end. For "intro" the middle is
    // (70 + 90) / 2 = 80, for "outro" it is 110.
    const int indices[] = {70, 80, 90, 100, 110, 120};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(frames.at(i).getInt("FrameIndex", -1), indices[i]);
        ASSERT_TRUE(frames.at(i).hasMember("X") && frames.at(i).hasMember("Y"));
        // The remainder 1 picks the middle frame of each group of three, here i = 1 and i = 4, at
        // frames 80 and 110.
        EXPECT_DOUBLE_EQ(frames.at(i).getDouble("X"), i % 3 == 1 ? 1.1 : 1.0);
        EXPECT_TRUE(frames.at(i).isTrue("Tween"));
        // Frames without a chosen easing leave the key out entirely and do not write a neutral
        // type.
        EXPECT_FALSE(frames.at(i).hasMember("EasingData"));
    }
    // Sound keys right after a range's start, awaited texts one frame before its end.
    ze::JsonValue events = timelines.at(1);
    EXPECT_EQ(events.getInt("ActionTag", 0), 9001);
    EXPECT_STREQ(events.getString("Property", ""), "FrameEvent");
    ASSERT_EQ(events.member("Frames").size(), 3);
    // Worked from the ranges: the sound of "intro" falls on 70 + 1 = 71 and its awaited text on 90
    // - 1 = 89; the text of "outro" falls on 120 - 1 = 119. Both ranges share one event timeline,
    // so the frames must come out in rising order.
    const std::pair<int, const char*> expected[] = {{71, "Common:sfx_05"}, {89, "Aniend"}, {119, "Aniend01"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(events.member("Frames").at(i).getInt("FrameIndex", -1), expected[i].first);
        EXPECT_STREQ(events.member("Frames").at(i).getString("Value", ""), expected[i].second);
    }

    // Explicit timelines are bound by the action tag the generator gave their node.
    ze::JsonValue object = body.member("ObjectData");
    ze::JsonValue position = timelines.at(2);
    EXPECT_STREQ(position.getString("Property", ""), "Position");
    // The two defaults differ, so a tag missing on both sides cannot count as a match. The next
    // line also rules out that both are written as 0.
    EXPECT_EQ(position.getInt("ActionTag", 0), zt::findNode(object, "spot").getInt("ActionTag", -1));
    EXPECT_NE(position.getInt("ActionTag", 0), 0);
    ze::JsonValue pf = position.member("Frames");
    EXPECT_EQ(zt::describe(zt::memberPath(pf, "#1.EasingData.Type")), "3");
    EXPECT_EQ(zt::describe(zt::memberPath(pf, "#0.EasingData")), "absent");
    // A custom curve: the four points (0, 0), (a, b), (c, d), (1, 1).
    EXPECT_EQ(zt::describe(zt::memberPath(pf, "#2.EasingData.Type")), "-1");
    ze::JsonValue points = zt::memberPath(pf, "#2.EasingData.Points");
    ASSERT_EQ(points.size(), 4);
    // The points lie flat as x, y pairs, so point i is at 2 * i and 2 * i + 1; for i = 1 that is
    // (0.25, 0.1). The default of -9 in the reads below lies outside the curve, so a missing
    // coordinate is not mistaken for a real 0.
    const double xy[] = {0, 0, 0.25, 0.1, 0.25, 1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(points.at(i).getDouble("X", -9), xy[2 * i]);
        EXPECT_DOUBLE_EQ(points.at(i).getDouble("Y", -9), xy[2 * i + 1]);
    }
    // Each key-frame kind with its value members.
    struct FrameCase {
        int timeline;
        const char* path;
        const char* expected;
    };
    // The index counts from the start of the timeline list, so 3 is the second explicit timeline.
    // Index 13 is bound to a tag of its own, 4242, and is checked for that tag alone.
    for (const FrameCase& c : std::initializer_list<FrameCase>{
             {3, "Property", "\"Scale\""}, {3, "Frames.#1.X", "1.5"}, {3, "Frames.#1.Y", "1.5"},
             {4, "Property", "\"FrameEvent\""}, {4, "Frames.#0.Value", "\"Common:button\""},
             {5, "Property", "\"RotationSkew\""}, {5, "Frames.#1.X", "45"}, {5, "Frames.#1.Tween", "false"},
             {6, "Frames.#1.Value", "false"}, {7, "Frames.#1.TextureFile.Path", "\"fixtures/images/twin_b.png\""},
             {8, "Frames.#1.Color.G", "0"}, {9, "Frames.#1.Value", "128"}, {10, "Frames.#1.Y", "0"},
             {11, "Property", "\"ZOrder\""}, {11, "Frames.#1.Value", "50"}, {12, "Frames.#0.FrameIndex", "40"},
             {12, "Frames.#1.EasingData.Type", "28"}, {13, "ActionTag", "4242"}})
        EXPECT_EQ(zt::describe(zt::memberPath(timelines.at(c.timeline), c.path)), c.expected)
            << c.timeline << " " << c.path;

    // "ZOrder" is never read from nodes, so it is never written; children are in order.
    std::function<void(ze::JsonValue)> noZ = [&](ze::JsonValue n) {
        EXPECT_FALSE(n.hasMember("ZOrder")) << n.getString("Name", "");
        for (int i = 0; i < n.member("Children").size(); ++i) noZ(n.member("Children").at(i));
    };
    noZ(object);

    // Inner-action frames and the speed of another fixture.
    auto outer = zt::parseResource("fixtures/json/nested_outer.json");
    ASSERT_TRUE(outer);
    ze::JsonValue inner = outer->root().member("Content").member("Content").member("Animation");
    EXPECT_EQ(inner.getInt("Duration", 0), 60);
    // The two frames cover both ways to drive a nested document: holding it at one frame, here 5,
    // or playing a named animation once.
    ze::JsonValue act = inner.member("Timelines").at(0).member("Frames");
    EXPECT_STREQ(act.at(0).getString("InnerActionType", ""), "SingleFrame");
    EXPECT_EQ(act.at(0).getInt("SingleFrameIndex", -1), 5);
    EXPECT_EQ(act.at(1).getInt("FrameIndex", -1), 50);
    EXPECT_STREQ(act.at(1).getString("InnerActionType", ""), "NoLoopAction");
    // The spelling of this key belongs to the format that is looked up here; changing it on one
    // side alone would lose the animation name.
    EXPECT_STREQ(act.at(1).getString("CurrentAniamtionName", ""), "innerMove");
    auto speed = zt::parseResource("fixtures/json/timeline_speed.json");
    ASSERT_TRUE(speed);
    // Together with the 1.0 read from the other fixture this shows that a given speed is carried
    // over; the default of 0 makes a missing one fail.
    EXPECT_EQ(speed->root().member("Content").member("Content").member("Animation").getDouble("Speed", 0), 2.0);
}

TEST(ResgenDocuments, GeneratedTimelinesDriveOnlyTheInertNode) {
    // The demo, written like every game document: two timelines, both on the
    // timeline node, and no other node bound.
    auto doc = zt::parseResource("fixtures/json/demo.json");
    ASSERT_TRUE(doc);
    ze::JsonValue body = doc->root().member("Content").member("Content");
    ze::JsonValue timelines = body.member("Animation").member("Timelines");
    ASSERT_EQ(timelines.size(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(timelines.at(i).getInt("ActionTag", 0), 9001);
    // Counts the nodes that carry an "ActionTag", starting with the root object itself. The
    // generator gives a node a tag when an explicit timeline needs it, as "spot" showed above, so
    // a second tag here would mean that a further node had been bound.
    int bound = 0;
    std::function<void(ze::JsonValue)> count = [&](ze::JsonValue n) {
        if (n.hasMember("ActionTag")) ++bound;
        for (int i = 0; i < n.member("Children").size(); ++i) count(n.member("Children").at(i));
    };
    count(body.member("ObjectData"));
    // The one tagged node is the timeline node, to which both timelines above point with 9001.
    EXPECT_EQ(bound, 1);
}

TEST(ResgenDocuments, NumbersReadBackAsWrittenThroughSinglePrecisionTruncation) {
    // The readers keep hundredths by multiplying by 100 in single precision and
    // cutting toward zero; every value of two decimals must survive that.
    for (int hundredths = -5000; hundredths <= 200000; ++hundredths) {
        const double intended = hundredths / 100.0;
        // Why the plain value will not do: 1.05 is stored in single precision as about 1.04999995.
        // Multiplied by 100 it rounds to about 104.999992, and cutting that gives 104, one
        // hundredth too little. The written number therefore has to lie slightly further from zero
        // where this happens, and for a negative value that means slightly lower.
        const double written = zoo::resgen::documentNumber(intended);
        // The value is narrowed before the multiplication, as the readers do it. Multiplying in
        // double precision first would round differently and hide the very loss this test looks
        // for.
        const float scaled = static_cast<float>(written) * 100.0f;
        const long long read = static_cast<long long>(std::trunc(scaled));
        // An ASSERT, so that the first bad value ends the loop instead of filling the log with up
        // to 205001 failures.
        ASSERT_EQ(read, hundredths) << intended << " written as " << written;
        // Bounds the correction from the other side: it must stay well below a hundredth, so that
        // code reading the number without cutting it still gets practically the intended value.
        ASSERT_LT(std::fabs(written - intended), 0.0015);
    }
}
