#pragma once
// The process-wide cache of parsed skeletons, keyed by the path of the
// skeleton JSON file exactly as given (the atlas path is not part of the key).
//
// QXSkeletonData holds one parsed skeleton: the runtime's skeleton data and the
// atlas whose pages hold the textures. It owns both and lets them go when its
// last reference goes. The cache keeps one reference of every entry; each
// skeleton node made from an entry adds one, so an entry whose count is exactly
// 1 is unused.
//
// Threads: the cache is filled on the render thread and on the scene
// preloader's worker threads. One mutex guards the map and nothing else:
// skeletons are parsed outside it, and of two threads adding the same path the
// first insertion wins (the other parse is dropped). A worker never creates a
// GL texture: atlas pages whose images are not loaded yet are resolved on the
// render thread before they are first drawn. Reference counts of entries change
// on the render thread only (nodes retain and release there, the removals run
// there); a worker only creates its own new entry, or drops it when it lost the
// race. Lookups answer the entry without a reference for the caller.

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "engine/anim/Atlas.h"
#include "engine/anim/SkeletonData.h"
#include "engine/base/Ref.h"

class QXSkeletonData : public ze::Ref {
public:
    // Takes over the data and the atlas; the new object has one reference,
    // owned by the caller (not autoreleased, so a worker thread may make one).
    static QXSkeletonData* create(ze::SkeletonData* data, ze::Atlas* atlas);

    ze::SkeletonData* getSkeletonData() const { return data_.get(); }
    ze::Atlas* getAtlas() const { return atlas_.get(); }

protected:
    QXSkeletonData(ze::SkeletonData* data, ze::Atlas* atlas) : data_(data), atlas_(atlas) {}
    // The skeleton data go first, then the atlas (which lets its page textures go).
    ~QXSkeletonData() override;

private:
    ze::RefPtr<ze::SkeletonData> data_;
    ze::RefPtr<ze::Atlas> atlas_;
};

class QXSkeletonDataCache {
public:
    // Made on first use (on the render thread, before any preload work); never destroyed.
    static QXSkeletonDataCache* getInstance();

    // Any thread. The entry for the path, or null.
    QXSkeletonData* getSkeletonData(const std::string& jsonPath);
    // Any thread. The entry for the path, parsed from the two files (at scale 1)
    // and inserted first when absent. Null, with a log line, when the atlas or
    // the skeleton cannot be read; a failed parse leaves no entry.
    QXSkeletonData* addSkeletonData(const std::string& jsonPath, const std::string& atlasPath);
    // Any thread. Adopts data parsed elsewhere: when the path is absent they are
    // wrapped in a new entry (which now owns both) and true is answered; when it
    // is present, false, and the data stay with the caller.
    bool addSkeletonData(const std::string& jsonPath, ze::SkeletonData* data, ze::Atlas* atlas);

    // Render thread. Queues the pair with the scene-document preloader, which
    // parses it on a worker; when that request is done the callback runs on the
    // render thread with both paths and the user data. (Defined with the
    // preloader, in QXLayerJsonPreload.cpp.)
    using AsyncCallback = std::function<void(const std::string& jsonPath, const std::string& atlasPath, void* userData)>;
    void addSkeletonDataAsync(const std::string& jsonPath, const std::string& atlasPath, void* userData,
                              const AsyncCallback& callback);

    // Render thread. Drops the entry (releasing the cache's reference).
    void removeSkeletonData(const std::string& jsonPath);
    // Render thread. Drops every entry that no node uses.
    void removeUnusedSkeletonData();
    // Render thread. Drops every entry.
    void removeAllSkeletonData();

    size_t getCount() const;

private:
    QXSkeletonDataCache() = default;
    QXSkeletonDataCache(const QXSkeletonDataCache&) = delete;
    QXSkeletonDataCache& operator=(const QXSkeletonDataCache&) = delete;

    // Inserts unless the path is taken; answers the entry under the path. A
    // created entry that was not inserted is dropped.
    QXSkeletonData* insertOrGet(const std::string& jsonPath, ze::RefPtr<QXSkeletonData>& created, bool& inserted);

    mutable std::mutex mutex_;
    std::map<std::string, ze::RefPtr<QXSkeletonData>> entries_;
};
