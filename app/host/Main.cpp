// zoo: the desktop host. Runs the library in a window (or headless) at 60
// frames a second; see README.md, "Desktop host".

#include <cstdio>
#include <string>
#include <vector>

#include "app/host/Host.h"
#include "app/host/HostOptions.h"
#include "app/host/StartApplication.h"

int main(int argc, char** argv) {
    zoo::host::HostOptions options = zoo::host::defaultOptions();
    std::string error;
    if (!zoo::host::parseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "zoo: %s\n%s", error.c_str(), zoo::host::usageText());
        return 2;
    }
    if (options.help) {
        std::fputs(zoo::host::usageText(), stdout);
        return 0;
    }
    if (options.listScenes) {
        std::printf("%s\n", zoo::host::registeredScenes().c_str());
        return 0;
    }
    return zoo::host::runHost(options);
}
