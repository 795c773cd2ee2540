#pragma once
// P003_7Board: one of the dress-up step's two boards (P003Steps007): 0 the
// glasses, 1 the clothes. Its button opens and closes it; the first item of
// its kind dressed on the lion lights its star. Plain record.

#include <cstdint>

class QXLayer;
class QXScrollLayer;
class QXSprite;

struct P003_7Board {
    // "glass" / "cloth" in the button layer.
    QXSprite* button = nullptr;
    // "glass_back" / "cloth_back", shown while the board is open.
    QXSprite* highlight = nullptr;
    // The board layer's "decoScroll".
    QXScrollLayer* list = nullptr;
    // "2ndLayer" / "3rdLayer" of the deco layer.
    QXLayer* boardLayer = nullptr;
    // "star_glass" / "star_gloth".
    QXSprite* star = nullptr;
    bool open = false;
    int16_t itemCount = 6;
};
