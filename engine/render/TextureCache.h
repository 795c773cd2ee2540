#pragma once
// The texture cache: textures by key (the full path of a file after search-path
// resolution, or a caller's key for an image), synchronous and asynchronous
// loads, and clean-up of textures nobody uses.
//
// A file asked for again under the same name reaches its cached texture
// without resolving the name again: the cache remembers which texture each
// name answered, and forgets it whenever its textures change or a name may
// resolve differently (FileUtils::resolutionEpoch).
//
// Premultiplied alpha is an option of every load. Loads that do not pass it
// follow the calling thread's default (premultiplied, unless a
// ScopedStraightAlpha is alive on that thread). A straight and a premultiplied
// texture of one file are cached apart; a lookup by path answers the
// premultiplied one, and removal by path removes both.
//
// Asynchronous loads decode on the engine's one loader thread, first in first
// out, or on the threads of a caller's decode runner (the scene preloader's
// workers), and upload on the render thread when it runs its queued tasks, one
// picture a task. Exactly one of the two callbacks runs, once per request, on
// the render thread and never inside the call that made the request, also when
// a runner drops a decode it was given (the loader thread does it then).
// Lookups marked "any thread" are locked; everything else is render thread only.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace ze {

class Image;
class Texture2D;

// While alive, loads on the creating thread default to straight alpha.
class ScopedStraightAlpha {
public:
    ScopedStraightAlpha();
    ~ScopedStraightAlpha();
    ScopedStraightAlpha(const ScopedStraightAlpha&) = delete;
    ScopedStraightAlpha& operator=(const ScopedStraightAlpha&) = delete;
    // The calling thread's default for loads that pass no option.
    static bool defaultPremultiply();

private:
    bool previous_;
};

namespace detail {
struct AsyncTextureRequest;
}

// A pending asynchronous load. Cancelling guarantees that neither callback runs.
class AsyncLoadHandle {
public:
    AsyncLoadHandle() = default;
    void cancel();
    // True until the request completed or was cancelled.
    bool isPending() const;
    explicit operator bool() const { return request_ != nullptr; }

private:
    friend class TextureCache;
    explicit AsyncLoadHandle(std::shared_ptr<detail::AsyncTextureRequest> r) : request_(std::move(r)) {}
    std::shared_ptr<detail::AsyncTextureRequest> request_;
};

class TextureCache {
public:
    using Completion = std::function<void(Texture2D*)>;
    using Success = std::function<void(Texture2D*)>;
    using Failure = std::function<void(const std::string& path)>;
    // Takes a decode (called on the render thread, inside addImageAsync) and
    // runs it once on a thread of its own choosing; the decode queues the
    // upload to the render thread itself.
    using DecodeRunner = std::function<void(std::function<void()> decode)>;

    static TextureCache* getInstance();

    // Synchronous load by file (render thread). Null with a log line when the
    // file is missing or does not decode, or when called off the render thread.
    Texture2D* addImage(const std::string& path);
    Texture2D* addImage(const std::string& path, bool premultiply);
    // Adds an image under a key (a texture already under the key is answered as
    // it is). A straight image is premultiplied on upload; one flagged
    // premultiplied is not multiplied again.
    Texture2D* addImage(Image* image, const std::string& key);

    // Asynchronous loads. The stock form reports the texture or null.
    AsyncLoadHandle addImageAsync(const std::string& path, Completion completion);
    AsyncLoadHandle addImageAsync(const std::string& path, Completion completion, bool premultiply);
    AsyncLoadHandle addImageAsync(const std::string& path, Success onSuccess, Failure onFailure);
    AsyncLoadHandle addImageAsync(const std::string& path, Success onSuccess, Failure onFailure, bool premultiply);
    // The same with the decode on the runner's threads. A request that joins a
    // decode already under way, or finds the texture cached, does not use it.
    AsyncLoadHandle addImageAsync(const std::string& path, Success onSuccess, Failure onFailure, bool premultiply,
                                  const DecodeRunner& runner);

    // Render thread: the premultiplied texture under the key (a path is also
    // tried after resolution), or null. Not retained.
    Texture2D* getTextureForKey(const std::string& key) const;
    // The straight-alpha texture of a file, or null.
    Texture2D* getStraightTextureForKey(const std::string& key) const;
    // Any thread: the texture retained under the lock, or null. Keys are taken as
    // they are (a worker passes a full path or a caller's key).
    RefPtr<Texture2D> findTexture(const std::string& key) const;
    // The key a texture is cached under, or empty.
    std::string getKeyForTexture(const Texture2D* texture) const;

    void removeTexture(Texture2D* texture);
    // Removes the texture(s) of the key: both variants of a path.
    void removeTextureForKey(const std::string& key);
    // Removes every texture whose only reference is the cache's.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t getTextureCount() const;

    // Stops the loader thread (a decode in progress finishes first), forgets
    // pending requests without calling them, and empties the cache.
    void shutdown();
    // Waits until the loader thread has nothing queued or decoding (tests and
    // benchmarks; results still arrive through the render-thread queue).
    // Decodes given to a runner are not waited for.
    void waitForLoaderIdle();

private:
    struct DecodeJob;
    class RunnerDecode;
    TextureCache() = default;

    std::string resolveKey(const std::string& key) const;
    Texture2D* lookupLocked(const std::string& key, bool premultiplied) const;
    void insert(const std::string& key, bool premultiplied, Texture2D* texture);
    // Under mutex_: the texture a name answered last, or null (the names are
    // forgotten first when the resolution epoch moved on).
    Texture2D* namedLocked(const std::string& name, bool premultiplied, uint64_t epoch);
    void rememberNameLocked(const std::string& name, bool premultiplied, Texture2D* texture, uint64_t epoch);
    void forgetNamesLocked();
    void loaderMain();
    void ensureLoader();
    // Render thread: the job onto the loader thread's queue.
    void queueOnLoader(std::unique_ptr<DecodeJob> job);
    // Any thread: decodes the job's picture and queues its upload.
    void decodeAndPost(const DecodeJob& job);
    void finishDecode(const std::string& slot, const std::string& key, bool premultiply, Image* image);

    mutable std::mutex mutex_;  // guards the maps
    std::unordered_map<std::string, RefPtr<Texture2D>> textures_;  // premultiplied and caller keys
    std::unordered_map<std::string, RefPtr<Texture2D>> straight_;  // straight-alpha file textures
    // The textures of the two maps above by the name a load asked for them
    // (index: premultiplied), valid while namesEpoch_ is the file utilities'
    // resolution epoch and the maps hold what they held when each was noted.
    std::unordered_map<std::string, Texture2D*> names_[2];
    uint64_t namesEpoch_ = 0;

    // Requests waiting for a decode, by slot (key + alpha variant). Render thread.
    std::unordered_map<std::string, std::vector<std::shared_ptr<detail::AsyncTextureRequest>>> waiting_;

    std::mutex loaderMutex_;
    std::condition_variable loaderWake_;
    std::condition_variable loaderIdle_;
    std::deque<std::unique_ptr<DecodeJob>> jobs_;
    bool decoding_ = false;
    bool quit_ = false;
    std::thread loader_;
    unsigned generation_ = 1;  // bumped by shutdown: stale results are dropped
};

} // namespace ze
