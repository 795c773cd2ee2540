/*
 * Turns sprite sheet dictionaries into SpriteFrame objects and keeps them in one map by name. The
 * file overloads differ in how they settle the texture: taken from the metadata, named by the
 * caller, or handed in ready. They all end in addSpriteFramesWithDictionary, which validates the
 * sheet as a whole and then each entry separately, so one bad entry does not cost the others. The
 * map holds one counted reference per frame, and removeUnusedSpriteFrames relies on that count to
 * tell which frames nobody else holds.
 */
#include "engine/render/SpriteFrameCache.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/data/Plist.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace ze {
namespace {

// Looks for the file beside the plist first: "ui/main.plist" with "main.png" tries "main.png" in
// the directory of the resolved plist, or in "ui" when the plist does not resolve. If nothing
// exists there, the name goes back unchanged and the texture cache gets it as given. Empty and
// absolute names skip the search.
std::string siblingPath(const std::string& plist, const std::string& file) {
    if (file.empty() || FileUtils::isAbsolutePath(file)) return file;
    std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    std::string dir = FileUtils::directoryOf(full.empty() ? plist : full);
    std::string candidate = dir.empty() ? file : dir + "/" + file;
    if (FileUtils::getInstance()->isFileExist(candidate)) return candidate;
    return file;
}

std::string withPngExtension(const std::string& plist) {
    // A dot counts as an extension only after the last slash: "ui/main.plist" gives "ui/main.png",
    // while "v1.2/sheet" keeps its directory intact and gives "v1.2/sheet.png".
    size_t dot = plist.find_last_of('.');
    size_t slash = plist.find_last_of('/');
    std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? plist.substr(0, dot)
                                                                                                : plist;
    return base + ".png";
}

bool isMap(const Value& v) { return v.getType() == Value::Type::Map; }

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    // Made on first use and never deleted, so static destruction at exit does not release the
    // frames and their textures.
    static SpriteFrameCache* cache = new SpriteFrameCache();
    return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    // The plist has to be read before the image here, because the image's name may come from its
    // metadata.
    Value root = readPlistFile(plist);
    if (!isMap(root)) {
        ZE_ERROR("SpriteFrameCache: sheet \"%s\" does not read as a dictionary", plist.c_str());
        return false;
    }
    const ValueMap& dict = root.asValueMap();
    std::string textureFile;
    const Value& meta = valueForKey(dict, "metadata");
    if (isMap(meta)) {
        textureFile = valueForKey(meta.asValueMap(), "textureFileName").asString();
        if (textureFile.empty()) textureFile = valueForKey(meta.asValueMap(), "realTextureFileName").asString();
    }
    // The derived name already carries the plist's directory, so only a name from the metadata
    // needs siblingPath.
    textureFile = textureFile.empty() ? withPngExtension(plist) : siblingPath(plist, textureFile);
    Texture2D* texture = TextureCache::getInstance()->addImage(textureFile);
    if (!texture) {
        ZE_ERROR("SpriteFrameCache: sheet \"%s\": image \"%s\" cannot be loaded", plist.c_str(), textureFile.c_str());
        return false;
    }
    return addSpriteFramesWithDictionary(dict, texture, plist);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    Texture2D* texture = TextureCache::getInstance()->addImage(siblingPath(plist, textureFile));
    if (!texture) {
        ZE_ERROR("SpriteFrameCache: sheet \"%s\": image \"%s\" cannot be loaded", plist.c_str(), textureFile.c_str());
        return false;
    }
    return addSpriteFramesWithFile(plist, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    Value root = readPlistFile(plist);
    if (!isMap(root)) {
        ZE_ERROR("SpriteFrameCache: sheet \"%s\" does not read as a dictionary", plist.c_str());
        return false;
    }
    return addSpriteFramesWithDictionary(root.asValueMap(), texture, plist);
}

bool SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dict, Texture2D* texture,
                                                     const std::string& source) {
    // A null texture fails without a log line; the overloads that load an image themselves have
    // logged the failure before this point.
    if (!texture) return false;
    const Value& framesValue = valueForKey(dict, "frames");
    if (!isMap(framesValue)) {
        ZE_ERROR("SpriteFrameCache: sheet \"%s\" has no \"frames\" dictionary", source.c_str());
        return false;
    }
    // A missing metadata dictionary leaves format 0. The number only serves to refuse unknown
    // sheets: the key set is chosen for each entry by the keys it has, so an entry with "frame" is
    // read the same way under format 1 or 3.
    int format = 0;
    const Value& meta = valueForKey(dict, "metadata");
    if (isMap(meta)) format = valueForKey(meta.asValueMap(), "format").asInt();
    if (format < 0 || format > 3) {
        ZE_ERROR("SpriteFrameCache: sheet \"%s\" has the unknown format %d", source.c_str(), format);
        return false;
    }
    int added = 0, skipped = 0;
    for (const auto& kv : framesValue.asValueMap()) {
        if (!isMap(kv.second)) {
            ++skipped;
            continue;
        }
        const ValueMap& f = kv.second.asValueMap();
        auto has = [&f](const char* key) { return f.find(key) != f.end(); };
        Rect rect;
        Vec2 offset;
        Size original;
        bool rotated = false;
        // This branch is tested first, so an entry with both "x" and "width" is read as plain
        // numbers even if it also has "frame". It leaves rotated false.
        if (has("x") && has("width")) {
            // Format 0: plain numbers.
            rect = Rect(valueForKey(f, "x").asFloat(), valueForKey(f, "y").asFloat(), valueForKey(f, "width").asFloat(),
                        valueForKey(f, "height").asFloat());
            offset = Vec2(valueForKey(f, "offsetX").asFloat(), valueForKey(f, "offsetY").asFloat());
            // The sign of the original size is dropped, so -64 counts as 64.
            original = Size(std::fabs(valueForKey(f, "originalWidth").asFloat()),
                            std::fabs(valueForKey(f, "originalHeight").asFloat()));
        } else if (has("frame")) {
            // Formats 1 and 2.
            rect = rectFromString(valueForKey(f, "frame").asString());
            offset = pointFromString(valueForKey(f, "offset").asString());
            original = sizeFromString(valueForKey(f, "sourceSize").asString());
            rotated = valueForKey(f, "rotated").asBool();
        } else if (has("textureRect")) {
            // Format 3.
            rect = rectFromString(valueForKey(f, "textureRect").asString());
            offset = pointFromString(valueForKey(f, "spriteOffset").asString());
            original = sizeFromString(valueForKey(f, "spriteSourceSize").asString());
            rotated = valueForKey(f, "textureRotated").asBool();
        } else {
            ++skipped;
            continue;
        }
        if (rect.size.width <= 0 || rect.size.height <= 0) {
            ++skipped;
            continue;
        }
        // One unusable side replaces both: a 32 x 48 rectangle with an original size of 64 x 0 is
        // treated as an untrimmed 32 x 48 picture.
        if (original.width <= 0 || original.height <= 0) original = rect.size;
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, rect, rotated, offset, original);
        if (!frame) {
            ++skipped;
            continue;
        }
        // The map's RefPtr keeps the frame alive after this call. Under an existing name the
        // assignment drops the cache's reference to the old frame, which lives on if someone else
        // holds it.
        frames_[kv.first] = frame;
        ++added;
    }
    if (skipped > 0)
        ZE_ERROR("SpriteFrameCache: sheet \"%s\": %d malformed frame(s) skipped", source.c_str(), skipped);
    // An empty "frames" dictionary succeeds. With 3 added and 1 skipped the sheet still counts as
    // loaded; with 0 added and 2 skipped it fails.
    return added > 0 || skipped == 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    // A null frame is ignored and does not clear an entry already stored under that name.
    if (frame) frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    if (it == frames_.end()) {
        ZE_LOG("SpriteFrameCache: no frame named \"%s\"", name.c_str());
        return nullptr;
    }
    // The pointer is borrowed from the map. A caller that keeps it beyond a later removal or
    // replacement needs a reference of its own.
    return it->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { frames_.erase(name); }

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of 1 means the map's RefPtr is the last holder. Erasing invalidates the
        // iterator, so the loop continues from the one erase returns and advances by itself only
        // when the frame stays.
        if (it->second->getReferenceCount() == 1)
            it = frames_.erase(it);
        else
            ++it;
    }
}

void SpriteFrameCache::removeSpriteFrames() { frames_.clear(); }

} // namespace ze
