#pragma once
// QXLayerJsonPreload: the threaded preloader of scene documents and skeletons.
//
// A request names a scene document (or a skeleton file with its atlas). A
// worker thread reads the document and lists what it needs: the images that
// exist on disk, the skeletons (with their atlas page images) and the nested
// documents. On the render thread the result is taken (one result at a time):
// each nested document becomes a request of its own; the skeletons are queued
// for the workers, which parse them into the skeleton data cache (one request
// per skeleton; the worker that parses the last one hands the result back, so
// a second stage is one task and one result, taken once the images are
// loaded); and the images are loaded into the texture cache through its
// asynchronous loads, whose decoding the cache hands to the same workers (one
// request per picture, queued behind the skeletons). So the skeletons are
// parsed while the pictures decode, on as many threads as there are workers;
// the decoded pictures reach the render thread one at a time for their
// upload. When everything of a request is ready, its callback runs and
// "AsyncPreloadCompleteNotification" is posted on the render thread; every
// request posted "AsyncPreloadStartNotification" when it was queued. Both
// notifications carry the request's user data as the event's data, and the
// request's document path (QXPreloadNotification), by which a listener tells
// its own requests from others'.
//
// Threads and locks: two worker threads for the whole run (the game's
// instance). The request queue and the result queue each have a mutex, held
// only to push or pop one element; idle workers wait on a condition variable
// under the request mutex, testing the queue under that same mutex, and the
// render thread signals after queuing. Workers never create GL textures and
// never touch the render thread's state: a decoded picture goes to the render
// thread for its upload, and atlas pages that were not loaded when a worker
// read the atlas are attached on the render thread before the request
// completes. Task count, busy flag and image counting live on the render
// thread only.
//
// Bad input never stops the queue: a document that is missing or does not
// parse completes at once with nothing loaded, an image that fails to load
// counts as loaded, a skeleton that does not parse is logged by the cache and
// left out, and a document that nests itself is refused where the cycle
// closes (with a log line).

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/data/Json.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Event.h"


struct PreloadJsonResourceInfo;

// The start and complete notifications: a custom event with the request's
// user data, and its document path (a skeleton request: the skeleton file).
class QXPreloadNotification : public ze::EventCustom {
public:
    QXPreloadNotification(const std::string& name, void* userData, const std::string& documentPath)
        : ze::EventCustom(name, userData), documentPath_(documentPath) {}
    const std::string& getDocumentPath() const { return documentPath_; }

private:
    std::string documentPath_;
};

// Called on the render thread with the request's path and user data.
using QXPreloadCallback = std::function<void(const std::string& path, void* userData)>;

// One request.
struct PreloadInfo {
    // The scene document or skeleton data file to preload.
    std::string documentPath;
    // Empty for a scene document; the atlas file for a skeleton.
    std::string atlasPath;
    // Handed back unchanged to the callback and as the data of both notifications.
    void* userData = nullptr;
    QXPreloadCallback callback;
    // Set for the internal second-stage requests that parse skeletons.
    PreloadJsonResourceInfo* resourceInfo = nullptr;
    // Set for the internal requests that decode a picture for the texture cache.
    std::function<void()> decode;
    // The documents that nest this one, outermost first.
    std::vector<std::string> nestedIn;
};

// What one request needs; made by a worker, consumed on the render thread.
struct PreloadJsonResourceInfo {
    std::unique_ptr<PreloadInfo> owner;
    std::set<std::string> images;
    // Skeleton data file -> atlas file.
    std::map<std::string, std::string> skeletons;
    std::set<std::string> nestedDocuments;
    // False after the first stage; true once the skeletons are parsed.
    bool done = false;

    // Adds the image only when the file exists.
    void addImage(const std::string& path);

private:
    friend class QXLayerJsonPreload;
    // Skeletons of the second stage not parsed yet: set on the render thread
    // before they are queued, counted down by the workers.
    std::atomic<int> pendingSkeletons{0};
};

class QXLayerJsonPreload : public ze::Ref {
public:
    static constexpr const char* kStartNotification = "AsyncPreloadStartNotification";
    static constexpr const char* kCompleteNotification = "AsyncPreloadCompleteNotification";

    // The game's preloader with its two workers; made on first use (on the
    // render thread) and never released.
    static QXLayerJsonPreload* getInstance();

    // A preloader of its own with that many workers (at least one), which are
    // stopped and joined when it is released. The game uses getInstance();
    // benchmarks compare worker counts with this.
    explicit QXLayerJsonPreload(int workerCount);

    // Posts the start notification, then queues the document.
    void asyncPreload(const std::string& documentPath, void* userData, const QXPreloadCallback& callback);
    // The same for a skeleton data file and its atlas.
    void asyncPreloadSpine(const std::string& skeletonFile, const std::string& atlasFile, void* userData,
                           const QXPreloadCallback& callback);
    // Queues a request (no notification) and wakes a worker.
    void asyncPreload(std::unique_ptr<PreloadInfo> info);
    // Requests queued and not yet taken off the result queue. It reaches 0 as
    // soon as the last result is taken, although its images may still load:
    // wait for the complete notifications, not for the count.
    int getTaskCount() const { return taskCount_; }
    int getWorkerCount() const { return static_cast<int>(workers_.size()); }
    // Any thread: waits until no request is queued and no worker runs one. What
    // the workers made still reaches the render thread through its queues, in
    // the frames that follow; so a caller that waits before every frame (the
    // headless host on its virtual clock) sees the same frames whatever the
    // machine's speed.
    void waitForWorkersIdle();
    // The game's preloader if it was made, else null (nothing to wait for).
    static QXLayerJsonPreload* getInstanceIfMade();

    // ===== Worker side (any thread) ========================================================
    // Reads the request's document and scans it (layout 1 or 2).
    static void parseJson(PreloadJsonResourceInfo* info);
    // The request's atlas pages and its (skeleton -> atlas) pair.
    static void parseSpineJson(PreloadJsonResourceInfo* info);
    // Adds the pages of the atlas that exist: a page name is a non-empty line
    // right after an empty one (the first line counts only after an empty
    // line; a last line without a line break is not looked at). Always true.
    static bool parseAtlasFile(const std::string& atlasFile, PreloadJsonResourceInfo* info);

    // The scan of a layout-1 document: its sprite-sheet images (sheet mode
    // adds no other images), then the widget tree: image views, bitmap-font
    // pages, button images, skeletons (atlas pages and the pair).
    static void scanLayout1Root(PreloadJsonResourceInfo* info, const ze::JsonValue& root);
    static void scanLayout1Widget(const ze::JsonValue& widget, PreloadJsonResourceInfo* info, bool spriteFrameMode);
    // The scan of a layout-2 document: the node tree ("ObjectData") with its
    // images, skeletons and nested documents, then the "TextureFile" images of
    // the "FileData" timelines.
    static void scanLayout2Root(PreloadJsonResourceInfo* info, const ze::JsonValue& root);
    static void scanLayout2Node(const ze::JsonValue& object, PreloadJsonResourceInfo* info);
    static void scanLayout2Timelines(const ze::JsonValue& timelines, PreloadJsonResourceInfo* info);
    // The image of a file reference member, when the file exists.
    static void scanLayout2FilePath(const ze::JsonValue& object, const char* key, PreloadJsonResourceInfo* info);

    // ===== Render thread =====================================================================
    void onCheckPreloadTimer(float dt);
    void onAsyncLoadImageCallback(ze::Texture2D* texture);
    void onAsyncLoadImageFailCallback();
    void onAsyncLoadImageAllCompleted(float dt);
    void doCallback(PreloadJsonResourceInfo* info);

protected:
    ~QXLayerJsonPreload() override;

private:
    struct Result {
        PreloadJsonResourceInfo* info = nullptr;
        // The last skeleton of a second stage was parsed.
        bool skeletonParsed = false;
    };

    void workerMain();
    // One request taken off the queue, on a worker.
    void runRequest(std::unique_ptr<PreloadInfo> request);
    // Appends to the request queue and wakes a worker.
    void pushRequest(std::unique_ptr<PreloadInfo> info);
    // One more task: the check runs until the task count is 0 again.
    void addTask();
    void scheduleCheck();
    void queueNestedDocuments(PreloadJsonResourceInfo* info);
    // Queues the skeletons of the current result for the workers (one task).
    void startSecondStage();
    void finishSecondStage(PreloadJsonResourceInfo* info);

    // Request queue and its signal.
    std::mutex requestMutex_;
    std::condition_variable requestSignal_;
    std::deque<std::unique_ptr<PreloadInfo>> requests_;
    // Workers running a request, and the signal of none running with none queued.
    int running_ = 0;
    std::condition_variable idleSignal_;
    bool quit_ = false;
    // Result queue.
    std::mutex resultMutex_;
    std::deque<Result> results_;
    std::vector<std::thread> workers_;

    // Render thread only.
    int taskCount_ = 0;
    bool busy_ = false;
    size_t loadedCount_ = 0;
    std::unique_ptr<PreloadJsonResourceInfo> current_;
    // The image loads of the current result, cancelled when the preloader is
    // released before they answer.
    std::vector<ze::AsyncLoadHandle> loads_;
    // Results whose skeletons are being parsed, by their address.
    std::map<PreloadJsonResourceInfo*, std::unique_ptr<PreloadJsonResourceInfo>> parsing_;
    std::string checkKey_;
    std::string completedKey_;
};
