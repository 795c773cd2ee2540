/*
 * Runs the program from options to exit status. The session does the work of each frame, while
 * this loop decides when to poll the window, apply due events, draw and wait. Window input and
 * script events both end in the session.
 */
#include "app/host/Host.h"

#include <memory>
#include <string>
#include <thread>

#include "app/host/HostSession.h"
#include "app/host/WindowInput.h"
#include "app/host/WindowSurface.h"

namespace zoo::host {

// The deadline moves by one frame per call, so small delays do not add up. After a frame 50 ms
// late the next waits return at once until the schedule is met; after 150 ms the schedule restarts
// from now.
void FramePacer::wait() {
    auto now = std::chrono::steady_clock::now();
    if (!started_) {
        started_ = true;
        next_ = now;
    }
    next_ += std::chrono::microseconds(kFrameMicros);
    if (next_ > now) std::this_thread::sleep_until(next_);
    else if (now - next_ > std::chrono::milliseconds(100)) next_ = now;
}

int runHost(const HostOptions& options, std::FILE* out, std::FILE* err) {
    return runHost(options, out, err, nullptr);
}

int runHost(const HostOptions& options, std::FILE* out, std::FILE* err,
            const std::function<void(ScriptVerbs&)>& addVerbs) {
    HostSession session(options, out, err);
    if (addVerbs) addVerbs(session.verbs());
    if (!options.script.empty() && !session.loadScript(options.script)) return 2;
    if (!session.prepareFolders()) return 1;

    std::unique_ptr<WindowSurface> window;
    if (!options.headless) {
        std::string error;
        window = WindowSurface::create(options.width, options.height, "Zoo", error);
        if (!window) {
            std::fprintf(err, "zoo: %s (--headless runs without a window)\n", error.c_str());
            return 1;
        }
    } else if (options.frames < 0 && !session.scriptQuits()) {
        std::fprintf(err, "zoo: no --frames, --seconds or quit event: the run goes on until the director ends\n");
    }
    if (!session.start(window.get())) return 1;

    std::unique_ptr<WindowInput> input;
    if (window)
        input = std::make_unique<WindowInput>(window->getWidth(), window->getHeight(),
                                              [&session](const ScriptEvent& e) { session.apply(e); });
    FramePacer pacer;
    while (!session.isOver()) {
        // A negative count means no limit; 0 ends the run before the first frame.
        if (options.frames >= 0 && session.framesRun() >= options.frames) break;
        if (window) {
            input->setFrame(session.framesRun());
            window->pollEvents(*input);
        }
        session.applyDueEvents();
        // An event just applied may have ended the run, and no further frame must run then.
        if (session.isOver()) break;
        session.runFrame();
        if (window) pacer.wait();
    }
    // The session was given the window in start(), so it finishes before the window goes.
    int status = session.finish();
    window.reset();
    return status;
}

} // namespace zoo::host
