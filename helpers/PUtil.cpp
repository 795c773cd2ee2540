/*
 * Small scene and text helpers with no shared data. The delayed call rests on the engine's
 * actions: a hidden sprite carries the wait, the callback and its own removal as one sequence. The
 * overlay and animation builders hand back objects for the caller to add or run, and log a picture
 * that does not load.
 */
#include "helpers/PUtil.h"

#include <cmath>
#include <cstdio>

#include "engine/render/SpriteFrame.h"
#include "engine/scene/Director.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXLog.h"
#include "framework/QXSprite.h"

namespace {

// The blend factors that multiply the overlay with what lies beneath
// (destination colour, source colour).
constexpr uint32_t kBlendDstColor = 0x0306;
constexpr uint32_t kBlendSrcColor = 0x0300;

} // namespace

QXSprite* PUtil::createNullSprite() {
    QXSprite* sprite = QXSprite::create();
    if (!sprite) return nullptr;
    sprite->setVisible(false);
    sprite->setEnabled(false, true);
    sprite->noClickMoveEffect();
    sprite->setClickAble(false);
    sprite->setMoveAble(false);
    sprite->setTag(TAG_NULL_SPRITE);
    return sprite;
}

void PUtil::delayTimeRunFunc(ze::Node* node, ze::CallFunc* callback, float delay) {
    if (!node) {
        qxLog("PUtil::delayTimeRunFunc", "no node to wait on");
        return;
    }
    QXSprite* sprite = createNullSprite();
    if (!sprite) return;
    // A null callback is replaced by an empty call, so the sequence keeps its three steps and the
    // sprite still removes itself after the wait.
    sprite->runAction(ze::Sequence::create(ze::DelayTime::create(delay),
                                           callback ? static_cast<ze::FiniteTimeAction*>(callback)
                                                    : ze::CallFunc::create(nullptr),
                                           ze::RemoveSelf::create(true)));
    node->addChild(sprite);
}

int PUtil::getIntLeng(int n) {
    int digits = 0;
    // Division truncates toward zero, so negatives need no sign change, which would overflow for
    // the smallest int: -120 goes to -12, -1, 0 and gives 3.
    while (n != 0) {
        n /= 10;
        ++digits;
    }
    return digits;
}

std::string PUtil::itoString(int n) { return std::to_string(n); }

bool PUtil::stringWithString(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

float PUtil::distanceBetweenTwoPoints(const ze::Vec2& p, const ze::Vec2& q) {
    const float dx = q.x - p.x, dy = q.y - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

QXSprite* PUtil::addFilter(const std::string& file) {
    QXSprite* filter = QXSprite::create(file, true);
    if (!filter) {
        qxLog("PUtil::addFilter", "no picture " + file);
        return nullptr;
    }
    const ze::Size win = ze::Director::getInstance()->getWinSize();
    filter->setScale(2);
    filter->setPosition(win.width / 2, win.height / 2);
    ze::BlendFunc multiply;
    // Both factors together add overlay × beneath twice. White parts of the picture, once tinted
    // to 80, leave 2 × 80/255, about 63 % of the brightness beneath.
    multiply.src = kBlendDstColor;
    multiply.dst = kBlendSrcColor;
    filter->setBlendFunc(multiply);
    filter->setColor(ze::Color3B(255, 255, 255));
    filter->runAction(ze::Sequence::create(ze::DelayTime::create(0.1f), ze::TintTo::create(0.5f, 80, 80, 80)));
    return filter;
}

ze::Animation* PUtil::addAnimation(const std::string& prefix, int count, float seconds, bool flag) {
    ze::Animation* animation = ze::Animation::create();
    for (int i = 1; i <= count; ++i) {
        char number[16];
        // Numbers above 999 simply grow longer. The largest int needs 10 digits, ".png" and the
        // terminator, 15 bytes of the 16.
        std::snprintf(number, sizeof number, "%03d.png", i);
        ze::SpriteFrame* frame = ze::SpriteFrame::create(prefix + number);
        if (!frame) {
            qxLog("PUtil::addAnimation", "no frame " + prefix + number);
            continue;
        }
        animation->addFrame(frame);
    }
    animation->setDelayPerUnit(seconds);
    animation->setRestoreOriginalFrame(true);
    return animation;
}

std::string PUtil::lineWrap(const std::string& text, int width) {
    // A step of 0 would keep the loop below from ever advancing.
    if (width < 1) return text + "\n";
    const size_t step = static_cast<size_t>(width);
    std::string out;
    // substr accepts a start equal to the length, so "abcdef" at width 3 gives "abc", "def" and an
    // empty line, and an empty text gives one line feed.
    for (size_t start = 0; start <= text.size(); start += step) out += text.substr(start, step) + "\n";
    return out;
}
