// QXLayerJson1x: reading a layout-1 document into nodes and action sequences.
#include "framework/QXLayerJson1x.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/actions/CompositeActions.h"
#include "engine/scene/actions/EaseActions.h"
#include "engine/scene/actions/MoveActions.h"
#include "engine/scene/actions/PropertyActions.h"
#include "framework/QXButton.h"
#include "framework/QXLayerJsonPreload.h"
#include "framework/QXLog.h"
#include "framework/QXScrollLayer.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "framework/QXUtils.h"

namespace {

// Keeps the low eight bits, so values wrap instead of being clamped: 256 gives 0 and -1 gives 255.
// Going through unsigned keeps the mask well defined for negative input.
uint8_t byteOf(int value) { return static_cast<uint8_t>(static_cast<unsigned>(value) & 0xffu); }

// A size written as a real, cut to whole units; the fallback for NaN and values
// outside the int range (which do not convert).
float wholeUnits(float value, float fallback) {
    // Both comparisons are false for NaN, which therefore takes the fallback, and so does
    // -2147483648 itself. The cast cuts toward zero: 20.9 becomes 20 and -3.7 becomes -3.
    return value > -2147483648.0f && value < 2147483648.0f ? static_cast<float>(static_cast<int>(value)) : fallback;
}

// The kinds whose node cannot be made until the options have been read, because the scroll
// direction stands there.
bool isScrollKind(JsonNodeType type) {
    return type == JsonNodeType::ScrollView || type == JsonNodeType::ListView || type == JsonNodeType::PageView;
}

// The layout's tween numbers: 1-21 sine, quadratic, cubic, quartic, quintic,
// exponential and circle (in, out, in-out); 22 elastic in; 23 back out; 24
// back in-out; 25-27 bounce; anything else linear.
ze::ActionInterval* eased(ze::ActionInterval* action, int tweenType) {
    switch (tweenType) {
    case 1: return ze::EaseSineIn::create(action);
    case 2: return ze::EaseSineOut::create(action);
    case 3: return ze::EaseSineInOut::create(action);
    case 4: return ze::EaseQuadraticIn::create(action);
    case 5: return ze::EaseQuadraticOut::create(action);
    case 6: return ze::EaseQuadraticInOut::create(action);
    case 7: return ze::EaseCubicIn::create(action);
    case 8: return ze::EaseCubicOut::create(action);
    case 9: return ze::EaseCubicInOut::create(action);
    case 10: return ze::EaseQuarticIn::create(action);
    case 11: return ze::EaseQuarticOut::create(action);
    case 12: return ze::EaseQuarticInOut::create(action);
    case 13: return ze::EaseQuinticIn::create(action);
    case 14: return ze::EaseQuinticOut::create(action);
    case 15: return ze::EaseQuinticInOut::create(action);
    case 16: return ze::EaseExponentialIn::create(action);
    case 17: return ze::EaseExponentialOut::create(action);
    case 18: return ze::EaseExponentialInOut::create(action);
    case 19: return ze::EaseCircleIn::create(action);
    case 20: return ze::EaseCircleOut::create(action);
    case 21: return ze::EaseCircleInOut::create(action);
    case 22: return ze::EaseElasticIn::create(action, 0.3f);
    case 23: return ze::EaseBackOut::create(action);
    case 24: return ze::EaseBackInOut::create(action);
    case 25: return ze::EaseBounceIn::create(action);
    case 26: return ze::EaseBounceOut::create(action);
    case 27: return ze::EaseBounceInOut::create(action);
    default: return action;
    }
}

// Where a child's position is measured from: its parent's anchor point.
ze::Vec2 anchorShiftOf(const ze::Node* parent) {
    // For a parent of 200 x 100 with anchor (0.5, 0.5) the shift is (100, 50). Widget positions
    // and animation key frames both go through here, so the two stay in the same coordinates.
    // Without a parent there is no shift.
    if (!parent) return ze::Vec2();
    const ze::Size& size = parent->getContentSize();
    const ze::Vec2& anchor = parent->getAnchorPoint();
    return ze::Vec2(size.width * anchor.x, size.height * anchor.y);
}

} // namespace

// --- QXJsonAnimation ---------------------------------------------------------------------------

QXJsonAnimation* QXJsonAnimation::create(bool loop) { return ze::createObject<QXJsonAnimation>(loop); }

// The flag is only kept for isLoop(). The repetition itself is built into each node's action by
// readJsonNodeAnimation.
bool QXJsonAnimation::init(bool loop) {
    loop_ = loop;
    return true;
}

// nodes_ and actions_ grow together, so one index names a node and its action. A null on either
// side adds to neither list, which keeps the pairs aligned.
void QXJsonAnimation::addNodeAction(ze::Node* node, ze::Action* action) {
    if (!node || !action) return;
    nodes_.emplace_back(node);
    actions_.pushBack(action);
}

// Entries are handled one after another, and each stops its node before starting its own copy.
// With stopAll, a node listed twice therefore ends up running only the action of its last entry.
void QXJsonAnimation::playAnimation(bool stopAll) {
    for (size_t i = 0; i < nodes_.size(); ++i) {
        ze::Node* node = nodes_[i].get();
        // A node that is gone is skipped, while the index still moves on so that later pairs
        // match.
        if (!node) continue;
        ze::Action* action = actions_[i];
        if (stopAll)
            node->stopAllActions();
        else
            node->stopAllActionsByTag(action->getTag());
        // A fresh copy each time, so the play starts from the beginning.
        ze::Action* run = action->clone();
        if (!run) continue;
        // stopAnimation and isAnimationPlaying find the running copy by this tag alone, so the
        // copy must carry the tag of the stored action.
        run->setTag(action->getTag());
        node->runAction(run);
    }
}

// The stored actions never run themselves, only their copies do, so stopping goes by tag. Every
// action on the node with the same tag stops too, including one started by another animation with
// an equal "ActionTag".
void QXJsonAnimation::stopAnimation() {
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (ze::Node* node = nodes_[i].get()) node->stopAllActionsByTag(actions_[i]->getTag());
}

// One node still running an action with the matching tag is enough. Nodes that are gone count as
// not playing.
bool QXJsonAnimation::isAnimationPlaying() const {
    for (size_t i = 0; i < nodes_.size(); ++i) {
        ze::Node* node = nodes_[i].get();
        if (node && node->getActionByTag(actions_[i]->getTag())) return true;
    }
    return false;
}

// --- Creation --------------------------------------------------------------------------------------

QXLayerJson1x::QXLayerJson1x() = default;
QXLayerJson1x::~QXLayerJson1x() = default;

bool QXLayerJson1x::init() { return QXLayerJson::init(); }

QXLayerJson1x* QXLayerJson1x::create(const std::string& path) {
    return createFromFile<QXLayerJson1x>(path, "QXLayerJson1x::create");
}

// The order matters: old animations stop first, then the base empties the tree and registry, then
// sheets load, then widgets are read, and last the animations, which look their nodes up in the
// registry.
bool QXLayerJson1x::initFromJson(const ze::JsonValue& root, const std::string& path) {
    if (!QXLayer::init()) return false;
    // Must come before the clear: the list holds the nodes and tags by which running actions are
    // found.
    stopAllAnimation();
    animations_.clear();
    // A second read of the same object must not inherit the image mode of the document before.
    spriteFrameMode_ = false;
    if (!QXLayerJson::initFromJson(root, path)) return false;

    ze::JsonValue sheets = root.member("textures");
    ze::JsonValue images = root.member("texturesPng");
    // Sheets and images are paired by index. With unequal counts, such as two sheets and one
    // image, none is loaded and image names are taken as files.
    if (sheets.size() > 0 && sheets.size() == images.size()) {
        // The names are appended directly to this folder string, with no separator added here.
        const std::string folder = QXUtils::getFilePath(path);
        for (int i = 0; i < sheets.size(); ++i) {
            const std::string sheet = folder + sheets.at(i).asString("");
            const std::string image = folder + images.at(i).asString("");
            if (!ze::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet, image))
                qxLog("QXLayerJson1x", "cannot read sprite sheet " + sheet);
        }
        // Set even when a sheet failed to load: from here on every sprite and button image of the
        // document is looked up as a frame name.
        spriteFrameMode_ = true;
    }
    // The root widget makes no node of its own; its options and children are applied to the
    // document itself.
    readJsonNode(root.member("widgetTree"), this);
    readAllJsonAnimation(root.member("animation"));
    return true;
}

// Colour and opacity cascade is switched on for each node made here, so that tinting or fading a
// parent also reaches its children.
ze::Node* QXLayerJson1x::createJsonNodeByType(const std::string& name, JsonNodeType type,
                                              const std::string& firstFile, const std::string& secondFile,
                                              bool horizontal) {
    ze::Node* node = QXLayerJson::createJsonNodeByType(name, type, firstFile, secondFile, horizontal);
    if (node) {
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
    }
    return node;
}

// --- Reading widgets --------------------------------------------------------------------------------

ze::Node* QXLayerJson1x::createAndReadJsonNode(const ze::JsonValue& widget) {
    // Recurses with readJsonNode: this method makes the node, that one fills it and comes back
    // here for each child.
    const JsonNodeType type = getJsonNodeType(widget);
    // Returning here drops the whole subtree, since the children are read only further down.
    if (type == JsonNodeType::Unknown) return nullptr;
    // Has to stay alive until the method returns, because the children are read within its scope.
    // A widget nested too deep is dropped with its subtree.
    NodeDepthScope depth;
    if (depth.tooDeep()) return nullptr;
    const std::string name = widget.member("options").getString("name", "");
    ze::Node* node = nullptr;
    // A skeleton needs its file names and a scroll layer its direction, both found in the options.
    // They go on as null and are made in readJsonNodeOptions.
    if (type != JsonNodeType::Skeleton && !isScrollKind(type)) {
        node = createJsonNodeByType(name, type, std::string(), std::string(), false);
        if (!node) {
            qxLog("createAndReadJsonNode", "cannot make node " + name);
            return nullptr;
        }
    }
    node = readJsonNode(widget, node);
    // Reading can still refuse the widget, for example a skeleton without files. The completion
    // call is made only for a node that stands, after its children.
    if (node) readJsonNodeCompleted(name, node);
    return node;
}

ze::Node* QXLayerJson1x::readJsonNode(const ze::JsonValue& widget, ze::Node* node) {
    JsonNodeType type = getJsonNodeType(widget);
    ze::JsonValue options = widget.member("options");
    // type is passed by reference: a kind named in the options replaces the widget's own and is
    // the one used for the list step at the end. The node is also registered in this call, before
    // any child, which gives the registry its pre-order.
    node = readJsonNodeOptions(options, node, type);
    if (!node) return nullptr;
    ze::JsonValue children = widget.member("children");
    for (int i = 0; i < children.size(); ++i) {
        ze::Node* child = createAndReadJsonNode(children.at(i));
        if (!child) continue;
        // The child's own "ZOrder" stands.
        node->addChild(child, child->getLocalZOrder());
        // The options gave a position measured from the parent's anchor point. In a parent of 200
        // x 100 with anchor (0.5, 0.5), a child at (10, -20) ends at (110, 30).
        child->setPosition(child->getPosition() + anchorShiftOf(node));
        // The properties were saved in readJsonNodeOptions before the shift, so the position is
        // saved again here; otherwise the saved one would lack the shift.
        if (QXBase* base = QXBase::convertToQXBase(child)) base->saveCurrentPosition();
        if (auto* scroll = dynamic_cast<QXScrollLayer*>(child)) {
            // Runs only now because the scroll layer's own children were added while it was being
            // read. The clip state set from "editorClipAble" is handed back unchanged.
            if (isScrollKind(getJsonNodeType(children.at(i)))) scroll->initWithSubNodes(scroll->isClipAreaEnabled());
        }
    }
    // Needs every child in its final place, so it follows the loop.
    lowerVerticalListItems(node, type);
    return node;
}

// Most kinds arrive with their node made and are filled by the switch; skeletons and scroll layers
// are made inside it. The settings common to all kinds follow, then registration. A null answer
// makes the caller drop the widget with its children, and since registration comes last, a dropped
// widget leaves no entry.
ze::Node* QXLayerJson1x::readJsonNodeOptions(const ze::JsonValue& options, ze::Node* node, JsonNodeType& type) {
    // "classname" stands in the widget and again in its options.
    if (options.hasMember("classname")) type = getJsonNodeType(options);
    const std::string name = options.getString("name", "");
    // Sprites, buttons and bitmap-font labels take "width" and "height" only when this is false.
    // Layers and scroll layers take the size regardless.
    const bool ignoreSize = options.getBool("ignoreSize", true);
    const ze::Size size(options.getFloat("width", 0), options.getFloat("height", 0));
    const ze::Color3B color(byteOf(options.getInt("colorR", 255)), byteOf(options.getInt("colorG", 255)),
                            byteOf(options.getInt("colorB", 255)));
    const uint8_t opacity = byteOf(options.getInt("opacity", 255));
    // Called after the image is loaded, so that a size from the document is applied over the
    // image's own.
    auto applyLook = [&](QXSprite* sprite) {
        sprite->setColor(color);
        sprite->setOpacity(opacity);
        sprite->setFlippedX(options.getBool("flipX", false));
        sprite->setFlippedY(options.getBool("flipY", false));
        if (!ignoreSize) sprite->setContentSize(size);
    };
    auto loadImage = [&](QXSprite* sprite, const std::string& image) {
        // No image name leaves the sprite empty without a log line. A failed load is logged but
        // keeps the node, so its children and name remain usable.
        if (image.empty()) return;
        bool ok = spriteFrameMode_ ? sprite->initWithSpriteFrameName(image) : sprite->initWithFile(image, true);
        if (!ok) qxLog("readJsonNodeOptions", "cannot load image " + image);
    };

    // The document itself keeps being the document whatever its root kind.
    if (node == this && (type == JsonNodeType::Skeleton || isScrollKind(type))) type = JsonNodeType::Unknown;
    // The casts are needed because the options may name another kind than the one the node was
    // made for, and because the root node is the document. When a cast fails, only the common
    // settings below apply.
    switch (type) {
    case JsonNodeType::Layer:
        if (auto* layer = dynamic_cast<QXLayer*>(node)) {
            layer->setContentSize(size);
            if (options.getBool("clipAble", false)) layer->setClipArea(ze::Rect(0, 0, size.width, size.height), false);
        }
        break;
    case JsonNodeType::Sprite:
        if (auto* sprite = dynamic_cast<QXSprite*>(node)) {
            loadImage(sprite, getJsonOptionsPath(options, "fileNameData"));
            applyLook(sprite);
        }
        break;
    case JsonNodeType::Button:
        if (auto* button = dynamic_cast<QXButton*>(node)) {
            const std::string normal = getJsonOptionsPath(options, "normalData");
            // An absent normal image must not overwrite the button's file name with an empty one.
            if (!normal.empty()) {
                button->setNormalFileName(normal);
                loadImage(button, normal);
            }
            const std::string pressed = getJsonOptionsPath(options, "pressedData");
            if (!pressed.empty()) {
                button->setSelectedFileName(pressed.c_str());
                // A button with its own pressed image shows the press that way, so the move effect
                // is turned off.
                button->noClickMoveEffect();
            }
            const std::string disabled = getJsonOptionsPath(options, "disabledData");
            if (!disabled.empty()) button->setDisabledFileName(disabled.c_str());
            const char* text = options.getString("text", nullptr);
            const char* font = options.getString("fontName", nullptr);
            // The title needs both members; a text without "fontName" sets none.
            if (text && font)
                button->setTitle(text, font, options.getFloat("fontSize", 20),
                                 ze::Color3B(byteOf(options.getInt("textColorR", 255)),
                                             byteOf(options.getInt("textColorG", 255)),
                                             byteOf(options.getInt("textColorB", 255))));
            applyLook(button);
        }
        break;
    case JsonNodeType::Label:
        if (auto* label = dynamic_cast<ze::Label*>(node)) {
            const float areaWidth = options.getFloat("areaWidth", 0), areaHeight = options.getFloat("areaHeight", 0);
            // Both sides must be non-zero: an area of 300 x 0 sets no dimensions. Fractions are
            // cut, so 300.7 becomes 300.
            if (areaWidth != 0 && areaHeight != 0)
                label->setDimensions(wholeUnits(areaWidth, 0), wholeUnits(areaHeight, 0));
            label->setTextColor(ze::Color4B(color, 255));
            label->setOpacity(opacity);
            auto alignment = [&](const char* key) {
                // Only 0, 1 and 2 are cast to the alignment enums. An absent value or one such as
                // 5 becomes 1.
                const int value = options.getInt(key, 1);
                return value < 0 || value > 2 ? 1 : value;
            };
            label->setHorizontalAlignment(static_cast<ze::TextHAlignment>(alignment("hAlignment")));
            label->setVerticalAlignment(static_cast<ze::TextVAlignment>(alignment("vAlignment")));
            if (const char* text = options.getString("text", nullptr)) label->setString(text);
            // A size of 20.9 becomes 20, and one that does not convert falls back to 20.
            label->setFontSize(wholeUnits(options.getFloat("fontSize", 20), 20));
            if (const char* font = options.getString("fontName", nullptr)) {
                if (!label->setTTFFontFile(font)) qxLog("readJsonNodeOptions", std::string("cannot load font ") + font);
            }
        }
        break;
    case JsonNodeType::BMFontLabel:
        if (auto* label = dynamic_cast<ze::Label*>(node)) {
            const std::string font = getJsonOptionsPath(options, "fileNameData");
            // Without its font the label is dropped together with its subtree, unlike a sprite
            // whose image is missing.
            if (font.empty() || !label->initWithBMFont(font, options.getString("text", ""), ze::TextHAlignment::LEFT, 0)) {
                qxLog("readJsonNodeOptions", "cannot make bitmap-font label " + name + " from " + font);
                return nullptr;
            }
            label->setColor(color);
            label->setOpacity(opacity);
            if (!ignoreSize) label->setContentSize(size);
        }
        break;
    case JsonNodeType::Skeleton: {
        const char* text = options.getString("customProperty", "");
        // "customProperty" is a string that holds JSON text of its own, so it is parsed
        // separately. Empty or unreadable text leaves custom without members; both file names are
        // then empty and the skeleton is dropped below.
        auto property = *text ? ze::JsonDocument::parse(text, nullptr, name.c_str()) : nullptr;
        ze::JsonValue custom = property ? property->root() : ze::JsonValue();
        const std::string jsonFile = custom.getString("JsonFile", "");
        const std::string atlasFile = custom.getString("AtlasFile", "");
        if (jsonFile.empty() || atlasFile.empty()) {
            qxLog("readJsonNodeOptions", "skeleton " + name + " without its files, dropped");
            return nullptr;
        }
        auto* skeleton =
            dynamic_cast<QXSkeletonAnimation*>(createJsonNodeByType(name, type, jsonFile, atlasFile, false));
        if (!skeleton) {
            qxLog("readJsonNodeOptions", "cannot make skeleton " + name + " from " + jsonFile);
            return nullptr;
        }
        const std::string skin = custom.getString("Skin", "");
        // An unknown skin is only logged, and the skeleton stays in the tree.
        if (!skin.empty() && !skeleton->setSkin(skin))
            qxLog("readJsonNodeOptions", "no skin " + skin + " in " + jsonFile);
        const std::string animation = custom.getString("Animation", "");
        // Starts during reading, independent of the document's named animations, and plays once
        // unless "AniLoop" is true.
        if (!animation.empty()) skeleton->playAnimation(animation, custom.getBool("AniLoop", false), 0);
        node = skeleton;
        break;
    }
    case JsonNodeType::ScrollView:
    case JsonNodeType::ListView:
    case JsonNodeType::PageView: {
        // Only 1 means vertical; an absent direction or any other number is horizontal.
        const bool horizontal = options.getInt("direction", 2) != 1;
        auto* scroll =
            dynamic_cast<QXScrollLayer*>(createJsonNodeByType(name, type, std::string(), std::string(), horizontal));
        if (!scroll) {
            qxLog("readJsonNodeOptions", "cannot make scroll layer " + name);
            return nullptr;
        }
        // Set before the children are read, because their positions are shifted by this size and
        // the anchor.
        scroll->setContentSize(size);
        if (options.getBool("editorClipAble", false)) scroll->setClipEnabled(true);
        scroll->pageMode = type == JsonNodeType::PageView;
        node = scroll;
        break;
    }
    default:
        break;
    }
    // Still null when the widget named a skeleton or scroll kind but its options name one that is
    // not made in the switch.
    if (!node) return nullptr;

    // readJsonNode reads this value back when it adds the node to its parent.
    node->setLocalZOrder(options.getInt("ZOrder", 0));
    // Still relative to the parent's anchor point; the parent is not attached yet, so readJsonNode
    // adds the shift later.
    node->setPosition(options.getFloat("x", 0), options.getFloat("y", 0));
    node->setScaleX(options.getFloat("scaleX", 1));
    node->setScaleY(options.getFloat("scaleY", 1));
    const ze::Vec2 anchor(options.getFloat("anchorPointX", 0.5f), options.getFloat("anchorPointY", 0.5f));
    node->setAnchorPoint(anchor);
    // A panel is placed by its anchor point, as its children are.
    if (type == JsonNodeType::Layer && anchor != ze::Vec2(0, 0)) node->setIgnoreAnchorPointForPosition(false);
    node->setRotation(options.getFloat("rotation", 0));
    node->setTag(options.getInt("tag", 0));
    node->setVisible(options.getBool("visible", true));
    // The static cast holds because a node of this kind was made in the switch above, and a root
    // marked as a skeleton had its kind changed before it.
    if (type == JsonNodeType::Skeleton && !ignoreSize)
        static_cast<QXSkeletonAnimation*>(node)->setTouchAbleSize(size);
    if (QXBase* base = QXBase::convertToQXBase(node)) base->saveCurrentProperties();
    // The document is not an entry in its own registry and keeps its name, so an animation cannot
    // reach it through its root widget's name.
    if (node != this) {
        node->setName(name);
        registerSubNode(name, node);
    }
    return node;
}

// --- Animations -----------------------------------------------------------------------------------------

void QXLayerJson1x::readAllJsonAnimation(const ze::JsonValue& animation) {
    ze::JsonValue list = animation.member("actionlist");
    for (int i = 0; i < list.size(); ++i) readJsonAnimation(list.at(i));
}

void QXLayerJson1x::readJsonAnimation(const ze::JsonValue& entry) {
    const char* name = entry.getString("name", nullptr);
    ze::JsonValue nodes = entry.member("actionnodelist");
    // An animation without a name could not be looked up, and one without nodes has nothing to
    // run.
    if (!name || nodes.size() == 0) return;
    const bool loop = entry.getBool("loop", false);
    const float unitTime = entry.getFloat("unittime", 0.1f);
    QXJsonAnimation* animation = QXJsonAnimation::create(loop);
    if (!animation) return;
    float duration = 0;
    for (int i = 0; i < nodes.size(); ++i) {
        ze::JsonValue nodeEntry = nodes.at(i);
        // With duplicate names the first registered node takes the action. Entries for names not
        // in the registry are skipped and the rest of the animation is kept.
        ze::Node* node = getSubNode(nodeEntry.getString("name", ""));
        if (!node) continue;
        // duration is carried through the calls and only ever raised, so it ends as the longest of
        // the node actions.
        if (ze::Action* action = readJsonNodeAnimation(node, nodeEntry, loop, unitTime, duration))
            animation->addNodeAction(node, action);
    }
    animation->setDuration(duration);
    // A later entry of the same name replaces the earlier one.
    animations_[name] = animation;
}

// Turns key frames into a sequence of steps, each lasting from the previous frame id to its own.
// With ids 0, 10 and 25 and a unit time of 0.1 the steps last 0, 1 and 1.5 seconds, and the end is
// 2.5.
ze::Action* QXLayerJson1x::readJsonNodeAnimation(ze::Node* node, const ze::JsonValue& entry, bool loop,
                                                 float unitTime, float& duration) {
    ze::JsonValue frames = entry.member("actionframelist");
    if (frames.size() == 0) return nullptr;
    std::vector<ze::FiniteTimeAction*> steps;
    // Counting starts at 0, so a first frame with id 10 is reached by a tween from the node's
    // state at play time, not by a jump.
    int previous = 0;
    for (int i = 0; i < frames.size(); ++i) {
        ze::JsonValue frame = frames.at(i);
        const int frameId = frame.getInt("frameid", 0);
        if (ze::ActionInterval* step =
                readJsonNodeAnimationFrame(node, frame, static_cast<float>(frameId - previous) * unitTime))
            steps.push_back(step);
        previous = frameId;
    }
    if (steps.empty()) return nullptr;
    ze::ActionInterval* sequence = ze::Sequence::create(steps);
    if (!sequence) return nullptr;
    ze::Action* action = loop ? static_cast<ze::Action*>(ze::RepeatForever::create(sequence)) : sequence;
    if (!action) return nullptr;
    // The tag goes on the outermost action, the one that is cloned and run on the node.
    action->setTag(entry.getInt("ActionTag", 0));
    const float end = static_cast<float>(previous) * unitTime;
    // For a looping animation this is the length of one pass.
    if (end > duration) duration = end;
    return action;
}

ze::ActionInterval* QXLayerJson1x::readJsonNodeAnimationFrame(ze::Node* node, const ze::JsonValue& frame,
                                                              float stepDuration) {
    // A frame id lower than the one before gives a negative span; the step then takes no time.
    if (stepDuration < 0) stepDuration = 0;
    // The node already has its parent, since animations are read after the whole tree. The shift
    // is worked out once here, so a later change of the parent's size or anchor does not move the
    // key frames.
    const ze::Vec2 position =
        ze::Vec2(frame.getFloat("positionx", 0), frame.getFloat("positiony", 0)) + anchorShiftOf(node->getParent());
    // Each of the four is eased on its own: curves that overshoot (back out)
    // must reach the moves, which a composite would cut at its end.
    const int tween = frame.getInt("tweenType", 0);
    // The four run side by side for the same time. Members missing from a frame take fixed
    // defaults (position and rotation 0, scale 1, opacity 255), not the values of the frame
    // before.
    return ze::Spawn::create(
        eased(ze::MoveTo::create(stepDuration, position), tween),
        eased(ze::RotateTo::create(stepDuration, frame.getFloat("rotation", 0)), tween),
        eased(ze::ScaleTo::create(stepDuration, frame.getFloat("scalex", 1), frame.getFloat("scaley", 1)), tween),
        eased(ze::FadeTo::create(stepDuration, byteOf(frame.getInt("opacity", 255))), tween));
}

QXJsonAnimation* QXLayerJson1x::getJsonAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second.get();
}

// Looping was fixed when the document was read, so the loop argument has no effect here, and
// neither do target and callback. An unknown name does nothing.
QXActionTimeline* QXLayerJson1x::playAnimation(const std::string& name, bool stopFirst, bool, ze::Node*,
                                               const QXTimelineStartCallback&) {
    if (QXJsonAnimation* animation = getJsonAnimation(name)) animation->playAnimation(stopFirst);
    return nullptr;
}

QXActionTimeline* QXLayerJson1x::playAllAnimation(bool stopFirst, bool loop, ze::Node* target,
                                                  const QXTimelineStartCallback& callback) {
    // With stopFirst, animations that share a node cut each other off: the one started last in the
    // map's order keeps it.
    for (auto& entry : animations_) entry.second->playAnimation(stopFirst);
    return nullptr;
}

void QXLayerJson1x::stopAnimation(const std::string& name) {
    if (QXJsonAnimation* animation = getJsonAnimation(name)) animation->stopAnimation();
}

// Also run at the start of initFromJson, before the list is cleared.
void QXLayerJson1x::stopAllAnimation() {
    for (auto& entry : animations_) entry.second->stopAnimation();
}

// The length of one pass in seconds, also for a looping animation.
float QXLayerJson1x::getAnimationDuration(const std::string& name) {
    QXJsonAnimation* animation = getJsonAnimation(name);
    return animation ? animation->getDuration() : 0.0f;
}

bool QXLayerJson1x::isAnimationLoop(const std::string& name) const {
    QXJsonAnimation* animation = getJsonAnimation(name);
    return animation && animation->isLoop();
}

bool QXLayerJson1x::isAnimationPlaying(const std::string& name) const {
    QXJsonAnimation* animation = getJsonAnimation(name);
    return animation && animation->isAnimationPlaying();
}

// --- Preload scan ---------------------------------------------------------------------------------------

void QXLayerJson1x::parseJsonPreloadRoot(PreloadJsonResourceInfo* info, const ze::JsonValue& root) {
    // The scan works on the JSON alone and makes no document, so it needs no instance.
    QXLayerJsonPreload::scanLayout1Root(info, root);
}

void QXLayerJson1x::parseJsonPreloadNode(const ze::JsonValue& widget, PreloadJsonResourceInfo* info,
                                         bool spriteFrameMode) {
    QXLayerJsonPreload::scanLayout1Widget(widget, info, spriteFrameMode);
}
