// KVToolbar: buttons, the music button and the back and menu keys.
#include "ui-kit/KVToolbar.h"

#include "engine/base/Ref.h"
#include "framework/QXButton.h"
#include "framework/QXLog.h"
#include "framework/QXUtils.h"
#include "ui-kit/KVTags.h"

namespace {

constexpr const char* kDefaultMusicOn = "button/music_def_on.png";
constexpr const char* kDefaultMusicOff = "button/music_def_off.png";

} // namespace

bool KVToolbar::s_backKeyEnabled = true;
int64_t KVToolbar::s_keyBackClickedTime = 0;
int64_t KVToolbar::s_keyMenuClickedTime = 0;

KVToolbar::KVToolbar() = default;
KVToolbar::~KVToolbar() = default;

KVToolbar* KVToolbar::create(const QXTouchHandler& onClick) { return ze::createObject<KVToolbar>(onClick); }

// With no buttons, the tag lookups in onBackKeyReleased find nothing, so an accepted back press
// runs just this callback.
KVToolbar* KVToolbar::createBackKey(const std::function<void()>& onBackKey) {
    KVToolbar* toolbar = create(QXTouchHandler());
    if (toolbar) toolbar->setOnBackKey(onBackKey);
    return toolbar;
}

bool KVToolbar::init(const QXTouchHandler& onClick) {
    if (!QXLayer::init()) return false;
    clickCallback_ = onClick;
    setKeyboardEnabled(true);
    return true;
}

void KVToolbar::resetKeyState() {
    s_backKeyEnabled = true;
    s_keyBackClickedTime = 0;
    s_keyMenuClickedTime = 0;
}

// --- Buttons ------------------------------------------------------------------------------

QXButton* KVToolbar::addButton(const std::string& file, float x, float y, int tag, float scale, const char* suffix,
                               const char* selectedFile, int z, int touchPriority) {
    QXButton* button = QXButton::create(file);
    if (!button) {
        qxLog("KVToolbar::addButton", "cannot load the picture " + file + " of the button", tag);
        return nullptr;
    }
    button->setPosition(x, y);
    button->setScale(scale);
    button->setTag(tag);
    button->setSelectedSpriteSuffix(suffix, selectedFile, false);
    button->setTouchSwallowsTouches(true);
    button->setTouchPriority(touchPriority);
    // Goes through the virtual onMenuButtonClick, so a subclass that overrides it also receives
    // these clicks.
    button->setOnClick([this](ze::Node* node, QXTouchEvent* event) { onMenuButtonClick(node, event); });
    addChild(button, z);
    return button;
}

QXButton* KVToolbar::getButtonByTag(int tag) const {
    // A child with the tag that is not a button is passed over and the search goes on; among
    // several buttons the first in child order wins.
    for (ze::Node* child : getChildren())
        if (child->getTag() == tag)
            if (auto* button = dynamic_cast<QXButton*>(child)) return button;
    return nullptr;
}

void KVToolbar::onMenuButtonClick(ze::Node* node, QXTouchEvent* event) {
    ze::RefPtr<KVToolbar> keep(this);  // the callback may remove the toolbar
    if (node && node->getTag() == TAG_MUSIC) {
        QXUtils::setIsBGMusicMute(!QXUtils::getIsBGMusicMute());
        // Effects copy the new music state instead of toggling their own, so the two cannot stay
        // out of step: with music on and effects muted, one click mutes both.
        QXUtils::setIsEffectMute(QXUtils::getIsBGMusicMute());
        musicButtonStatus();
    }
    if (clickCallback_) {
        const QXTouchHandler callback = clickCallback_;
        callback(node, event);
    }
}

void KVToolbar::musicButtonStatus() {
    QXButton* music = getButtonByTag(TAG_MUSIC);
    if (!music) return;
    const bool muted = QXUtils::getIsBGMusicMute();
    const std::string& file = muted ? musicOffFile_ : musicOnFile_;
    music->loadSpriteTexture(file.empty() ? (muted ? kDefaultMusicOff : kDefaultMusicOn) : file, false, true);
}

// Only stores the names; the picture changes at the next musicButtonStatus, which runs on enter
// and on a music click.
void KVToolbar::setMusicButtonFile(const std::string& onFile, const std::string& offFile) {
    musicOnFile_ = onFile;
    musicOffFile_ = offFile;
}

void KVToolbar::onEnter() {
    QXLayer::onEnter();
    // The mute switch may have changed while this toolbar was off the scene, so the picture is
    // loaded again.
    musicButtonStatus();
}

// --- Keys ---------------------------------------------------------------------------------

void KVToolbar::onKeyReleased(ze::KeyCode key, ze::Event*) {
    if (key == ze::KeyCode::Back)
        onBackKeyReleased();
    else if (key == ze::KeyCode::Menu)
        onMenuKeyReleased();
}

void KVToolbar::onBackKeyReleased() {
    if (!QXUtils::isVisibleInParent(this)) return;
    QXButton* button = getButtonByTag(TAG_BACK);
    if (!button) button = getButtonByTag(TAG_HOME);
    if (!button) button = getButtonByTag(TAG_CLOSE);
    // A toolbar with nothing to press or call leaves before the shared time is set, so the press
    // stays available to the toolbars behind it.
    if (!s_backKeyEnabled || (!button && !onBackKey_)) return;
    const int64_t now = QXUtils::millisecond();
    // After a press accepted at 5000, one at 5800 is still ignored and one at 5801 counts. The
    // same press reaching another toolbar fails here too, its difference being close to 0.
    if (now - s_keyBackClickedTime <= kKeyGuardMs) return;
    // Timed even when the button then turns out disabled or hidden.
    s_keyBackClickedTime = now;

    // The click below may remove the toolbar or its button, or set another back-key callback, so
    // all three are held or copied first.
    ze::RefPtr<KVToolbar> keep(this);
    ze::RefPtr<QXButton> pressed(button);
    const std::function<void()> callback = onBackKey_;
    // A disabled button is not pressed, yet the callback below still runs; with a usable button
    // both run, the button first. Click handlers get a null event on this path.
    if (button && button->isEnabled() && (QXUtils::isVisibleInParent(button) || invisibleBackKey_))
        onMenuButtonClick(button, nullptr);
    if (callback) callback();
}

void KVToolbar::onMenuKeyReleased() {
    if (!QXUtils::isVisibleInParent(this)) return;
    const int64_t now = QXUtils::millisecond();
    // The menu key has its own time, so a recent back press does not block it.
    if (now - s_keyMenuClickedTime <= kKeyGuardMs) return;
    s_keyMenuClickedTime = now;
    QXUtils::callaction_void(QXUtils::ACTION_SYSTEM_KEY, "");
}
