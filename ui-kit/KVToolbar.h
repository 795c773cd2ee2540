#pragma once
// KVToolbar: a layer of image buttons that sends every button click to one
// handler and owns the two hardware keys. The back key presses the toolbar's
// back, home or close button (tags 3103, 3105, 3104) and runs its back-key
// callback; the menu key is reported to the platform side; a music button (tag
// 3102) switches music and effects on and off together and shows the state.
//
// The scene base builds its popup menu (KVPopupMenu) and the games' single
// back button on it, the title scene a toolbar of its own buttons; a toolbar
// without buttons (createBackKey) is the back-key handler of the modal dialogs
// and the snapshot layer.
//
// Back-key arbitration: every toolbar listens to the keys with scene-graph
// priority, so the front-most sees a key first. A toolbar that is not visible
// together with its ancestors ignores the key, and the time of the last
// accepted back press is shared by all toolbars: of the toolbars and dialogs
// showing, the front-most takes a press and the others see it within 800 ms
// and ignore it. The global switch turns the back key off for all of them.
// Times are the framework clock's (QXUtils::millisecond). Render thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/scene/Event.h"
#include "framework/QXLayer.h"

class QXButton;

class KVToolbar : public QXLayer {
public:
    // A back or menu press counts only more than this long after the last
    // accepted one of its key.
    static constexpr int64_t kKeyGuardMs = 800;

    // Shared by all toolbars: back keys are handled at all; the times of the
    // last accepted back and menu presses.
    static bool s_backKeyEnabled;
    static int64_t s_keyBackClickedTime;
    static int64_t s_keyMenuClickedTime;

    // Autoreleased; the click callback receives every button click.
    static KVToolbar* create(const QXTouchHandler& onClick);
    // A toolbar without buttons and without a click callback whose back-key
    // callback is the function.
    static KVToolbar* createBackKey(const std::function<void()>& onBackKey);

    // The music button (3102) first toggles both mute switches and its picture;
    // then every click goes to the click callback.
    virtual void onMenuButtonClick(ze::Node* node, QXTouchEvent* event);
    // The set-up: the layer, a key listener on this node, the click callback.
    virtual bool init(const QXTouchHandler& onClick);

    // A button of the picture at (x, y), swallowing its touches, whose clicks
    // go to onMenuButtonClick; suffix and selectedFile (null for none) name its
    // selected look. Null, with a log line, when the picture does not load.
    QXButton* addButton(const std::string& file, float x, float y, int tag, float scale = 1.0f,
                        const char* suffix = nullptr, const char* selectedFile = nullptr, int z = 0,
                        int touchPriority = 0);
    // The direct child with the tag that is a button, or null.
    QXButton* getButtonByTag(int tag) const;

    // Loads the music button's picture for the persisted music switch: the off
    // picture while the music is muted, else the on picture. Nothing without a
    // music button.
    void musicButtonStatus();
    void resetMusicButtonStatus() { musicButtonStatus(); }
    // Empty names stand for "button/music_def_on.png" and "button/music_def_off.png".
    void setMusicButtonFile(const std::string& onFile, const std::string& offFile);

    // The back key may press a button that is hidden.
    void setInvisibleBackKey(bool on) { invisibleBackKey_ = on; }
    bool isInvisibleBackKey() const { return invisibleBackKey_; }
    void setOnBackKey(const std::function<void()>& callback) { onBackKey_ = callback; }

    // For all toolbars.
    static void setBackKeyEnabled(bool enabled) { s_backKeyEnabled = enabled; }
    static bool isBackKeyEnabled() { return s_backKeyEnabled; }
    // The shared key state as at a launch: back keys on, no press yet (a new
    // launch in the same process; tests).
    static void resetKeyState();

    void onKeyReleased(ze::KeyCode key, ze::Event* event) override;
    void onEnter() override;

    KVToolbar();
    ~KVToolbar() override;

protected:
    void onBackKeyReleased();
    void onMenuKeyReleased();

private:
    QXTouchHandler clickCallback_;
    std::function<void()> onBackKey_;
    std::string musicOnFile_, musicOffFile_;
    bool invisibleBackKey_ = false;
};
