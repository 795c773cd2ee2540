// QXLayerJson2x: reading a layout-2 document into nodes, and playing its
// timeline.
#include "framework/QXLayerJson2x.h"

#include <new>
#include <type_traits>

#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/TMXTiledMap.h"
#include "framework/QXActionTimeline.h"
#include "framework/QXButton.h"
#include "framework/QXCast.h"
#include "framework/QXLayerJsonPreload.h"
#include "framework/QXLog.h"
#include "framework/QXScrollLayer.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "framework/QXUtils.h"

namespace {

// Colours and alphas are taken modulo 256.
uint8_t byteOf(int value) { return static_cast<uint8_t>(static_cast<unsigned>(value) & 0xffu); }

// Kinds whose node is made by their option reader rather than before it.
bool madeByReader(JsonNodeType type) {
    // createAndReadJsonNode passes these kinds on with a null node. Their option readers call
    // createJsonNodeByType themselves once they know the file or scroll direction. A kind listed
    // here without such a reader would stay null and its entry would be dropped.
    switch (type) {
    case JsonNodeType::Skeleton:
    case JsonNodeType::Particle:
    case JsonNodeType::TileMap:
    case JsonNodeType::ScrollView:
    case JsonNodeType::ListView:
    case JsonNodeType::PageView:
        return true;
    default:
        return false;
    }
}

// A sprite or image view set up once, from its picture, autoreleased; loaded
// tells whether the picture loaded. One that does not load is left as the
// empty node: a plain sprite is made empty, an image view keeps the empty inner
// sprite its failed set-up gives it.
template <class T>
T* makeWithPicture(const std::string& file, bool& loaded) {
    auto* node = new (std::nothrow) T();
    if (!node) return nullptr;
    loaded = node->initWithFile(file, true);
    // The init() call in this condition does real work: it runs for a plain sprite whose picture
    // failed and turns it into an empty sprite. If that fails too, the node is not yet
    // autoreleased, so the release below gives up the one reference held here.
    if (!loaded && std::is_same<T, QXSprite>::value && !node->init()) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

// The plain node that takes a "LayoutOnly" entry's place.
ze::Node* layoutOnlyNode() {
    ze::Node* node = ze::Node::create();
    if (node) {
        // This node does not come from createJsonNodeByType, so the cascades set there are
        // repeated here. Without them the entry's colour and alpha would not pass down to its
        // children.
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
    }
    return node;
}

} // namespace

QXLayerJson2x::QXLayerJson2x() = default;
QXLayerJson2x::~QXLayerJson2x() = default;

bool QXLayerJson2x::init() { return QXLayerJson::init(); }

QXLayerJson2x* QXLayerJson2x::create(const std::string& path) {
    return createFromFile<QXLayerJson2x>(path, "QXLayerJson2x::create");
}

bool QXLayerJson2x::initFromJson(const ze::JsonValue& root, const std::string& path) {
    if (!QXLayer::init()) return false;
    // A document may be read again into the same object. Clones still running from the earlier
    // read are stopped before the timeline they came from is let go.
    stopAllAnimation();
    // Cleared before the base reads the document, so a failed read leaves no old timeline behind
    // and the play methods answer null.
    timeline_ = nullptr;
    if (!QXLayerJson::initFromJson(root, path)) return false;
    ze::JsonValue body = root.member("Content").member("Content");
    // The root entry is read into this document rather than into a new node, so its children
    // become direct children of the layer.
    readJsonNode(body.member("ObjectData"), this);
    QXActionTimeline* timeline = QXActionTimeline::createActionTimeline(body);
    // A body that yields no timeline is not a failure: the nodes stay usable, getAnimationDuration
    // gives 0 and the play methods return null.
    if (timeline) {
        timeline->setTag(QX_TAG_JSON_TIMELINE);
        timeline_ = timeline;
        // The timeline gets the document after the whole tree has been read, because the nodes do
        // not exist any earlier.
        timeline->gotoFrame(this);
    }
    return true;
}

// --- The node factory ------------------------------------------------------------------------

ze::Node* QXLayerJson2x::createJsonNodeByType(const std::string& name, JsonNodeType type,
                                              const std::string& firstFile, const std::string& secondFile,
                                              bool horizontal) {
    ze::Node* node = nullptr;
    bool loaded = false;
    switch (type) {
    case JsonNodeType::Sprite:
        // Without a picture the base factory makes the sprite and madeWithPicture_ stays unset, so
        // the sprite reader takes its slower path.
        if (firstFile.empty()) {
            node = QXLayerJson::createJsonNodeByType(name, type, firstFile, secondFile, horizontal);
            break;
        }
        node = makeWithPicture<QXSprite>(firstFile, loaded);
        // All three assignments hang on the if through the comma operator. Together they tell
        // readJsonNodeOptionsSprite that this node's picture was already tried, so it is not
        // loaded a second time, and whether to log a failure.
        if (node) madeWithPicture_ = node, picture_ = firstFile, pictureLoaded_ = loaded;
        break;
    case JsonNodeType::ImageView:
        if (firstFile.empty()) {
            node = QXSpriteImageView::create();
            break;
        }
        node = makeWithPicture<QXSpriteImageView>(firstFile, loaded);
        if (node) madeWithPicture_ = node, picture_ = firstFile, pictureLoaded_ = loaded;
        break;
    case JsonNodeType::Particle:
        node = ze::ParticleSystem::create(firstFile);
        break;
    case JsonNodeType::LayerJson: {
        // The nested document is made empty here. Its file is read later by
        // readJsonNodeOptionsLayerJson.
        auto* nested = new (std::nothrow) QXLayerJson2x();
        if (nested && nested->init()) {
            nested->autorelease();
            node = nested;
        } else if (nested) {
            // After a failed init the object was not autoreleased, so it has to be released by
            // hand.
            nested->release();
        }
        break;
    }
    case JsonNodeType::TileMap:
        node = ze::TMXTiledMap::create(firstFile);
        break;
    default:
        node = QXLayerJson::createJsonNodeByType(name, type, firstFile, secondFile, horizontal);
        break;
    }
    // Applies to nodes from the base factory as well, so colour and opacity pass down the tree
    // whichever branch made the node.
    if (node) {
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
    }
    return node;
}

// --- Reading nodes ------------------------------------------------------------------------------

ze::Node* QXLayerJson2x::createAndReadJsonNode(const ze::JsonValue& object, JsonNodeType& type) {
    // The kind goes back to the caller as well: readJsonNode uses it to pick out the children that
    // need their scroll set-up.
    type = getJsonNodeType(object);
    if (type == JsonNodeType::Unknown) return nullptr;
    // Children are read through this same method, so the scope has to live until the return to
    // count the nesting. An entry that lies too deep is dropped with its subtree, while its
    // siblings are still read.
    NodeDepthScope depth;
    if (depth.tooDeep()) return nullptr;
    const std::string name = object.getString("Name", "");
    ze::Node* node = nullptr;
    if (!madeByReader(type)) {
        // A sprite or image view is made from its picture, unless its entry is
        // dropped or replaced.
        std::string picture;
        if (type == JsonNodeType::Sprite || type == JsonNodeType::ImageView) {
            picture = parseJsonFilePath(object.member("FileData"));
            // A dropped or replaced entry needs no picture, so clearing the path saves the load.
            // The empty sprite made instead reaches the sprite reader, which then returns null or
            // the plain node.
            if (!picture.empty() && (object.getBool("EditorOnly", false) || object.getBool("LayoutOnly", false)))
                picture.clear();
        }
        // A mark left from an earlier entry could otherwise match a new node and make the sprite
        // reader skip its picture.
        madeWithPicture_ = nullptr;
        node = createJsonNodeByType(name, type, picture, std::string(), false);
        if (!node) {
            qxLog("createAndReadJsonNode", "cannot make node " + name);
            return nullptr;
        }
    }
    // Options are read before children, so the sprite reader uses up the mark before a child's
    // creation overwrites it. When this returns, the whole subtree is built, so
    // readJsonNodeCompleted is called for children before their parent.
    node = readJsonNode(object, node, type, name);
    // Covers nodes whose reader did not use up the mark, so it does not outlive this entry.
    madeWithPicture_ = nullptr;
    if (node) readJsonNodeCompleted(name, node);
    return node;
}

ze::Node* QXLayerJson2x::readJsonNode(const ze::JsonValue& object, ze::Node* node) {
    const JsonNodeType type = getJsonNodeType(object);
    // An unknown kind leaves the given node's own options untouched, so its name is not needed,
    // but its children are still read into it. createAndReadJsonNode differs here: it drops an
    // unknown entry together with its children.
    if (type == JsonNodeType::Unknown) return readJsonNode(object, node, type, std::string());
    return readJsonNode(object, node, type, object.getString("Name", ""));
}

ze::Node* QXLayerJson2x::readJsonNode(const ze::JsonValue& object, ze::Node* node, JsonNodeType type,
                                      const std::string& name) {
    // The reader may hand back a different node than it was given, or null to drop the entry, in
    // which case its children are not read either. It may also change the type to Unknown, which
    // the last step below then sees.
    node = readJsonNodeOptions(object, node, type, name);
    if (!node) return nullptr;
    ze::JsonValue children = object.member("Children");
    // Makes room on top of the children already there. The count is an upper bound, since entries
    // that yield no node are skipped.
    if (children.size() > 0) node->reserveChildren(node->getChildrenCount() + static_cast<size_t>(children.size()));
    int z = 0;
    for (int i = 0; i < children.size(); ++i) {
        // The next entry's memory comes in while this one is read.
        if (i + 1 < children.size()) children.at(i + 1).prefetch();
        JsonNodeType childType = JsonNodeType::Unknown;
        ze::Node* child = createAndReadJsonNode(children.at(i), childType);
        if (!child) continue;
        // The z-order grows by 10 per child actually made. With three entries of which the second
        // is dropped, the others get 10 and 20, so document order is kept with room for nodes in
        // between.
        z += 10;
        node->addChild(child, z);
        // Saved once the child has all its options and its parent, so the stored state is the one
        // the document describes.
        if (QXBase* base = QXBase::convertToQXBase(child)) base->saveCurrentProperties();
        if (childType == JsonNodeType::ScrollView || childType == JsonNodeType::ListView ||
            childType == JsonNodeType::PageView) {
            // The scroll layer's own children were attached while the child was being read, so
            // they are all present for this set-up. The clip flag is the one the layer reader
            // left.
            if (auto* scroll = dynamic_cast<QXScrollLayer*>(child)) scroll->initWithSubNodes(scroll->isClipAreaEnabled());
        }
    }
    lowerVerticalListItems(node, type);
    return node;
}

ze::Node* QXLayerJson2x::readJsonNodeOptions(const ze::JsonValue& object, ze::Node* node, JsonNodeType& type) {
    type = getJsonNodeType(object);
    if (type == JsonNodeType::Unknown) return node;
    return readJsonNodeOptions(object, node, type, object.getString("Name", ""));
}

ze::Node* QXLayerJson2x::readJsonNodeOptions(const ze::JsonValue& object, ze::Node* node, JsonNodeType& type,
                                             const std::string& name) {
    if (type == JsonNodeType::Unknown) return node;
    // The document itself keeps being the document whatever its root kind.
    if (node == this && madeByReader(type)) {
        // The reader for such a kind would make a new node and leave the document behind.
        // Returning here also skips the name and the general options, so a root of this kind takes
        // just its children, and Unknown keeps later steps from treating it as a scroll kind.
        type = JsonNodeType::Unknown;
        return node;
    }
    // Readers that take the node may return another one, such as the plain node for "LayoutOnly".
    // The rest of this method therefore works on the result and not on the node passed in.
    switch (type) {
    case JsonNodeType::Layer:
        node = readJsonNodeOptionsLayer(object, node);
        break;
    case JsonNodeType::Sprite:
        node = readJsonNodeOptionsSprite(object, node);
        break;
    case JsonNodeType::ImageView:
        node = readJsonNodeOptionsImageView(object, node);
        break;
    case JsonNodeType::Button:
        node = readJsonNodeOptionsButton(object, node);
        break;
    case JsonNodeType::Label:
        node = readJsonNodeOptionsLabel(object, node);
        break;
    case JsonNodeType::BMFontLabel:
        node = readJsonNodeOptionsBMFont(object, node);
        break;
    case JsonNodeType::LayerJson:
        node = readJsonNodeOptionsLayerJson(object, node);
        break;
    case JsonNodeType::Skeleton:
        node = readJsonNodeOptionsSpine(object, name);
        break;
    case JsonNodeType::Particle:
        node = readJsonNodeOptionsParticle(object, name);
        break;
    case JsonNodeType::TileMap:
        node = readJsonNodeOptionsTMXTiledMap(object, name);
        break;
    case JsonNodeType::ScrollView:
    case JsonNodeType::ListView:
    case JsonNodeType::PageView:
        node = readJsonNodeOptionsScrollLayer(object, name, type);
        break;
    // Kinds without a reader of their own still get the name and the general options below.
    default:
        break;
    }
    if (!node) return nullptr;
    node->setName(name);
    node = readJsonNodeOptionsGeneral(object, node, type);
    // The document is not listed among its own sub-nodes, so looking up the root's name does not
    // lead back to it.
    if (node && node != this) registerSubNode(name, node);
    return node;
}

// --- Option readers -----------------------------------------------------------------------------

ze::Node* QXLayerJson2x::readJsonNodeOptionsGeneral(const ze::JsonValue& object, ze::Node* node,
                                                    JsonNodeType type) {
    node->setTag(object.getInt("Tag", -1));
    ze::Vec2 anchor = parseJsonAnchorPoint(object.member("AnchorPoint"));
    node->setAnchorPoint(anchor);
    // An engine layer places itself by its corner unless told otherwise.
    if (type == JsonNodeType::Layer && anchor != ze::Vec2(0, 0)) node->setIgnoreAnchorPointForPosition(false);
    node->setPosition(parseJsonPosition(object.member("Position")));
    ze::Vec2 scale = parseJsonScale(object.member("Scale"));
    node->setScaleX(scale.x);
    node->setScaleY(scale.y);
    node->setRotation(Json_getFloatRound2(object, "Rotation", 0));
    // The skews are set after the rotation and so take its place.
    node->setRotationSkewX(Json_getFloatRound2(object, "RotationSkewX", 0));
    node->setRotationSkewY(Json_getFloatRound2(object, "RotationSkewY", 0));
    // The label reader has already used "CColor" as the text colour, so it is not applied again as
    // the node's colour. Bitmap-font labels do take it here.
    if (type != JsonNodeType::Label) node->setColor(parseJsonColor(object.member("CColor")));
    node->setVisible(object.getBool("VisibleForFrame", true));
    // A missing alpha means opaque. Values outside 0 to 255 wrap instead of being clamped: 300
    // becomes 44, and -1 becomes 255.
    node->setOpacity(byteOf(object.getInt("Alpha", 255)));
    if (QXBase* base = QXBase::convertToQXBase(node)) {
        base->setUserString(object.getString("UserData", ""));
        base->setAnimationActionTag(object.getInt("ActionTag", 0));
        // The presence of the key is what makes the node clickable; its value is not read here.
        if (object.hasMember("CallBackName")) {
            base->setTouchSwallowsTouches(true);
            base->setClickAble(true);
            base->noClickMoveEffect();
            // The kind's reader has already applied size and picture, so the touch rectangle
            // covers the node's final content size, starting at its own corner.
            const ze::Size& size = node->getContentSize();
            base->setCustomizeTouchRect(ze::Rect(0, 0, size.width, size.height), true);
        }
    }
    return node;
}

ze::Node* QXLayerJson2x::readJsonNodeOptionsLayer(const ze::JsonValue& object, ze::Node* node) {
    // Also called for scroll layers, by readJsonNodeOptionsScrollLayer. A node that is not a
    // QXLayer is returned unchanged.
    auto* layer = qxCast<QXLayer>(node);
    if (!layer) return node;
    bool hasSize = false;
    ze::Size size = parseJsonSize(object.member("Size"), &hasSize);
    if (hasSize) layer->setContentSize(size);
    // Taken after the document's size is applied, because the clip area, the centre and the
    // backgrounds all depend on it. Without a "Size" this is the size the layer already had.
    const ze::Size& layerSize = layer->getContentSize();
    if (object.getBool("ClipAble", false))
        layer->setClipArea(ze::Rect(0, 0, layerSize.width, layerSize.height), false);

    const ze::Vec2 centre(layerSize.width * 0.5f, layerSize.height * 0.5f);
    auto placeBackground = [&](ze::Node* background) {
        // A colour layer places itself by its corner by default. On a 200 by 100 layer the centre
        // is (100, 50), so without this the background would start there instead of covering the
        // layer.
        background->setIgnoreAnchorPointForPosition(false);
        background->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
        background->setPosition(centre);
        // Backgrounds go under the protected node, apart from the entries in "Children", so they
        // take no part in the children's z-order. A colour and an image may both be added, with
        // the same tag and z-order, the image second.
        layer->getProtectedNode()->addChild(background, 0, QX_TAG_JSON_BACKGROUND);
    };
    // 1 is a single colour and 2 a gradient; other values, including the default 0, give no colour
    // background. The alpha applies to the single colour and to both ends of the gradient.
    const int mode = object.getInt("ComboBoxIndex", 0);
    const uint8_t alpha = byteOf(object.getInt("BackColorAlpha", 255));
    if (mode == 1) {
        ze::Color3B color = parseJsonColor(object.member("SingleColor"));
        if (auto* background = ze::LayerColor::create(ze::Color4B(color, alpha), layerSize.width, layerSize.height))
            placeBackground(background);
    } else if (mode == 2) {
        ze::Color3B first = parseJsonColor(object.member("FirstColor"));
        ze::Color3B end = parseJsonColor(object.member("EndColor"));
        // The vector is stored in the same form as a scale, so the scale parser reads it.
        ze::Vec2 vector = parseJsonScale(object.member("ColorVector"));
        if (auto* background =
                ze::LayerGradient::create(ze::Color4B(first, alpha), ze::Color4B(end, alpha), vector)) {
            // Unlike the single colour, the gradient is created without a size, so it has to be
            // given the layer's.
            background->setContentSize(layerSize);
            placeBackground(background);
        }
    }
    // The image does not depend on the mode above and may be combined with a colour.
    const std::string image = parseJsonFilePath(object.member("FileData"));
    if (!image.empty()) {
        ze::Node* background = nullptr;
        if (object.getBool("Scale9Enable", false)) {
            ze::Rect insets(object.getFloat("Scale9OriginX", 0), object.getFloat("Scale9OriginY", 0),
                            object.getFloat("Scale9Width", 0), object.getFloat("Scale9Height", 0));
            if (auto* nine = ze::Scale9Sprite::create(image, ze::Rect(), insets)) {
                nine->setScale9Enabled(true);
                nine->setContentSize(layerSize);
                background = nine;
            }
        } else {
            // A plain image keeps its own size and is just centred; the nine-part one above is
            // sized to the layer.
            background = ze::Sprite::create(image);
        }
        if (background)
            placeBackground(background);
        else
            qxLog("readJsonNodeOptionsLayer", "cannot load background " + image);
    }
    return node;
}

ze::Node* QXLayerJson2x::readJsonNodeOptionsSprite(const ze::JsonValue& object, ze::Node* node) {
    auto* sprite = qxCast<QXSprite>(node);
    if (!sprite) return node;
    // The picture was loaded when the node was made, so a match skips the file.
    // createAndReadJsonNode leaves the picture empty for "EditorOnly" and "LayoutOnly" entries, so
    // those do not get here and need no check.
    if (sprite == madeWithPicture_) {
        // Already made from its picture, and neither dropped nor replaced.
        madeWithPicture_ = nullptr;
        if (!pictureLoaded_) qxLog("readJsonNodeOptionsSprite", "cannot load image " + picture_);
    } else {
        // Reached by nodes made without a picture, dropped and replaced entries among them.
        // Returning null drops the entry and its children, while the plain node keeps the children
        // in place without the image.
        if (object.getBool("EditorOnly", false)) return nullptr;
        if (object.getBool("LayoutOnly", false)) return layoutOnlyNode();
        const std::string image = parseJsonFilePath(object.member("FileData"));
        if (!image.empty() && !sprite->initWithFile(image, true))
            qxLog("readJsonNodeOptionsSprite", "cannot load image " + image);
    }
    // Set after the picture on both paths, so setting up the sprite cannot undo them.
    sprite->setFlippedX(object.getBool("FlipX", false));
    sprite->setFlippedY(object.getBool("FlipY", false));
    sprite->setBlendFunc(parseJsonBlendFunc(object.member("BlendFunc")));
    return sprite;
}

ze::Node* QXLayerJson2x::readJsonNodeOptionsImageView(const ze::JsonValue& object, ze::Node* node) {
    // Each reader builds on the simpler one: button on image view, image view on sprite. A dropped
    // or replaced entry comes back as something other than a view, fails the cast and is handed on
    // as it is.
    node = readJsonNodeOptionsSprite(object, node);
    auto* view = qxCast<QXSpriteImageView>(node);
    if (!view) return node;
    bool hasSize = false;
    ze::Size size = parseJsonSize(object.member("Size"), &hasSize);
    // Applied after the picture is loaded, so that the document's size replaces the picture's own.
    if (hasSize) view->setContentSize(size);
    if (object.getBool("Scale9Enable", false)) {
        view->setCapInsets(ze::Rect(object.getFloat("Scale9OriginX", 0), object.getFloat("Scale9OriginY", 0),
                                    object.getFloat("Scale9Width", 0), object.getFloat("Scale9Height", 0)));
        view->setScale9Enabled(true);
    }
    return view;
}

ze::Node* QXLayerJson2x::readJsonNodeOptionsButton(const ze::JsonValue& object, ze::Node* node) {
    node = readJsonNodeOptionsImageView(object, node);
    auto* button = qxCast<QXButton>(node);
    if (!button) return node;
    const std::string normal = parseJsonFilePath(object.member("NormalFileData"));
    if (!normal.empty()) {
        if (!button->initWithFile(normal, true))
            qxLog("readJsonNodeOptionsButton", "cannot load image " + normal);
        // The file name is kept even if the load failed.
        button->setNormalFileName(normal);
    }
    const std::string disabled = parseJsonFilePath(object.member("DisabledFileData"));
    if (!disabled.empty()) button->setDisabledFileName(disabled.c_str());
    const std::string pressed = parseJsonFilePath(object.member("PressedFileData"));
    if (!pressed.empty()) {
        button->setSelectedFileName(pressed.c_str());
        // A pressed image of its own replaces the press effect.
        if (!normal.empty() && pressed != normal) button->noClickMoveEffect();
    }
    const std::string text = object.getString("ButtonText", "");
    const std::string font = parseJsonFilePath(object.member("FontResource"));
    const ze::Color3B color = parseJsonColor(object.member("TextColor"));
    const int fontSize = object.getInt("FontSize", 14);
    // With a font file the title is set in one call; without one, the text goes in first, then its
    // size and colour.
    if (!font.empty()) {
        button->setTitle(text, font, static_cast<float>(fontSize), color);
    } else {
        button->setTitle(text.c_str());
        button->setTitleFontSize(static_cast<float>(fontSize));
        button->setTitleColor(color);
    }
    button->setEnabled(object.getBool("DisplayState", true), true);
    return button;
}

ze::Node* QXLayerJson2x::readJsonNodeOptionsParticle(const ze::JsonValue& object, const std::string& name) {
    const std::string file = parseJsonFilePath(object.member("FileData"));
    if (file.empty()) {
        qxLog("readJsonNodeOptionsParticle", "no particle file for " + name);
        return nullptr;
    }
    // Going through the factory gives the particles the same cascade settings as other nodes.
    ze::Node* node = createJsonNodeByType(name, JsonNodeType::Particle, file, std::string(), false);
    auto* particles = dynamic_cast<ze::ParticleSystem*>(node);
    // The cast gives null both when creation failed and when the node is of another kind, so this
    // one check covers both.
    if (!particles) {
        qxLog("readJsonNodeOptionsParticle", "cannot load particles " + file);
        return nullptr;
    }
    particles->setBlendFunc(parseJsonBlendFunc(object.member("BlendFunc")));
    return particles;
}

ze::Node* QXLayerJson2x::readJsonNodeOptionsSpine(const ze::JsonValue& object, const std::string& name) {
    // Checked before loading, so a dropped or replaced skeleton costs no file access.
    if (object.getBool("EditorOnly", false)) return nullptr;
    if (object.getBool("LayoutOnly", false)) return layoutOnlyNode();
    const std::string file = parseJsonFilePath(object.member("JsonFile"));
    ze::Node* node = nullptr;
    // The atlas path is derived from the skeleton's: hero.json goes with hero.atlas. An empty path
    // leaves the node null and ends in the log line below.
    if (!file.empty())
        node = createJsonNodeByType(name, JsonNodeType::Skeleton, file,
                                    QXUtils::replace(file.c_str(), ".json", ".atlas"), false);
    auto* skeleton = dynamic_cast<QXSkeletonAnimation*>(node);
    if (!skeleton) {
        qxLog("readJsonNodeOptionsSpine", "cannot make skeleton " + name + " from " + file);
        return nullptr;
    }
    const std::string skin = object.getString("Skin", "");
    // A missing skin is just logged; the skeleton is kept and its animation may still start.
    if (!skin.empty() && !skeleton->setSkin(skin))
        qxLog("readJsonNodeOptionsSpine", "no skin " + skin + " in " + file);
    const std::string animation = object.getString("Animation", "");
    // Both flags default to true, so an entry that merely names an animation starts it at once and
    // loops it.
    if (object.getBool("AutoPlay", true) && !animation.empty())
        skeleton->playAnimation(animation, object.getBool("Loop", true), 0);
    return skeleton;
}

ze::Node* QXLayerJson2x::readJsonNodeOptionsLabel(const ze::JsonValue& object, ze::Node* node) {
    auto* label = qxCast<ze::Label>(node);
    if (!label) return node;
    bool hasSize = false;
    ze::Size size = parseJsonSize(object.member("Size"), &hasSize);
    // The size is used as the text box only if the document marks it as custom; otherwise the
    // label's dimensions are left alone.
    if (object.getBool("IsCustomSize", false) && hasSize) label->setDimensions(size.width, size.height);
    label->setHorizontalAlignment(static_cast<ze::TextHAlignment>(parseJsonTextHAlignment(object)));
    label->setVerticalAlignment(static_cast<ze::TextVAlignment>(parseJsonTextVAlignment(object)));
    const float fontSize = static_cast<float>(object.getInt("FontSize", 14));
    const std::string font = parseJsonFilePath(object.member("FontResource"));
    // Outline and shadow are read only with a font file; a label with the system font ignores
    // those options. A font that fails to load is logged and the label is kept.
    if (!font.empty()) {
        label->setFontSize(fontSize);
        if (!label->setTTFFontFile(font)) qxLog("readJsonNodeOptionsLabel", "cannot load font " + font);
        if (object.getBool("OutlineEnabled", false))
            label->enableOutline(ze::Color4B(parseJsonColor(object.member("OutlineColor")), 255),
                                 object.getInt("OutlineSize", 2));
        if (object.getBool("ShadowEnabled", false))
            label->enableShadow(ze::Color4B(parseJsonColor(object.member("ShadowColor")), 255),
                                ze::Size(object.getFloat("ShadowOffsetX", 2), object.getFloat("ShadowOffsetY", -2)),
                                0);
    } else {
        label->setSystemFontName("");
        label->setFontSize(fontSize);
    }
    // The text colour is opaque. The entry's "Alpha" comes later, as the node's opacity in the
    // general options.
    label->setTextColor(ze::Color4B(parseJsonColor(object.member("CColor")), 255));
    // A missing key leaves the label's string as it is, while a present but empty one clears it.
    if (object.hasMember("LabelText")) label->setString(object.getString("LabelText", ""));
    return label;
}

ze::Node* QXLayerJson2x::readJsonNodeOptionsBMFont(const ze::JsonValue& object, ze::Node* node) {
    auto* label = qxCast<ze::Label>(node);
    if (!label) return node;
    const std::string file = parseJsonFilePath(object.member("LabelBMFontFile_CNB"));
    // Unlike a label with a font file, a bitmap-font label without a usable font is dropped along
    // with its children.
    if (file.empty()) {
        qxLog("readJsonNodeOptionsBMFont", "no bitmap font for " + std::string(object.getString("Name", "")));
        return nullptr;
    }
    if (!label->initWithBMFont(file, "", ze::TextHAlignment::LEFT, 0)) {
        qxLog("readJsonNodeOptionsBMFont", "cannot load bitmap font " + file);
        return nullptr;
    }
    if (object.hasMember("LabelText")) label->setString(object.getString("LabelText", ""));
    return label;
}

ze::Node* QXLayerJson2x::readJsonNodeOptionsScrollLayer(const ze::JsonValue& object, const std::string& name,
                                                        JsonNodeType type) {
    const char* key = type == JsonNodeType::ScrollView ? "ScrollDirectionType" : "DirectionType";
    // Anything but exactly "Vertical", a missing key included, means horizontal. The factory needs
    // the direction, which is why this kind is made here and not beforehand.
    const bool horizontal = std::string(object.getString(key, "")) != "Vertical";
    auto* scroll = dynamic_cast<QXScrollLayer*>(createJsonNodeByType(name, type, std::string(), std::string(), horizontal));
    if (!scroll) {
        qxLog("readJsonNodeOptionsScrollLayer", "cannot make scroll layer " + name);
        return nullptr;
    }
    // A scroll layer takes its size, clipping and background from the same options as a plain
    // layer.
    readJsonNodeOptionsLayer(object, scroll);
    // Comes after the layer reader, which is what puts a background under the protected node.
    if (scroll->hasProtectedNode()) scroll->lockLayerJsonBackground();
    scroll->pageMode = type == JsonNodeType::PageView;
    return scroll;
}

ze::Node* QXLayerJson2x::readJsonNodeOptionsTMXTiledMap(const ze::JsonValue& object, const std::string& name) {
    const std::string file = parseJsonFilePath(object.member("FileData"));
    if (file.empty()) {
        qxLog("readJsonNodeOptionsTMXTiledMap", "no tile map file for " + name);
        return nullptr;
    }
    ze::Node* node = createJsonNodeByType(name, JsonNodeType::TileMap, file, std::string(), false);
    if (!node) qxLog("readJsonNodeOptionsTMXTiledMap", "cannot load tile map " + file);
    return node;
}

ze::Node* QXLayerJson2x::readJsonNodeOptionsLayerJson(const ze::JsonValue& object, ze::Node* node) {
    auto* nested = dynamic_cast<QXLayerJson2x*>(node);
    if (!nested) return node;
    const std::string file = parseJsonFilePath(object.member("FileData"));
    // The nested document applies its own root options while loading. The entry's name, tag,
    // position and the like are set afterwards by readJsonNodeOptions, so they win. On failure the
    // empty document stays in the tree.
    if (!file.empty() && !nested->initFromJsonFile(file))
        qxLog("readJsonNodeOptionsLayerJson", "nested document stays empty: " + file);
    return node;
}

// --- Animations ---------------------------------------------------------------------------------

QXActionTimeline* QXLayerJson2x::getActionTimeline() { return timeline_.get(); }

float QXLayerJson2x::getAnimationDuration(const std::string& name) {
    return timeline_ ? timeline_->getAnimationDuration(name) : 0.0f;
}

// Stops tagged actions running on the document itself. A clone that was started on a separate
// target runs there and is not reached by this.
void QXLayerJson2x::stopAllAnimation() { stopAllActionsByTag(QX_TAG_JSON_TIMELINE); }

QXActionTimeline* QXLayerJson2x::playClone(const std::string& name, bool only, bool stopFirst, bool loop,
                                           ze::Node* target, const QXTimelineStartCallback& callback) {
    // Checked first, so a document without a timeline stops nothing, even with stopFirst.
    if (!timeline_) return nullptr;
    if (stopFirst) {
        stopAllAnimation();
        timeline_->stopAllNodeAction(this);
    }
    // A clone is played so that the document's own timeline stays whole: removing the other
    // animations or setting a target affects this one play.
    QXActionTimeline* clone = timeline_->clone();
    if (!clone) return nullptr;
    clone->setTag(QX_TAG_JSON_TIMELINE);
    if (only) clone->removeOtherAnimationTimeline(name);
    ze::Node* runner = this;
    if (target) {
        clone->setAnimationTarget(target);
        runner = target;
    }
    runner->runAction(clone);
    // The callback gets the clone when it is already running on its node but before play is
    // called, so it can set things up ahead of the first frame of the animation.
    if (callback) callback(clone);
    // An empty name plays everything, unless the caller asked for one animation only.
    // playAnimation with an empty name therefore acts like playAllAnimation, while
    // playAnimationOnly passes the empty name to play.
    if (name.empty() && !only)
        clone->playAll(loop);
    else
        clone->play(name, loop);
    return clone;
}

QXActionTimeline* QXLayerJson2x::playAllAnimation(bool stopFirst, bool loop, ze::Node* target,
                                                  const QXTimelineStartCallback& callback) {
    return playClone(std::string(), false, stopFirst, loop, target, callback);
}

QXActionTimeline* QXLayerJson2x::playAnimation(const std::string& name, bool stopFirst, bool loop, ze::Node* target,
                                               const QXTimelineStartCallback& callback) {
    // The clone keeps the document's other animations and just plays the named one;
    // playAnimationOnly strips them out.
    return playClone(name, false, stopFirst, loop, target, callback);
}

QXActionTimeline* QXLayerJson2x::playAnimationOnly(const std::string& name, bool stopFirst, bool loop,
                                                   ze::Node* target, const QXTimelineStartCallback& callback) {
    return playClone(name, true, stopFirst, loop, target, callback);
}

QXActionTimeline* QXLayerJson2x::playAnimationRelative(ze::Node* node, const std::string& name, bool stopNodeActions,
                                                       bool loop, const QXTimelineStartCallback& callback) {
    if (!timeline_ || !node) return nullptr;
    // This stops all actions on the node, not just timeline clones. What runs on the document
    // itself is left alone, unlike stopFirst in playClone.
    if (stopNodeActions) node->stopAllActions();
    QXActionTimeline* clone = timeline_->clone();
    if (!clone) return nullptr;
    clone->setTag(QX_TAG_JSON_TIMELINE);
    // With an empty name nothing is removed, since the whole timeline is played below.
    if (!name.empty()) clone->removeOtherAnimationTimeline(name);
    clone->setAnimationTarget(node);
    // Target and relative positions are set before the clone starts running on the node.
    clone->setPositionFrameRelative(node);
    node->runAction(clone);
    if (callback) callback(clone);
    if (name.empty())
        clone->playAll(loop);
    else
        clone->play(name, loop);
    return clone;
}

// --- Preload scan -------------------------------------------------------------------------------

void QXLayerJson2x::parseJsonPreloadRoot(PreloadJsonResourceInfo* info, const ze::JsonValue& root) {
    // This and the three methods below pass straight to QXLayerJsonPreload and touch no node. Mind
    // the argument order: info comes first here and last in the others.
    QXLayerJsonPreload::scanLayout2Root(info, root);
}

void QXLayerJson2x::parseJsonPreloadNode(const ze::JsonValue& object, PreloadJsonResourceInfo* info) {
    QXLayerJsonPreload::scanLayout2Node(object, info);
}

void QXLayerJson2x::parseJsonPreloadNodeAnimations(const ze::JsonValue& timelines, PreloadJsonResourceInfo* info) {
    QXLayerJsonPreload::scanLayout2Timelines(timelines, info);
}

void QXLayerJson2x::parseJsonPreloadNodeFilePath(const ze::JsonValue& object, const char* key,
                                                 PreloadJsonResourceInfo* info) {
    QXLayerJsonPreload::scanLayout2FilePath(object, key, info);
}
