#include "app/host/StartApplication.h"

#include "app/demo/DemoApplication.h"
#include "app/host/PlatformVerbs.h"
#include "app/host/Script.h"
#include "shell/GameApp.h"
#include "shell/core/PLoader.h"

namespace zoo::host {

std::unique_ptr<ze::Application> createApplication(bool demo) {
    installDesktopPlatform();
    if (demo) return std::make_unique<demo::DemoApplication>();
    return startLibrary();
}

std::string registeredScenes() {
    std::string line = "registered scenes:";
    // A null map leaves just the label.
    if (PLoader::s_loaderMap)
        for (const auto& record : *PLoader::s_loaderMap) line += " " + std::to_string(record.first);
    return line;
}

void addApplicationVerbs(ScriptVerbs& verbs) { addPlatformVerbs(verbs); }

} // namespace zoo::host
