#pragma once
// P003WaterOrHighLight: one water drop or wet highlight on the lion's mane in
// the hair salon. The salon puts them on when the shampoo ends; the drier step
// counts each drop's time in its wind and fades the highlights. Plain record.

#include "engine/base/Ref.h"

class QXSprite;

struct P003WaterOrHighLight {
    // The sprite, bound to its bone of the lion.
    ze::RefPtr<QXSprite> node;
    // Seconds spent in the drier's wind, added up over every pass.
    float seconds = 0;
    bool removed = false;
};
