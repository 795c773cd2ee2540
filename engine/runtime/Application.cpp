/*
 * Keeps the process-wide application pointer and turns the host's background and foreground calls
 * into a hook followed by a custom event, with inBackground_ making repeated calls do nothing.
 */
#include "engine/runtime/Application.h"

#include "engine/scene/EventDispatcher.h"

namespace ze {
namespace {
Application* g_application = nullptr;
} // namespace

Application::Application() { g_application = this; }

Application::~Application() {
    // An older object that dies late must not clear the pointer of a newer one.
    if (g_application == this) g_application = nullptr;
}

Application* Application::getInstance() { return g_application; }

void Application::enterBackground() {
    if (inBackground_) return;
    inBackground_ = true;
    applicationDidEnterBackground();
    EventDispatcher::getInstance()->dispatchCustomEvent("event_come_to_background");
}

void Application::enterForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    applicationWillEnterForeground();
    EventDispatcher::getInstance()->dispatchCustomEvent("event_come_to_foreground");
}

} // namespace ze
