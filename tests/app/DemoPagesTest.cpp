/*
 * Steps the paged demo application through a headless session and checks how its "next" button
 * walks the page list, wraps at the end and copes with a page that yields no scene. DemoRun ties
 * the parts together: it owns the session, feeds it touches and frames, and keeps a plain pointer
 * to the application made inside it. A test runs a few frames, taps, then reads the page index
 * from the application and the scene from the global Director.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/demo/DemoApplication.h"
#include "app/demo/DemoScene.h"
#include "app/host/HostSession.h"
#include "engine/render/LayerColor.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/app/HostTestSupport.h"

namespace {

using zoo::demo::DemoApplication;
using zoo::demo::DemoPage;

// The log's lines without their times.
std::vector<std::string> logEntries(const std::string& path) {
    std::vector<std::string> entries;
    const std::string text = zt::readFileText(path);
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        const std::string line = text.substr(start, end - start);
        // Keeps what follows the first space, so "0.000000 scene X" gives "scene X"; without a
        // space, npos + 1 wraps to 0 and the line stays whole.
        entries.push_back(line.substr(line.find(' ') + 1));
        start = end + 1;
    }
    return entries;
}

std::vector<DemoPage> twoPages() {
    return {
        {"nodes", [] { return static_cast<ze::Scene*>(zoo::demo::DemoScene::create()); }},
        {"plain",
         [] {
             ze::Scene* scene = ze::Scene::create();
             // The log names this page by its child, ze::LayerColor, and the tests find it by the
             // name "plain".
             scene->addChild(ze::LayerColor::create(ze::Color4B(90, 20, 20, 255)), 0, "plain");
             return scene;
         }},
    };
}

struct DemoRun {
    explicit DemoRun(const zoo::host::HostOptions& options, std::vector<DemoPage> pages)
        : sink(std::tmpfile()), session(options, sink, sink) {
        // The lambda moves out of the constructor's own pages by reference, so start has to call
        // it before the constructor returns, and at most once.
        started = session.start(nullptr, [this, &pages] {
            auto made = std::make_unique<DemoApplication>(std::move(pages));
            app = made.get();
            return made;
        });
    }
    ~DemoRun() {
        session.finish();
        std::fclose(sink);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            session.applyDueEvents();
            session.runFrame();
        }
    }
    ze::Node* nextButton() const {
        ze::Scene* scene = ze::Director::getInstance()->getRunningScene();
        return scene ? scene->getChildByName(DemoApplication::kNextButtonName) : nullptr;
    }
    void tap(const ze::Vec2& at) {
        session.apply(zoo::host::makeTouchEvent(ze::TouchPhase::Began, 0, at.x, at.y));
        frames(1);
        // The touch stays down for one frame, and two more follow its release to let the page
        // change take effect before the caller looks.
        session.apply(zoo::host::makeTouchEvent(ze::TouchPhase::Ended, 0, at.x, at.y));
        frames(2);
    }

    // Must stand above session, as members are initialised in this order and session takes the
    // open file.
    std::FILE* sink;
    zoo::host::HostSession session;
    // Not owned here; it stays null if the factory is not called, so the tests check it first.
    DemoApplication* app = nullptr;
    bool started = false;
};

// Every page carries the "next" button in view (also where the frame crops the
// design); a tap on it shows the following page, and after the last the first.
TEST(DemoPages, NextButtonShowsTheFollowingPageAndWraps) {
    struct Size {
        int w, h;
    };
    for (Size size : {Size{1363, 768}, Size{2048, 1536}}) {
        zt::TempDir dir;
        zoo::host::HostOptions o = zt::headlessOptions(dir);
        o.width = size.w;
        o.height = size.h;
        o.log = dir.file("log.txt");
        {
            DemoRun run(o, twoPages());
            ASSERT_TRUE(run.started && run.app);
            run.frames(2);
            std::vector<size_t> shown{run.app->currentPage()};
            for (int i = 0; i < 3; ++i) {
                // Looked up again on each turn, since a page change replaces the scene and the
                // button with it.
                ze::Node* next = run.nextButton();
                ASSERT_NE(next, nullptr) << "page " << run.app->currentPage();
                ze::Director* director = ze::Director::getInstance();
                const ze::Rect visible(director->getVisibleOrigin(), director->getVisibleSize());
                const ze::Rect box = next->getBoundingBox();
                EXPECT_TRUE(visible.containsPoint(box.origin) &&
                            visible.containsPoint(box.origin + ze::Vec2(box.size.width, box.size.height)))
                    << size.w << ": " << ze::pointToString(box.origin);
                EXPECT_GT(box.getMinX(), visible.getMidX());
                EXPECT_GT(box.getMinY(), visible.getMidY());
                run.tap(next->getPosition());
                shown.push_back(run.app->currentPage());
            }
            EXPECT_EQ(shown, (std::vector<size_t>{0, 1, 0, 1})) << size.w;
            EXPECT_NE(ze::Director::getInstance()->getRunningScene()->getChildByName("plain"), nullptr);
        }
        // Read after the block has closed, so that the session is finished by then; four pages
        // shown give four lines.
        EXPECT_EQ(logEntries(o.log),
                  (std::vector<std::string>{"scene zoo::demo::DemoScene", "scene ze::LayerColor",
                                            "scene zoo::demo::DemoScene", "scene ze::LayerColor"}))
            << size.w;
    }
}

// A page that cannot be made leaves the running page in place.
TEST(DemoPages, APageThatCannotBeMadeKeepsTheRunningOne) {
    zt::TempDir dir;
    std::vector<DemoPage> pages = twoPages();
    // The broken page takes index 1 and pushes "plain" to index 2.
    pages.insert(pages.begin() + 1, DemoPage{"broken", [] { return static_cast<ze::Scene*>(nullptr); }});
    DemoRun run(zt::headlessOptions(dir), pages);
    ASSERT_TRUE(run.started && run.app);
    run.frames(2);
    ze::Node* next = run.nextButton();
    ASSERT_NE(next, nullptr);
    run.tap(next->getPosition());
    // The tap asks for page 1, gets null and stays at 0 instead of going on to 2.
    EXPECT_EQ(run.app->currentPage(), 0u);
    EXPECT_NE(dynamic_cast<zoo::demo::DemoScene*>(ze::Director::getInstance()->getRunningScene()), nullptr);
    EXPECT_TRUE(run.app->showPage(2));
    run.frames(1);
    EXPECT_EQ(run.app->currentPage(), 2u);
    EXPECT_NE(ze::Director::getInstance()->getRunningScene()->getChildByName("plain"), nullptr);
}

} // namespace
