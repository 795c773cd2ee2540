#pragma once
// The application object: the one object the platform side's start creates.
// The host calls its hooks; the engine posts "event_come_to_background" after
// the background hook and "event_come_to_foreground" after the foreground hook.

#include <string>

namespace ze {

enum class LanguageType { English, Chinese, French, German, Spanish, Other };

class Application {
public:
    // Registers this object as the application (the last one constructed wins).
    Application();
    virtual ~Application();
    static Application* getInstance();

    // The GL context attributes to ask for (RGBA 8888, depth 24, stencil 8 here).
    virtual void initGLContextAttrs() {}
    // The engine has started: build the first scene. False stops the program.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    // The device's language; the desktop answers English.
    virtual LanguageType getCurrentLanguage() const { return LanguageType::English; }
    virtual std::string getCurrentLanguageCode() const { return "en"; }

    // Host side: runs the hook, then posts the custom event.
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return inBackground_; }

private:
    bool inBackground_ = false;
};

} // namespace ze
