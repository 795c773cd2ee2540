/*
 * Builds a scene that exercises the popup menu, the toolbar, the modal dialogs and the snapshot
 * preview, each of them a child of the page. Clicks come back through lambdas to one handler per
 * widget, which picks the action by the node's tag. Every action ends in a call of show(), which
 * logs a text and puts it on the status label, so the label tells what happened last. The menu and
 * the toolbar each have a music button, and a click on one refreshes the other. Dialogs are made
 * afresh for each click, wired to their document's buttons, added to the page and only then shown.
 */
#include "app/demo/UiKitPage.h"

#include <algorithm>
#include <string>

#include "app/demo/DemoImages.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "framework/QXButton.h"
#include "framework/QXLayerJson.h"
#include "framework/QXSprite.h"
#include "framework/QXUtils.h"
#include "ui-kit/KVModalDialogEx.h"
#include "ui-kit/KVPopupMenu.h"
#include "ui-kit/KVSnapshotLayer.h"
#include "ui-kit/KVTags.h"

namespace zoo::demo {
namespace {

// The scene base's button tags beside the kit's own.
constexpr int kTagShare = 104, kTagMail = 102, kTagAlbum = 110;
constexpr int kTagCamera = 109, kTagRate = 111, kTagMoreGames = 125;

// The preview lies over the demo's own "next" button, as it lies over everything
// of a scene.
constexpr int kToolbarZ = 40, kMenuZ = 50, kDialogZ = 1000, kSnapshotZ = 10001;

// Only used for the status text. An unknown type gives "?" and not null, since showDialog appends
// the result to a std::string.
const char* typeName(int type) {
    switch (type) {
    case DIALOG_ANI_POP: return "pop";
    case DIALOG_ANI_FADE_SCALE: return "fade and scale";
    case DIALOG_ANI_BOUNCE: return "bounce";
    case DIALOG_ANI_GROW: return "grow";
    case DIALOG_ANI_SHRINK_IN: return "shrink in";
    case DIALOG_ANI_DROP: return "drop";
    case DIALOG_ANI_RISE: return "rise";
    case DIALOG_ANI_STRETCH: return "stretch";
    case DIALOG_ANI_INSTANT: return "instant";
    default: return "?";
    }
}

// A document centred on the window (anchor at its centre), so the scale
// animations grow and shrink it about the middle.
QXLayerJson* centredDocument(const std::string& path) {
    // Answers null when the document cannot be made. Callers still hand that null to the dialog's
    // create and test it again before they look up buttons.
    QXLayerJson* document = QXLayerJson::create(path);
    if (!document) return nullptr;
    const ze::Size window = ze::Director::getInstance()->getWinSize();
    // Without this the position would place the lower left corner instead of the anchor, and the
    // document would sit up and to the right of the middle.
    document->setIgnoreAnchorPointForPosition(false);
    document->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    document->setPosition(window.width / 2, window.height / 2);
    return document;
}

// The widget pointers are plain pointers to children: addChild keeps the widgets alive, and
// nothing here deletes them. A pointer stays null when its widget could not be made, so handlers
// test it before they reach across to another widget.
class UiKitPage : public ze::Scene {
public:
    // The visible area is read first because the title, the label, the menu and the toolbar are
    // placed from it. A label or widget that cannot be made is left out and the page still opens;
    // only a failing base init makes this answer false.
    bool init() override {
        if (!ze::Scene::init()) return false;
        ze::Director* director = ze::Director::getInstance();
        origin_ = director->getVisibleOrigin();
        visible_ = director->getVisibleSize();
        addChild(ze::LayerColor::create(ze::Color4B(52, 84, 120, 255)), -10);
        if (ze::Label* title = ze::Label::createWithSystemFont(
                "UI kit: the menu (top left), dialogs 1 to 9, music, the back key", "", 28)) {
            title->setPosition(origin_.x + visible_.width / 2, origin_.y + visible_.height - 40);
            addChild(title, 10);
        }
        status_ = ze::Label::createWithSystemFont("", "", 26);
        if (status_) {
            status_->setPosition(origin_.x + visible_.width / 2, origin_.y + 160);
            addChild(status_, 10, kUiKitStatusName);
        }
        buildMenu();
        buildToolbar();
        buildSnapshot();
        return true;
    }

private:
    void buildMenu() {
        // The lambda holds the bare page pointer, which works because the menu is the page's child
        // and is not meant to outlive it.
        menu_ = KVPopupMenu::create([this](ze::Node* node, QXTouchEvent*) { onMenuClick(node); });
        if (!menu_) return;
        // Placed 10 units in from the top left corner of the visible area; this relies on the top
        // left anchor set on the children below.
        menu_->setMainButton("button/menu.png", origin_.x + 10, origin_.y + visible_.height - 10, TAG_MENU_MAIN, 1,
                             nullptr, nullptr, 100);
        menu_->addHorizontalButton("button/home.png", TAG_HOME);
        menu_->addHorizontalButton("button/back.png", TAG_BACK);
        menu_->addVerticalButton("button/music_on.png", TAG_MUSIC);
        menu_->addVerticalButton("button/camera.png", kTagCamera);
        menu_->addVerticalButton("button/rate.png", kTagRate);
        if (QXUtils::isMoreGameEnabled())
            menu_->setVerticalMoreGameButton("button/moregame.png", kTagMoreGames, 1, nullptr, nullptr, 100);
        menu_->setMusicButtonFile("button/music_on.png", "button/music_off.png");
        // Anchor (0, 1) is the top left corner, so pictures of different sizes line up along their
        // upper left edges. This must run after the last button is added, as a button added later
        // would keep its own anchor.
        for (ze::Node* child : menu_->getChildren()) child->setAnchorPoint(ze::Vec2(0, 1));
        addChild(menu_, kMenuZ);
    }

    void buildToolbar() {
        toolbar_ = KVToolbar::create([this](ze::Node* node, QXTouchEvent*) { onToolbarClick(node); });
        if (!toolbar_) return;
        // The step shrinks on narrow screens so that the row fits: a width of 1363 gives 105 (1363
        // / 11 is about 123.9), a width of 1024 gives about 93.
        const float y = origin_.y + 70, spacing = std::min(105.0f, visible_.width / 11);
        // Starts five steps left of the middle. With width 1363 and origin 0, button "1" is at
        // 156.5, button "9" at 996.5, and the loop leaves x at 1101.5 for the music button, which
        // adds 20 more.
        float x = origin_.x + visible_.width / 2 - spacing * 5;
        std::string picture = solidImage(84, 70, ze::Color4B(225, 140, 60, 255));
        // The drawn picture may be missing, as an empty path shows; the buttons then use a picture
        // from the resources.
        if (picture.empty()) picture = "game/common/next.png";
        // Counts through the animation types, so these must stay consecutive from pop to instant.
        // A type added past instant needs a new bound here and in onToolbarClick, and a name in
        // typeName.
        for (int type = DIALOG_ANI_POP; type <= DIALOG_ANI_INSTANT; ++type, x += spacing) {
            QXButton* button = toolbar_->addButton(picture, x, y, kDialogTypeTag + type);
            if (button) button->setTitleSystemFont(std::to_string(type), "", 40, ze::Color3B::WHITE);
        }
        toolbar_->addButton("button/music_def_on.png", x + 20, y, TAG_MUSIC);
        addChild(toolbar_, kToolbarZ);
    }

    void buildSnapshot() {
        snapshot_ = KVSnapshotLayer::create([this](ze::Node* node, QXTouchEvent*) { onSnapshotClick(node); });
        if (!snapshot_) return;
        // The button sizes are meant for a height of 768. At a height of 1152 the scale is 1.5, so
        // the share button gets 1.2 and the mail and album buttons 1.05.
        const float scale = ze::Director::getInstance()->getVisibleSize().height / 768;
        snapshot_->addButton("button/snapshot/close.png", TAG_CLOSE, 1, 0, 0);
        snapshot_->addButton("button/snapshot/facebook.png", kTagShare, scale * 0.8f, 0, 0, "_", "selected");
        snapshot_->addButton("button/snapshot/email.png", kTagMail, scale * 0.7f, 0, 0, "_", "selected");
        snapshot_->addButton("button/snapshot/photos.png", kTagAlbum, scale * 0.7f, 0, 0, "_", "selected");
        addChild(snapshot_, kSnapshotZ);
    }

    // Back and home open the same popup, since the demo has no other page to go to. The music case
    // does not switch the sound itself; it only brings the toolbar's button and the label up to
    // date.
    void onMenuClick(ze::Node* node) {
        switch (node->getTag()) {
        case TAG_MENU_MAIN: show(menu_->isOpened() ? "menu open" : "menu folded"); break;
        case TAG_MUSIC: musicSwitched(toolbar_); break;
        case TAG_BACK:
        case TAG_HOME: showLeavePopup(); break;
        case kTagCamera:
            if (QXUtils::canClick("camera", 2000)) showSnapshot();
            break;
        case kTagRate: showInfoDialog(); break;
        case kTagMoreGames: show("more games"); break;
        default: break;
        }
    }

    void onToolbarClick(ze::Node* node) {
        const int tag = node->getTag();
        // Tags outside the dialog range are ignored. With types 1 to 9, tag 203 opens type 3,
        // while 200 and 210 do nothing.
        if (tag == TAG_MUSIC)
            musicSwitched(menu_);
        else if (tag > kDialogTypeTag && tag <= kDialogTypeTag + DIALOG_ANI_INSTANT)
            showDialog(tag - kDialogTypeTag);
    }

    void onSnapshotClick(ze::Node* node) {
        switch (node->getTag()) {
        case kTagShare: show("share the picture"); break;
        case kTagMail: show("mail the picture"); break;
        case kTagAlbum: show("save the picture to the album"); break;
        case TAG_CLOSE:
            // Undoes the hiding done in showSnapshot; without it the menu would stay away after
            // the preview closes.
            if (menu_) menu_->setVisible(true);
            show("preview closed");
            break;
        default: break;
        }
    }

    // The other toolbar's music button shows the new state too.
    void musicSwitched(KVToolbar* other) {
        // The other toolbar is null when it could not be made, and the label is still updated
        // then.
        if (other) other->musicButtonStatus();
        show(QXUtils::getIsBGMusicMute() ? "music and effects off" : "music and effects on");
    }

    // Types up to "fade and scale" use the story document in the plain dialog, later ones the
    // leave popup in the extended one. Type 4, for example, takes the second way and ends with
    // "Dialog type 4: grow shown" on the label.
    void showDialog(int type) {
        const bool story = type <= DIALOG_ANI_FADE_SCALE;
        QXLayerJson* document = centredDocument(story ? "game/json/p032_story.json" : "game/json/p046_popquite.json");
        KVModalDialog* dialog = story ? KVModalDialog::create(document, true) : KVModalDialogEx::create(document, true);
        if (!dialog) return;
        const std::string text = std::string("Dialog type ") + std::to_string(type) + ": " + typeName(type);
        if (document) {
            if (ze::Label* label = document->getSubLabel("text")) label->setString(text);
            // Holds the dialog by bare pointer. The lambda is stored in buttons of the document
            // given to that same dialog, so it should not be kept anywhere that outlives the
            // dialog.
            const auto close = [dialog](ze::Node*, QXTouchEvent*) { dialog->close(-1); };
            if (story) {
                if (QXSprite* button = document->getSubSprite("close")) {
                    // The story document's close control is a sprite, not a button, hence the
                    // other lookup. The tag marks it for the back key.
                    button->setTag(TAG_BACK);
                    button->setOnClick(close);
                }
            } else {
                if (QXButton* button = document->getSubButton("close")) {
                    button->setTag(TAG_CLOSE);
                    button->setOnClick(close);
                }
                if (QXButton* button = document->getSubButton("correct")) button->setOnClick(close);
                // The cast is valid only in this branch: when story is false, the dialog was made
                // by KVModalDialogEx::create above.
                auto* ex = static_cast<KVModalDialogEx*>(dialog);
                ex->addAniButton("close");
                ex->addAniButton("correct");
            }
        }
        // Both handlers are set before show(), so even the instant type cannot report before they
        // are in place. They copy the text because they run after this method has returned.
        dialog->setOnDialogShown([this, text](KVModalDialog*) { show(text + " shown"); });
        dialog->setOnDialogClose([this, text](KVModalDialog*) { show(text + " closing"); });
        addChild(dialog, kDialogZ);
        dialog->show(type);
    }

    void showLeavePopup() {
        QXLayerJson* document = centredDocument("game/json/p046_popquite.json");
        KVModalDialogEx* dialog = KVModalDialogEx::create(document, true);
        if (!dialog) return;
        if (document) {
            if (ze::Label* label = document->getSubLabel("text")) label->setString("Do you want to leave the game?");
            // Makes one click handler per answer. The inner lambda copies the page, the dialog and
            // the text pointer, so it stays usable after this block ends; the pointer is kept as
            // it is, so pass string literals only.
            const auto answer = [this, dialog](const char* what) {
                return [this, dialog, what](ze::Node*, QXTouchEvent*) {
                    dialog->close(-1);
                    show(what);
                };
            };
            // The back key presses "close" (stay).
            if (QXButton* button = document->getSubButton("close")) {
                button->setTag(TAG_CLOSE);
                button->setOnClick(answer("stay"));
            }
            if (QXButton* button = document->getSubButton("correct"))
                button->setOnClick(answer("leave (nowhere to go)"));
        }
        addChild(dialog, kDialogZ);
        dialog->show(DIALOG_ANI_BOUNCE);
        show("leave popup");
    }

    void showInfoDialog() {
        QXLayerJson* document = centredDocument("game/json/infoDialog.json");
        KVModalDialog* dialog = KVModalDialog::create(document, true);
        if (!dialog) return;
        if (document) {
            if (QXButton* close = document->getSubButton("close")) {
                close->setTag(TAG_BACK);
                close->setOnClick([dialog](ze::Node*, QXTouchEvent*) { dialog->close(-1); });
            }
            // The handlers keep the bare name pointer, which is fine for these literals but would
            // not be for a temporary string. The three buttons only report their name and leave
            // the dialog open.
            for (const char* name : {"likeUs", "contactUs", "rateUs"})
                document->setSubNodeOnClick(name, [this, name](ze::Node*, QXTouchEvent*) { show(name); });
        }
        dialog->setClickOutsideClose(true);
        addChild(dialog, kDialogZ);
        dialog->show(DIALOG_ANI_FADE_SCALE);
        show("info dialog (a click outside closes it)");
    }

    void showSnapshot() {
        if (!snapshot_) return;
        if (menu_) {
            // The menu is folded and hidden before the preview starts, so it stays out of the
            // picture of the page. The close button's handler shows it again.
            menu_->closeMenu(false, true);
            menu_->setVisible(false);
        }
        snapshot_->snapShow(this, true, true);
        show("snapshot preview");
    }

    void show(const std::string& text) {
        // The text goes in as an argument and not as the format, so a percent sign in it is
        // printed as it is. The log line is written even when the label could not be made.
        ze::logWrite(ze::LogLevel::Info, "demo", "ui kit page: %s", text.c_str());
        if (status_) status_->setString(text);
    }

    // Read once in init and not refreshed afterwards, so the layout does not follow a later change
    // of the visible area.
    ze::Vec2 origin_;
    ze::Size visible_;
    ze::Label* status_ = nullptr;          // a child of the page
    KVPopupMenu* menu_ = nullptr;          // a child of the page
    KVToolbar* toolbar_ = nullptr;         // a child of the page
    KVSnapshotLayer* snapshot_ = nullptr;  // a child of the page
};

} // namespace

ze::Scene* createUiKitPage() { return ze::createObject<UiKitPage>(); }

} // namespace zoo::demo
