/*
 * Turns the command line into a HostOptions value. defaultOptions fills in folders and the
 * headless choice from the build folder and the environment, parseOptions overrides them argument
 * by argument, and resolveFolders makes the folder paths absolute. The parsers answer false on bad
 * input, and those with an error parameter put a message for the user there.
 */
#include "app/host/HostOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "app/host/Script.h"

#ifndef ZOO_BUILD_DIR
// With this fallback the generated resources are looked for in "./resources".
#define ZOO_BUILD_DIR "."
#endif

namespace zoo::host {
namespace {

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A variable set to an empty text counts as not set.
bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Takes digits only, so signs, blanks and an empty text are refused. At most 18 digits always fit
// an int64_t, so strtoll cannot overflow. A number above max is already stored in out when this
// answers false, so use out only after true.
bool parseCount(const std::string& text, int64_t max, int64_t& out) {
    if (text.empty() || text.size() > 18) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    out = std::strtoll(text.c_str(), nullptr, 10);
    return out <= max;
}

// Splits at the first "x": "1363x768" gives 1363 and 768, while "x768" and "1x2x3" fail because
// one part is not a plain number. w and h are left alone on failure.
bool parseSize(const std::string& text, int& w, int& h) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    int64_t a = 0, b = 0;
    if (!parseCount(text.substr(0, x), 16384, a) || !parseCount(text.substr(x + 1), 16384, b)) return false;
    if (a < 1 || b < 1) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

} // namespace

std::string defaultResourcesDir() {
    std::string generated = std::string(ZOO_BUILD_DIR) + "/resources";
    return isDirectory(generated) ? generated : ".";
}

std::string defaultDataDir() {
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/zoo";
    return "zoo-data";
}

bool displayPresent() { return envSet("DISPLAY") || envSet("WAYLAND_DISPLAY"); }

HostOptions defaultOptions() {
    HostOptions o;
    o.resources = defaultResourcesDir();
    o.dataDir = defaultDataDir();
    // Only a default: --headless can switch the window off, but no option switches it on.
    o.headless = !displayPresent();
    return o;
}

// Joins a relative path to base after dropping leading "./" parts. With base "/home/u", "./shots"
// gives "/home/u/shots" and "." gives "/home/u". An empty path stays empty, and ".." parts are
// kept as they are.
std::string absolutePath(const std::string& path, const std::string& base) {
    if (path.empty() || path[0] == '/') return path;
    size_t start = 0;
    while (path.compare(start, 2, "./") == 0) {
        start += 2;
        while (start < path.size() && path[start] == '/') ++start;
    }
    std::string rest = path.substr(start);
    if (rest.empty() || rest == ".") return base;
    return base + (!base.empty() && base.back() == '/' ? "" : "/") + rest;
}

bool resolveFolders(HostOptions& o, std::string& error) {
    auto resolved = [](const std::string& p) { return p.empty() || p[0] == '/'; };
    // The current folder is read only when some path needs it, so a run with absolute paths works
    // even where getcwd would fail.
    if (resolved(o.resources) && resolved(o.dataDir) && resolved(o.shots)) return true;
    std::vector<char> buf(4096);
    while (!::getcwd(buf.data(), buf.size())) {
        // ERANGE means the buffer is too small, so it is doubled from 4096 bytes up to a last try
        // with 2 MiB; any other error ends the attempt at once.
        if (errno != ERANGE || buf.size() > (1u << 20)) {
            error = std::string("cannot read the current folder: ") + std::strerror(errno);
            return false;
        }
        buf.resize(buf.size() * 2);
    }
    const std::string cwd = buf.data();
    o.resources = absolutePath(o.resources, cwd);
    o.dataDir = absolutePath(o.dataDir, cwd);
    o.shots = absolutePath(o.shots, cwd);
    return true;
}

int64_t framesForSeconds(double seconds) {
    // Written as a negation so that NaN gives 0 as well.
    if (!(seconds > 0)) return 0;
    int64_t micros = std::llround(seconds * 1e6);
    // Rounds up, so a time that ends inside a frame still gets that frame: one microsecond gives
    // one frame.
    return (micros + kFrameMicros - 1) / kFrameMicros;
}

// Options are handled in order, and a repeated one overrides the earlier value. On false, o may
// already hold the options read before the bad one.
bool parseOptions(const std::vector<std::string>& args, HostOptions& o, std::string& error) {
    bool framesGiven = false, secondsGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i past it, whatever it looks like: "--log --demo" logs
        // to a file named "--demo". The reference a still names the option, so the messages stay
        // right.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--dump-settings") {
            o.dumpSettings = true;
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--scenes") {
            o.listScenes = true;
        } else if (a == "--resources" || a == "--data-dir" || a == "--script" || a == "--record" ||
                   a == "--shots" || a == "--log") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = a + " needs a non-empty value";
                return false;
            }
            if (a == "--resources") o.resources = v;
            else if (a == "--data-dir") o.dataDir = v;
            else if (a == "--script") o.script = v;
            else if (a == "--record") o.record = v;
            else if (a == "--shots") o.shots = v;
            else o.log = v;
        } else if (a == "--size") {
            if (!value(v)) return false;
            if (!parseSize(v, o.width, o.height)) {
                error = "--size needs WIDTHxHEIGHT in pixels (1 to 16384 each), not '" + v + "'";
                return false;
            }
        } else if (a == "--frames") {
            if (!value(v)) return false;
            if (!parseCount(v, INT64_C(1) << 40, o.frames)) {
                error = "--frames needs a whole number >= 0, not '" + v + "'";
                return false;
            }
            framesGiven = true;
        } else if (a == "--seconds") {
            if (!value(v)) return false;
            errno = 0;
            char* end = nullptr;
            double s = std::strtod(v.c_str(), &end);
            // The end check refuses trailing characters such as "5s", and errno catches numbers
            // out of range. The limit of 1e9 seconds is 1e15 microseconds, well inside an int64_t
            // in framesForSeconds.
            if (v.empty() || errno || end != v.c_str() + v.size() || !std::isfinite(s) || s < 0 || s > 1e9) {
                error = "--seconds needs a number of seconds >= 0, not '" + v + "'";
                return false;
            }
            o.frames = framesForSeconds(s);
            secondsGiven = true;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            int64_t seed = 0;
            if (!parseCount(v, UINT32_MAX, seed)) {
                error = "--seed needs a whole number from 0 to 4294967295, not '" + v + "'";
                return false;
            }
            o.seed = static_cast<uint32_t>(seed);
            o.hasSeed = true;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    // Both options write o.frames, so the later would silently win. Checking after the loop makes
    // their order unimportant.
    if (framesGiven && secondsGiven) {
        error = "give --frames or --seconds, not both";
        return false;
    }
    return true;
}

const char* usageText() {
    return "usage: zoo [options]\n"
           "  --resources DIR   resource root (default: the generated resources, else the current folder)\n"
           "  --data-dir DIR    persistent store and writable folder (default: ~/.local/share/zoo)\n"
           "  --size WxH        frame size in pixels (default: 1363x768)\n"
           "  --headless        no window (the default when no display is present)\n"
           "  --frames N        stop after N frames\n"
           "  --seconds S       stop after S seconds of virtual time\n"
           "  --script FILE     play the events of FILE\n"
           "  --record FILE     write the events played as a script\n"
           "  --shots DIR       folder of screenshots (default: shots)\n"
           "  --log FILE        write scene changes, platform actions and sounds, one line each\n"
           "  --dump-settings   print every persisted key as key=value at the end\n"
           "  --seed N          seed of every random source (default 0)\n"
           "  --demo            the demo pages instead of the game\n"
           "  --scenes          print the numbers of the registered scenes and stop\n";
}

} // namespace zoo::host
