#include "engine/render/TextureRegistry.h"

#include "engine/base/Log.h"
#include "engine/base/Threads.h"
#include "engine/render/Texture2D.h"

namespace ze {

TextureRegistry* TextureRegistry::getInstance() {
    static TextureRegistry* registry = new TextureRegistry();
    return registry;
}

bool TextureRegistry::addTexture(const std::string& name, Texture2D* texture) {
    if (!texture) return false;
    if (!isRenderThread()) {
        ZE_ERROR("TextureRegistry: addTexture(\"%s\") off the render thread", name.c_str());
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    auto inserted = textures_.emplace(name, texture);
    if (!inserted.second) return false;
    texture->registryEntries_.fetch_add(1);
    return true;
}

Texture2D* TextureRegistry::getTexture(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

RefPtr<Texture2D> TextureRegistry::findTexture(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = textures_.find(name);
    if (it == textures_.end()) return nullptr;
    // A texture whose last reference is gone is on its way out (its destructor
    // waits for this lock to take it off the table): not answered. The count is
    // tested and raised in one step, as the render thread may drop it meanwhile.
    if (!it->second->retainIfAlive()) return nullptr;
    return RefPtr<Texture2D>::adopt(it->second);
}

void TextureRegistry::removeTexture(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = textures_.find(name);
    if (it == textures_.end()) return;
    it->second->registryEntries_.fetch_sub(1);
    textures_.erase(it);
}

void TextureRegistry::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& kv : textures_) kv.second->registryEntries_.fetch_sub(1);
    textures_.clear();
}

size_t TextureRegistry::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return textures_.size();
}

void TextureRegistry::textureDestroyed(Texture2D* texture) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second == texture)
            it = textures_.erase(it);
        else
            ++it;
    }
    texture->registryEntries_.store(0);
}

} // namespace ze
