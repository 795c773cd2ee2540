#pragma once
// P003_5HairNode: one of the six styles on the perm step's panel in the hair
// salon: its layer on the panel, the icon the child taps, the percentage
// label and the highlight, and the radial progress the step builds over the
// icon. Plain record; the nodes are the panel's. A node missing from the
// document is null.

namespace ze {
class Label;
class Node;
class ProgressTimer;
class Sprite;
}

class QXLayer;
class QXSprite;

struct P003_5HairNode {
    QXLayer* styleLayer = nullptr;
    QXSprite* icon = nullptr;
    ze::Label* numberLabel = nullptr;
    ze::Node* highlight = nullptr;
    ze::Sprite* progressSprite = nullptr;
    ze::ProgressTimer* progressTimer = nullptr;
    bool selected = false;
};
