#pragma once
// A small application object that shows the demo pages: what the desktop host
// runs with --demo in place of the game's application object. Every page gets
// the same "next" button in the top-right corner of the visible area; tapping
// it replaces the scene with the next page, after the last one the first.

#include <cstddef>
#include <vector>

#include "app/demo/DemoPages.h"
#include "engine/runtime/Application.h"

namespace zoo::demo {

class DemoApplication : public ze::Application {
public:
    // The name of the "next" button on every page.
    static constexpr const char* kNextButtonName = "next";

    // Shows `pages`, by default the demo's own list.
    explicit DemoApplication(std::vector<DemoPage> pages = demoPages());

    // Registers the tap sound when it exists and runs the first page.
    bool applicationDidFinishLaunching() override;
    // Going away stops the frames and pauses the sounds; coming back resumes both.
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Makes the page at `index` (modulo the page count) with the "next" button
    // on it and runs it in place of the running scene. False, with a log line
    // and the running page kept, when the page cannot be made.
    bool showPage(size_t index);
    bool showNextPage() { return showPage(page_ + 1); }
    size_t currentPage() const { return page_; }
    size_t pageCount() const { return pages_.size(); }

private:
    void addNextButton(ze::Scene* scene);

    std::vector<DemoPage> pages_;
    size_t page_ = 0;
    bool running_ = false;
};

} // namespace zoo::demo
