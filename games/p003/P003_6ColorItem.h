#pragma once
// P003_6ColorItem: one pen of the dye step's list (P003Steps006): the list
// item's content, the pen sprite and its three points. Plain record.

class QXSprite;
namespace ze {
class Node;
}

struct P003_6ColorItem {
    ze::Node* contentNode = nullptr;
    // "colorNN" in the content node.
    QXSprite* pen = nullptr;
    // "shotNN_pos": must lie on a piece for the piece to be redrawn; carries the particles.
    ze::Node* tipPoint = nullptr;
    // "offsetNN_pos": put under the finger when the pen is taken out.
    ze::Node* gripPoint = nullptr;
    // "colorNN_pos": where the strokes are drawn.
    ze::Node* paintPoint = nullptr;
    // 1 to 7.
    int colorNumber = 0;
};
