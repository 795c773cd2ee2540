#pragma once
// The game documents of the generated tree, built the way the scenes build
// them: through the framework's document reader, on an engine with headless
// drawing (pictures load only with a GL context) over <build>/resources, a
// manual clock and a running scene. Frames are stepped by the test. The
// helpers find nodes as the scenes do (a typed lookup, then children by name)
// and play a document range while collecting its frame events.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"
#include "framework/QXLayerJson.h"
#include "tests/support/TempDir.h"

namespace zt {

// The lookups of the documents' reader that the games use.
enum class Lookup { Node, Layer, Sprite, ImageView, Button, Label, Skel, Scroll, Particle };

const char* lookupName(Lookup kind);

class GameDocumentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The document, built once per test and made the one document in the
    // running scene (the others are kept aside); null when it cannot be built.
    QXLayerJson* document(const std::string& path);

    // "a" is the document lookup of that kind; "a/b/c" looks "a" up and then
    // takes children by name, checking the kind on the last one. Null when any
    // step finds nothing or the last node is of another kind.
    ze::Node* find(QXLayerJson* doc, Lookup kind, const std::string& path);

    // Plays the range (play-only, other plays kept, no loop, on `target` when
    // given) to its end and a few frames more; the frame events it sent, in order.
    std::vector<std::string> playRange(QXLayerJson* doc, const std::string& range, ze::Node* target = nullptr);

    void step(int frames = 1);
    ze::Scene* scene() { return scene_.get(); }

    zt::TempDir dir_;
    ze::ManualClock clock_;
    ze::RefPtr<ze::Scene> scene_;
    std::vector<std::pair<std::string, ze::RefPtr<QXLayerJson>>> documents_;
};

} // namespace zt
