#include "app/host/StartApplication.h"

#include "app/demo/DemoApplication.h"
#include "app/host/PlatformVerbs.h"
#include "app/host/Script.h"

namespace zoo::host {

std::unique_ptr<ze::Application> createApplication() {
    installDesktopPlatform();
    return std::make_unique<demo::DemoApplication>();
}

void addApplicationVerbs(ScriptVerbs& verbs) { addPlatformVerbs(verbs); }

} // namespace zoo::host
