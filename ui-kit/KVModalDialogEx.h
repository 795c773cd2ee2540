#pragma once
// KVModalDialogEx: the modal dialog of the game's popups (win, fail, leave,
// hearts). Besides the two animations of KVModalDialog it shows and closes with
// the types 3 to 9, plays "Common:popup" on every show and "Common:close" on
// every close through Common::sound, pops named buttons of its document in one
// after another, and calls a close-done callback when the close animation has
// finished.
//
// The scene base shows its leave popup with it (type 3) and games their own
// popups. Render thread only.

#include <string>
#include <vector>

#include "ui-kit/KVModalDialog.h"

class KVModalDialogEx : public KVModalDialog {
public:
    static constexpr float kDefaultButtonInterval = 0.2f;

    // Autoreleased, hidden; an empty pop-in list, no close-done callback.
    static KVModalDialogEx* create(ze::Node* content, bool autoRemove);

    // "Common:popup", the animation, then the button pop-in.
    void doShowAnimation(int type) override;
    // "Common:close", then the animation; every close animation ends with
    // onDialogClosedDone (type 9 at once).
    void doCloseAnimation(int type) override;
    bool init(ze::Node* content, bool autoRemove) override;
    // The close animation finished: the close-done callback.
    virtual void onDialogClosedDone();

    // A name of the content document's sprites (buttons included) to pop in.
    void addAniButton(const std::string& name) { aniButtons_.push_back(name); }
    // The delay between two pop-ins (default 0.2 s).
    void setAddButtonInterval(float seconds) { buttonInterval_ = seconds; }
    float getAddButtonInterval() const { return buttonInterval_; }
    void setOnDialogCloseDone(const DialogCallback& callback) { onCloseDone_ = callback; }

    // The i-th name's sprite goes to scale 0 and, i x interval + 0.2 s later,
    // grows to its saved scale x 1.1 and back in 0.15 s each. Names that are no
    // sprite of the content document are skipped; a content that is no
    // document pops nothing.
    void playButtonShowAni();

    KVModalDialogEx();
    ~KVModalDialogEx() override;

protected:
    bool hasAnimationType(int type) const override;

private:
    // The content with its animations of types 3 to 9 stopped, and the places they start or end at.
    struct ContentPlace {
        ze::Node* content;
        float scale;         // the saved scale
        ze::Vec2 at;         // the saved position
        float aboveWindowY;  // just above the window
        float belowWindowY;  // just below it
    };
    ContentPlace stopContentAnimation();

    std::vector<std::string> aniButtons_;
    float buttonInterval_ = kDefaultButtonInterval;
    DialogCallback onCloseDone_;
};
