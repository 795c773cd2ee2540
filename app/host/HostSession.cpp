/*
 * Drives one run of the library on a virtual clock, from checking the folders to the exit status.
 * A run loads its script, calls start(), then alternates applyDueEvents() and runFrame() until
 * isOver(), and ends with finish(). Verbs call back into the session: touches and keys gather in
 * input_ and shots in shots_ until the next frame takes them, while play() puts expanded events
 * back into script_. Due events, recorded events and log lines all take their time from frames_.
 * Failures during the run set flags, which finish() turns into the status.
 */
#include "app/host/HostSession.h"

#include <cxxabi.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <typeinfo>

#include "app/host/HostSurface.h"
#include "app/host/NodeVerbs.h"
#include "app/host/StartApplication.h"
#include "engine/base/Activity.h"
#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "framework/QXLayerJsonPreload.h"

namespace zoo::host {
namespace {

// typeid on the dereferenced node names the object's own class rather than ze::Node. The demangler
// returns a malloc'd buffer that must be freed; when it fails it returns null, the raw type name
// is used, and freeing null does nothing.
std::string className(const ze::Node* node) {
    int status = 0;
    char* readable = abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && readable) ? readable : typeid(*node).name();
    std::free(readable);
    return name;
}

void printTree(std::FILE* out, const ze::Node* node, int depth) {
    // The field width of the empty string makes the indent: depth 2 gives four spaces.
    std::fprintf(out, "%*s%s \"%s\" tag=%d position=%s visible=%s\n", depth * 2, "", className(node).c_str(),
                 node->getName().c_str(), node->getTag(), ze::pointToString(node->getPosition()).c_str(),
                 node->isVisible() ? "true" : "false");
    for (const ze::Node* child : node->getChildren()) printTree(out, child, depth + 1);
}

// Appends to `text` in chunks, so on a failure midway it may already hold part of the file.
bool readWholeFile(const std::string& path, std::string& text, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    // fread() returns 0 at the end of the file and on an error alike; ferror() tells them apart,
    // and has to be asked before the stream is closed.
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) error = "cannot read " + path;
    return ok;
}

// Empty when `path` is a folder that allows `mode` (access(2) bits), else what
// is wrong with it, worded after "the ... folder PATH".
std::string folderProblem(const std::string& path, int mode) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? "does not exist" : std::string("cannot be read (") + std::strerror(errno) + ")";
    if (!S_ISDIR(st.st_mode)) return "is not a folder";
    // access() has the system decide, so ownership and read-only mounts count, which the mode bits
    // in `st` alone would not show.
    if (::access(path.c_str(), mode) != 0)
        return std::string((mode & W_OK) ? "cannot be written (" : "cannot be read (") + std::strerror(errno) + ")";
    return std::string();
}

} // namespace

// The verbs are registered here because parseScript() checks a script against verbs_, so they must
// be known before one is loaded.
HostSession::HostSession(HostOptions options, std::FILE* out, std::FILE* err)
    : options_(std::move(options)), out_(out), err_(err), verbs_(ScriptVerbs::standard()) {
    addNodeVerbs(verbs_);
    addApplicationVerbs(verbs_);
    frameStep_ = [] { ze::Director::getInstance()->stepFrame(); };
}

// A session dropped midway still saves the settings and shuts the engine down. One that never
// started has no engine to stop.
HostSession::~HostSession() {
    if (started_ && !finished_) finish();
}

// Reports a failure without stopping the run; finish() later answers 1 because of it, unless a
// script check failed too.
void HostSession::fail(const std::string& message) {
    std::fprintf(err_, "zoo: %s\n", message.c_str());
    failed_ = true;
}

bool HostSession::loadScript(const std::string& path) {
    std::string text, error;
    if (!readWholeFile(path, text, error)) {
        std::fprintf(err_, "zoo: %s\n", error.c_str());
        return false;
    }
    return loadScriptText(text, path);
}

// Load the script before start(): start() installs the activity sink only for a log file or when
// keepActivity_ is already set, and that flag is worked out here from the verbs used. Loading
// again replaces the script and begins at its first event.
bool HostSession::loadScriptText(const std::string& text, const std::string& name) {
    std::vector<ScriptError> errors;
    if (!parseScript(text, verbs_, script_, errors)) {
        for (const ScriptError& e : errors) std::fprintf(err_, "zoo: %s:%d: %s\n", name.c_str(), e.line, e.message.c_str());
        // Drops whatever was parsed before the bad line, so that a half-read script cannot run.
        script_.clear();
        return false;
    }
    scriptName_ = name;
    nextEvent_ = 0;
    keepActivity_ = false;
    for (const ScriptEvent& e : script_) {
        const VerbSpec* spec = verbs_.find(e.verb);
        keepActivity_ = keepActivity_ || (spec && spec->readsActivity);
    }
    return true;
}

bool HostSession::prepareFolders() {
    // Only a success is remembered; after a failure the next call checks everything again.
    if (foldersReady_) return true;
    std::string error;
    if (!resolveFolders(options_, error)) {
        std::fprintf(err_, "zoo: %s\n", error.c_str());
        return false;
    }
    if (options_.resources.empty()) {
        std::fprintf(err_, "zoo: no resource folder\n");
        return false;
    }
    // Read permission lists a folder, but search permission (X_OK) is what lets the files inside
    // be opened.
    std::string problem = folderProblem(options_.resources, R_OK | X_OK);
    if (!problem.empty()) {
        std::fprintf(err_, "zoo: the resource folder %s %s\n", options_.resources.c_str(), problem.c_str());
        return false;
    }
    // An empty data folder leaves the engine's default.
    if (!options_.dataDir.empty()) {
        struct stat st {};
        std::error_code ec;
        // create_directories() also returns false when it had nothing to make, for instance with a
        // trailing slash on the path, so only a set `ec` counts as a failure. folderProblem() then
        // judges the result.
        if (::stat(options_.dataDir.c_str(), &st) != 0 && !std::filesystem::create_directories(options_.dataDir, ec) &&
            ec) {
            std::fprintf(err_, "zoo: the data folder %s cannot be made (%s)\n", options_.dataDir.c_str(),
                         ec.message().c_str());
            return false;
        }
        problem = folderProblem(options_.dataDir, R_OK | W_OK | X_OK);
        if (!problem.empty()) {
            std::fprintf(err_, "zoo: the data folder %s %s\n", options_.dataDir.c_str(), problem.c_str());
            return false;
        }
    }
    foldersReady_ = true;
    return true;
}

// Each step that can refuse the run comes before the engine starts, so a false return leaves no
// engine to shut down. Missing drawing is no reason to refuse: the run goes on without pictures.
bool HostSession::start(HostSurface* window, AppFactory factory) {
    if (started_) return true;
    if (!prepareFolders()) return false;
    if (!options_.log.empty()) {
        log_ = std::fopen(options_.log.c_str(), "w");
        if (!log_) {
            std::fprintf(err_, "zoo: cannot write %s: %s\n", options_.log.c_str(), std::strerror(errno));
            return false;
        }
    }
    if (!options_.record.empty()) {
        std::string header = "recorded by zoo at --size " + std::to_string(options_.width) + "x" +
                             std::to_string(options_.height);
        if (options_.hasSeed) header += " --seed " + std::to_string(options_.seed);
        header += "\nreplay with the same size and seed and a fresh --data-dir: zoo --headless --script FILE";
        std::string error;
        if (!recorder_.open(options_.record, header, error)) {
            std::fprintf(err_, "zoo: %s\n", error.c_str());
            return false;
        }
    }

    app_ = factory ? factory() : createApplication(options_.demo);
    if (!app_) {
        std::fprintf(err_, "zoo: no application to start\n");
        return false;
    }
    // Comes before the off-screen surface is created, so that the application's context attributes
    // are set by then.
    app_->initGLContextAttrs();

    surface_ = window;
    if (!surface_) {
        offscreen_ = OffscreenSurface::create(options_.width, options_.height);
        surface_ = offscreen_.get();
        if (!surface_) std::fprintf(err_, "zoo: no EGL context; frames run without drawing\n");
    }
    // This hook runs inside the swap, before the buffers change, while the finished picture can
    // still be read.
    if (surface_) surface_->setFrameDrawnHandler([this] {
        drawnThisFrame_ = true;
        if (!shots_.empty()) captureShots();
    });

    ze::EngineConfig config;
    config.frameWidth = options_.width;
    config.frameHeight = options_.height;
    config.drawing = surface_ != nullptr;
    config.surface = surface_;
    config.audioDevice = window != nullptr;
    config.searchPaths = {options_.resources};
    config.writablePath = options_.dataDir;
    // The seed is widened before the multiplication, which would overflow 32 bits from seed 4295
    // on. Seed 42 starts the clock at second 1,700,000,042.
    clock_.setMicros(kEpochMicros + static_cast<int64_t>(options_.seed) * 1000000);
    srand48(static_cast<long>(options_.seed));
    config.clock = &clock_;
    if (options_.hasSeed) config.randomSeed = options_.seed;
    config.frameInterval = static_cast<double>(kFrameMicros) / 1e6;
    // Without a surface the message about the missing context has been printed already, so a false
    // answer is reported only when drawing was asked for.
    if (!ze::Engine::start(config) && config.drawing)
        std::fprintf(err_, "zoo: the engine could not start drawing; frames run without it\n");
    // Set before the application launches, so that finish() shuts the engine down even when the
    // launch is refused.
    started_ = true;

    // Installed before the launch, so that lines written while launching are caught too. The sink
    // holds `this`, which is why finish() removes it.
    if (log_ || keepActivity_) {
        ze::setActivitySink([this](const std::string& kind, const std::string& text) {
            if (keepActivity_) activity_.emplace_back(kind, text);
            if (!log_) return;
            std::fprintf(log_, "%s %s %s\n", formatSeconds(nextFrameMicros()).c_str(), kind.c_str(), text.c_str());
            std::fflush(log_);
        });
    }
    // start() still answers true here: the engine is running and needs finish(). The caller learns
    // of the refusal from isOver().
    if (!app_->applicationDidFinishLaunching()) {
        fail("the application did not finish launching");
        launchRefused_ = true;
    }
    return true;
}

bool HostSession::scriptQuits() const {
    for (const ScriptEvent& e : script_)
        if (e.verb == "quit") return true;
    return false;
}

bool HostSession::isOver() const {
    // started_ is tested first, so that the director is not asked before the engine runs.
    return quit_ || launchRefused_ || (started_ && ze::Director::getInstance()->hasEnded());
}

void HostSession::apply(const ScriptEvent& event) {
    if (quit_) return;
    const VerbSpec* spec = verbs_.find(event.verb);
    if (!spec || !spec->apply) {
        std::fprintf(err_, "zoo: no such event '%s'\n", event.verb.c_str());
        return;
    }
    // Recorded at the time of the frame it takes effect in, not at its own time: an event due
    // between frames 3 and 4 is written with the time of frame 4. A replay then applies it before
    // the same frame.
    if (spec->recorded) recorder_.record(event, nextFrameMicros());
    // Keeps finish() from adding a second quit to the recording.
    if (event.verb == "quit") quitRecorded_ = true;
    spec->apply(event, *this);
}

// The size and the position are read anew on each pass, so events that play() inserts for this
// moment are applied before the same frame. A quit leaves the rest of the script unapplied.
void HostSession::applyDueEvents() {
    int64_t now = nextFrameMicros();
    while (nextEvent_ < script_.size() && script_[nextEvent_].micros <= now && !quit_) {
        // A copy: the event may add events to the script (play).
        const ScriptEvent event = script_[nextEvent_++];
        apply(event);
    }
}

void HostSession::runFrame() {
    // Input goes to the dispatcher before the step, so that this frame handles the events applied
    // just before it.
    flushInput();
    drawnThisFrame_ = false;
    // A windowed run does not wait, which would stall the display; there, loaded work arrives at a
    // frame that depends on the machine.
    if (options_.headless) waitForBackgroundWork();
    frameStep_();
    // Nothing was drawn (stopped animation, no GL): the last frame drawn it is.
    if (!shots_.empty()) captureShots();
    // Counted after the step, so whatever is logged during frame n carries the time of frame n and
    // not of the next one.
    ++frames_;
    recorder_.flush();
}

void HostSession::waitForBackgroundWork() {
    // Without it a picture decoded or a document read on a worker would reach
    // the scene after as many virtual frames as the machine ran meanwhile.
    if (QXLayerJsonPreload* preloader = QXLayerJsonPreload::getInstanceIfMade()) preloader->waitForWorkersIdle();
    ze::TextureCache::getInstance()->waitForLoaderIdle();
}

// --- Events ----------------------------------------------------------------------------

void HostSession::touch(ze::TouchPhase phase, int id, float x, float y) {
    PendingInput p;
    p.phase = phase;
    p.id = id;
    p.x = x;
    p.y = y;
    input_.push_back(p);
}

void HostSession::key(ze::KeyCode key) {
    PendingInput p;
    p.isKey = true;
    p.key = key;
    input_.push_back(p);
}

// Touches go to the engine as the platform side sends them: a began, an end or
// a cancel is one touch, moves that follow each other are one batch (one move
// per finger), so a pinch's two fingers move together.
void HostSession::flushInput() {
    if (input_.empty()) return;
    ze::EventDispatcher* events = ze::EventDispatcher::getInstance();
    ze::Director* director = ze::Director::getInstance();
    auto point = [director](const PendingInput& p) {
        ze::Vec2 view = director->convertToUI(ze::Vec2(p.x, p.y));
        return ze::TouchPoint{p.id, view.x, view.y};
    };
    // Order is kept across kinds: a key or a change of phase ends the current batch. A key event
    // becomes a press followed at once by its release.
    for (size_t i = 0; i < input_.size();) {
        const PendingInput& p = input_[i];
        if (p.isKey) {
            events->queueKey(p.key, true);
            events->queueKey(p.key, false);
            ++i;
            continue;
        }
        batch_.clear();
        batch_.push_back(point(p));
        ++i;
        if (p.phase == ze::TouchPhase::Moved) {
            // A finger seen twice ends the batch, with `i` left on the repeated move so that the
            // outer loop starts the next batch there. Moves of fingers 0, 1, 0 become {0, 1} and
            // {0}, and no position is lost.
            for (; i < input_.size() && !input_[i].isKey && input_[i].phase == ze::TouchPhase::Moved; ++i) {
                bool seen = false;
                for (const ze::TouchPoint& b : batch_) seen = seen || b.id == input_[i].id;
                if (seen) break;
                batch_.push_back(point(input_[i]));
            }
        }
        events->queueTouches(p.phase, batch_);
    }
    input_.clear();
}

void HostSession::shot(const std::string& name) { shots_.push_back(name); }

void HostSession::captureShots() {
    std::vector<std::string> names;
    // Emptied first, so the call after the step in runFrame() finds nothing left once the draw
    // hook has taken the shots. Names that fail are reported and not tried again.
    names.swap(shots_);
    ze::Image* image = ze::RenderSystem::isRunning() ? ze::RenderSystem::readScreen() : nullptr;
    if (!image) {
        for (const std::string& n : names) fail("shot " + n + ": nothing is drawn");
        return;
    }
    ze::FileUtils* files = ze::FileUtils::getInstance();
    if (!files->isDirectoryExist(options_.shots) && !files->createDirectory(options_.shots)) {
        fail("cannot create the shots folder " + options_.shots);
        return;
    }
    for (const std::string& n : names) {
        std::string path = options_.shots + "/" + n + ".png";
        if (!image->saveToFile(path)) fail("cannot write " + path);
    }
}

void HostSession::tree() {
    ze::Scene* scene = started_ ? ze::Director::getInstance()->getRunningScene() : nullptr;
    std::fprintf(out_, "tree at %s\n", formatSeconds(nextFrameMicros()).c_str());
    if (scene) printTree(out_, scene, 1);
    else std::fprintf(out_, "  (no running scene)\n");
    std::fflush(out_);
}

void HostSession::background() {
    if (app_) app_->enterBackground();
}

void HostSession::foreground() {
    if (app_) app_->enterForeground();
}

void HostSession::quit() { quit_ = true; }

// upper_bound() places an event after those of equal time, so expanded events keep their own order
// and follow script lines already set for that moment. With 1.0 and 2.0 s waiting, a new event at
// 1.0 lands between them. The search starts at nextEvent_, so nothing lands among events already
// applied, and needs the waiting events sorted by time. The position is found again for each event
// because an insertion invalidates iterators.
void HostSession::play(std::vector<ScriptEvent> events) {
    for (ScriptEvent& e : events) {
        auto at = std::upper_bound(script_.begin() + static_cast<std::ptrdiff_t>(nextEvent_), script_.end(), e.micros,
                                   [](int64_t micros, const ScriptEvent& other) { return micros < other.micros; });
        script_.insert(at, std::move(e));
    }
}

// The kind must match exactly, the text only as a part of the line. Lines are kept from the start
// of the run, so an early match still counts later.
bool HostSession::logged(const std::string& kind, const std::string& text) const {
    for (const auto& line : activity_)
        if (line.first == kind && line.second.find(text) != std::string::npos) return true;
    return false;
}

// A line of 0 or less, or a script without a name, has no place to point at, so the message stands
// alone.
void HostSession::failCheck(int line, const std::string& message) {
    if (scriptName_.empty() || line <= 0) std::fprintf(err_, "zoo: %s\n", message.c_str());
    else std::fprintf(err_, "zoo: %s:%d: %s\n", scriptName_.c_str(), line, message.c_str());
    checkFailed_ = true;
    quit_ = true;
}

// --- End -------------------------------------------------------------------------------

int HostSession::finish() {
    // A second call repeats no work and gives the same status. A failed check (3) outranks other
    // failures (1).
    if (finished_) return checkFailed_ ? 3 : failed_ ? 1 : 0;
    finished_ = true;
    // The closing quit carries the time of the frame that would have come next, so a replay runs
    // as many frames as this run did.
    if (recorder_.isOpen()) {
        // The replay stops where this run stopped.
        if (!quitRecorded_) recorder_.record(makeEvent("quit"), nextFrameMicros());
        if (!recorder_.close()) fail("the recording " + options_.record + " could not be written completely");
    }
    if (started_) {
        // Shots asked for together with the quit: no frame follows, the last one drawn it is.
        if (!shots_.empty()) captureShots();
        // The shots above and the settings here need the running engine, so both come before the
        // shutdown.
        ze::UserDefault* store = ze::UserDefault::getInstance();
        if (!store->flush()) fail("the settings could not be saved");
        if (options_.dumpSettings) {
            for (const auto& entry : store->getAllEntries())
                std::fprintf(out_, "%s=%s\n", entry.first.c_str(), entry.second.asString().c_str());
            std::fflush(out_);
        }
        // Lines written during the shutdown no longer reach the log or activity_.
        ze::setActivitySink(nullptr);
        ze::Engine::shutdown();
    }
    // The application and the off-screen surface go after the shutdown, since the engine was given
    // a bare pointer to the surface and may use it until then.
    app_.reset();
    offscreen_.reset();
    surface_ = nullptr;
    if (log_) {
        // Buffered lines may be written only on closing, so a full disk can show up here; the
        // status is therefore worked out afterwards.
        if (std::fclose(log_) != 0) fail("the log " + options_.log + " could not be written completely");
        log_ = nullptr;
    }
    return checkFailed_ ? 3 : failed_ ? 1 : 0;
}

} // namespace zoo::host
