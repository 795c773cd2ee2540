/*
 * Plays a scene document and lets the text of its timeline's frame events decide what happens
 * next. Each playback gets its event callback attached anew through listen, and onEvent then plays
 * a sound or starts the next animation. Whatever happens goes through show, which writes to both
 * the log and the label. A missing document still gives a working page that says so.
 */
#include "app/demo/DocumentsPage.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/scene/Scene.h"
#include "framework/QXActionTimeline.h"
#include "framework/QXLayerJson.h"
#include "framework/QXUtils.h"

namespace zoo::demo {
namespace {

// The sound keys of the demo document's events and their files (rows of the
// game's sound table).
struct SoundRow {
    const char* key;
    const char* file;
};
const SoundRow kSounds[] = {
    {"Common:sfx_05", "sound/Common_tools_movein.mp3"},
    {"Common:sfx_06", "sound/Common_movein.mp3"},
    {"Common:button", "sound/button.mp3"},
};

// Keys that are already registered are skipped, so opening the page again adds nothing. A missing
// file leaves its key unknown, which onEvent later reports as "no sound".
void registerSounds() {
    for (const SoundRow& row : kSounds)
        if (QXUtils::getEffectIndexByKey(row.key) < 0 && ze::FileUtils::getInstance()->isFileExist(row.file))
            QXUtils::addEffect(row.key, row.file);
}

class DocumentsPage : public ze::Scene {
public:
    bool init() override {
        if (!ze::Scene::init()) return false;
        // Made before the document, so that the message about a missing one has a label to appear
        // in.
        label_ = ze::Label::createWithSystemFont("", "", 26);
        if (label_) {
            label_->setPosition(681.5f, 24);
            addChild(label_, 100, "eventLabel");
        }
        document_ = QXLayerJson::create(kDemoDocument);
        if (!document_) {
            show("the demo document is missing: build the resources (zoo_resources)");
            // True all the same: the page stays usable, and document_ is not touched again because
            // no click or event handler has been set.
            return true;
        }
        addChild(document_, 0, "document");
        // Comes before the first playback, whose events look their sounds up by key.
        registerSounds();
        document_->setSubNodeOnClick("start", [this](ze::Node*, QXTouchEvent*) { playIntro(); });
        playIntro();
        return true;
    }

private:
    void playIntro() {
        document_->playAnimation("intro", true, false, nullptr,
                                 [this](QXActionTimeline* clone) { listen(clone); });
    }

    void listen(QXActionTimeline* clone) {
        clone->setFrameEventCallback([this](ze::EventFrame* frame) { onEvent(frame->getEvent()); });
    }

    void onEvent(const std::string& event) {
        // For example, "Common:button" is played as a sound and goes no further, while "Aniend"
        // has no colon and falls through to the check below.
        if (event.find(':') != std::string::npos) {
            const int id = QXUtils::playEffect(event);
            show("event: " + event + (id >= 0 ? " (playing)" : " (no sound)"));
            return;
        }
        show("event: " + event);
        if (event == "Aniend") {
            // The pulse is given the same listener, so its events come back through onEvent as
            // well.
            document_->playAnimation("pulse", true, true, nullptr,
                                     [this](QXActionTimeline* clone) { listen(clone); });
        }
    }

    void show(const std::string& text) {
        ze::logWrite(ze::LogLevel::Info, "demo", "documents page: %s", text.c_str());
        if (label_) label_->setString(text);
    }

    QXLayerJson* document_ = nullptr;  // a child of the page
    ze::Label* label_ = nullptr;       // a child of the page
};

} // namespace

ze::Scene* createDocumentsPage() { return ze::createObject<DocumentsPage>(); }

} // namespace zoo::demo
