#include "app/demo/DemoApplication.h"

#include "app/demo/DemoScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"

namespace zoo::demo {

bool DemoApplication::applicationDidFinishLaunching() {
    DemoScene* scene = DemoScene::create();
    if (!scene) return false;
    ze::Director::getInstance()->runWithScene(scene);
    return true;
}

void DemoApplication::applicationDidEnterBackground() {
    ze::Director::getInstance()->stopAnimation();
    ze::AudioEngine::getInstance()->pauseAll();
}

void DemoApplication::applicationWillEnterForeground() {
    ze::Director::getInstance()->startAnimation();
    ze::AudioEngine::getInstance()->resumeAll();
}

} // namespace zoo::demo
