// QXSkeletonAnimation: replacing the image of a slot at run time. For each
// image a one-page atlas with the single region "qxattachment" is generated and
// a region attachment made from it takes the place and size of the slot's own
// attachment. The atlas's page is named after the image, so the atlas page
// loader finds a texture registered under that name before it tries the file.
#include <cstdio>
#include <string>

#include "engine/anim/Atlas.h"
#include "engine/anim/Skeleton.h"
#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/TextureRegistry.h"
#include "framework/QXLog.h"
#include "framework/QXSkeletonAnimation.h"

namespace {

const char* const kRegionName = "qxattachment";

std::string numberPair(const char* label, float a, float b) {
    char line[128];
    std::snprintf(line, sizeof line, "  %s: %f, %f\n", label, a, b);
    return line;
}

// The atlas text of one page named after the image, holding one region that
// covers the whole w x h image.
std::string slotAtlasText(const std::string& image, const std::string& format, float w, float h) {
    std::string text = "\n";
    text += image + "\n";
    text += "format: " + format + "\n";
    text += "filter: Nearest,Nearest\nrepeat: none\n";
    text += std::string(kRegionName) + "\n  rotate: false\n  xy: 0, 0\n";
    text += numberPair("size", w, h);
    text += numberPair("orig", w, h);
    text += "  offset: 0, 0\n  index: -1\n";
    return text;
}

} // namespace

void QXSkeletonAnimation::setSlotTexture(const std::string& slotName, const std::string& imageName,
                                         const std::string& format) {
    ze::Slot* slot = findSlot(slotName);
    if (!slot) {
        qxLog("setSlotTexture: no slot", slotName);
        return;
    }
    if (imageName.empty() || imageName.find('\n') != std::string::npos) {
        qxLog("setSlotTexture: bad image name", imageName);
        return;
    }
    ze::Texture2D* texture = ze::TextureRegistry::getInstance()->getTexture(imageName);
    if (!texture) texture = ze::TextureCache::getInstance()->addImage(imageName);
    if (!texture) {
        qxLog("setSlotTexture: image cannot be loaded", imageName);
        return;
    }
    const ze::Size size = texture->getContentSize();

    ze::RefPtr<ze::Atlas> atlas =
        ze::Atlas::createFromText(slotAtlasText(imageName, format, size.width, size.height), "", imageName);
    if (!atlas) {
        qxLog("setSlotTexture: atlas failed", imageName);
        return;
    }
    ze::RefPtr<ze::RegionAttachment> attachment;
    {
        ze::AtlasAttachmentLoader loader(atlas.get());
        attachment = loader.newRegionAttachment(kRegionName, kRegionName);
    }
    if (!attachment) return;

    // The new image covers the box of the attachment the slot's setup pose
    // names, else of what the slot shows now.
    const ze::Attachment* source = nullptr;
    const std::string& setupName = slot->getData().attachmentName;
    if (!setupName.empty()) source = getSkeleton()->getAttachment(slot->getData().index, setupName);
    if (!source) source = slot->getAttachment();
    if (source && source->getType() == ze::AttachmentType::Region) {
        const auto* region = static_cast<const ze::RegionAttachment*>(source);
        attachment->x = region->x;
        attachment->y = region->y;
        attachment->scaleX = region->scaleX;
        attachment->scaleY = region->scaleY;
        attachment->rotation = region->rotation;
        attachment->width = region->width;
        attachment->height = region->height;
    } else {
        attachment->width = size.width;
        attachment->height = size.height;
    }
    attachment->updateOffset();

    disposeSlotAttachment(slot);
    slot->setAttachment(attachment.get());
    slotTextureAtlases_.push_back(atlas);
    slotTextureAttachments_.push_back(attachment);
}

void QXSkeletonAnimation::setSlotTexture(const std::string& slotName, ze::Texture2D* texture) {
    if (!texture) {
        qxLog("setSlotTexture: no texture for slot", slotName);
        return;
    }
    ze::TextureRegistry* registry = ze::TextureRegistry::getInstance();
    registry->addTexture(kSlotTextureKey, texture);
    setSlotTexture(slotName, kSlotTextureKey, "RGBA8888");
    registry->removeTexture(kSlotTextureKey);
}

void QXSkeletonAnimation::clearSlotTexture(const std::string& slotName) {
    ze::Slot* slot = findSlot(slotName);
    if (!slot) return;
    disposeSlotAttachment(slot);
    slot->setAttachment(nullptr);
}

bool QXSkeletonAnimation::disposeSlotAttachment(ze::Slot* slot) {
    if (!slot || !slot->getAttachment()) return false;
    for (size_t k = 0; k < slotTextureAttachments_.size(); ++k) {
        if (slotTextureAttachments_[k].get() != slot->getAttachment()) continue;
        slot->setAttachment(nullptr);
        slotTextureAttachments_.erase(slotTextureAttachments_.begin() + static_cast<long>(k));
        slotTextureAtlases_.erase(slotTextureAtlases_.begin() + static_cast<long>(k));
        return true;
    }
    return false;
}
