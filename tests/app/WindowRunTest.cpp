/*
 * Covers the windowed side of the host in two ways, both needing a display. One test runs the
 * built executable as a separate process with a script and judges it by its exit status and the
 * pixels of its screenshots. The other opens a window surface in the test process, pushes SDL
 * events into the queue, lets the surface poll them into a WindowInput and compares the script
 * events that come out.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/demo/DemoScene.h"
#include "app/host/Script.h"
#include "app/host/WindowInput.h"
#include "app/host/WindowSurface.h"
#include "tests/app/HostTestSupport.h"

namespace {

using zoo::demo::DemoScene;

// Only the presence of a variable counts, so one that is set but empty still passes as a display.
bool haveDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

// ctest runs these on a virtual X server when one is installed and then sets
// ZOO_REQUIRE_DISPLAY: there a missing display is a failure, elsewhere a skip.
#define SKIP_WITHOUT_DISPLAY()                                                                      \
    do {                                                                                            \
        if (!haveDisplay()) {                                                                       \
            if (std::getenv("ZOO_REQUIRE_DISPLAY")) FAIL() << "no display on the virtual X server"; \
            GTEST_SKIP() << "no display";                                                           \
        }                                                                                           \
    } while (0)

// The executable in a window (the demo pages): a scripted tap reaches the
// demo's button and the shot, read before the swap, shows it.
TEST(WindowRun, ScriptedRunInAWindow) {
    // This has to be a macro used directly in the test body: FAIL and GTEST_SKIP return from the
    // function they stand in, and from a helper the test would simply carry on.
    SKIP_WITHOUT_DISPLAY();
    zt::TempDir dir;
    std::string script = dir.write("s.txt", "0.2 shot before\n0.3 tap 280 475\n0.4 shot after\n0.5 quit\n");
    // Single quotes keep paths with blanks in one piece for the shell. Both output streams go to
    // output.txt so that a failure can show them.
    std::string command = std::string("'") + ZOO_EXECUTABLE +
                          "' --demo --script '" + script + "' --shots '" + dir.file("shots") + "' --data-dir '" +
                          dir.file("data") + "' --resources '" + dir.path() + "' >'" + dir.file("output.txt") +
                          "' 2>&1";
    int status = std::system(command.c_str());
    // std::system gives a wait status, not an exit code; WEXITSTATUS means something only once
    // WIFEXITED holds.
    ASSERT_TRUE(WIFEXITED(status)) << command;
    ASSERT_EQ(WEXITSTATUS(status), 0) << zt::readFileText(dir.file("output.txt"));

    auto before = zt::loadShot(dir.file("shots/before.png"));
    auto after = zt::loadShot(dir.file("shots/after.png"));
    // loadShot returns null for a picture it cannot read, so both are checked before they are
    // used.
    ASSERT_TRUE(before && after) << zt::readFileText(dir.file("output.txt"));
    EXPECT_EQ(after->getWidth(), 1363);
    // A design point just inside the button's lower right corner, with y counted upwards;
    // pixelAtDesign flips it to the image's rows.
    const float x = DemoScene::kButtonX + DemoScene::kButtonWidth - 15, y = DemoScene::kButtonY + 12;
    EXPECT_TRUE(zt::pixelAtDesign(*before, x, y) == DemoScene::kButtonIdle);
    EXPECT_TRUE(zt::pixelAtDesign(*after, x, y) == DemoScene::kButtonToggled);
}

// The window's events as the window system delivers them become the script
// events of the window input: button 1 and the modifier, keys, minimise,
// restore and close.
TEST(WindowRun, WindowEventsBecomeScriptEvents) {
    SKIP_WITHOUT_DISPLAY();
    std::string error;
    auto window = zoo::host::WindowSurface::create(800, 600, "zoo test", error);
    ASSERT_TRUE(window) << error;
    std::vector<std::string> seen;
    // The identity conversion keeps view coordinates as they are, so the expected numbers can be
    // read off the pushed events. Formatting at time 0 gives the prefix "0.000000 ", and substr(9)
    // cuts off those nine characters.
    zoo::host::WindowInput input(
        800, 600, [&seen](const zoo::host::ScriptEvent& e) { seen.push_back(zoo::host::formatEvent(e, 0).substr(9)); },
        [](const ze::Vec2& v) { return v; });
    window->pollEvents(input);  // whatever the window system sent on its own
    seen.clear();

    // SDL copies the event into its queue, so the address of the lambda's own parameter is enough.
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    auto mouse = [&](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, so the position must go into the member that belongs to the type.
        // A motion also carries the held buttons, here the left one.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        push(e);
    };
    auto key = [&](Uint32 type, SDL_Keycode k, int repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        e.key.repeat = static_cast<Uint8>(repeat);
        push(e);
    };
    auto windowEvent = [&](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        push(e);
    };

    // Pushed key events do not change SDL's modifier state, so it is set by hand. It is one global
    // value that a queued mouse event does not carry, so the queue is polled before each change.
    SDL_SetModState(KMOD_NONE);
    mouse(SDL_MOUSEBUTTONDOWN, 100, 50);
    mouse(SDL_MOUSEMOTION, 110, 60);
    window->pollEvents(input);
    SDL_SetModState(KMOD_LSHIFT);
    key(SDL_KEYDOWN, SDLK_LSHIFT);
    window->pollEvents(input);
    // While the modifier is held, the second finger mirrors the first through the centre of the
    // 800 x 600 view: 110,60 gives 690,540, and this move to 120,70 gives 680,530.
    mouse(SDL_MOUSEMOTION, 120, 70);
    window->pollEvents(input);
    SDL_SetModState(KMOD_NONE);
    key(SDL_KEYUP, SDLK_LSHIFT);
    mouse(SDL_MOUSEBUTTONUP, 120, 70);
    window->pollEvents(input);
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    // A key repeat must add nothing: the three presses of Escape and Backspace give only two "key
    // back" events.
    key(SDL_KEYDOWN, SDLK_ESCAPE, 1);
    key(SDL_KEYDOWN, SDLK_BACKSPACE);
    key(SDL_KEYDOWN, SDLK_m);
    // The frame number names the shot, padded to six digits. Keys are handled at the poll, so it
    // must be set before that.
    input.setFrame(42);
    key(SDL_KEYDOWN, SDLK_s);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    window->pollEvents(input);

    // Comparing the whole list checks the order too, such as the second finger lifting before the
    // first, and that no extra event slipped in.
    EXPECT_EQ(seen, (std::vector<std::string>{"down 0 100 50", "move 0 110 60", "down 1 690 540", "move 0 120 70",
                                              "move 1 680 530", "up 1 680 530", "up 0 120 70", "key back",
                                              "key back", "key menu", "shot shot-000042", "background", "foreground",
                                              "quit"}));
}

} // namespace
