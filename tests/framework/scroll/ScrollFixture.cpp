/*
 * Builds item content for the scroll tests and steps frames while tracking how far a layer
 * travels.
 */
#include "tests/framework/scroll/ScrollFixture.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Director.h"

namespace zt {

QXLayer* ScrollTest::itemContent(float w, float h, float y) {
    QXLayer* content = QXLayer::create();
    content->setContentSize(ze::Size(w, h));
    content->setIgnoreAnchorPointForPosition(false);
    content->setAnchorPoint(ze::Vec2(0, 0));
    content->setPosition(0, y);
    return content;
}

void ScrollTest::watch(QXScrollLayer* layer, double seconds, float& lowest, float& highest) {
    const double interval = ze::Director::getInstance()->getAnimationInterval();
    // The small subtraction keeps rounding from adding a frame: a quotient of 60.0000001 gives 60,
    // not 61.
    const int frames = static_cast<int>(std::ceil(seconds / interval - 1e-6));
    for (int i = 0; i < frames; ++i) {
        step();
        const float p = layer->isHScrollbox() ? layer->getPosition().x : layer->getPosition().y;
        // Widens the caller's range, which must hold start values.
        lowest = std::min(lowest, p);
        highest = std::max(highest, p);
    }
}

} // namespace zt
