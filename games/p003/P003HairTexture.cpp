// P003HairTexture: the lion's hair pieces drawn into render textures that the
// skeleton takes as its atlas pages.
#include "games/p003/P003HairTexture.h"

#include <cmath>

#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureRegistry.h"
#include "framework/QXLog.h"

std::string P003HairTexture::g_filePath = "game/skeleton/lion/";

// The same path loads the picture and serves as the registry key, so the drawn texture stands in
// for the atlas page of that name, such as "game/skeleton/lion/dtf01.png". The folder must keep
// its closing slash.
std::string P003HairTexture::getFullPath() const { return g_filePath + name + ".png"; }

// Draws the picture into a new render texture and registers it. On failure nothing is registered,
// renderTexture stays null and false is returned.
bool P003HairTexture::build(ze::Node* parent, float scale) {
    renderTexture = nullptr;
    ze::Sprite* sprite = ze::Sprite::create(getFullPath());
    if (!sprite || !parent) {
        qxLog("P003HairTexture", "the lion goes without its hair piece " + getFullPath());
        return false;
    }
    parent->addChild(sprite);
    const ze::Size size = sprite->getContentSize();
    // Flipped in y: the render texture keeps its rows bottom first, an atlas
    // page top first.
    sprite->setScale(scale, -scale);
    // The sprite is placed by its centre: a 100 by 60 picture at scale 2 sits at (100, 60) and
    // exactly fills a 200 by 120 texture.
    sprite->setPosition(ze::Vec2(size.width * scale / 2, size.height * scale / 2));
    width = size.width * scale;
    height = size.height * scale;
    const int w = static_cast<int>(std::lround(width));
    const int h = static_cast<int>(std::lround(height));
    ze::RenderTexture* texture = w > 0 && h > 0 ? ze::RenderTexture::create(w, h) : nullptr;
    if (!texture) {
        qxLog("P003HairTexture", "no render texture for the hair piece " + getFullPath());
        sprite->removeFromParent();
        return false;
    }
    // The parent keeps the render texture alive until initModel takes its own reference and moves
    // it.
    parent->addChild(texture, 200);
    texture->beginWithClear(0, 0, 0, 0);
    texture->visitInto(sprite);
    texture->end();
    // Only the texture inside is wanted, as a page of the lion; the node itself would show as a
    // loose picture.
    texture->setVisible(false);
    ze::TextureRegistry::getInstance()->addTexture(getFullPath(), texture->getTexture());
    renderTexture = texture;
    sprite->removeFromParent();
    return true;
}

// A piece can serve several groups: "boz" belongs to 1 to 4, the others to one each. The bone name
// comes from the piece, so "5-10" gives "5-10bone".
std::vector<P003HairTexture> P003HairTexture::stylePieces() {
    struct Row {
        const char* name;
        std::vector<int> groups;
    };
    std::vector<P003HairTexture> pieces;
    const Row ordered[] = {{"boz", {1, 2, 3, 4}}, {"1-1", {1}}, {"1-2", {1}}, {"2", {2}},   {"2-1", {2}},
                           {"3", {3}},            {"3-1", {3}}, {"4", {4}},   {"5-1", {5}}, {"5-2", {5}},
                           {"5-3", {5}},          {"5-4", {5}}, {"5-5", {5}}, {"5-6", {5}}, {"5-8", {5}},
                           {"5-9", {5}},          {"5-10", {5}}, {"6", {6}}};
    for (const Row& row : ordered) {
        P003HairTexture piece;
        piece.name = row.name;
        piece.bone = piece.name + "bone";
        piece.groups = row.groups;
        pieces.push_back(piece);
    }
    return pieces;
}

std::vector<P003HairTexture> P003HairTexture::longManePieces() {
    std::vector<P003HairTexture> pieces;
    for (int i = 1; i <= 10; ++i) {
        P003HairTexture piece;
        // Numbers below 10 get a leading zero, giving "dtf01" to "dtf10". All ten belong to group
        // 0, which no style piece uses.
        piece.name = std::string("dtf") + (i < 10 ? "0" : "") + std::to_string(i);
        piece.bone = piece.name + "bone";
        piece.groups = {0};
        pieces.push_back(piece);
    }
    return pieces;
}
