// P002: the camera and the magazine. When the last bar has gone a camera
// rises into the scene; a tap on it (or anywhere on the scene) photographs
// the dressed peacock into a 660 x 600 render texture, which is shown on a
// magazine cover before the chosen wallpaper. The pop-up saves the cover to
// the photo album, mails it or shares it; each, like Next, ends the game.
#include <cstdio>

#include "engine/base/Ref.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXButton.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLog.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "framework/QXUtils.h"
#include "games/p002/P002.h"
#include "helpers/InteractiveAnimation.h"
#include "shell/core/Common.h"
#include "ui-kit/KVModalDialog.h"

namespace {

// Starting and stopping the timer both go by this key, so they must share the one constant.
constexpr const char* kCameraIdleKey = "updateCameraNoTouchTime";
constexpr const char* kAlbumPrefix = "TumblePark";

// The values are the indices of kButtons in initMagezinePopLayer and reach onMagazineButton as
// plain numbers; a new button needs the same place in both lists.
enum MagazineButton { BUTTON_SAVE = 0, BUTTON_MAIL, BUTTON_SHARE };

// Draws the node once into the texture, cleared to transparent black, at the
// point with the scale; both are put back.
void drawNodeInto(ze::RenderTexture* texture, ze::Node* node, const ze::Vec2& at, float scale) {
    const ze::Vec2 position = node->getPosition();
    // Both scales are kept because setScale sets the two together; a mirrored or unevenly
    // stretched node would otherwise come back changed.
    const float scaleX = node->getScaleX(), scaleY = node->getScaleY();
    texture->beginWithClear(0, 0, 0, 0);
    node->setPosition(at);
    node->setScale(scale);
    // The node is visited with an identity matrix in place of its parents' transform, so the
    // position set above counts in the texture's own coordinates. The dirty flag makes the node's
    // transform be worked out anew for this pass.
    node->visit(ze::Renderer::getInstance(), ze::Mat4(), ze::kFlagTransformDirty);
    texture->end();
    node->setPosition(position);
    node->setScaleX(scaleX);
    node->setScaleY(scaleY);
}

} // namespace

// Prepares everything the photograph needs but leaves the camera disabled, so it cannot be used
// before showCamera has raised it. A missing camera, flash or texture is tolerated here and
// checked again where it is used.
void P002::initCamera() {
    camera = findSceneSprite("camera");
    if (camera) {
        camera->setClickAble(true);
        camera->noClickMoveEffect();
        camera->setEnabled(false, true);
        camera->saveCurrentScale();
        camera->setOnTouchAble([this](ze::Node*, QXTouchEvent* event) { return onCameraToucAble(event); });
        camera->setOnTouchEnded([this](ze::Node*, QXTouchEvent*) { onCameraTouchEnded(); });
    }
    flash = findSceneLayer("flashligt");
    if (flash) flash->setVisible(false);
    photoTexture = ze::RenderTexture::create(kPhotoWidth, kPhotoHeight);
    if (photoTexture && sceneJson) {
        // The texture node stays hidden: it serves as a drawing surface whose pixels showMagezine
        // turns into a sprite.
        photoTexture->setVisible(false);
        photoTexture->setPosition(winSize.width / 2, winSize.height / 2);
        sceneJson->addChild(photoTexture, 300);
    }
}

void P002::showCamera() {
    // Tag 1 records that the camera has risen. The move below is relative, so a second run would
    // lift it by another 350.
    if (!camera || camera->getTag() == 1) return;
    camera->setTag(1);
    if (sceneJson) sceneJson->playAnimationOnly("lightIn", true, false);
    camera->runAction(ze::Sequence::create(
        ze::DelayTime::create(0.2f), ze::EaseBackOut::create(ze::MoveBy::create(0.5f, ze::Vec2(0, 350))),
        ze::CallFunc::create([this] {
            // Enabled only on arrival; until then onCameraTouchEnded turns taps away.
            camera->setEnabled(true, true);
            cameraIdleRunning = true;
            schedule([this](float dt) { updateCameraNoTouchTime(dt); }, 1.0f, kCameraIdleKey);
            if (sceneJson) {
                sceneJson->noClickMoveEffect();
                // A tap on the scene goes straight to the release handler without passing
                // onCameraToucAble, which is why that handler stops the idle timer and the running
                // actions itself.
                sceneJson->setOnClick([this](ze::Node*, QXTouchEvent*) { onCameraTouchEnded(); });
            }
        })));
}

void P002::updateCameraNoTouchTime(float) {
    ++cameraIdleCount;
    // Called once a second, so the camera pulses at counts 3, 6, 9 and so on until it is touched.
    if (camera && cameraIdleCount > 0 && cameraIdleCount % 3 == 0)
        InteractiveAnimation::tip(camera, ANI_TIP_PULSE, 0, 3, false, 5, 1);
}

bool P002::onCameraToucAble(QXTouchEvent*) {
    if (!camera) return false;
    // Ends a running pulse first, as it would go on changing the scale that the next line sets for
    // the pressed look.
    camera->stopAllActions();
    camera->setScale(0.95f);
    // The flag keeps unschedule from being called when no timer was started or it has already
    // stopped.
    if (cameraIdleRunning) unschedule(kCameraIdleKey);
    cameraIdleRunning = false;
    return true;
}

// The single way into the photograph, for the camera and the scene alike. Disabling the camera at
// the start makes later taps fall out at the first test, so one picture is taken. The flash shows
// for 0.2 seconds and the magazine opens 0.5 seconds after it goes.
void P002::onCameraTouchEnded() {
    if (!camera || !camera->isEnabled()) return;
    if (cameraIdleRunning) unschedule(kCameraIdleKey);
    cameraIdleRunning = false;
    camera->setEnabled(false, true);
    camera->stopAllActions();
    camera->loadSpriteTextureAddSuffix("_", "down", false);
    camera->setScale(1.0f);
    camera->runAction(ze::Sequence::create(ze::CallFunc::create([this] {
                                               Common::sound.play("Common:camera");
                                               if (flash) flash->setVisible(true);
                                           }),
                                           ze::DelayTime::create(0.2f), ze::CallFunc::create([this] {
                                               if (flash) flash->setVisible(false);
                                           }),
                                           ze::DelayTime::create(0.5f), ze::CallFunc::create([this] {
                                               showMagezine();
                                               // The "down" suffix has to come off before "up" is
                                               // added, as both work on the current picture name.
                                               camera->loadSpriteTextureRemoveSuffix("_", false);
                                               camera->loadSpriteTextureAddSuffix("_", "up", false);
                                           })));
}

// The photograph comes first because initMagezinePopLayer places photoSprite on the cover while
// building it. Each failure leaves less to see, but Next is enabled at the end in every case, so
// the game can still be finished.
void P002::showMagezine() {
    if (photoTexture && peacock) {
        // Half of 660 x 600 puts the peacock at (330, 300), the middle of the texture, at the size
        // it has in the scene.
        drawNodeInto(photoTexture, peacock, ze::Vec2(kPhotoWidth / 2.0f, kPhotoHeight / 2.0f), peacock->getScale());
        ze::Image* image = photoTexture->newImage(true);
        ze::Texture2D* texture = image ? ze::Texture2D::createWithImage(image) : nullptr;
        if (texture) photoSprite = QXSprite::createWithTexture(texture);
        if (!photoSprite) qxLog("P002::showMagezine", "the photograph could not be made: the cover shows none");
    }
    // The magazine is built at most once, whether or not that succeeds; a later call just shows
    // the dialog again if there is one.
    if (!magazineMade) initMagezinePopLayer();
    if (KVModalDialog* dialog = magazineDialog.get()) {
        dialog->show(2);
        // The back key goes to the front-most visible toolbar: the game's back
        // button stands in front of the document, so it steps aside while the
        // magazine is up and the key closes the magazine.
        if (ze::Node* backBar = backButton ? backButton->getParent() : nullptr) {
            backBar->setVisible(false);
            dialog->setOnDialogClose([backBar](KVModalDialog*) { backBar->setVisible(true); });
        }
    }
    addAndEnableNext();
}

void P002::initMagezinePopLayer() {
    // Set before loading, so a document that cannot be loaded is not tried again.
    magazineMade = true;
    magazineJson = QXLayerJson::create(kMagazineFile);
    if (!magazineJson) {
        qxLog("P002::initMagezinePopLayer", "no magazine: Next ends the game");
        return;
    }
    QXLayer* cover = magazineJson->getSubLayer("sideLayer");
    QXLayer* wall = cover ? cover->getChildByName<QXLayer>("wall") : nullptr;
    if (!cover) qxLog("P002::initMagezinePopLayer", "no \"sideLayer\": the magazine shows no cover");
    if (cover && photoSprite) {
        // At scale 0.8 the 660 x 600 photograph covers 528 x 480 on the page. Depth 10 is meant to
        // place it in front of the wall.
        cover->addChild(photoSprite, 10);
        photoSprite->setScale(0.8f);
        photoSprite->setPosition(240, 250);
    }
    if (wall) {
        char name[16], file[96];
        for (int i = 1; i <= 4; ++i) {
            std::snprintf(name, sizeof name, "image_%03d", i);
            // The same naming as in applyWallpaper, so wallpaper 3 and piece 2 give
            // "image03_002.png"; the two must change together.
            std::snprintf(file, sizeof file, "game/p002_makeUp/wall/image%02d_%03d.png", chosenWallpaper, i);
            if (auto* piece = wall->getChildByName<QXSprite>(name)) {
                piece->setVisible(true);
                piece->loadSpriteTexture(file, false, true);
            }
        }
    }
    if (cover) {
        const ze::Size size = cover->getContentSize();
        // The texture takes the cover's size in whole pixels, any fraction being cut off, so that
        // drawCover can fill it at scale 1.
        coverTexture = ze::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    }
    ze::ParticleSystem* particle = magazineJson->getSubParticle("Particle_1");
    // The particles are held back here and restarted together with the sound and the opening
    // animation below.
    if (particle) particle->stopSystem();
    if (cover) {
        QXLayerJson* doc = magazineJson;
        cover->runAction(ze::Sequence::create(ze::CallFunc::create([doc, particle] {
                                                  Common::sound.play("P002:sfx_02");
                                                  doc->playAnimationOnly("magazineIn", false, false);
                                                  if (particle) particle->resetSystem();
                                              }),
                                              ze::DelayTime::create(1.0f),
                                              ze::CallFunc::create([this] { drawCover(); })));
    }
    static const char* const kButtons[3] = {"button_save", "button_mail", "button_share"};
    for (int b = 0; b < 3; ++b) {
        QXButton* button = magazineJson->getSubButton(kButtons[b]);
        if (!button) {
            qxLog("P002::initMagezinePopLayer", std::string("no \"") + kButtons[b] + "\": the magazine goes without it");
            continue;
        }
        button->noClickMoveEffect();
        // The index is captured by value, so each button keeps its own number after the loop has
        // moved on.
        button->setOnClick([this, b](ze::Node* node, QXTouchEvent*) { onMagazineButton(node, b); });
    }
    KVModalDialog* dialog = KVModalDialog::create(magazineJson, true);
    magazineDialog = dialog;
    if (!dialog) return;
    // The texture node must belong to the dialog's tree; drawCover later moves it aside.
    if (coverTexture) dialog->addChild(coverTexture, 100);
    if (sceneJson)
        sceneJson->addChild(dialog, 900);
    else
        addChild(dialog, kZDialog);
}

// The cover drawn whole at scale 1 into its texture, the wall's clip off for
// the pass; the texture is kept out of sight.
void P002::drawCover() {
    QXLayer* cover = magazineJson ? magazineJson->getSubLayer("sideLayer") : nullptr;
    if (!cover || !coverTexture) return;
    QXLayer* wall = cover->getChildByName<QXLayer>("wall");
    if (wall) wall->setClipEnabled(false);
    const ze::Size size = cover->getContentSize();
    // The middle of the cover is set on the middle of a texture of equal size: a cover of 500 x
    // 600 would be placed at (250, 300) and fill it edge to edge.
    drawNodeInto(coverTexture, cover, ze::Vec2(size.width / 2, size.height / 2), 1.0f);
    if (wall) wall->setClipEnabled(true);
    coverTexture->setPosition(-400, -330);
}

void P002::onMagazineButton(ze::Node* node, int which) {
    auto* button = dynamic_cast<QXButton*>(node);
    // A button disabled by an earlier choice ends here, which together with the lines below lets
    // one choice through.
    if (!button || !button->isEnabled()) return;
    if (nextButton) nextButton->setEnabled(false, true);
    disableNext();
    disableBack();
    button->setEnabled(false, true);
    // The other two go too: the game ends once.
    if (magazineJson)
        for (const char* name : {"button_save", "button_mail", "button_share"})
            if (QXButton* other = magazineJson->getSubButton(name)) other->setEnabled(false, true);
    // This makes the cover the "last screenshot" that all three branches go on to save or send, so
    // it must come before the switch.
    if (coverTexture) QXUtils::captureScreenFromRender(coverTexture);
    switch (which) {
    case BUTTON_SAVE: QXUtils::saveLastScreenShotToSystemAlbum(kAlbumPrefix, true, false); break;
    case BUTTON_MAIL: {
        std::string text = Common::getConfigValue("EMAIL_SHARE");
        // The configured text holds a "%s" that is replaced by the store address; the path of the
        // picture is then appended to the end of that text for the mail action.
        QXUtils::replace(text, "%s", Common::getConfigValue("THIS_APP_STORE_URL_LONG"));
        const std::string path = QXUtils::saveLastScreenShot(true, false);
        // An empty path means that the picture was not written. The mail is dropped with a log
        // line, but the game is completed below all the same.
        if (path.empty())
            qxLog("P002::onMagazineButton", "no picture was written: nothing is mailed");
        else
            QXUtils::callaction_void(QXUtils::ACTION_SEND_EMAIL, text + path);
        break;
    }
    case BUTTON_SHARE: {
        const std::string path = QXUtils::saveLastScreenShot(true, false);
        if (path.empty())
            qxLog("P002::onMagazineButton", "no picture was written: nothing is shared");
        else
            QXUtils::sharePhoto(path, "", Common::kShareApplication);
        break;
    }
    default: break;
    }
    // Reached after every choice, whatever became of the picture.
    completGame(GAME_P002, true, true, 1, 0);
}
