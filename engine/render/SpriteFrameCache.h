#pragma once
// Sprite frames by name, from sheet definition property lists: a "frames"
// dictionary in one of the usual key sets and a "metadata" dictionary with the
// format number and the texture file. A later sheet replaces a frame of the
// same name. Render thread.

#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/data/Value.h"

namespace ze {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // The image comes from the metadata's texture file name (next to the plist),
    // else from the plist's name with ".png". False with a log line when the
    // plist does not read, is malformed or the image cannot be loaded.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    bool addSpriteFramesWithDictionary(const ValueMap& dict, Texture2D* texture, const std::string& source);

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    // Frames whose only reference is the cache's.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    size_t size() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;
    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
};

} // namespace ze
