// PBase: the banner of each scene with the backdrop that follows its real
// visibility, and the screenshot preview with its share, mail and album
// actions.
#include <string>

#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXLog.h"
#include "framework/QXUtils.h"
#include "shell/PBase.h"
#include "shell/ScaleRatios.h"
#include "shell/core/Common.h"
#include "ui-kit/KVPopupMenu.h"
#include "ui-kit/KVSnapshotLayer.h"
#include "ui-kit/KVTags.h"

namespace {

// Keeps a grey strip behind the scene's banner and runs the screenshot preview. The strip follows
// the visibility that the platform reports, not the requests to show or hide: a repeating action
// asks every kBannerPoll seconds, and adBackdropShown holds the last state acted on. A preview
// first hides the menu, the strip and the banner, then hands the scene to the snapshot layer; its
// close button brings them back. initAdsBanner and initSnapshot have to run first, as the other
// methods skip whatever needs a strip or a snapshot layer that was not made.
constexpr float kBannerPoll = 0.2f;
constexpr const char* kAlbumPrefix = "TumblePark";

} // namespace

// --- Banner -----------------------------------------------------------------------------------

void PBase::showGameAds() {
    // The title returns before any request, so it neither shows a banner nor hides one that is
    // already up.
    const int number = getGameNumber();
    if (number == GAME_WELCOME) return;
    if (number == GAME_P004) {
        // Game 4's banner lies at the top edge.
        QXUtils::hideAds();
        // The placement arguments differ from the common banner's, so game 4 makes its own request
        // instead of going through Common::showAds. The hideAds before it takes down a banner left
        // at another place.
        QXUtils::showAds(Common::getConfigValue("GOOGLE_ADS_ID"), Common::kBannerType, -2, -1, 0, 0, 0,
                         ze::Vec2(0, 0));
        return;
    }
    Common::showAds();
}

void PBase::initAdsBanner() {
    if (adBackdrop) return;
    const float h = Common::getAdsSize().height;
    // The y is that of the strip's upper edge, because the anchor below is (0, 1). With a banner
    // height of 50 and a visible area from 0 to 640, the strip waits at -55, or in game 4 at 695,
    // where it covers 645 to 695. Either way 5 units separate it from the visible area.
    const float hiddenY = getGameNumber() == GAME_P004 ? visibleTop() + h + 5 : visibleOrigin.y - (h + 5);
    adBackdrop = ze::LayerColor::create(ze::Color4B(110, 110, 110, 125), winSize.width, h);
    if (!adBackdrop) return;
    adBackdrop->setIgnoreAnchorPointForPosition(false);
    adBackdrop->setAnchorPoint(ze::Vec2(0, 1));
    adBackdrop->setPosition(0, hiddenY);
    adBackdropShown = false;
    addChild(adBackdrop, kZAdBackdrop);
    // The first check has duration 0, so a banner that is already up gets its strip without a
    // slide. Later checks slide for 0.2 s, as long as the poll interval, so one move has its full
    // time before the next check.
    refreshAdBanner(0);
    runAction(ze::RepeatForever::create(ze::Sequence::create(
        ze::DelayTime::create(kBannerPoll), ze::CallFunc::create([this] { refreshAdBanner(kBannerPoll); }))));
}

// Acts only when the reported visibility differs from adBackdropShown. A poll without a change
// leaves a running move alone, and a change replaces the running move by stopping it first.
void PBase::refreshAdBanner(float seconds) {
    if (!adBackdrop) return;
    const bool visible = QXUtils::isAdsReallyVisible();
    const bool top = getGameNumber() == GAME_P004;
    auto moveBackdrop = [this, seconds](float y) {
        adBackdrop->stopAllActions();
        adBackdrop->runAction(ze::MoveTo::create(seconds, ze::Vec2(0, y)));
    };
    auto moveTools = [this, seconds](const ze::Vec2& to) {
        if (!toolLayer) return;
        toolLayer->stopAllActions();
        toolLayer->runAction(ze::MoveTo::create(seconds, to));
    };
    if (visible && !adBackdropShown) {
        adBackdropShown = true;
        if (top) {
            // With the upper edge at the visible top, the strip hangs down over the banner's
            // height. In the other scenes the upper edge goes one banner height above the visible
            // bottom, so the strip stands on that edge.
            moveBackdrop(visibleTop());
            // The buttons slide below the banner.
            if (toolLayer)
                moveTools(ze::Vec2(toolLayer->getSavedPosition().x,
                                   toolLayer->getSavedPosition().y - (adBackdrop->getContentSize().height + 10)));
        } else {
            moveBackdrop(visibleOrigin.y + Common::getAdsSize().height);
            if (toolLayer) toolLayer->stopAllActions();
        }
    } else if (!visible && adBackdropShown) {
        adBackdropShown = false;
        const float h = Common::getAdsSize().height;
        moveBackdrop(top ? visibleTop() + h + 5 : visibleOrigin.y - (h + 5));
        if (toolLayer) moveTools(toolLayer->getSavedPosition());
    }
}

// --- Snapshots ----------------------------------------------------------------------------------

void PBase::initSnapshot() {
    if (snapshotLayer) return;
    snapshotLayer =
        KVSnapshotLayer::create([this](ze::Node* node, QXTouchEvent* event) { onSnapshotClick(node, event); });
    if (!snapshotLayer) return;
    snapshotLayer->addButton("button/snapshot/close.png", TAG_CLOSE, 1, 0, 0);
    snapshotLayer->addButton("button/snapshot/facebook.png", kTagShareSocial, TO_SCALE_HEIGHT * 0.8f, 0, 0, "_",
                             "selected");
    snapshotLayer->addButton("button/snapshot/email.png", kTagShareMail, TO_SCALE_HEIGHT * 0.7f, 0, 0, "_",
                             "selected");
    snapshotLayer->addButton("button/snapshot/photos.png", kTagShareAlbum, TO_SCALE_HEIGHT * 0.7f, 0, 0, "_",
                             "selected");
    addChild(snapshotLayer, kZSnapshot);
}

// The picture and the stamp are children of the scene only while snapShow runs and are removed as
// soon as it returns. Both are added after onSnapshotBefore has hidden the menu and the strip.
void PBase::showSnapshot(const char* file) {
    onSnapshotBefore();
    Common::sound.play("Common:camera");
    ze::Rect frame;
    ze::Sprite* picture = nullptr;
    if (file) {
        picture = ze::Sprite::create(file);
        if (picture && picture->getContentSize().width > 0) {
            // Fits the picture to the visible width; its height follows in proportion. The width
            // test above also keeps this division from a zero.
            picture->setScale(visibleSize.width / picture->getContentSize().width);
            picture->setAnchorPoint(ze::Vec2(0, 0));
            picture->setPosition(visibleOrigin);
            addChild(picture, kZSnapshot);
            frame = picture->getBoundingBox();
        } else {
            qxLog("PBase::showSnapshot", std::string("no picture ") + file + ": the scene itself is shown");
            // A sprite of zero width was never added to the scene, so the pointer is dropped to
            // keep the clean-up below from touching it.
            picture = nullptr;
        }
    }
    ze::Sprite* stamp = ze::Sprite::create("appIcon.png");
    if (stamp) {
        stamp->setScale(TO_SCALE_HEIGHT);
        stamp->setAnchorPoint(ze::Vec2(1, 0));
        stamp->setPosition(visibleRight() - 20, visibleOrigin.y + 20);
        addChild(stamp, kZSnapshot);
    }
    if (snapshotLayer) snapshotLayer->snapShow(this, frame, file == nullptr, true);
    if (stamp) stamp->removeFromParent();
    if (picture) {
        picture->removeFromParent();
        // The cache would otherwise keep the texture under this path, and a file rewritten under
        // the same name would show its old picture.
        ze::TextureCache::getInstance()->removeTextureForKey(file);
    }
    onSnapshotAfter();
}

void PBase::onSnapshotClick(ze::Node* node, QXTouchEvent*) {
    if (!node) return;
    switch (node->getTag()) {
    case kTagShareMail: {
        Common::sound.play("Common:button");
        std::string text = Common::getConfigValue("EMAIL_SHARE");
        // The store address is filled in before the screenshot's path is appended, so a "%s" in
        // the path stays untouched.
        QXUtils::replace(text, "%s", Common::getConfigValue("THIS_APP_STORE_URL_LONG"));
        const std::string path = QXUtils::saveLastScreenShot(true, false);
        if (path.empty()) {
            qxLog("PBase::onSnapshotClick", "no screenshot was written: nothing is mailed");
            return;
        }
        QXUtils::callaction_void(QXUtils::ACTION_SEND_EMAIL, text + path);
        break;
    }
    case kTagShareSocial: {
        Common::sound.play("Common:button");
        const std::string path = QXUtils::saveLastScreenShot(true, false);
        if (path.empty()) {
            qxLog("PBase::onSnapshotClick", "no screenshot was written: nothing is shared");
            return;
        }
        QXUtils::sharePhoto(path, "", Common::kShareApplication);
        break;
    }
    case kTagShareAlbum:
        // A click that canClick refuses ends here, before the sound, and saves nothing.
        if (!QXUtils::canClick("photos", 2000)) return;
        Common::sound.play("Common:button");
        QXUtils::saveLastScreenShotToSystemAlbum(kAlbumPrefix, true, false);
        break;
    case TAG_CLOSE:
        Common::sound.play("Common:close");
        onSnapshotClosed();
        break;
    default: break;
    }
}

// The strip is made invisible at once, whatever its position. The refresh with duration 0 then
// also moves it out without a slide if the banner already counts as hidden; otherwise a later poll
// does so.
void PBase::onSnapshotBefore() {
    if (popupMenu) popupMenu->setVisible(false);
    if (adBackdrop) adBackdrop->setVisible(false);
    QXUtils::hideAds();
    refreshAdBanner(0);
}

void PBase::onSnapshotClosed() {
    if (popupMenu) popupMenu->setVisible(true);
    if (adBackdrop) adBackdrop->setVisible(true);
    // Only the request is made here. The strip slides in when a poll finds the banner really
    // visible.
    showGameAds();
    Common::showChartBoost(true, false, 0);
}
