/*
 * Gives the fuzz targets a folder to put their input in and an engine to show nodes with. The
 * folder and the engine are function statics, made on first use and shared by every later call in
 * the process. Starting the engine also makes the folder, since its paths point there, and making
 * the folder quiets the log first. A target that shows nodes calls startEngine(), writes its bytes
 * with writeScratch(), passes the node to showFrames() and closes with endFrame(). Failures in
 * this set-up abort the process, so they are not mistaken for a refused input.
 */
#include "fuzz/FuzzSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/Threads.h"
#include "engine/render/Image.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace zf {

void quietLog() {
    static bool done = false;
    if (done) return;
    done = true;
    // Only the presence of the variable counts, so even an empty value keeps the log. The first
    // call decides for the whole process.
    if (!std::getenv("ZOO_FUZZ_LOG")) ze::setLogSink([](ze::LogLevel, const std::string&, const std::string&) {});
}

namespace {

std::string makeScratch() {
    struct stat st;
    std::string base = (::stat("/dev/shm", &st) == 0 && ::access("/dev/shm", W_OK) == 0) ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/zoo-fuzz-XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name
    // afterwards.
    if (!::mkdtemp(&pattern[0])) {
        std::fprintf(stderr, "fuzz: cannot make a scratch folder under %s\n", base.c_str());
        std::abort();
    }
    std::string folder = pattern + "/";
    // A small opaque picture under every page name the seeds use.
    ze::RefPtr<ze::Image> image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    image->initWithSize(64, 64, false);
    uint8_t* p = image->getData();
    for (int k = 0; k < 64 * 64; ++k, p += 4) {
        p[0] = static_cast<uint8_t>(k * 7);
        // Rises by one every 16 pixels, from 0 to 255 over the 4096 pixels, while the first
        // channel wraps around many times.
        p[1] = static_cast<uint8_t>(k >> 4);
        p[2] = 200;
        p[3] = 255;
    }
    for (const char* name : {"page.png", "digits.png", "tiny.png", "tiny_tiles.png", "gap.png", "gap2.png", "sk1.png",
                             "sk2.png", "sk3.png", "sk4.png", "burst.png", "stream.png"}) {
        if (!image->saveToFile(folder + name)) {
            std::fprintf(stderr, "fuzz: cannot write %s%s\n", folder.c_str(), name);
            std::abort();
        }
    }
    return folder;
}

// Deletes the folder when statics are destroyed at normal exit. An abort skips this, so the folder
// then stays on disk.
struct ScratchRemover {
    std::string folder;
    ~ScratchRemover() {
        if (!folder.empty()) {
            std::string command = "rm -rf '" + folder + "'";
            if (std::system(command.c_str()) != 0) {}
        }
    }
};

} // namespace

const std::string& scratch() {
    // Constructed before folder and therefore destroyed after it, which is why it keeps its own
    // copy of the path.
    static ScratchRemover remover;
    static const std::string folder = [] {
        quietLog();
        std::string f = makeScratch();
        remover.folder = f;
        return f;
    }();
    return folder;
}

std::string writeScratch(const std::string& name, const uint8_t* data, size_t size) {
    std::string path = scratch() + name;
    // Opening with "wb" truncates, so an input written under the same name replaces the previous
    // one completely. Zero bytes leave an empty file.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path;
}

void startEngine() {
    static bool started = false;
    if (started) return;
    started = true;
    quietLog();
    // Static because the config takes its address and the engine keeps running after this function
    // returns.
    static ze::ManualClock clock;
    ze::setRenderThread();
    ze::EngineConfig config;
    config.frameWidth = 256;
    config.frameHeight = 144;
    config.clock = &clock;
    config.searchPaths = {scratch()};
    config.writablePath = scratch() + "writable";
    if (!ze::Engine::start(config)) {
        std::fprintf(stderr, "fuzz: the engine does not start (no headless GL context)\n");
        std::abort();
    }
    static ze::Scene* scene = ze::Scene::create();
    // This reference is not given back, so clearing the pool in endFrame() cannot take the last
    // one.
    scene->retain();
    ze::Director::getInstance()->runWithScene(scene);
    ze::Director::getInstance()->stepFrame();
    // Left running to the end of the process: the engine's caches are function
    // statics, destroyed at exit in an order a shutdown from an exit handler
    // cannot follow.
}

void endFrame() {
    // The pool goes first, so tasks queued while its objects are released are still drained below.
    ze::AutoreleasePool::framePool().clear();
    ze::drainRenderThreadTasks();
}

// A null node just steps the frames. Removing the node and clearing the pool can drop its last
// reference, so a caller that uses it afterwards must hold one.
void showFrames(ze::Node* node, int frames) {
    ze::Director* director = ze::Director::getInstance();
    ze::Scene* scene = director->getRunningScene();
    if (node && scene) scene->addChild(node);
    director->stepFrames(frames);
    if (node) node->removeFromParent();
    endFrame();
}

} // namespace zf
