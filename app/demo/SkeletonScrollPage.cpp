/*
 * Shows a skeleton that runs through its animations by itself, beside two horizontal strips, one
 * scrolling freely and one going page by page. The skeleton's JSON, atlas and part pictures are
 * produced at run time into the writable folder and then loaded like any other files. Each part of
 * the page is added by its own function, which gives up quietly or with a log line when its
 * pictures or files are missing, so the rest still appears. After that, callbacks drive the page:
 * the complete listener keeps the animation queue filled and taps swap the face or pulse an item.
 */
#include "app/demo/SkeletonScrollPage.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "app/demo/DemoImages.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Scene.h"
// The action headers one by one: the frame-animation header names a class
// like the skeleton runtime's animations.
#include "engine/scene/actions/CompositeActions.h"
#include "engine/scene/actions/PropertyActions.h"
#include "framework/QXScrollLayer.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "framework/QXTrackBar.h"

namespace zoo::demo {
namespace {

// Where things are: the skeleton's feet, the two strips' windows (bottom-left
// corner and size) and their items.
constexpr float kCritterX = 230, kCritterY = 170;
constexpr float kStripX = 450, kStripWidth = 860;
constexpr float kFlickY = 420, kFlickHeight = 150, kFlickItem = 140, kFlickSpacing = 20;
// The items alone take 14 * 140 = 1960 points against a window of 860, so there is plenty to
// scroll.
constexpr int kFlickItems = 14;
// Four items of 215 points fill the 860-point window exactly, which makes one page; twelve items
// make three. Change the item width, the window width and the division by 4 in addPageStrip
// together.
constexpr float kPageY = 150, kPageHeight = 180, kPageItem = 215;
constexpr int kPageItems = 12;

// The names must match the animations in kCritterJson, and the complete listener counts on there
// being three.
const char* const kCycle[] = {"jump", "wave", "dance"};

// One region covering a whole page picture, on a page of its own.
std::string atlasPage(const std::string& picturePath, const char* region, int w, int h) {
    // The atlas names its picture without a folder, which works because both lie in "demo/".
    const std::string page = picturePath.substr(picturePath.find_last_of('/') + 1);
    char size[96];
    // Size and original size are equal and the offset is zero, because nothing is trimmed from the
    // picture.
    std::snprintf(size, sizeof size, "  size: %d, %d\n  orig: %d, %d\n", w, h, w, h);
    // The leading empty line is what separates one page from the next in the atlas format.
    return "\n" + page + "\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n" + region +
           "\n  rotate: false\n  xy: 0, 0\n" + size + "  offset: 0, 0\n  index: -1\n";
}

// Attachment names are looked up as atlas regions, so they must match the names in
// demoSkeletonFiles; both legs share one region, and so do both arms. Slots are drawn in the order
// listed, which puts the limbs behind the body and the head in front. Bone positions are relative
// to the parent: the head sits at 110 + 95 = 205 above the root. Every animation starts and ends
// in the rest pose, so the three can follow each other in a loop.
const char* const kCritterJson = R"({
  "skeleton": {"width": 160, "height": 260},
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "y": 110},
    {"name": "head", "parent": "body", "y": 95},
    {"name": "armL", "parent": "body", "x": -50, "y": 35},
    {"name": "armR", "parent": "body", "x": 50, "y": 35},
    {"name": "legL", "parent": "root", "x": -24, "y": 60},
    {"name": "legR", "parent": "root", "x": 24, "y": 60}
  ],
  "slots": [
    {"name": "legL", "bone": "legL", "attachment": "leg"},
    {"name": "legR", "bone": "legR", "attachment": "leg"},
    {"name": "armL", "bone": "armL", "attachment": "arm"},
    {"name": "armR", "bone": "armR", "attachment": "arm"},
    {"name": "body", "bone": "body", "attachment": "body"},
    {"name": "head", "bone": "head", "attachment": "head"}
  ],
  "skins": {"default": {
    "legL": {"leg": {"y": -30, "width": 26, "height": 64}},
    "legR": {"leg": {"y": -30, "width": 26, "height": 64}},
    "armL": {"arm": {"y": -32, "width": 22, "height": 72}},
    "armR": {"arm": {"y": -32, "width": 22, "height": 72}},
    "body": {"body": {"width": 100, "height": 110}},
    "head": {"head": {"width": 84, "height": 84}}
  }},
  "animations": {
    "jump": {"bones": {
      "body": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 0.3, "x": 0, "y": 60},
                             {"time": 0.6, "x": 0, "y": 0}]},
      "legL": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.3, "angle": -25}, {"time": 0.6, "angle": 0}]},
      "legR": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.3, "angle": 25}, {"time": 0.6, "angle": 0}]}
    }},
    "wave": {"bones": {
      "armR": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.35, "angle": 150}, {"time": 0.6, "angle": 110},
                          {"time": 0.85, "angle": 150}, {"time": 1.2, "angle": 0}]},
      "head": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.6, "angle": 12}, {"time": 1.2, "angle": 0}]}
    }},
    "dance": {"bones": {
      "body": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.25, "angle": 14}, {"time": 0.75, "angle": -14},
                          {"time": 1.0, "angle": 0}]},
      "armL": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": -120}, {"time": 1.0, "angle": 0}]},
      "armR": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 120}, {"time": 1.0, "angle": 0}]}
    }}
  }
})";

ze::Label* makeLabel(const std::string& text, float size, float x, float y) {
    ze::Label* label = ze::Label::createWithSystemFont(text, "", size);
    if (label) label->setPosition(x, y);
    return label;
}

// A face drawn into a render texture. Its rows come out bottom first, so it is
// drawn mirrored to show upright as a slot image.
ze::RenderTexture* drawFace() {
    ze::RenderTexture* face = ze::RenderTexture::create(64, 64);
    if (!face) return nullptr;
    ze::Node* mirror = ze::Node::create();
    mirror->setScaleY(-1);
    // Flipping sends a height y to -y, and moving up by 64 brings it back into the texture as 64 -
    // y: the eyes, drawn from 36 to 50, land between 14 and 28.
    mirror->setPosition(0, 64);
    mirror->addChild(ze::LayerColor::create(ze::Color4B(120, 220, 255, 255), 64, 64));
    for (float x : {14.0f, 38.0f}) {
        ze::LayerColor* eye = ze::LayerColor::create(ze::Color4B(20, 20, 60, 255), 12, 14);
        eye->setPosition(x, 36);
        mirror->addChild(eye);
    }
    ze::LayerColor* mouth = ze::LayerColor::create(ze::Color4B(200, 40, 60, 255), 30, 8);
    mouth->setPosition(17, 14);
    mirror->addChild(mouth);
    // The drawing happens once, between begin and end; the mirror node itself never joins the
    // scene.
    face->beginWithClear(0, 0, 0, 0);
    face->visitInto(mirror);
    face->end();
    return face;
}

void addCritter(ze::Scene* scene) {
    const std::string json = demoSkeletonFiles();
    // Cutting the five characters of ".json" and adding ".atlas" turns "critter.json" into
    // "critter.atlas". An empty path is tested first, since it has nothing to cut.
    QXSkeletonAnimation* critter =
        json.empty() ? nullptr : QXSkeletonAnimation::createWithFile(json, json.substr(0, json.size() - 5) + ".atlas");
    if (!critter) {
        ze::logWrite(ze::LogLevel::Warn, "demo", "no skeleton for the demo page");
        return;
    }
    critter->setPosition(kCritterX, kCritterY);
    scene->addChild(critter, 2, "critter");
    const std::string checker = checkerImage(64);
    if (!checker.empty()) critter->setSlotTexture("head", checker);

    // The queue: each animation is followed by the next of the cycle, queued
    // when the one that completes is the last of the track.
    critter->setAnimationMix("jump", "wave", 0.15f);
    // Only the three joins that the cycle makes get a mix time; a new order in kCycle needs its
    // own pairs here.
    critter->setAnimationMix("wave", "dance", 0.15f);
    critter->setAnimationMix("dance", "jump", 0.15f);
    critter->playAnimation(kCycle[0], false, 0);
    // Queued at once, so that the first animation already has a successor when it completes.
    critter->addAnimation(kCycle[1], false, 0, 0.0f);
    critter->setCompleteListener([critter](int track, int) {
        ze::TrackEntry* entry = critter->getState()->getCurrent(track);
        // When something is already waiting, as after the very first animation, adding more would
        // make the queue grow.
        if (track != 0 || !entry || entry->getNext()) return;
        const std::string last = entry->getAnimation()->getName();
        // Finds the finished animation's place in the cycle: "wave" gives 1, so "dance" at 2
        // follows; "dance" gives 2, and (2 + 1) % 3 wraps to "jump". An unknown name stops the
        // search at 3 and continues with "wave".
        size_t k = 0;
        while (k < 3 && last != kCycle[k]) ++k;
        critter->addAnimation(kCycle[(k + 1) % 3], false, 0, 0.0f);
    });

    ze::Label* name = makeLabel("", 24, kCritterX, kCritterY - 40);
    if (name) {
        scene->addChild(name, 2, "critterAnimation");
        // The queue moves on by itself, so the label keeps asking for the current name instead of
        // waiting to be told.
        name->schedule([critter, name](float) { name->setString("playing: " + critter->getAnimationName(0)); },
                       "showName");
    }

    // A tap swaps the face between the picture file and the render texture.
    ze::RenderTexture* face = drawFace();
    if (face) {
        // The node is in the scene only to stay alive for the tap handler, which holds a plain
        // pointer to it; hidden, it does not show up as a picture of its own.
        face->setVisible(false);
        scene->addChild(face, 0, "critterFace");
    }
    // Held through a shared pointer because the handler is a const lambda that may be copied:
    // copies then flip one and the same flag.
    auto drawn = std::make_shared<bool>(false);
    critter->setOnClick([critter, face, checker, drawn](ze::Node*, QXTouchEvent*) {
        *drawn = !*drawn && face;
        // Without a render texture the flag stays false, so `face` is used only when it exists.
        if (*drawn)
            critter->setSlotTexture("head", face->getTexture());
        else if (!checker.empty())
            critter->setSlotTexture("head", checker);
    });
}

// Null when the picture cannot be made, and the callers then leave that item out. Items are
// numbered from 1, and items of equal size and colour share one picture file.
QXSprite* itemSprite(int index, float w, float h, const ze::Color4B& color) {
    const std::string picture = solidImage(static_cast<int>(w), static_cast<int>(h), color);
    QXSprite* sprite = picture.empty() ? nullptr : QXSprite::create(picture);
    if (!sprite) return nullptr;
    if (ze::Label* number = makeLabel(std::to_string(index + 1), 40, w / 2, h / 2)) {
        number->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
        sprite->addChild(number);
    }
    return sprite;
}

void addFlickStrip(ze::Scene* scene) {
    auto* strip = ze::createObject<QXHScrollLayer>();
    ze::RefVector<QXScrollItem> items;
    for (int i = 0; i < kFlickItems; ++i) {
        // Spreads the shades without leaving the byte range: item 0 gets 90, item 4 gets 90 + 148
        // % 140 = 98, and the highest possible is 229. The green part, 200 - shade / 2, therefore
        // stays between 86 and 155.
        const uint8_t shade = static_cast<uint8_t>(90 + (i * 37) % 140);
        QXSprite* sprite = itemSprite(i, kFlickItem, kFlickHeight - 20,
                                      ze::Color4B(shade, static_cast<uint8_t>(200 - shade / 2), 220, 255));
        if (!sprite) continue;
        // The picture is 20 points lower than the strip, so this leaves 10 above and below. The
        // height is counted in the scene's coordinates, like the window's.
        sprite->setPosition(0, kFlickY + 10);
        sprite->setAnchorPoint(ze::Vec2(0, 0));
        items.pushBack(QXScrollItem::create(sprite, kFlickItem, kFlickHeight));
    }
    // With no pictures at all, neither the strip nor its hint is added.
    if (items.empty()) return;
    const ze::Rect window(kStripX, kFlickY, kStripWidth, kFlickHeight);
    strip->initWithItems(items, window, nullptr, false, 200, ze::Color3B(200, 200, 200), true, false, true,
                         kFlickSpacing);
    strip->setOnItemClick([](ze::Node* node, QXTouchEvent*) {
        // Stops a pulse that is still running, so that quick taps do not pile up. Both scales are
        // absolute, so an interrupted pulse still ends at 1.
        node->stopAllActionsByTag(77);
        ze::Action* pulse = node->runAction(
            ze::Sequence::create(ze::ScaleTo::create(0.08f, 1.12f), ze::ScaleTo::create(0.12f, 1.0f)));
        // The tag is how the next tap finds this pulse, so it must be the number stopped above.
        pulse->setTag(77);
    });
    scene->addChild(strip, 1, "flickStrip");
    if (ze::Label* hint = makeLabel("flick me: inertia and a bounce at the ends", 22, kStripX + kStripWidth / 2,
                                    kFlickY + kFlickHeight + 20))
        scene->addChild(hint, 1);
}

void addPageStrip(ze::Scene* scene) {
    auto* strip = ze::createObject<QXHScrollLayer>();
    ze::RefVector<QXScrollItem> items;
    for (int i = 0; i < kPageItems; ++i) {
        // Items 0 to 3 are page 0, 4 to 7 page 1 and 8 to 11 page 2, so each page has a colour of
        // its own.
        const int page = i / 4;
        const ze::Color4B color = page == 0 ? ze::Color4B(240, 150, 60, 255)
                                  : page == 1 ? ze::Color4B(120, 200, 90, 255)
                                              : ze::Color4B(180, 110, 220, 255);
        QXSprite* sprite = itemSprite(i, kPageItem - 20, kPageHeight - 20, color);
        if (!sprite) continue;
        sprite->setPosition(0, kPageY + 10);
        sprite->setAnchorPoint(ze::Vec2(0, 0));
        items.pushBack(QXScrollItem::create(sprite, kPageItem, kPageHeight));
    }
    if (items.empty()) return;
    const ze::Rect window(kStripX, kPageY, kStripWidth, kPageHeight);
    // This is a field and not an argument, and it is already set when initWithItems builds the
    // strip.
    strip->pageMode = true;
    strip->initWithItems(items, window, nullptr, false, 255, ze::Color3B::WHITE, false, false, true, 0);
    scene->addChild(strip, 1, "pageStrip");

    QXTrackBar* dots = QXTrackBar::create();
    const std::string dot = solidImage(16, 16, ze::Color4B(255, 255, 255, 120));
    const std::string on = solidImage(16, 16, ze::Color4B(255, 230, 60, 255));
    // The dots are an extra: without them the strip still works, just with no page marker.
    if (dots && !dot.empty() && !on.empty()) {
        dots->setSpriteFile(dot, on, 1.0f, 12.0f);
        // Placed in the scene and not in the strip, so the dots stay still while the pages move.
        dots->setPosition(kStripX + kStripWidth / 2, kPageY - 22);
        scene->addChild(dots, 1, "pageDots");
        strip->setPageChangedTrackbar(dots);
    }
    if (ze::Label* hint = makeLabel("drag a page over", 22, kStripX + kStripWidth / 2, kPageY + kPageHeight + 20))
        scene->addChild(hint, 1);
}

} // namespace

// Returns the JSON's path, or an empty string when anything could not be written; addCritter
// derives the atlas path from it.
std::string demoSkeletonFiles() {
    ze::FileUtils* files = ze::FileUtils::getInstance();
    const std::string root = files->getWritablePath();
    if (root.empty()) return std::string();
    const std::string json = root + "demo/critter.json";
    const std::string atlas = root + "demo/critter.atlas";
    // Both files must be there, or all is written again. Existing ones are taken as they are, so
    // an edit to the skeleton shows only after one of them is gone.
    if (files->isFileExist(json) && files->isFileExist(atlas)) return json;
    // The sizes repeat the attachment sizes in kCritterJson, so each picture is shown unstretched.
    struct Part {
        const char* region;
        int w, h;
        ze::Color4B color;
    } parts[] = {
        {"leg", 26, 64, ze::Color4B(120, 70, 40, 255)},   {"arm", 22, 72, ze::Color4B(150, 90, 50, 255)},
        {"body", 100, 110, ze::Color4B(240, 140, 50, 255)}, {"head", 84, 84, ze::Color4B(250, 200, 80, 255)},
    };
    std::string atlasText;
    for (const Part& p : parts) {
        // Besides the picture, this creates the "demo" folder that the two writes below need.
        const std::string picture = solidImage(p.w, p.h, p.color);
        if (picture.empty()) return std::string();
        atlasText += atlasPage(picture, p.region, p.w, p.h);
    }
    if (!files->writeFile(atlas, atlasText) || !files->writeFile(json, kCritterJson)) {
        ze::logWrite(ze::LogLevel::Warn, "demo", "cannot write the demo skeleton under %s", root.c_str());
        return std::string();
    }
    return json;
}

// Only a missing scene makes the page fail; the three parts deal with their own failures.
ze::Scene* createSkeletonScrollPage() {
    ze::Scene* scene = ze::Scene::create();
    if (!scene) return nullptr;
    scene->addChild(ze::LayerGradient::create(ze::Color4B(40, 30, 70, 255), ze::Color4B(20, 90, 110, 255)), 0,
                    "background");
    if (ze::Label* title = makeLabel("skeletons and scroll layers", 40, 681, 700)) scene->addChild(title, 1, "title");
    addCritter(scene);
    addFlickStrip(scene);
    addPageStrip(scene);
    return scene;
}

} // namespace zoo::demo
