#pragma once
// Texture atlases in the line-based atlas text format: pages (an image name, then
// "size:", "format:", "filter: min,mag", "repeat:" header lines) and the regions
// on each page (a name line, then "rotate:", "xy:", "size:", "orig:", "offset:",
// "index:"; "split:" and "pad:" are read past). Pages are separated by empty
// lines; the first page may start after one. Numbers may be written as reals;
// "\r\n" line ends are accepted.
//
// Parsing is safe on any thread and does no GL work. Each page takes its texture
// from the texture registry under its image path, else from the texture cache.
// On the render thread a cache miss loads the image at once; on another thread
// the page only reads the image's header for its size and is resolved (through
// the same lookups, loading on the render thread) before it is first drawn.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/GL.h"

namespace ze {

class Texture2D;

struct AtlasPage {
    std::string name;    // as written in the atlas
    std::string path;    // folder + "/" + name, or the bare name for an empty folder
    std::string format;  // "RGBA8888" unless given
    GLenum minFilter = GL_NEAREST;
    GLenum magFilter = GL_NEAREST;
    GLenum wrapS = GL_CLAMP_TO_EDGE;
    GLenum wrapT = GL_CLAMP_TO_EDGE;
    // Pixel size of the page's texture (of the image header while deferred).
    int width = 0;
    int height = 0;
    // Null until the page is resolved.
    RefPtr<Texture2D> texture;
    bool parametersApplied = false;
    // A deferred page whose image could not be loaded; not tried again.
    bool loadFailed = false;
};

struct AtlasRegion {
    std::string name;
    int pageIndex = 0;
    // Position of the packed image in the page (top-left, y down) and its size
    // before any packing rotation.
    float x = 0, y = 0, width = 0, height = 0;
    // The image before whitespace was stripped, and where the packed part sits in
    // it (from its bottom-left corner).
    float originalWidth = 0, originalHeight = 0;
    float offsetX = 0, offsetY = 0;
    int index = -1;
    // The image was turned a quarter counter-clockwise for packing: it covers
    // height x width pixels of the page.
    bool rotate = false;
    // Texture coordinates of the covered page rectangle (v down), from the page size.
    float u = 0, v = 0, u2 = 0, v2 = 0;
};

class Atlas : public Ref {
public:
    // Any thread. Null (and a log line) for a missing file, malformed text or a
    // page image that cannot be found. The folder of a file is the path up to its
    // last "/".
    static RefPtr<Atlas> createFromFile(const std::string& path);
    static RefPtr<Atlas> createFromText(const std::string& text, const std::string& folder,
                                        const std::string& source = std::string());

    const std::vector<AtlasPage>& getPages() const { return pages_; }
    const std::vector<AtlasRegion>& getRegions() const { return regions_; }
    // The first region of that name, or null.
    const AtlasRegion* findRegion(const std::string& name) const;
    const AtlasPage& pageOf(const AtlasRegion& region) const { return pages_[region.pageIndex]; }
    Texture2D* getTexture(const AtlasRegion& region) const { return pages_[region.pageIndex].texture.get(); }

    // Whether no page is waiting for its texture.
    bool isResolved() const;
    // Render thread: gives every deferred page its texture (registry, then cache,
    // loading the file) and applies the pages' filters and wrap modes. Answers
    // false (with a log line per page) when a page image cannot be loaded.
    bool resolvePages();

    const std::string& getFolder() const { return folder_; }

protected:
    Atlas() = default;
    ~Atlas() override;

private:
    bool parse(const std::string& text, const std::string& source);
    bool attachTexture(AtlasPage& page, const std::string& source);
    void updateCoordinates(int pageIndex);

    std::string folder_;
    std::vector<AtlasPage> pages_;
    std::vector<AtlasRegion> regions_;
    std::unordered_map<std::string, size_t> byName_;
};

// Width and height from a PNG or JPEG file's header, without decoding it. Any
// thread; the file is found through the search paths. False when unreadable.
bool readImageSize(const std::string& path, int& width, int& height);

} // namespace ze
