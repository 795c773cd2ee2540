// The checker of a script played through the host, the program ctest runs for
// every call of zoo_game_script() (tests/scripts/CMakeLists.txt, which names
// the options). It plays the script with `zoo` headless on a fresh data folder
// inside the work folder (optionally holding a seeded store), keeps the
// activity record, the program's output and the screenshots there, and checks:
// the run ended with status 0 and wrote no error line; the game's scene ran;
// for a win, `complete N won STARS` after the scene, the map again and the
// hearts stored one by one; for a leave, the leave's scene request and the map
// again with no game end and no persisted write after the game's scene (the
// keys the game stores on its way excepted); the expected lines in their order
// (between the game's scene and its end when there is one), none of the
// forbidden ones after the game's scene; the screenshots named, one of them
// against its golden image; a JPEG in the photo album; entries of the settings
// dumped at the end. Every failed check is printed; the status is 1 when one
// failed, 2 for a bad command line.
//
// ZOO_UPDATE_GOLDEN=1 in the environment writes the golden image anew from
// the run's shot before comparing.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/data/UserDefault.h"
#include "engine/render/Image.h"

namespace {

namespace fs = std::filesystem;

struct Options {
    std::string zoo, resources, script, work, size;
    std::vector<std::string> store;  // KEY=VALUE entries of the seeded store
    std::string scene;               // the game's scene class
    int game = 0;                    // the game's number
    bool win = false, leave = false;
    int stars = 0;
    std::vector<std::string> hearts;    // the heart totals stored after the win, in order
    std::vector<std::string> expect;    // "KIND TEXT" lines, in order
    std::vector<std::string> forbid;    // texts no line after the game's scene may contain
    std::vector<std::string> stored;    // keys the game may store before a leave
    std::vector<std::string> only;      // kinds whose lines, together, are exactly the expected ones
    std::vector<std::string> shots;     // screenshots that must be written
    std::vector<std::string> settings;  // KEY=VALUE lines of the settings dump
    std::string goldenShot, goldenFile;
    bool album = false;
};

struct Line {
    std::string kind, text;
    std::string both() const { return kind + " " + text; }
};

int failures = 0;

void fail(const std::string& message) {
    std::fprintf(stderr, "FAILED: %s\n", message.c_str());
    ++failures;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// "SECONDS KIND TEXT" a line.
std::vector<Line> parseRecord(const std::string& text) {
    std::vector<Line> lines;
    for (const std::string& line : splitLines(text)) {
        const size_t kind = line.find(' ');
        if (kind == std::string::npos) continue;
        const size_t rest = line.find(' ', kind + 1);
        lines.push_back({line.substr(kind + 1, rest == std::string::npos ? std::string::npos : rest - kind - 1),
                         rest == std::string::npos ? std::string() : line.substr(rest + 1)});
    }
    return lines;
}

// The first line at or after `from` (before `to`) that is exactly "KIND TEXT"; -1 when none.
int findLine(const std::vector<Line>& record, const std::string& line, int from, int to = -1) {
    if (to < 0) to = static_cast<int>(record.size());
    for (int i = std::max(from, 0); i < to; ++i)
        if (record[i].both() == line) return i;
    return -1;
}

// Finds the lines in this order from `from`; the index of the last one, or -1 after a failure.
int findInOrder(const std::vector<Line>& record, const std::vector<std::string>& lines, int from, int to,
                const std::string& where) {
    int at = from;
    for (const std::string& line : lines) {
        const int found = findLine(record, line, at, to);
        if (found < 0) {
            fail(where + ": no record line '" + line + "' after record line " + std::to_string(at + 1));
            return -1;
        }
        at = found + 1;
    }
    return at - 1;
}

// The lines a run writes on its way: the library's start, the engine's store
// banner, the framework's start banner and its resource releases at each
// scene change. Any other line of the program's messages (a warning, an error,
// a host message, a line about a missing node, picture or document) is an
// error line. The sound keys the games play that have no row in the sound
// table stay silent by design, each play logged.
bool routineMessage(const std::string& line) {
    for (const char* prefix : {"D/main: ", "D/engine: ", "D/QXUtils: applicationDidFinishLaunching: ",
                               "D/QXUtils: operator(): ------------- PBase: release unused resource.",
                               "D/QXUtils: releaseResources: ------------- LOADING: release unused resources."})
        if (line.rfind(prefix, 0) == 0) return true;
    for (const char* key : {"P001:sfx_007", "Crocodile:win", "Effect:end", "Effect:rainbow"})
        if (line == std::string("D/QXUtils: KVAudioControllerT::play: no sound row for the key ") + key) return true;
    return false;
}

// Writes the seeded store into the data folder, by the store itself.
bool seedStore(const std::string& data, const std::vector<std::string>& entries) {
    if (entries.empty()) return true;
    ze::UserDefault store(data + "/" + ze::UserDefault::kFileName);
    for (const std::string& entry : entries) {
        const size_t eq = entry.find('=');
        if (eq == std::string::npos) return false;
        const std::string key = entry.substr(0, eq), value = entry.substr(eq + 1);
        char* end = nullptr;
        const long number = std::strtol(value.c_str(), &end, 10);
        if (value == "true" || value == "false")
            store.setBoolForKey(key, value == "true");
        else if (!value.empty() && *end == '\0')
            store.setIntegerForKey(key, static_cast<int>(number));
        else
            store.setStringForKey(key, value);
    }
    return store.flush();
}

// Runs the host; its exit status, or -1 when it did not end normally.
int runHost(const Options& o) {
    std::vector<std::string> args = {o.zoo,          "--headless", "--resources",   o.resources,
                                     "--data-dir",   o.work + "/data", "--shots",   o.work + "/shots",
                                     "--log",        o.work + "/log.txt", "--script", o.script,
                                     "--dump-settings"};
    if (!o.size.empty()) args.insert(args.end(), {"--size", o.size});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        const int out = open((o.work + "/out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open((o.work + "/err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0) _exit(127);
        dup2(out, 1);
        dup2(err, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The shot against its golden: pixels whose colour channels differ by more
// than 8 may make up at most 0.5 % of the picture.
void compareWithGolden(const std::string& shot, const std::string& golden) {
    if (const char* update = std::getenv("ZOO_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        std::error_code ec;
        fs::copy_file(shot, golden, fs::copy_options::overwrite_existing, ec);
        if (ec) fail("the golden " + golden + " not written: " + ec.message());
    }
    auto a = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    auto b = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    if (!a->initWithImageFile(shot)) return fail("no shot " + shot);
    if (!b->initWithImageFile(golden)) return fail("no golden " + golden);
    if (a->getWidth() != b->getWidth() || a->getHeight() != b->getHeight())
        return fail("the shot " + shot + " and the golden " + golden + " differ in size");
    const size_t pixels = static_cast<size_t>(a->getWidth()) * a->getHeight();
    size_t off = 0;
    for (size_t i = 0; i < pixels; ++i)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(a->getData()[i * 4 + c]) - int(b->getData()[i * 4 + c])) > 8) {
                ++off;
                break;
            }
    if (off * 200 > pixels)
        fail(std::to_string(off) + " of " + std::to_string(pixels) + " pixels of " + shot + " differ from " + golden);
}

void check(const Options& o) {
    std::error_code ec;
    fs::remove_all(o.work, ec);
    fs::create_directories(o.work + "/data", ec);
    if (ec) return fail("no work folder " + o.work);
    if (!seedStore(o.work + "/data", o.store)) return fail("the seeded store not written");
    const int status = runHost(o);
    const std::string out = readText(o.work + "/out.txt"), err = readText(o.work + "/err.txt");
    if (status != 0) fail("the host ended with status " + std::to_string(status) + ":\n" + err);

    // No error line: only routine messages, no error or warning in the output.
    for (const std::string& line : splitLines(err))
        if (!routineMessage(line)) fail("an error line: " + line);
    for (const std::string& line : splitLines(out))
        if (line.rfind("E/", 0) == 0 || line.rfind("W/", 0) == 0) fail("an error line: " + line);

    const std::vector<Line> record = parseRecord(readText(o.work + "/log.txt"));
    int scene = 0;
    if (!o.scene.empty()) {
        scene = findLine(record, "scene " + o.scene, 0);
        if (scene < 0) return fail("the game's scene " + o.scene + " never ran");
        if (o.game > 0 && findLine(record, "goto " + std::to_string(o.game) + " accepted", 0, scene) < 0)
            fail("no accepted scene request for game " + std::to_string(o.game) + " before its scene");
    }

    // The game's end: a win's completion, then the map and the hearts; a
    // leave's scene request and the map.
    int end = -1;
    const std::string number = std::to_string(o.game);
    if (o.win) {
        end = findLine(record, "complete " + number + " won " + std::to_string(o.stars), scene);
        if (end < 0) fail("no 'complete " + number + " won " + std::to_string(o.stars) + "' after the game's scene");
        for (size_t i = scene; i < record.size(); ++i)
            if (record[i].kind == "complete" && record[i].text.find(" lost ") != std::string::npos)
                fail("a lost game: " + record[i].both());
        const int map = end < 0 ? -1 : findLine(record, "scene MainScene", end);
        if (end >= 0 && map < 0) fail("no return to the map after the win");
        if (map >= 0) {
            std::vector<std::string> hearts;
            for (const std::string& h : o.hearts) hearts.push_back("store LovingHeart=" + h);
            findInOrder(record, hearts, map, -1, "the hearts on the map");
        }
    } else if (o.leave) {
        end = findLine(record, "goto 15 accepted", scene);
        if (end < 0) fail("no scene request for the map after the game's scene");
        else if (findLine(record, "scene MainScene", end) < 0) fail("no return to the map after the leave");
        for (size_t i = scene; i < record.size(); ++i) {
            if (record[i].kind == "complete") fail("a game end after a leave: " + record[i].both());
            if (record[i].kind != "store") continue;
            const std::string key = record[i].text.substr(0, record[i].text.find('='));
            bool allowed = false;
            for (const std::string& k : o.stored) allowed = allowed || (k == key && static_cast<int>(i) < end);
            if (!allowed) fail("a persisted write after the game's scene: " + record[i].both());
        }
    }

    // The expected lines in order, between the game's scene and its end.
    findInOrder(record, o.expect, scene, end < 0 ? -1 : end, "the expected lines");
    for (size_t i = scene; i < record.size(); ++i)
        for (const std::string& text : o.forbid)
            if (record[i].both().find(text) != std::string::npos) fail("a forbidden line: " + record[i].both());
    if (!o.only.empty()) {
        auto listed = [&o](const std::string& kind) {
            return std::find(o.only.begin(), o.only.end(), kind) != o.only.end();
        };
        std::vector<std::string> expected, got;
        for (const std::string& line : o.expect)
            if (listed(line.substr(0, line.find(' ')))) expected.push_back(line);
        for (const Line& line : record)
            if (listed(line.kind)) got.push_back(line.both());
        if (got != expected) {
            std::string list;
            for (const std::string& line : got) list += "\n  " + line;
            fail("the record's lines of the kinds given are not exactly the expected ones; they are:" + list);
        }
    }

    // Screenshots, the golden, the album, the settings.
    std::vector<std::string> shots = o.shots;
    if (!o.goldenShot.empty()) shots.push_back(o.goldenShot);
    for (const std::string& shot : shots)
        if (!fs::exists(o.work + "/shots/" + shot + ".png")) fail("no screenshot " + shot);
    if (!o.goldenShot.empty()) compareWithGolden(o.work + "/shots/" + o.goldenShot + ".png", o.goldenFile);
    if (o.album) {
        bool jpeg = false;
        for (const auto& entry : fs::directory_iterator(o.work + "/data/album", ec))
            jpeg = jpeg || entry.path().extension() == ".jpg";
        if (!jpeg) fail("no JPEG in the photo album " + o.work + "/data/album");
    }
    const std::vector<std::string> dumped = splitLines(out);
    for (const std::string& entry : o.settings)
        if (std::find(dumped.begin(), dumped.end(), entry) == dumped.end())
            fail("the settings dumped at the end lack " + entry);
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--leave") {
            o.leave = true;
            continue;
        }
        if (name == "--album") {
            o.album = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const std::string value = argv[++i];
        if (name == "--zoo") o.zoo = value;
        else if (name == "--resources") o.resources = value;
        else if (name == "--script") o.script = value;
        else if (name == "--work") o.work = value;
        else if (name == "--size") o.size = value;
        else if (name == "--store") o.store.push_back(value);
        else if (name == "--scene") o.scene = value;
        else if (name == "--game") o.game = std::atoi(value.c_str());
        else if (name == "--win") o.win = true, o.stars = std::atoi(value.c_str());
        else if (name == "--hearts") o.hearts.push_back(value);
        else if (name == "--expect") o.expect.push_back(value);
        else if (name == "--forbid") o.forbid.push_back(value);
        else if (name == "--stored") o.stored.push_back(value);
        else if (name == "--only") o.only.push_back(value);
        else if (name == "--shot") o.shots.push_back(value);
        else if (name == "--setting") o.settings.push_back(value);
        else if (name == "--golden" && i + 1 < argc) o.goldenShot = value, o.goldenFile = argv[++i];
        else return false;
    }
    return !o.zoo.empty() && !o.script.empty() && !o.work.empty() && !o.resources.empty() && !(o.win && o.leave) &&
           ((!o.win && !o.leave) || o.game > 0);
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: zoo_script_check --zoo ZOO --resources DIR --script FILE --work DIR [options]\n"
                             "(see zoo_game_script() in tests/scripts/CMakeLists.txt)\n");
        return 2;
    }
    if (o.scene.empty() && o.game > 0) {
        char scene[16];
        std::snprintf(scene, sizeof scene, "P%03d", o.game);
        o.scene = scene;
    }
    check(o);
    if (failures == 0) std::printf("%s: every check passed (record, output and shots in %s)\n", o.script.c_str(),
                                   o.work.c_str());
    return failures == 0 ? 0 : 1;
}
