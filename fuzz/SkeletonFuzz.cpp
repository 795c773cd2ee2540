// Skeleton JSON with its atlas. An input is the atlas text, one NUL byte, then
// the skeleton JSON (no NUL: all of it is JSON, read against an empty atlas).
// Read data are posed: every animation applied at a few times, world
// transforms and the vertices of every attachment computed, as drawing does.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/AnimationState.h"
#include "engine/anim/Atlas.h"
#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonJson.h"
#include "fuzz/FuzzSupport.h"

namespace {

void computeVertices(ze::Skeleton& skeleton) {
    std::vector<float> out;
    for (ze::Slot* slot : skeleton.getDrawOrder()) {
        ze::Attachment* attachment = slot->getAttachment();
        if (!attachment) continue;
        if (attachment->getType() == ze::AttachmentType::Region) {
            float quad[8];
            static_cast<ze::RegionAttachment*>(attachment)->computeWorldVertices(slot->getBone(), quad);
        } else {
            auto* vertices = static_cast<ze::VertexAttachment*>(attachment);
            out.assign(static_cast<size_t>(vertices->worldVerticesLength > 0 ? vertices->worldVerticesLength : 0), 0.0f);
            vertices->computeWorldVertices(*slot, out.data());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = zf::scratch();
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t nul = input.find('\0');
    std::string atlasText = nul == std::string::npos ? std::string() : input.substr(0, nul);
    std::string json = nul == std::string::npos ? input : input.substr(nul + 1);

    ze::RefPtr<ze::Atlas> atlas = ze::Atlas::createFromText(atlasText, folder, "fuzz.atlas");
    if (!atlas) return 0;
    ze::SkeletonJson reader(atlas.get());
    ze::RefPtr<ze::SkeletonData> skeletonData = reader.readSkeletonData(json, "fuzz.json");
    if (!skeletonData) return 0;

    ze::Skeleton skeleton(skeletonData.get());
    skeleton.setToSetupPose();
    skeleton.updateWorldTransform();
    computeVertices(skeleton);
    for (const auto& animation : skeletonData->animations) {
        const float duration = animation->getDuration();
        for (float t : {0.0f, duration * 0.37f, duration, duration + 0.5f}) {
            animation->apply(skeleton, t, 1.0f);
            skeleton.updateWorldTransform();
        }
        computeVertices(skeleton);
    }
    // The state machine with mixing between the first two animations.
    ze::AnimationStateData stateData(skeletonData.get());
    stateData.setDefaultMix(0.1f);
    ze::AnimationState state(&stateData);
    if (!skeletonData->animations.empty()) {
        state.setAnimation(0, skeletonData->animations.front().get(), true);
        state.addAnimation(0, skeletonData->animations.back().get(), false, 0.05f);
        for (int frame = 0; frame < 8; ++frame) {
            state.update(1.0f / 30.0f);
            state.apply(skeleton);
            skeleton.updateWorldTransform();
        }
        computeVertices(skeleton);
    }
    return 0;
}
