/*
 * Keeps one texture per key and alpha variant, and lets many asynchronous requests for the same
 * file share a single decode. A load goes from name to full path to map lookup, and on a miss to a
 * decode and a GL upload. The asynchronous path splits this: requests gather in waiting_, a
 * DecodeJob is decoded on another thread, and finishDecode uploads and answers on the render
 * thread. mutex_ guards the texture maps and the name shortcuts, while loaderMutex_ guards the job
 * queue and its flags. waiting_ and generation_ have no lock and rely on being touched from the
 * render thread alone.
 */
#include "engine/render/TextureCache.h"

#include <atomic>

#include "engine/base/Log.h"
#include "engine/base/Threads.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

namespace ze {

namespace {
// One flag per thread, so a scope opened on one thread leaves the default of loads on other
// threads alone.
thread_local bool t_straightAlpha = false;
} // namespace

// Saving the old value lets scopes nest: with two alive, the inner destructor puts back true and
// the outer one false. They must therefore end in reverse order, on the thread that made them.
ScopedStraightAlpha::ScopedStraightAlpha() : previous_(t_straightAlpha) { t_straightAlpha = true; }
ScopedStraightAlpha::~ScopedStraightAlpha() { t_straightAlpha = previous_; }
bool ScopedStraightAlpha::defaultPremultiply() { return !t_straightAlpha; }

namespace detail {
// Shared by the caller's handle, the waiting list and queued tasks. cancelled is atomic because
// cancel() may set it from another thread; done and invoking are plain because complete() changes
// them on the render thread.
struct AsyncTextureRequest {
    std::string path;
    TextureCache::Success success;
    TextureCache::Failure failure;
    std::atomic<bool> cancelled{false};
    bool done = false;
    bool invoking = false;

    // Render thread. Runs exactly one callback unless cancelled.
    void complete(Texture2D* texture) {
        if (done) return;
        done = true;
        if (cancelled.load()) {
            // Dropping the callbacks here frees what they captured, even if the caller keeps the
            // handle for long.
            success = nullptr;
            failure = nullptr;
            return;
        }
        // A callback may call cancel() on its own handle; this flag makes cancel() leave the
        // callback members alone meanwhile.
        invoking = true;
        TextureCache::Success s = std::move(success);
        TextureCache::Failure f = std::move(failure);
        // A moved-from std::function has an unspecified value, so both are emptied explicitly.
        success = nullptr;
        failure = nullptr;
        if (texture) {
            if (s) s(texture);
        } else {
            if (f) f(path);
        }
        invoking = false;
    }
};
} // namespace detail

// Off the render thread this only sets the flag, as complete() could be using the callbacks at
// that moment; they are then freed when complete() runs. The request stays in its waiting list, so
// the decode goes on and other requests for the file are still answered.
void AsyncLoadHandle::cancel() {
    if (!request_) return;
    request_->cancelled.store(true);
    if (isRenderThread() && !request_->invoking) {
        request_->success = nullptr;
        request_->failure = nullptr;
    }
}

bool AsyncLoadHandle::isPending() const { return request_ && !request_->done && !request_->cancelled.load(); }

// Everything a decode needs, held by value so that it can cross threads. generation is the cache's
// generation_ at the time of the request and tells whether the result is still wanted.
struct TextureCache::DecodeJob {
    std::string slot;
    std::string key;
    bool premultiply;
    unsigned generation;
};

namespace {
// The prefix keeps the two alpha variants of a file in separate waiting lists: "/a/b.png" gives
// "p:/a/b.png" or "s:/a/b.png".
std::string slotFor(const std::string& key, bool premultiply) { return (premultiply ? "p:" : "s:") + key; }
} // namespace

// A decode handed to a runner. Run, it decodes and queues the upload (a second
// run does nothing); dropped without a run, it hands its job to the loader
// thread, so the requests that wait for it still get their answer.
class TextureCache::RunnerDecode {
public:
    RunnerDecode(TextureCache* cache, const DecodeJob& job) : cache_(cache), job_(job) {}
    ~RunnerDecode() {
        if (ran_.load()) return;
        TextureCache* cache = cache_;
        auto job = std::make_shared<DecodeJob>(job_);
        // The destructor runs on whichever thread drops the last copy, so the generation check and
        // the queueing are moved to the render thread. After a shutdown the generations differ and
        // the loader is not started again for a forgotten request.
        runOnRenderThread([cache, job] {
            if (job->generation == cache->generation_) cache->queueOnLoader(std::make_unique<DecodeJob>(*job));
        });
    }
    RunnerDecode(const RunnerDecode&) = delete;
    RunnerDecode& operator=(const RunnerDecode&) = delete;

    void run() {
        // The exchange lets exactly one caller through, even if two threads call run() at once.
        if (!ran_.exchange(true)) cache_->decodeAndPost(job_);
    }

private:
    TextureCache* cache_;
    DecodeJob job_;
    std::atomic<bool> ran_{false};
};

// The instance is never deleted, so tasks and decodes may hold a raw pointer to it for as long as
// they live.
TextureCache* TextureCache::getInstance() {
    static TextureCache* cache = new TextureCache();
    return cache;
}

std::string TextureCache::resolveKey(const std::string& key) const {
    return FileUtils::getInstance()->fullPathForFilename(key);
}

Texture2D* TextureCache::lookupLocked(const std::string& key, bool premultiplied) const {
    const auto& map = premultiplied ? textures_ : straight_;
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second.get();
}

// Takes mutex_ itself, so the caller must not hold it. Putting a different texture under a key
// drops the cache's reference to the old one, and names_ holds raw pointers, so the names must be
// forgotten first.
void TextureCache::insert(const std::string& key, bool premultiplied, Texture2D* texture) {
    std::lock_guard<std::mutex> lock(mutex_);
    RefPtr<Texture2D>& slot = (premultiplied ? textures_ : straight_)[key];
    if (slot && slot.get() != texture) forgetNamesLocked();
    slot = texture;
}

// A changed epoch empties both name tables and answers null, which sends the caller through a full
// resolution; names noted after that belong to the new epoch.
Texture2D* TextureCache::namedLocked(const std::string& name, bool premultiplied, uint64_t epoch) {
    if (namesEpoch_ != epoch) {
        forgetNamesLocked();
        namesEpoch_ = epoch;
        return nullptr;
    }
    const auto& names = names_[premultiplied ? 1 : 0];
    auto it = names.find(name);
    return it == names.end() ? nullptr : it->second;
}

void TextureCache::rememberNameLocked(const std::string& name, bool premultiplied, Texture2D* texture,
                                      uint64_t epoch) {
    // A name resolved under an earlier epoch may answer otherwise now.
    if (namesEpoch_ == epoch) names_[premultiplied ? 1 : 0][name] = texture;
}

// Must run under the same lock as any removal from the texture maps, or a name could lead to a
// texture that has been freed.
void TextureCache::forgetNamesLocked() {
    names_[0].clear();
    names_[1].clear();
}

Texture2D* TextureCache::addImage(const std::string& path) {
    return addImage(path, ScopedStraightAlpha::defaultPremultiply());
}

Texture2D* TextureCache::addImage(const std::string& path, bool premultiply) {
    if (!isRenderThread()) {
        ZE_ERROR("TextureCache: addImage(\"%s\") off the render thread", path.c_str());
        return nullptr;
    }
    if (path.empty()) {
        ZE_ERROR("TextureCache: addImage with an empty path");
        return nullptr;
    }
    // The epoch before the resolution: a change during it makes the name's
    // entry stale at once.
    const uint64_t epoch = FileUtils::getInstance()->resolutionEpoch();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (Texture2D* t = namedLocked(path, premultiply, epoch)) return t;
    }
    // Resolution happens with mutex_ released, so lookups on other threads do not wait for the
    // file search.
    std::string full = resolveKey(path);
    if (full.empty()) {
        ZE_ERROR("TextureCache: image \"%s\" not found", path.c_str());
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Different names can resolve to one file; the second name finds the texture here and is
        // noted for next time.
        if (Texture2D* t = lookupLocked(full, premultiply)) {
            rememberNameLocked(path, premultiply, t, epoch);
            return t;
        }
    }
    RefPtr<Image> image = RefPtr<Image>::adopt(new Image());
    if (!image->initWithImageFile(full, premultiply)) {
        ZE_ERROR("TextureCache: cannot load \"%s\"", path.c_str());
        return nullptr;
    }
    // The new texture is autoreleased, so the failure path below needs no clean-up, and on success
    // insert() takes the cache's own reference.
    Texture2D* t = Texture2D::create();
    if (!t->initWithImage(image.get(), premultiply)) {
        ZE_ERROR("TextureCache: cannot upload \"%s\"", path.c_str());
        return nullptr;
    }
    t->setPath(full);
    insert(full, premultiply, t);
    std::lock_guard<std::mutex> lock(mutex_);
    rememberNameLocked(path, premultiply, t, epoch);
    return t;
}

// The key is used as given, without path resolution, and goes into the premultiplied map. If it is
// already taken, the image is ignored and the earlier texture is returned.
Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (!isRenderThread()) {
        ZE_ERROR("TextureCache: addImage(image, \"%s\") off the render thread", key.c_str());
        return nullptr;
    }
    if (!image || image->isEmpty()) {
        ZE_ERROR("TextureCache: addImage(\"%s\") without an image", key.c_str());
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (Texture2D* t = lookupLocked(key, true)) return t;
    }
    Texture2D* t = Texture2D::create();
    if (!t->initWithImage(image, true)) return nullptr;
    t->setPath(key);
    insert(key, true, t);
    return t;
}

AsyncLoadHandle TextureCache::addImageAsync(const std::string& path, Completion completion) {
    return addImageAsync(path, completion, ScopedStraightAlpha::defaultPremultiply());
}

AsyncLoadHandle TextureCache::addImageAsync(const std::string& path, Completion completion, bool premultiply) {
    Completion c = std::move(completion);
    // Folds the two-callback form into one: a failure drops the path and calls the completion with
    // null. Both lambdas hold a copy of it, and complete() runs just one of them.
    return addImageAsync(
        path, [c](Texture2D* t) { if (c) c(t); }, [c](const std::string&) { if (c) c(nullptr); }, premultiply);
}

AsyncLoadHandle TextureCache::addImageAsync(const std::string& path, Success onSuccess, Failure onFailure) {
    return addImageAsync(path, std::move(onSuccess), std::move(onFailure), ScopedStraightAlpha::defaultPremultiply());
}

AsyncLoadHandle TextureCache::addImageAsync(const std::string& path, Success onSuccess, Failure onFailure,
                                            bool premultiply) {
    return addImageAsync(path, std::move(onSuccess), std::move(onFailure), premultiply, DecodeRunner());
}

// The other asynchronous overloads end here. Each outcome, including a wrong thread, a missing
// file or a cached texture, is answered through a queued task, so callers see the same order of
// events in every case.
AsyncLoadHandle TextureCache::addImageAsync(const std::string& path, Success onSuccess, Failure onFailure,
                                            bool premultiply, const DecodeRunner& runner) {
    auto request = std::make_shared<detail::AsyncTextureRequest>();
    request->path = path;
    request->success = std::move(onSuccess);
    request->failure = std::move(onFailure);
    AsyncLoadHandle handle(request);
    if (!isRenderThread()) {
        ZE_ERROR("TextureCache: addImageAsync(\"%s\") off the render thread", path.c_str());
        runOnRenderThread([request] { request->complete(nullptr); });
        return handle;
    }
    std::string full = path.empty() ? std::string() : resolveKey(path);
    if (full.empty()) {
        ZE_ERROR("TextureCache: image \"%s\" not found", path.c_str());
        runOnRenderThread([request] { request->complete(nullptr); });
        return handle;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (Texture2D* cached = lookupLocked(full, premultiply)) {
            // The reference keeps the texture alive until the task runs, even if the cache drops
            // it in between.
            RefPtr<Texture2D> keep(cached);
            runOnRenderThread([request, keep] { request->complete(keep.get()); });
            return handle;
        }
    }
    std::string slot = slotFor(full, premultiply);
    auto& waiting = waiting_[slot];
    waiting.push_back(request);
    // Only the first request of a slot starts a decode. Three requests for one file before it
    // finishes make one job and three answers. Cancelled requests still count, as their decode is
    // under way.
    if (waiting.size() == 1) {
        std::unique_ptr<DecodeJob> job(new DecodeJob{slot, full, premultiply, generation_});
        if (runner) {
            // std::function needs a copyable callable and RunnerDecode cannot be copied, so the
            // lambda shares it. When the runner lets go of its last copy without running it, the
            // destructor takes over.
            auto decode = std::make_shared<RunnerDecode>(this, *job);
            runner([decode] { decode->run(); });
        } else {
            queueOnLoader(std::move(job));
        }
    }
    return handle;
}

void TextureCache::queueOnLoader(std::unique_ptr<DecodeJob> job) {
    // Called before the lock is taken, because ensureLoader() locks loaderMutex_ itself.
    ensureLoader();
    std::lock_guard<std::mutex> lock(loaderMutex_);
    jobs_.push_back(std::move(job));
    loaderWake_.notify_one();
}

// shutdown() joins the thread, which makes loader_ no longer joinable, so the next load starts a
// new one. quit_ has to be cleared first, or the new thread would return at once.
void TextureCache::ensureLoader() {
    if (loader_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(loaderMutex_);
        quit_ = false;
    }
    loader_ = std::thread([this] { loaderMain(); });
}

void TextureCache::loaderMain() {
    for (;;) {
        std::unique_ptr<DecodeJob> job;
        {
            std::unique_lock<std::mutex> lock(loaderMutex_);
            loaderWake_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
            if (quit_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Set under the same lock as the pop, so waitForLoaderIdle() cannot find an empty
            // queue and no decode while a job is in hand.
            decoding_ = true;
        }
        // Decoding runs without the lock, so the render thread can keep queueing jobs meanwhile.
        decodeAndPost(*job);
        {
            std::lock_guard<std::mutex> lock(loaderMutex_);
            decoding_ = false;
            if (jobs_.empty()) loaderIdle_.notify_all();
        }
    }
}

void TextureCache::decodeAndPost(const DecodeJob& job) {
    // The task owns the picture, so a task dropped at shutdown lets it go.
    RefPtr<Image> image = RefPtr<Image>::adopt(new Image());
    // A failed decode is posted as a null image rather than dropped, because the waiting requests
    // still need their failure answer.
    if (!image->initWithImageFile(job.key, job.premultiply)) image = nullptr;
    std::string slot = job.slot, key = job.key;
    bool premultiply = job.premultiply;
    unsigned generation = job.generation;
    runOnRenderThread([this, slot, key, premultiply, generation, image = std::move(image)] {
        // Compared on the render thread, where shutdown() changes generation_; a result from
        // before a shutdown is discarded without an upload.
        if (generation == generation_) finishDecode(slot, key, premultiply, image.get());
    });
}

void TextureCache::finishDecode(const std::string& slot, const std::string& key, bool premultiply, Image* image) {
    RefPtr<Texture2D> texture;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A synchronous addImage() may have cached the file during the decode. That texture is
        // then used and the decoded image is dropped; it even turns a failed decode into a
        // success.
        texture = lookupLocked(key, premultiply);
    }
    if (!texture && image) {
        Texture2D* t = Texture2D::create();
        if (t->initWithImage(image, premultiply)) {
            t->setPath(key);
            insert(key, premultiply, t);
            texture = t;
        } else {
            ZE_ERROR("TextureCache: cannot upload \"%s\"", key.c_str());
        }
    } else if (!texture) {
        ZE_ERROR("TextureCache: asynchronous load of \"%s\" failed", key.c_str());
    }
    std::vector<std::shared_ptr<detail::AsyncTextureRequest>> requests;
    auto it = waiting_.find(slot);
    if (it != waiting_.end()) {
        // The list leaves waiting_ before any callback runs, since a callback may call
        // addImageAsync() and change the map. A new request for the same slot then starts a list
        // of its own. The local reference to the texture keeps it valid for later callbacks if an
        // earlier one removes it from the cache.
        requests.swap(it->second);
        waiting_.erase(it);
    }
    // No lock is held while callbacks run.
    for (auto& r : requests) r->complete(texture.get());
}

// Returns at once if the loader was never started, as nothing is queued or decoding then.
void TextureCache::waitForLoaderIdle() {
    std::unique_lock<std::mutex> lock(loaderMutex_);
    loaderIdle_.wait(lock, [this] { return jobs_.empty() && !decoding_; });
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    if (key.empty()) return nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The key is tried as it stands first, which finds callers' keys and full paths without a
        // file search.
        if (Texture2D* t = lookupLocked(key, true)) return t;
    }
    if (FileUtils::isAbsolutePath(key)) return nullptr;
    std::string full = resolveKey(key);
    if (full.empty()) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    return lookupLocked(full, true);
}

Texture2D* TextureCache::getStraightTextureForKey(const std::string& key) const {
    if (key.empty()) return nullptr;
    std::string full = FileUtils::isAbsolutePath(key) ? key : resolveKey(key);
    std::lock_guard<std::mutex> lock(mutex_);
    // A relative name that resolves to nothing is still looked up as given.
    return lookupLocked(full.empty() ? key : full, false);
}

RefPtr<Texture2D> TextureCache::findTexture(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The reference is taken while the lock is held, so a removal on another thread cannot free
    // the texture between lookup and return.
    return RefPtr<Texture2D>(lookupLocked(key, true));
}

// A linear search through both maps, so its cost grows with the cache. A texture held under
// several keys answers whichever is met first.
std::string TextureCache::getKeyForTexture(const Texture2D* texture) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& kv : textures_)
        if (kv.second.get() == texture) return kv.first;
    for (const auto& kv : straight_)
        if (kv.second.get() == texture) return kv.first;
    return std::string();
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    std::vector<RefPtr<Texture2D>> dropped;  // released after the lock
    std::lock_guard<std::mutex> lock(mutex_);
    forgetNamesLocked();
    // The scan does not stop at the first match, because one texture can be held under several
    // keys.
    for (auto* map : {&textures_, &straight_}) {
        for (auto it = map->begin(); it != map->end();) {
            if (it->second.get() == texture) {
                dropped.push_back(it->second);
                it = map->erase(it);
            } else {
                ++it;
            }
        }
    }
}

// Works in two passes: the key as it stands, then its resolved path. A hit in the first pass ends
// the call, so a file that the same string would resolve to stays cached.
void TextureCache::removeTextureForKey(const std::string& key) {
    if (key.empty()) return;
    std::string full = FileUtils::isAbsolutePath(key) ? key : std::string();
    std::vector<RefPtr<Texture2D>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        forgetNamesLocked();
        for (auto* map : {&textures_, &straight_}) {
            auto it = map->find(key);
            if (it != map->end()) {
                dropped.push_back(it->second);
                map->erase(it);
            }
        }
        if (!dropped.empty()) return;
    }
    if (full.empty()) full = resolveKey(key);
    // An absolute key equals its full path and was already searched above.
    if (full.empty() || full == key) return;
    std::lock_guard<std::mutex> lock(mutex_);
    forgetNamesLocked();
    for (auto* map : {&textures_, &straight_}) {
        auto it = map->find(full);
        if (it != map->end()) {
            dropped.push_back(it->second);
            map->erase(it);
        }
    }
}

void TextureCache::removeUnusedTextures() {
    std::vector<RefPtr<Texture2D>> dropped;
    std::lock_guard<std::mutex> lock(mutex_);
    forgetNamesLocked();
    for (auto* map : {&textures_, &straight_}) {
        for (auto it = map->begin(); it != map->end();) {
            // A count of 1 is the cache's own reference. A texture that a caller holds only as a
            // raw pointer counts as unused and goes too.
            if (it->second->getReferenceCount() == 1) {
                dropped.push_back(std::move(it->second));
                it = map->erase(it);
            } else {
                ++it;
            }
        }
    }
}

void TextureCache::removeAllTextures() {
    std::unordered_map<std::string, RefPtr<Texture2D>> a, b;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        forgetNamesLocked();
        // Swapping keeps the locked part short; the textures are released when a and b go out of
        // scope, after the lock.
        a.swap(textures_);
        b.swap(straight_);
    }
}

size_t TextureCache::getTextureCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A file loaded in both alpha variants counts twice.
    return textures_.size() + straight_.size();
}

// Call on the render thread. The loader is stopped and joined first, so it posts nothing more once
// the state below is reset.
void TextureCache::shutdown() {
    {
        std::lock_guard<std::mutex> lock(loaderMutex_);
        quit_ = true;
        jobs_.clear();
        loaderWake_.notify_all();
    }
    if (loader_.joinable()) loader_.join();
    {
        std::lock_guard<std::mutex> lock(loaderMutex_);
        decoding_ = false;
        // Clearing jobs_ may have made the loader idle without its own notification, so threads in
        // waitForLoaderIdle() are woken here.
        loaderIdle_.notify_all();
    }
    ++generation_;
    // A list left behind would make the next request for its slot look like a second one, and no
    // decode would start for it.
    waiting_.clear();
    removeAllTextures();
}

} // namespace ze
