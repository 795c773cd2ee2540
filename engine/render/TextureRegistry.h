#pragma once
// A process-wide table of textures by name. It takes no references: whoever
// registers a texture keeps it alive, and a texture that is destroyed leaves the
// table by itself. Changes are made on the render thread; reads are locked, so
// a worker thread (the skeleton atlas loader) may look names up.

#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"

namespace ze {

class Texture2D;

class TextureRegistry {
public:
    static TextureRegistry* getInstance();

    // Adds unless the name is taken (the earlier texture stays). Answers whether
    // the texture was added.
    bool addTexture(const std::string& name, Texture2D* texture);
    // Render thread: the texture or null (not retained).
    Texture2D* getTexture(const std::string& name) const;
    // Any thread: the texture retained under the lock, or null (also for a
    // texture whose last reference is gone and that is about to leave the table).
    RefPtr<Texture2D> findTexture(const std::string& name) const;
    void removeTexture(const std::string& name);
    void clear();
    size_t size() const;

    // Called by a texture's destructor.
    void textureDestroyed(Texture2D* texture);

private:
    TextureRegistry() = default;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Texture2D*> textures_;
};

} // namespace ze
