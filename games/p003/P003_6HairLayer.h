#pragma once
// P003_6HairLayer: one hair piece being dyed in the hair salon's dye step
// (P003Steps006). The canvas, half the piece's size and bound to the piece's
// bone, records where the pen has painted (its alpha is the mask); the colour
// texture holds the piece's picture in the current colour masked by it, and
// the base snapshot the piece as it was when the pen was taken out. The step
// writes base and masked colour into the piece's render texture, which the
// lion shows. The nodes live beside the lion, hidden, until the step ends.
// Plain record.

#include <string>

#include "games/p003/P003HairTexture.h"

class QXCanvas;
class QXPen;
class QXSprite;
namespace ze {
class RenderTexture;
}

struct P003_6HairLayer {
    // The folder of the dyed pictures (pens 1 to 6).
    static std::string g_hairColorFilePath;
    // The folder of the undyed pictures (pen 7).
    static std::string g_harrColorOriginalFilePath;

    QXCanvas* canvas = nullptr;
    // The canvas's pen (its child).
    QXPen* pen = nullptr;
    // The piece as it was when the current drag began; null before the first.
    QXSprite* baseSnapshot = nullptr;
    // The piece's size: the colour picture masked by the canvas.
    ze::RenderTexture* colorTexture = nullptr;
    // The piece's picture in the current colour, drawn at twice its size.
    QXSprite* colorSprite = nullptr;
    P003HairTexture hairPiece;
};
