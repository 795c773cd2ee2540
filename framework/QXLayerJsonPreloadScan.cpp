// QXLayerJsonPreload: the worker-side scans of a parsed scene document in
// either layout, which list the images, skeletons and nested documents it
// needs. The documents' readers answer them under their own names
// (QXLayerJson1x::parseJsonPreloadRoot, QXLayerJson2x::parseJsonPreloadRoot).
#include <string>

#include "framework/QXLayerJsonParse.h"
#include "framework/QXLayerJsonPreload.h"
#include "framework/QXUtils.h"

namespace {
using Parse = QXLayerJsonParse;
}

// --- Layout 1 ---------------------------------------------------------------------------------

void QXLayerJsonPreload::scanLayout1Root(PreloadJsonResourceInfo* info, const ze::JsonValue& root) {
    // Sheet mode needs both arrays non-empty and of equal length. Two sheets with two images
    // qualify; two sheets with one image do not, and then each widget's own image is listed
    // instead.
    ze::JsonValue sheets = root.member("textures");
    ze::JsonValue images = root.member("texturesPng");
    const bool sheetMode = sheets.size() > 0 && sheets.size() == images.size();
    if (sheetMode) {
        const std::string folder = QXUtils::getFilePath(info->owner ? info->owner->documentPath : std::string());
        for (int i = 0; i < images.size(); ++i) info->addImage(folder + images.at(i).asString(""));
    }
    // The tree is walked in sheet mode too: the flag only silences the widgets' images, while
    // skeletons are still collected.
    scanLayout1Widget(root.member("widgetTree"), info, sheetMode);
}

void QXLayerJsonPreload::scanLayout1Widget(const ze::JsonValue& widget, PreloadJsonResourceInfo* info,
                                           bool spriteFrameMode) {
    Parse::NodeDepthScope depth;
    // Leaves out this widget and everything below it; its siblings and the lists gathered so far
    // are unaffected.
    if (depth.tooDeep()) return;
    ze::JsonValue options = widget.member("options");
    switch (Parse::getLayout1NodeType(widget)) {
    case JsonNodeType::Sprite:
        if (!spriteFrameMode) info->addImage(Parse::getJsonOptionsPath(options, "fileNameData"));
        break;
    case JsonNodeType::BMFontLabel:
        // The page image is taken to sit beside the font under the same name, so "ui/num.fnt" asks
        // for "ui/num.png". A font with differently named pages gets no preload, because addImage
        // drops paths that do not exist.
        if (!spriteFrameMode)
            info->addImage(
                QXUtils::replace(Parse::getJsonOptionsPath(options, "fileNameData").c_str(), ".fnt", ".png"));
        break;
    case JsonNodeType::Button:
        if (!spriteFrameMode) {
            info->addImage(Parse::getJsonOptionsPath(options, "normalData"));
            info->addImage(Parse::getJsonOptionsPath(options, "pressedData"));
            info->addImage(Parse::getJsonOptionsPath(options, "disabledData"));
        }
        break;
    case JsonNodeType::Skeleton: {
        const char* custom = options.getString("customProperty", nullptr);
        // The property is a string that holds JSON of its own, so it is parsed separately. Leaving
        // here, or when that parse fails, only ends the switch: the skeleton is skipped but the
        // widget's children are still scanned.
        if (!custom || !*custom) break;
        auto property = ze::JsonDocument::parse(custom, nullptr, "customProperty");
        if (!property) break;
        const std::string jsonFile = property->root().getString("JsonFile", "");
        const std::string atlasFile = property->root().getString("AtlasFile", "");
        // Both names are required, since a skeleton is queued together with its atlas. emplace
        // keeps the first pair for a skeleton file, so a later widget naming the same skeleton
        // with another atlas adds that atlas's pages but does not change the pair.
        if (!jsonFile.empty() && !atlasFile.empty()) {
            parseAtlasFile(atlasFile, info);
            info->skeletons.emplace(jsonFile, atlasFile);
        }
        break;
    }
    default:
        break;
    }
    ze::JsonValue children = widget.member("children");
    for (int i = 0; i < children.size(); ++i) scanLayout1Widget(children.at(i), info, spriteFrameMode);
}

// --- Layout 2 ---------------------------------------------------------------------------------

void QXLayerJsonPreload::scanLayout2Root(PreloadJsonResourceInfo* info, const ze::JsonValue& root) {
    ze::JsonValue body = root.member("Content").member("Content");
    scanLayout2Node(body.member("ObjectData"), info);
    // Timelines are scanned apart from the nodes because a picture that only appears during an
    // animation need not be named by any node.
    scanLayout2Timelines(body.member("Animation").member("Timelines"), info);
}

void QXLayerJsonPreload::scanLayout2FilePath(const ze::JsonValue& object, const char* key,
                                             PreloadJsonResourceInfo* info) {
    info->addImage(Parse::parseJsonFilePath(object.member(key)));
}

void QXLayerJsonPreload::scanLayout2Node(const ze::JsonValue& object, PreloadJsonResourceInfo* info) {
    Parse::NodeDepthScope depth;
    if (depth.tooDeep()) return;
    const JsonNodeType type = Parse::getLayout2NodeType(object);
    // Returns instead of breaking, so the children of a skipped sprite or skeleton are skipped as
    // well. Other node types are scanned whatever these two flags say.
    if ((type == JsonNodeType::Sprite || type == JsonNodeType::Skeleton) &&
        (object.getBool("EditorOnly", false) || object.getBool("LayoutOnly", false)))
        return;
    switch (type) {
    case JsonNodeType::Layer:
    case JsonNodeType::Sprite:
    case JsonNodeType::ImageView:
        scanLayout2FilePath(object, "FileData", info);
        break;
    case JsonNodeType::Button:
        // All three states are listed, so the first press or disabling finds its picture loaded.
        scanLayout2FilePath(object, "NormalFileData", info);
        scanLayout2FilePath(object, "PressedFileData", info);
        scanLayout2FilePath(object, "DisabledFileData", info);
        break;
    case JsonNodeType::Skeleton: {
        const std::string file = Parse::parseJsonFilePath(object.member("JsonFile"));
        if (!file.empty()) {
            // This layout names no atlas, so its path is derived from the skeleton's: "hero.json"
            // leads to "hero.atlas".
            const std::string atlas = QXUtils::replace(file.c_str(), ".json", ".atlas");
            parseAtlasFile(atlas, info);
            info->skeletons.emplace(file, atlas);
        }
        break;
    }
    case JsonNodeType::BMFontLabel:
        info->addImage(QXUtils::replace(Parse::parseJsonFilePath(object.member("LabelBMFontFile_CNB")).c_str(),
                                        ".fnt", ".png"));
        break;
    case JsonNodeType::LayerJson: {
        const std::string file = Parse::parseJsonFilePath(object.member("FileData"));
        // Only the name is recorded; the nested file is not opened during this scan. The set folds
        // repeats, so a document placed five times is listed once.
        if (!file.empty()) info->nestedDocuments.insert(file);
        break;
    }
    default:
        break;
    }
    ze::JsonValue children = object.member("Children");
    for (int i = 0; i < children.size(); ++i) scanLayout2Node(children.at(i), info);
}

void QXLayerJsonPreload::scanLayout2Timelines(const ze::JsonValue& timelines, PreloadJsonResourceInfo* info) {
    for (int i = 0; i < timelines.size(); ++i) {
        ze::JsonValue timeline = timelines.at(i);
        // Other properties are passed over, since only this one has frames that switch the
        // picture.
        if (std::string(timeline.getString("Property", "")) != "FileData") continue;
        ze::JsonValue frames = timeline.member("Frames");
        // Twelve frames add at most twelve images: repeated pictures fold together in the set and
        // missing files are dropped.
        for (int k = 0; k < frames.size(); ++k) scanLayout2FilePath(frames.at(k), "TextureFile", info);
    }
}
