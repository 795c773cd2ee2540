#include "framework/QXSkeletonDataCache.h"

#include <vector>

#include "engine/anim/SkeletonJson.h"
#include "engine/base/Log.h"

// --- QXSkeletonData ----------------------------------------------------------------------

QXSkeletonData* QXSkeletonData::create(ze::SkeletonData* data, ze::Atlas* atlas) {
    return new QXSkeletonData(data, atlas);
}

QXSkeletonData::~QXSkeletonData() {
    data_ = nullptr;
    atlas_ = nullptr;
}

// --- QXSkeletonDataCache -----------------------------------------------------------------

QXSkeletonDataCache* QXSkeletonDataCache::getInstance() {
    static QXSkeletonDataCache* instance = new QXSkeletonDataCache();
    return instance;
}

QXSkeletonData* QXSkeletonDataCache::getSkeletonData(const std::string& jsonPath) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(jsonPath);
    return it == entries_.end() ? nullptr : it->second.get();
}

QXSkeletonData* QXSkeletonDataCache::insertOrGet(const std::string& jsonPath, ze::RefPtr<QXSkeletonData>& created,
                                                 bool& inserted) {
    QXSkeletonData* result = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = entries_.find(jsonPath);
        inserted = it == entries_.end();
        if (inserted) {
            result = created.get();
            entries_.emplace(jsonPath, std::move(created));
        } else {
            result = it->second.get();
        }
    }
    // Another thread was first: this parse goes, outside the lock.
    created = nullptr;
    return result;
}

QXSkeletonData* QXSkeletonDataCache::addSkeletonData(const std::string& jsonPath, const std::string& atlasPath) {
    if (QXSkeletonData* found = getSkeletonData(jsonPath)) return found;

    ze::RefPtr<ze::Atlas> atlas = ze::Atlas::createFromFile(atlasPath);
    if (!atlas) {
        ze::logWrite(ze::LogLevel::Debug, "QXUtils", "create spine atlas failed: %s, %s", jsonPath.c_str(),
                     atlasPath.c_str());
        return nullptr;
    }
    // The reader is a plain object on the atlas: making it cannot fail.
    ze::SkeletonJson json(atlas.get());
    json.setScale(1.0f);
    ze::RefPtr<ze::SkeletonData> data = json.readSkeletonDataFile(jsonPath);
    if (!data) {
        ze::logWrite(ze::LogLevel::Debug, "QXUtils", "create spine data failed: %s, %s", jsonPath.c_str(),
                     atlasPath.c_str());
        return nullptr;
    }
    ze::RefPtr<QXSkeletonData> created = ze::RefPtr<QXSkeletonData>::adopt(QXSkeletonData::create(data.get(), atlas.get()));
    bool inserted = false;
    return insertOrGet(jsonPath, created, inserted);
}

bool QXSkeletonDataCache::addSkeletonData(const std::string& jsonPath, ze::SkeletonData* data, ze::Atlas* atlas) {
    if (!data) return false;
    // The wrapper is made before the lock is taken (and dropped again when the
    // path is taken; the caller's data are untouched then, as the caller still
    // holds them).
    ze::RefPtr<QXSkeletonData> created = ze::RefPtr<QXSkeletonData>::adopt(QXSkeletonData::create(data, atlas));
    bool inserted = false;
    insertOrGet(jsonPath, created, inserted);
    return inserted;
}

void QXSkeletonDataCache::removeSkeletonData(const std::string& jsonPath) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(jsonPath);
    if (it == entries_.end()) return;
    entries_.erase(it);
}

void QXSkeletonDataCache::removeUnusedSkeletonData() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> unused;
    for (auto& entry : entries_)
        if (entry.second->getReferenceCount() == 1) unused.push_back(entry.first);
    for (const std::string& key : unused) entries_.erase(key);
}

void QXSkeletonDataCache::removeAllSkeletonData() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

size_t QXSkeletonDataCache::getCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}
