/*
 * Brings the engine's shared objects into a known state for a run and takes them down again. A
 * start sets thread and clock, then files, store and random seed, then the logic modules and
 * audio, and drawing last. Shutdown empties the director first, while audio and renderer are still
 * up, and resets the logic again after they have stopped. g_running ties the two together: a start
 * during a run ends that run first, and a shutdown without a run does nothing.
 */
#include "engine/runtime/Engine.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/base/Threads.h"
#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scheduler.h"

namespace ze {
namespace {

bool g_running = false;
EngineConfig g_config;

void resetLogic() {
    Director::getInstance()->reset();
    ActionManager::getInstance()->reset();
    Scheduler::getInstance()->reset();
    Scheduler::getInstance()->setActionPass([](float dt) { ActionManager::getInstance()->update(dt); });
    EventDispatcher::getInstance()->reset();
}

} // namespace

bool Engine::start(const EngineConfig& config) {
    if (g_running) shutdown();
    g_config = config;
    setRenderThread();
    installClock(config.clock);

    FileUtils* files = FileUtils::getInstance();
    files->reset();
    // Set before drawing starts, because a system font given by name is found through these paths.
    files->setSearchPaths(config.searchPaths);
    if (!config.writablePath.empty()) files->setWritablePath(config.writablePath);
    UserDefault::getInstance()->reset();

    Random::instance().seed(config.randomSeed);

    resetLogic();
    Director* director = Director::getInstance();
    director->setFrameSize(static_cast<float>(config.frameWidth), static_cast<float>(config.frameHeight));
    director->setAnimationInterval(config.frameInterval);

    AudioEngine* audio = AudioEngine::getInstance();
    audio->end();
    audio->setOutput(config.audioDevice ? AudioEngine::Output::Sdl : AudioEngine::Output::Null);
    director->setAudioStep([] { AudioEngine::getInstance()->update(); });

    bool ok = true;
    if (config.drawing) {
        RenderConfig rc;
        rc.frameWidth = config.frameWidth;
        rc.frameHeight = config.frameHeight;
        rc.surface = config.surface;
        rc.disableVertexArrayObjects = config.disableVertexArrayObjects;
        rc.attachToDirector = true;
        rc.systemFontFile = config.systemFontFile;
        ok = RenderSystem::start(rc);
        if (!ok) ZE_ERROR("Engine::start: no GL context; frames are stepped without drawing");
    }
    // Set even when drawing failed, since the other modules are up by then and shutdown would
    // otherwise skip them.
    g_running = true;
    return ok;
}

void Engine::shutdown() {
    if (!g_running) return;
    // Scenes leave first, so their nodes release what they hold.
    Director::getInstance()->reset();
    AutoreleasePool::framePool().clear();
    // This drain runs while the renderer is still up. The next one takes tasks queued while audio
    // and renderer stop, and whatever is queued after that is discarded without running.
    drainRenderThreadTasks();
    AudioEngine::getInstance()->end();
    if (RenderSystem::isRunning()) RenderSystem::shutdown();
    drainRenderThreadTasks();
    resetLogic();
    AutoreleasePool::framePool().clear();
    discardRenderThreadTasks();
    UserDefault::getInstance()->reset();
    FileUtils::getInstance()->reset();
    installClock(nullptr);
    g_running = false;
}

bool Engine::isRunning() { return g_running; }

// Holds the defaults before the first start and keeps the last settings after a shutdown.
const EngineConfig& Engine::config() { return g_config; }

} // namespace ze
