#pragma once
// One run of the library under the host: the engine started on a virtual clock
// (1/60 s a frame), the application launched, events applied before frames,
// screenshots, the activity log, the recording and the settings dump.
//
// The virtual time of frame n is n * kFrameMicros; an event at time T is
// applied before the first frame whose virtual time is >= T. A screenshot
// shows the next frame drawn (the one the event is applied before). A script
// check that fails (ScriptContext::failCheck) ends the run with status 3.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/host/HostOptions.h"
#include "app/host/Recorder.h"
#include "app/host/Script.h"
#include "engine/base/Clock.h"
#include "engine/runtime/Application.h"
#include "engine/scene/EventDispatcher.h"

namespace zoo::host {

class HostSurface;
class OffscreenSurface;

class HostSession : public ScriptContext {
public:
    using AppFactory = std::function<std::unique_ptr<ze::Application>()>;

    // The virtual clock's start without a seed (microseconds since the epoch).
    static constexpr int64_t kEpochMicros = 1'700'000'000'000'000LL;

    // Messages go to `err`, the tree and the settings dump to `out`.
    explicit HostSession(HostOptions options, std::FILE* out = stdout, std::FILE* err = stderr);
    ~HostSession() override;
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // The standard verbs plus the application's; more may be added before loading a script.
    ScriptVerbs& verbs() { return verbs_; }
    // Reads and parses the script. False with the malformed lines reported.
    bool loadScript(const std::string& path);
    bool loadScriptText(const std::string& text, const std::string& name);

    // Makes the folders of the options absolute against the current folder and
    // checks them: the resource folder must be a readable folder, the data
    // folder a writable one (made when missing). False with one message. The
    // host calls it before it opens a window; start() calls it when nothing did.
    bool prepareFolders();

    // Starts the engine on the window's surface, or off screen when null, and
    // launches the application (`factory`, or the host's own application).
    // The seed (0 without --seed) reaches every random source: the virtual
    // clock starts that many seconds after kEpochMicros (the game seeds its
    // generators from the time in seconds, as the phone's time of day would),
    // the C library's 48-bit generator is seeded with it (a launch in this
    // process starts from a state of its own, as a new process would), and
    // with --seed the engine's generator is seeded with it too.
    // False with a message when the run cannot start.
    bool start(HostSurface* window = nullptr, AppFactory factory = nullptr);

    // Applies one event now (recording it first): window input, tests.
    void apply(const ScriptEvent& event);
    // Applies the script's events that are due before the next frame.
    void applyDueEvents();
    // Runs one frame. A headless run first waits for the work of the
    // preloader's workers and the texture loader, so that what they make
    // reaches the scene at the same frame on every machine.
    void runFrame();

    // The loaded script has a quit event.
    bool scriptQuits() const;

    int64_t framesRun() const { return frames_; }
    int64_t nextFrameMicros() const { return frames_ * kFrameMicros; }
    // A quit event was applied, the director ended or the application refused to launch.
    bool isOver() const;
    // Writes the recording, the settings dump and shuts the engine down. Answers the
    // exit status: 0; 3 when a check of the script failed; else 1 when something
    // failed on the way.
    int finish();

    // Replaces the library's frame (benchmarks of the host's own work).
    void setFrameStep(std::function<void()> step) { frameStep_ = std::move(step); }

    // ScriptContext.
    void touch(ze::TouchPhase phase, int id, float x, float y) override;
    void key(ze::KeyCode key) override;
    void shot(const std::string& name) override;
    void tree() override;
    void background() override;
    void foreground() override;
    void quit() override;
    void play(std::vector<ScriptEvent> events) override;
    bool logged(const std::string& kind, const std::string& text) const override;
    void failCheck(int line, const std::string& message) override;

private:
    // Waits until the preloader's workers and the texture loader are idle.
    void waitForBackgroundWork();
    struct PendingInput {
        bool isKey = false;
        ze::TouchPhase phase = ze::TouchPhase::Began;
        int id = 0;
        float x = 0, y = 0;
        ze::KeyCode key = ze::KeyCode::None;
    };

    void flushInput();
    void captureShots();
    void fail(const std::string& message);

    HostOptions options_;
    std::FILE* out_;
    std::FILE* err_;
    ScriptVerbs verbs_;
    std::vector<ScriptEvent> script_;
    std::string scriptName_;
    size_t nextEvent_ = 0;
    // The activity lines (kind, text) so far, kept when the script reads them.
    bool keepActivity_ = false;
    std::vector<std::pair<std::string, std::string>> activity_;

    ze::ManualClock clock_;
    std::unique_ptr<ze::Application> app_;
    std::unique_ptr<OffscreenSurface> offscreen_;
    HostSurface* surface_ = nullptr;
    bool foldersReady_ = false;
    bool started_ = false;
    bool finished_ = false;
    bool launchRefused_ = false;
    bool quit_ = false;
    bool quitRecorded_ = false;
    bool failed_ = false;
    bool checkFailed_ = false;
    bool drawnThisFrame_ = false;
    int64_t frames_ = 0;

    std::vector<PendingInput> input_;
    std::vector<ze::TouchPoint> batch_;
    std::vector<std::string> shots_;
    ScriptRecorder recorder_;
    std::FILE* log_ = nullptr;
    std::function<void()> frameStep_;
};

} // namespace zoo::host
