#pragma once
// P003HairTexture: one piece of the lion's hair in the hair salon. The lion's
// mane is made of separate skeleton attachments, each drawn from an atlas page
// of its own; the salon draws every piece's picture into a render texture and
// registers that texture under the page's path before the lion loads, so the
// skeleton draws the piece from the render texture, and whatever the steps
// erase or paint into it later shows on the lion at once. The scene keeps two
// lists of these records: the eighteen pieces of the six new styles (drawn at
// twice the picture's size) and the ten pieces of the long mane (at its size).
// Plain record, copied by value; render thread only.

#include <string>
#include <vector>

namespace ze {
class Node;
class RenderTexture;
}

struct P003HairTexture {
    // The folder of the pieces' pictures (also their atlas pages).
    static std::string g_filePath;

    // The styles (1 to 6) that use the piece; {0} for the long mane.
    std::vector<int> groups;
    // The piece's name: the base name of its picture and of its atlas page.
    std::string name;
    // The texture the skeleton draws the piece from; the scene keeps it alive.
    ze::RenderTexture* renderTexture = nullptr;
    // The lion's bone that carries the piece: the name followed by "bone".
    std::string bone;
    float width = 0;
    float height = 0;

    // The folder, the name and ".png": the picture and the registry key.
    std::string getFullPath() const;

    // The piece's render texture with its picture drawn in at `scale` (2 for the
    // style pieces, 1 for the long mane), flipped upright for the atlas, added
    // hidden to `parent` at z 200 and registered under the full path. False,
    // with a log line, when the picture or the texture cannot be made: the
    // record then has no render texture.
    bool build(ze::Node* parent, float scale);

    // The eighteen style pieces with their groups, in table order.
    static std::vector<P003HairTexture> stylePieces();
    // The ten long-mane pieces "dtf01" to "dtf10", groups {0}.
    static std::vector<P003HairTexture> longManePieces();
};
