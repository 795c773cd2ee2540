#include "app/host/PlatformVerbs.h"

#include <cmath>
#include <string>

#include "app/host/Script.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "framework/QXUtils.h"
#include "platform/DesktopPlatform.h"

namespace zoo::host {
namespace {

bool wholeNumber(const ScriptEvent& event, size_t index, std::string& error) {
    const double value = event.number(index);
    // The bound keeps the later cast in integer() within int: 7 and -3 pass, 2.5 and 3000000000
    // fail.
    if (value == std::floor(value) && std::fabs(value) <= 2147483647.0) return true;
    error = "answer: " + event.text(index) + " is not a whole number";
    return false;
}

} // namespace

void installDesktopPlatform() {
    // Kept for the whole process; each run gets a fresh one.
    static platform::DesktopPlatform* current = nullptr;
    delete current;
    current = new platform::DesktopPlatform();
    current->install();
}

void addPlatformVerbs(ScriptVerbs& verbs) {
    VerbSpec answer;
    answer.name = "answer";
    answer.args = {{ArgKind::Number, "CODE"}, {ArgKind::Number, "ACTION"}, {ArgKind::Text, "DATA"}};
    answer.check = [](const ScriptEvent& event, std::string& error) {
        return wholeNumber(event, 0, error) && wholeNumber(event, 1, error);
    };
    answer.apply = [](const ScriptEvent& event, ScriptContext&) {
        platform::DesktopPlatform::inject(event.integer(0), event.integer(1), event.text(2));
    };
    verbs.add(answer);

    VerbSpec album;
    album.name = "album";
    album.args = {{ArgKind::Text, "PREFIX"}};
    album.apply = [](const ScriptEvent& event, ScriptContext&) {
        ze::Scene* scene = ze::Director::getInstance()->getRunningScene();
        // With no running scene or a failed capture nothing is saved.
        if (!scene || !QXUtils::captureScreen(scene, false)) return;
        const std::string& prefix = event.text(0);
        // An omitted PREFIX arrives as empty text and is passed as null.
        QXUtils::saveLastScreenShotToSystemAlbum(prefix.empty() ? nullptr : prefix.c_str(), true, false);
    };
    verbs.add(album);
}

} // namespace zoo::host
