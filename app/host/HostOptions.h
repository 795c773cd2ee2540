#pragma once
// The command line of the desktop host.

#include <cstdint>
#include <string>
#include <vector>

namespace zoo::host {

struct HostOptions {
    std::string resources;  // search root
    std::string dataDir;    // persistent store and writable folder
    int width = 1363;
    int height = 768;
    bool headless = false;  // forced, or no display present
    int64_t frames = -1;    // stop after this many frames; -1: no limit
    std::string script;
    std::string record;
    std::string shots = "shots";
    std::string log;
    bool dumpSettings = false;
    bool hasSeed = false;
    uint32_t seed = 0;
    bool help = false;
};

// The defaults: resources from the build's generated folder when it exists,
// else the current folder; data in ~/.local/share/zoo; headless when neither
// DISPLAY nor WAYLAND_DISPLAY is set.
HostOptions defaultOptions();
std::string defaultResourcesDir();
std::string defaultDataDir();
bool displayPresent();

// Parses argv[1..] over the defaults; false with a message on a bad command line.
bool parseOptions(const std::vector<std::string>& args, HostOptions& options, std::string& error);

// Frames that run in that many seconds: every frame whose virtual time is below them.
int64_t framesForSeconds(double seconds);

const char* usageText();

} // namespace zoo::host
