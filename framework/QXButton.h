#pragma once
// QXButton: an image button on QXSpriteImageView. Scale animations on fixed
// action tags (an idle animation, a bounce on click, a press-in while held, a
// jump), an optional click sound and an optional centred title label. Every
// animation scales relative to the saved scale s, taken when the scene's
// entrance transition finishes (that is also when the idle animation starts).

#include <string>

#include "framework/QXSprite.h"

namespace ze {
class Label;
}

class QXButton : public QXSpriteImageView {
public:
    enum class ClickAniType { None = 0, Scale = 1, Press = 2 };
    enum class NormalAniType { None = 0, Bounce = 1, Breath = 2, Squash = 3 };

    // Action tags of the animations.
    static constexpr int kTagClickBounce = 6387;
    static constexpr int kTagIdle = 6388;
    static constexpr int kTagJump = 6389;
    static constexpr int kTagPressIn = 6390;
    static constexpr int kTagRelease = 6391;

    // Defaults for buttons made later.
    static ClickAniType s_defaultClickAniType;
    static NormalAniType s_defaultNormalAniType;
    static std::string s_defaultClickSoundName;
    static void setDefaultClickAniType(ClickAniType type) { s_defaultClickAniType = type; }
    static void setDefaultNormalAniType(NormalAniType type) { s_defaultNormalAniType = type; }
    static void setDefaultClickSoundName(const std::string& name) { s_defaultClickSoundName = name; }

    // From an image file (premultiplied alpha); null when it cannot be loaded.
    static QXButton* create(const std::string& file);
    static QXButton* create();

    // The scale bounce swallows clicks while it runs; then the click sound (when
    // one is named), then the click callback.
    void doEventClick(ze::Node* node, QXTouchEvent* event) override;
    // Press-in buttons squash when the touch is taken, follow the finger in and
    // out of the button with squash and bounce, never move, and bounce back on
    // lift.
    bool doEventTouchAble(ze::Node* node, QXTouchEvent* event) override;
    bool doEventWillMoveTo(ze::Node* node, QXTouchEvent* event) override;
    void doEventTouchEnded(ze::Node* node, QXTouchEvent* event) override;
    virtual ClickAniType getClickAniType() const { return clickAniType_; }
    virtual NormalAniType getNormalAniType() const { return normalAniType_; }
    virtual const std::string& getClickSoundName() const { return clickSoundName_; }
    virtual void setClickSoundName(const std::string& name) { clickSoundName_ = name; }

    void setClickAniType(ClickAniType type);
    // Restarts the idle animation on a running button.
    void setNormalAniType(NormalAniType type);

    void playNormalAni();
    // False (and nothing runs) while a bounce is still running.
    bool playClickAniScale();
    void playJumpAni();

    // Title label in the protected node, centred on the button.
    void setTitle(const char* text);
    void setTitle(const std::string& text, const std::string& fontFile, float size, const ze::Color3B& color);
    void setTitleSystemFont(const std::string& text, const std::string& fontName, float size,
                            const ze::Color3B& color);
    void setTitleFont(const std::string& fontFile);
    void setTitleColor(const ze::Color3B& color);
    void setTitleFontSize(float size);
    ze::Label* getTitleControl() const { return titleControl_; }

    void onEnterTransitionDidFinish() override;

    QXButton();
    ~QXButton() override;

protected:
    // An empty hidden label when there is none yet.
    void checkLabelControl();
    void placeLabel(ze::Label* label);
    void runPressIn();

private:
    ClickAniType clickAniType_;
    NormalAniType normalAniType_;
    std::string clickSoundName_;
    ze::Label* titleControl_ = nullptr;  // held by the protected node
    bool pressed_ = false;
};
