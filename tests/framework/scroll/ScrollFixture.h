#pragma once
// Scroll layers in a running scene: a strip of plain framework layers as
// items, each w x h with its anchor at the bottom-left, laid out in a scroll
// rectangle that starts at the scene's origin.

#include <string>
#include <vector>

#include "framework/QXLayer.h"
#include "framework/QXScrollLayer.h"
#include "tests/framework/core/CoreFixture.h"

namespace zt {

class ScrollTest : public CoreTest {
protected:
    // An item content of that size at height y.
    static QXLayer* itemContent(float w, float h, float y = 0);
    // n items of w x h in a layer of the given kind, added to the scene and
    // entered. The scroll rectangle is (0, 0, rectW, rectH).
    template <class Layer>
    Layer* makeStrip(int n, float w, float h, float rectW, float rectH, bool clickable = false, float spacing = 0) {
        Layer* layer = ze::createObject<Layer>();
        ze::RefVector<QXScrollItem> items;
        for (int i = 0; i < n; ++i) items.pushBack(QXScrollItem::create(itemContent(w, h), w, h));
        layer->initWithItems(items, ze::Rect(0, 0, rectW, rectH), nullptr, false, 255, ze::Color3B::WHITE, clickable,
                             false, false, spacing);
        layer->setOnScrollStoped([this](QXScrollLayer*) { ++stops_; });
        scene()->addChild(layer);
        return layer;
    }
    // Steps frames until seconds have passed, noting the smallest and largest
    // axis position on the way.
    void watch(QXScrollLayer* layer, double seconds, float& lowest, float& highest);

    int stops_ = 0;
};

} // namespace zt
