#pragma once
// The demo page of scene documents: the generated layout-2 demo document
// ("fixtures/json/demo.json": a logo, a caption and a start button) plays its
// timeline's "intro" at once and on every tap on "start". The timeline's frame
// events are handled as a scene does: a text with ":" is a sound key, played
// by name through the sound layer; "Aniend" ends the intro and starts the
// looping "pulse", whose events play their sounds too. The label "eventLabel"
// at the bottom shows the last event received.

namespace ze {
class Scene;
}

namespace zoo::demo {

constexpr const char* kDemoDocument = "fixtures/json/demo.json";

// Autoreleased, or null when the page cannot be made; without the document
// the page only says so.
ze::Scene* createDocumentsPage();

} // namespace zoo::demo
