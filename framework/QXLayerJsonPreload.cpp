// QXLayerJsonPreload: the request and result queues, the worker loop, the
// atlas scan and the render-thread steps (the document scans are in
// QXLayerJsonPreloadScan.cpp).
#include "framework/QXLayerJsonPreload.h"

#include <algorithm>

#include "engine/anim/Atlas.h"
#include "engine/data/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scheduler.h"
#include "framework/QXLayerJsonParse.h"
#include "framework/QXLog.h"
#include "framework/QXSkeletonDataCache.h"
#include "framework/QXUtils.h"

namespace {

void postNotification(const char* name, void* userData, const std::string& documentPath) {
    QXPreloadNotification notification(name, userData, documentPath);
    ze::EventDispatcher::getInstance()->dispatchEvent(&notification);
}

} // namespace

void PreloadJsonResourceInfo::addImage(const std::string& path) {
    // A path already listed was tested. A found file's resolution is kept by
    // the file utilities, so the same image in the next document costs no
    // file lookup here, nor in the texture cache's lookup on the render thread.
    if (path.empty() || images.count(path)) return;
    ze::FileUtils* files = ze::FileUtils::getInstance();
    const bool exists = ze::FileUtils::isAbsolutePath(path) ? files->isFileExist(path)
                                                            : !files->fullPathForFilename(path).empty();
    if (exists) images.insert(path);
}

// --- Life -------------------------------------------------------------------------------------

namespace {
std::atomic<QXLayerJsonPreload*> s_instance{nullptr};
} // namespace

QXLayerJsonPreload* QXLayerJsonPreload::getInstance() {
    static QXLayerJsonPreload* instance = [] {
        auto* made = new QXLayerJsonPreload(2);
        s_instance.store(made);
        return made;
    }();
    return instance;
}

QXLayerJsonPreload* QXLayerJsonPreload::getInstanceIfMade() { return s_instance.load(); }

void QXLayerJsonPreload::waitForWorkersIdle() {
    std::unique_lock<std::mutex> lock(requestMutex_);
    idleSignal_.wait(lock, [this] { return quit_ || (requests_.empty() && running_ == 0); });
}

QXLayerJsonPreload::QXLayerJsonPreload(int workerCount) {
    // The cache the workers fill exists before any of them runs.
    QXSkeletonDataCache::getInstance();
    const std::string id = std::to_string(reinterpret_cast<uintptr_t>(this));
    checkKey_ = "QXLayerJsonPreload.check." + id;
    completedKey_ = "QXLayerJsonPreload.completed." + id;
    const int count = std::max(1, workerCount);
    for (int i = 0; i < count; ++i) workers_.emplace_back([this] { workerMain(); });
}

QXLayerJsonPreload::~QXLayerJsonPreload() {
    {
        std::lock_guard<std::mutex> lock(requestMutex_);
        quit_ = true;
    }
    requestSignal_.notify_all();
    idleSignal_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    ze::Scheduler::getInstance()->unscheduleAllForTarget(this);
    for (ze::AsyncLoadHandle& load : loads_) load.cancel();
    // Dropping the queue hands the pictures not decoded yet back to the texture
    // cache's own loader, so that nobody else waiting for them is left waiting.
    requests_.clear();
    for (Result& r : results_)
        if (!r.skeletonParsed) delete r.info;
}

// --- Queuing ----------------------------------------------------------------------------------

void QXLayerJsonPreload::asyncPreload(const std::string& documentPath, void* userData,
                                      const QXPreloadCallback& callback) {
    postNotification(kStartNotification, userData, documentPath);
    auto info = std::make_unique<PreloadInfo>();
    info->documentPath = documentPath;
    info->userData = userData;
    info->callback = callback;
    asyncPreload(std::move(info));
}

void QXLayerJsonPreload::asyncPreloadSpine(const std::string& skeletonFile, const std::string& atlasFile,
                                           void* userData, const QXPreloadCallback& callback) {
    postNotification(kStartNotification, userData, skeletonFile);
    auto info = std::make_unique<PreloadInfo>();
    info->documentPath = skeletonFile;
    info->atlasPath = atlasFile;
    info->userData = userData;
    info->callback = callback;
    asyncPreload(std::move(info));
}

void QXLayerJsonPreload::asyncPreload(std::unique_ptr<PreloadInfo> info) {
    if (!info) return;
    pushRequest(std::move(info));
    addTask();
}

void QXLayerJsonPreload::pushRequest(std::unique_ptr<PreloadInfo> info) {
    {
        std::lock_guard<std::mutex> lock(requestMutex_);
        requests_.push_back(std::move(info));
    }
    requestSignal_.notify_one();
}

void QXLayerJsonPreload::addTask() {
    if (++taskCount_ == 1 || !ze::Scheduler::getInstance()->isScheduled(checkKey_, this)) scheduleCheck();
}

void QXLayerJsonPreload::scheduleCheck() {
    ze::Scheduler::getInstance()->schedule([this](float dt) { onCheckPreloadTimer(dt); }, this, 0, false,
                                           checkKey_);
}

// --- Workers ----------------------------------------------------------------------------------

void QXLayerJsonPreload::workerMain() {
    for (;;) {
        std::unique_ptr<PreloadInfo> request;
        {
            std::unique_lock<std::mutex> lock(requestMutex_);
            requestSignal_.wait(lock, [this] { return quit_ || !requests_.empty(); });
            if (quit_) return;
            request = std::move(requests_.front());
            requests_.pop_front();
            ++running_;
        }
        runRequest(std::move(request));
        {
            std::lock_guard<std::mutex> lock(requestMutex_);
            if (--running_ == 0 && requests_.empty()) idleSignal_.notify_all();
        }
    }
}

void QXLayerJsonPreload::runRequest(std::unique_ptr<PreloadInfo> request) {
    if (request->decode) {
        // A picture for the texture cache, which takes it on to the render thread.
        request->decode();
        return;
    }
    Result result;
    if (!request->resourceInfo) {
        // First stage: what the document or skeleton needs.
        auto* info = new PreloadJsonResourceInfo();
        info->owner = std::move(request);
        if (!info->owner->atlasPath.empty())
            parseSpineJson(info);
        else
            parseJson(info);
        result.info = info;
    } else {
        // Second stage: one skeleton into the cache. The resource info
        // stays with the render thread meanwhile; the worker that parsed
        // its last skeleton hands it back, and only that one touches it
        // after counting down.
        QXSkeletonDataCache::getInstance()->addSkeletonData(request->documentPath, request->atlasPath);
        PreloadJsonResourceInfo* info = request->resourceInfo;
        if (info->pendingSkeletons.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        result.info = info;
        result.skeletonParsed = true;
    }
    std::lock_guard<std::mutex> lock(resultMutex_);
    results_.push_back(result);
}

void QXLayerJsonPreload::parseJson(PreloadJsonResourceInfo* info) {
    std::unique_ptr<ze::JsonDocument> json = QXLayerJsonParse::readJsonFromFile(info->owner->documentPath);
    if (!json) return;
    ze::JsonValue root = json->root();
    if (QXLayerJsonParse::isJson1x(root))
        scanLayout1Root(info, root);
    else
        scanLayout2Root(info, root);
}

void QXLayerJsonPreload::parseSpineJson(PreloadJsonResourceInfo* info) {
    parseAtlasFile(info->owner->atlasPath, info);
    info->skeletons[info->owner->documentPath] = info->owner->atlasPath;
}

bool QXLayerJsonPreload::parseAtlasFile(const std::string& atlasFile, PreloadJsonResourceInfo* info) {
    ze::FileUtils* files = ze::FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(atlasFile);
    if (full.empty()) return true;
    const std::string text = files->getDataFromFile(full);
    const std::string folder = QXUtils::getFilePath(atlasFile);
    bool afterEmptyLine = false;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start)) {
        size_t length = end - start;
        if (length > 0 && text[end - 1] == '\r') --length;
        if (length > 0 && afterEmptyLine) info->addImage(folder + text.substr(start, length));
        afterEmptyLine = length == 0;
    }
    return true;
}

// --- Render thread ------------------------------------------------------------------------------

void QXLayerJsonPreload::queueNestedDocuments(PreloadJsonResourceInfo* info) {
    if (info->nestedDocuments.empty() || !info->owner) return;
    std::vector<std::string> chain = info->owner->nestedIn;
    chain.push_back(info->owner->documentPath);
    std::vector<std::string> chainKeys;
    for (const std::string& path : chain) chainKeys.push_back(QXLayerJsonParse::documentKey(path));
    for (const std::string& path : info->nestedDocuments) {
        if (std::find(chainKeys.begin(), chainKeys.end(), QXLayerJsonParse::documentKey(path)) != chainKeys.end()) {
            qxLog("QXLayerJsonPreload", "document nests itself, refused: " + path);
            continue;
        }
        postNotification(kStartNotification, nullptr, path);
        auto nested = std::make_unique<PreloadInfo>();
        nested->documentPath = path;
        nested->nestedIn = chain;
        asyncPreload(std::move(nested));
    }
    info->nestedDocuments.clear();
}

void QXLayerJsonPreload::onCheckPreloadTimer(float) {
    if (busy_) return;
    Result result;
    {
        std::lock_guard<std::mutex> lock(resultMutex_);
        if (results_.empty()) return;
        result = results_.front();
        results_.pop_front();
    }
    ze::RefPtr<QXLayerJsonPreload> keep(this);
    if (result.skeletonParsed) {
        finishSecondStage(result.info);
    } else {
        std::unique_ptr<PreloadJsonResourceInfo> info(result.info);
        queueNestedDocuments(info.get());
        busy_ = true;
        loadedCount_ = 0;
        current_ = std::move(info);
        // The skeletons go to the workers first, so that they are parsed while
        // the pictures decode and the longest items do not come last; their
        // result is taken once the pictures are in.
        if (!current_->skeletons.empty()) startSecondStage();
        if (current_->images.empty()) {
            onAsyncLoadImageCallback(nullptr);
        } else {
            // The pictures decode on the workers, each on whichever is free.
            auto onWorkers = [this](std::function<void()> decode) {
                auto request = std::make_unique<PreloadInfo>();
                request->decode = std::move(decode);
                pushRequest(std::move(request));
            };
            const std::vector<std::string> images(current_->images.begin(), current_->images.end());
            for (const std::string& path : images)
                loads_.push_back(ze::TextureCache::getInstance()->addImageAsync(
                    path, [this](ze::Texture2D* texture) { onAsyncLoadImageCallback(texture); },
                    [this](const std::string&) { onAsyncLoadImageFailCallback(); },
                    ze::ScopedStraightAlpha::defaultPremultiply(), onWorkers));
        }
    }
    if (--taskCount_ <= 0) {
        taskCount_ = 0;
        ze::Scheduler::getInstance()->unschedule(checkKey_, this);
    }
}

void QXLayerJsonPreload::onAsyncLoadImageCallback(ze::Texture2D*) {
    if (!current_) return;
    ++loadedCount_;
    if (loadedCount_ >= current_->images.size())
        ze::Scheduler::getInstance()->schedule([this](float dt) { onAsyncLoadImageAllCompleted(dt); }, this, 0, 0,
                                               0, false, completedKey_);
}

void QXLayerJsonPreload::onAsyncLoadImageFailCallback() { onAsyncLoadImageCallback(nullptr); }

void QXLayerJsonPreload::onAsyncLoadImageAllCompleted(float) {
    std::unique_ptr<PreloadJsonResourceInfo> info = std::move(current_);
    busy_ = false;
    loads_.clear();
    if (!info) return;
    if (info->skeletons.empty()) {
        doCallback(info.get());
        return;
    }
    // The second stage is under way or done; its result completes the request.
    PreloadJsonResourceInfo* raw = info.get();
    parsing_[raw] = std::move(info);
}

void QXLayerJsonPreload::startSecondStage() {
    // One second-stage request per skeleton, so that the workers parse them
    // side by side; together they are one task with one result, posted by the
    // worker that parses the last one. The task is counted before the first
    // stage's is given back, so the count does not touch 0 in between.
    PreloadJsonResourceInfo* raw = current_.get();
    raw->pendingSkeletons.store(static_cast<int>(raw->skeletons.size()), std::memory_order_relaxed);
    for (const auto& skeleton : raw->skeletons) {
        auto stage = std::make_unique<PreloadInfo>();
        stage->documentPath = skeleton.first;
        stage->atlasPath = skeleton.second;
        stage->resourceInfo = raw;
        pushRequest(std::move(stage));
    }
    addTask();
}

void QXLayerJsonPreload::finishSecondStage(PreloadJsonResourceInfo* raw) {
    auto it = parsing_.find(raw);
    if (it == parsing_.end()) return;
    std::unique_ptr<PreloadJsonResourceInfo> info = std::move(it->second);
    parsing_.erase(it);
    info->done = true;
    // Atlas pages that were not in the texture cache when a worker read the
    // atlas are loaded here, on the render thread.
    for (const auto& skeleton : info->skeletons) {
        QXSkeletonData* data = QXSkeletonDataCache::getInstance()->getSkeletonData(skeleton.first);
        if (data && data->getAtlas() && !data->getAtlas()->isResolved()) data->getAtlas()->resolvePages();
    }
    doCallback(info.get());
}

void QXLayerJsonPreload::doCallback(PreloadJsonResourceInfo* info) {
    if (!info || !info->owner) return;
    PreloadInfo* owner = info->owner.get();
    if (owner->callback) owner->callback(owner->documentPath, owner->userData);
    postNotification(kCompleteNotification, owner->userData, owner->documentPath);
}

// --- The skeleton data cache's asynchronous add ------------------------------------------------

void QXSkeletonDataCache::addSkeletonDataAsync(const std::string& jsonPath, const std::string& atlasPath,
                                               void* userData, const AsyncCallback& callback) {
    QXLayerJsonPreload::getInstance()->asyncPreloadSpine(
        jsonPath, atlasPath, userData, [atlasPath, callback](const std::string& path, void* data) {
            if (callback) callback(path, atlasPath, data);
        });
}
