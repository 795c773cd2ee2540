#pragma once
// P003_7ScrollItem: one item of a dress-up board's list (P003Steps007), a pair
// of glasses or a set of clothes. Plain record.

#include <cstdint>

class QXScrollLayer;
class QXSprite;
namespace ze {
class Node;
}

struct P003_7ScrollItem {
    enum ItemType { GLASSES = 0, CLOTHES = 1 };

    ze::Node* contentNode = nullptr;
    // "decoNN" in the content node.
    QXSprite* itemSprite = nullptr;
    QXScrollLayer* list = nullptr;
    ItemType kind = GLASSES;
    // 1 to 6.
    int16_t number = 0;
};
