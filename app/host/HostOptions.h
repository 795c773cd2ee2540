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
    bool demo = false;        // the demo pages instead of the game
    bool listScenes = false;  // print the registered scene numbers and stop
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

// `path` made absolute against the absolute folder `base`: unchanged when it is
// absolute already (or empty), else `base` joined with it, leading "./" parts
// dropped ("." alone is `base`).
std::string absolutePath(const std::string& path, const std::string& base);
// The folders of the options (--resources, --data-dir, --shots) made absolute
// against the current folder, so that a later change of the current folder or
// the search-path lookup of relative names cannot move them. False with a
// message when the current folder cannot be read.
bool resolveFolders(HostOptions& options, std::string& error);

// Frames that run in that many seconds: every frame whose virtual time is below them.
int64_t framesForSeconds(double seconds);

const char* usageText();

} // namespace zoo::host
