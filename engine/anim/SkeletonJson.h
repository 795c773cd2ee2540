#pragma once
// Reads skeleton data from the skeleton JSON format: "skeleton" (width, height),
// "bones", "slots", "skins" (the skin "default" is the default skin), "events"
// and "animations" (bone rotate / translate / scale / shear, slot attachment and
// colour, deform, draw order and event timelines; linear, "stepped" or Bezier
// [cx1, cy1, cx2, cy2] curves). Attachments are region (the default type), mesh
// (plain or weighted) and bounding box. Positions, lengths and sizes are read at
// the reader's scale.
//
// Any thread; no GL work. A failure (unreadable file, malformed JSON, an unknown
// parent, bone, slot, skin, attachment or event, a region missing from the
// atlas) answers null, logs one line and keeps the message in getError().

#include <string>

#include "engine/anim/Atlas.h"
#include "engine/anim/SkeletonData.h"
#include "engine/base/Ref.h"

namespace ze {

class SkeletonJson {
public:
    // The atlas the attachments' regions come from (retained).
    explicit SkeletonJson(Atlas* atlas) : atlas_(atlas) {}

    void setScale(float scale) { scale_ = scale; }
    float getScale() const { return scale_; }

    RefPtr<SkeletonData> readSkeletonDataFile(const std::string& path);
    // source names the text in messages.
    RefPtr<SkeletonData> readSkeletonData(const std::string& json, const std::string& source = std::string());

    const std::string& getError() const { return error_; }

private:
    RefPtr<Atlas> atlas_;
    float scale_ = 1.0f;
    std::string error_;
};

} // namespace ze
