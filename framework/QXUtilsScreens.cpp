// Screenshots: the last screenshot (an image or an image file), its cached
// texture, and saving it for sharing or into the photo album.
#include "framework/QXUtils.h"

#include <sys/stat.h>

#include <string>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "framework/QXLog.h"

namespace {

// The cache key of the texture made from a captured image. There is just this one, so the old
// texture has to leave the cache before the next is added.
constexpr const char* kScreenShotKey = "_K_QX_SC";
constexpr const char* kAlbumTitle = "Success!";
constexpr const char* kAlbumMessage = "The picture that created has been added into your Photos Album!";

// The last screenshot, as an image or as the path of a file. A capture releases both before it
// sets one of them, so the two are not set together.
struct ScreenShotState {
    ze::RefPtr<ze::Image> image;
    std::string file;
};

// Created on the first call, so it does not depend on the order in which static objects of other
// files are initialised.
ScreenShotState& last() {
    static ScreenShotState s;
    return s;
}

ze::TextureCache* cache() { return ze::TextureCache::getInstance(); }

// Keeps the image for saving and puts its texture into the cache. The callers have released the
// previous screenshot by then. A null image empties the slot and gives null.
ze::Texture2D* keepImage(ze::Image* image) {
    last().image = image;
    return image ? cache()->addImage(image, kScreenShotKey) : nullptr;
}

bool pathTaken(const std::string& path) {
    // lstat looks at the link itself, so a symbolic link with a missing target also counts as
    // taken.
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// The name prefix as one file name: a "/" cannot lead into another folder.
std::string plainName(const char* prefix) {
    std::string name = prefix ? prefix : "";
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

} // namespace

// --- Captures --------------------------------------------------------------------------------------

ze::Texture2D* QXUtils::captureScreen(ze::Node* node, const ze::Rect& rect, bool frameSize) {
    // Returns before anything changes, so a call without a node keeps the previous screenshot.
    if (!node) {
        qxLog("captureScreen", "no node");
        return nullptr;
    }
    // Both flags must be set before the draw below, when clipped layers read them. Only
    // s_isCaptureScreen is taken back afterwards; the frame size flag keeps its value until the
    // next capture.
    s_isCaptureScreenFrameSize = frameSize;
    s_isCaptureScreen = true;
    // Draws the node once at the rectangle (the visible area for a zero width),
    // scaled to frame-buffer pixels when asked, and puts its pose back.
    ze::RenderTexture* target = ze::captureNodeToRenderTexture(node, rect, frameSize);
    // Must come before keepImage, which stores the new texture under the same key. It also runs
    // when the capture gave nothing, and then no screenshot is left.
    releaseLastScreenShot();
    ze::Image* image = target ? target->newImage(true) : nullptr;
    s_isCaptureScreen = false;
    if (!image) {
        qxLog("captureScreen", "nothing captured");
        return nullptr;
    }
    return keepImage(image);
}

ze::Texture2D* QXUtils::captureScreen(ze::Node* node, bool frameSize) {
    return captureScreen(node, ze::Rect(), frameSize);
}

ze::Texture2D* QXUtils::captureScreenFromRender(ze::RenderTexture* renderTexture) {
    releaseLastScreenShot();
    if (!renderTexture) {
        qxLog("captureScreenFromRender", "no render texture");
        return nullptr;
    }
    return keepImage(renderTexture->newImage(true));
}

ze::Texture2D* QXUtils::captureScreenFromFile(const std::string& path) {
    releaseLastScreenShot();
    // The path is kept even if the texture cannot be loaded, so getLastScreenShotTexture tries it
    // again.
    last().file = path;
    return cache()->addImage(path);
}

ze::Image* QXUtils::getLastScreenShotImage() { return last().image.get(); }

ze::Texture2D* QXUtils::getLastScreenShotTexture() {
    // A captured image is only looked up, so the result is null once its texture has left the
    // cache. A file is handed to addImage again instead.
    if (last().image) return cache()->findTexture(kScreenShotKey).get();
    if (!last().file.empty()) return cache()->addImage(last().file);
    return nullptr;
}

void QXUtils::releaseLastScreenShot() {
    // Drops the image, its texture and the file's texture. With nothing kept it changes nothing,
    // so each capture can call it first.
    ScreenShotState& s = last();
    s.image = nullptr;
    // The key is no file name: looked up as it is, not through the search paths.
    if (ze::RefPtr<ze::Texture2D> texture = cache()->findTexture(kScreenShotKey))
        cache()->removeTexture(texture.get());
    if (!s.file.empty()) {
        // The file's texture is removed by its full path, so the stored name is resolved first. An
        // empty result means that the file was not found, and the name is cleared all the same.
        const std::string full = ze::FileUtils::getInstance()->fullPathForFilename(s.file);
        if (!full.empty()) cache()->removeTextureForKey(full);
        s.file.clear();
    }
}

// --- Saving ----------------------------------------------------------------------------------------

bool QXUtils::saveLastScreenShot(const std::string& path, bool jpg, bool unblendAlpha) {
    // The kept image comes first, then the file. unblendAlpha matters just for the image; a file
    // is saved without that conversion.
    ScreenShotState& s = last();
    if (s.image) {
        const ze::Image* picture = s.image.get();
        ze::RefPtr<ze::Image> straight;
        if (unblendAlpha) {
            // The kept screenshot stays premultiplied; a copy is converted.
            straight = ze::RefPtr<ze::Image>::adopt(new ze::Image());
            if (!straight->initWithRawData(picture->getData(), picture->getDataLen(), picture->getWidth(),
                                           picture->getHeight(), true)) {
                qxLog("saveLastScreenShot", "cannot copy the screenshot");
                return false;
            }
            QXGraphics::unblendAlpha(straight.get());
            // Keeps the flag in step with the converted bytes, as the copy was created as
            // premultiplied.
            straight->setPremultipliedAlpha(false);
            picture = straight.get();
        }
        if (!picture->saveToFile(path, jpg)) {
            qxLog("saveLastScreenShot", "cannot write " + path);
            return false;
        }
        return true;
    }
    if (!s.file.empty()) {
        const std::string source = ze::FileUtils::getInstance()->fullPathForFilename(s.file);
        if (source.empty()) {
            qxLog("saveLastScreenShot", "cannot find " + s.file);
            return false;
        }
        // Only a ".png" file wanted as JPEG is decoded and written anew. Other files are copied
        // byte for byte and keep their own format.
        if (jpg && endWith(getFileName(s.file), ".png")) {
            ze::RefPtr<ze::Image> decoded = ze::RefPtr<ze::Image>::adopt(new ze::Image());
            if (!decoded->initWithImageFile(source) || !decoded->saveToFile(path, true)) {
                qxLog("saveLastScreenShot", "cannot write " + path + " from " + s.file);
                return false;
            }
            return true;
        }
        return copyFile(source, path);
    }
    qxLog("saveLastScreenShot", "no screenshot to save");
    return false;
}

std::string QXUtils::saveLastScreenShot(bool jpg, bool unblendAlpha) {
    // The name is appended without a separator, so the folder has to end in "/". The file name is
    // fixed, so a later save in the same format replaces the earlier one. An empty result means
    // that nothing was saved.
    const std::string folder = getTemporaryFolderPath();
    if (folder.empty()) {
        qxLog("saveLastScreenShot", "the platform side gave no temporary folder");
        return std::string();
    }
    const std::string path = folder + "screenshot" + (jpg ? ".jpg" : ".png");
    return saveLastScreenShot(path, jpg, unblendAlpha) ? path : std::string();
}

bool QXUtils::saveLastScreenShotToSystemAlbum(const char* prefix, bool jpg, bool unblendAlpha) {
    const std::string folder = callaction_retstr(ACTION_GET_PHOTO_ALBUM_FOLDER, prefix);
    if (folder.empty()) {
        qxLog("saveLastScreenShotToSystemAlbum", "the platform side gave no album folder");
        return false;
    }
    // Two saves within the same second would share a name: later ones are numbered.
    const std::string stem = folder + "/" + plainName(prefix) + getSystemYMDHMS();
    const char* extension = jpg ? ".jpg" : ".png";
    std::string path = stem + extension;
    // Counting starts at 2 because the plain name is the first: after "shot.png" come "shot_2.png"
    // and "shot_3.png". The loop stops at the first free name.
    for (int n = 2; pathTaken(path); ++n) path = stem + "_" + std::to_string(n) + extension;
    if (!saveLastScreenShot(path, jpg, unblendAlpha)) {
        qxLog("saveLastScreenShotToSystemAlbum", "nothing added to the album");
        return false;
    }
    // The platform side is told after the file has been written, and the success message comes
    // last, so a failed save shows no message.
    callaction_void(ACTION_ADD_TO_PHOTO_ALBUM, path);
    showMessage(kAlbumTitle, kAlbumMessage);
    return true;
}
