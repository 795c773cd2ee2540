// Scene documents (both layouts, told apart by their root): the document
// built with its nodes and, for layout 2, its timeline played over a few
// frames. Pictures and nested documents it names resolve in the scratch folder.
#include <cstdint>

#include "framework/QXLayerJson.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zf::startEngine();
    const std::string path = zf::writeScratch("fuzz-document.json", data, size);
    QXLayerJson* document = QXLayerJson::create(path);
    if (document) {
        document->retain();
        for (int i = 0; i < document->getSubNodeCount(); ++i) (void)document->getSubNode(document->getSubKeyByIndex(i));
        document->playAllAnimation(true, true);
        zf::showFrames(document, 4);
        document->stopAllAnimation();
        document->release();
    }
    zf::endFrame();
    return 0;
}
