#include "app/demo/DemoApplication.h"

#include "app/demo/DemoImages.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "framework/QXButton.h"
#include "framework/QXUtils.h"
#include "ui-kit/KVToolbar.h"

namespace zoo::demo {
namespace {

constexpr float kNextWidth = 112, kNextHeight = 56, kNextMargin = 16;
// Above anything a page draws.
constexpr int kNextZ = 10000;

} // namespace

DemoApplication::DemoApplication(std::vector<DemoPage> pages) : pages_(std::move(pages)) {}

bool DemoApplication::applicationDidFinishLaunching() {
    // Each launch starts from the stored mute switches, an empty effect list and
    // no back or menu press yet (the desktop host launches many times in one
    // process).
    QXUtils::resetSoundState();
    KVToolbar::resetKeyState();
    if (ze::FileUtils::getInstance()->isFileExist(kDemoTapSound)) QXUtils::addEffectOnce(kDemoTapSound);
    running_ = false;
    page_ = 0;
    return showPage(0);
}

void DemoApplication::applicationDidEnterBackground() {
    ze::Director::getInstance()->stopAnimation();
    QXUtils::pauseSound3x();
}

void DemoApplication::applicationWillEnterForeground() {
    ze::Director::getInstance()->startAnimation();
    QXUtils::resumeSound();
}

bool DemoApplication::showPage(size_t index) {
    if (pages_.empty()) {
        ze::logWrite(ze::LogLevel::Warn, "demo", "no demo pages");
        return false;
    }
    index %= pages_.size();
    const DemoPage& page = pages_[index];
    ze::Scene* scene = page.create ? page.create() : nullptr;
    if (!scene) {
        ze::logWrite(ze::LogLevel::Warn, "demo", "the page '%s' could not be made", page.name.c_str());
        return false;
    }
    addNextButton(scene);
    page_ = index;
    ze::Director* director = ze::Director::getInstance();
    if (running_) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
        running_ = true;
    }
    return true;
}

// Added after the page's own children, so the page's first child stays first.
void DemoApplication::addNextButton(ze::Scene* scene) {
    const std::string picture = solidImage(static_cast<int>(kNextWidth), static_cast<int>(kNextHeight),
                                           ze::Color4B(40, 40, 70, 210));
    QXButton* next = picture.empty() ? nullptr : QXButton::create(picture);
    if (!next) {
        // Without a picture (nothing drawn, or no writable folder) the button
        // still takes taps in its rectangle.
        next = QXButton::create();
        if (!next) return;
        next->setContentSize(ze::Size(kNextWidth, kNextHeight));
    }
    next->setClickAniType(QXButton::ClickAniType::Press);
    next->setTitleSystemFont("next", "", 26, ze::Color3B::WHITE);
    if (QXUtils::getEffectIndexByKey(kDemoTapSoundKey) >= 0) next->setClickSoundName(kDemoTapSoundKey);
    ze::Director* director = ze::Director::getInstance();
    const ze::Vec2 corner = director->getVisibleOrigin() + ze::Vec2(director->getVisibleSize().width,
                                                                   director->getVisibleSize().height);
    next->setPosition(corner - ze::Vec2(kNextMargin + kNextWidth / 2, kNextMargin + kNextHeight / 2));
    next->setOnClick([this](ze::Node*, QXTouchEvent*) { showNextPage(); });
    scene->addChild(next, kNextZ, kNextButtonName);
}

} // namespace zoo::demo
