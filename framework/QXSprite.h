#pragma once
// QXSprite: the engine's sprite with QXBase mixed in. It remembers the image
// file it shows, so it can be unloaded to the tiny placeholder "base/none.png"
// and loaded again (at once or in the background), swap to variants of its
// file named by a suffix (pressed and disabled looks), load an image with
// straight alpha, and own a lazily made protected node drawn between its image
// and its children.
//
// QXSpriteImageView: a QXSprite whose picture is a nine-slice sprite held in
// the protected node, so it stretches to any content size.

#include <string>

#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "framework/QXBase.h"

namespace ze {
class Scale9Sprite;
class SpriteFrame;
class Texture2D;
}

class QXSprite : public ze::Sprite, public QXBase {
public:
    // The placeholder shown while a sprite is not loaded.
    static constexpr const char* kPlaceholderFile = "base/none.png";

    // All answer an autoreleased sprite, or null when set-up fails.
    static QXSprite* create();
    // keepPremultiplied false loads the image with straight alpha.
    static QXSprite* create(const std::string& file, bool keepPremultiplied = true);
    static QXSprite* spriteWithFile(const std::string& file) { return create(file, true); }
    // Null for a null frame. Frame-based and loaded.
    static QXSprite* createWithSpriteFrame(ze::SpriteFrame* frame);
    static QXSprite* createWithSpriteFrameName(const std::string& name);
    // An empty sprite marked frame-based.
    static QXSprite* createWithSpriteFrame();
    // The file name is remembered when name is not null.
    static QXSprite* createWithTexture(ze::Texture2D* texture, const char* name = nullptr);
    // Shows the placeholder and remembers file (when not null) for a later load.
    static QXSprite* spriteWithoutLoad(const char* file);

    // Sets up from the texture and marks the sprite loaded; a null texture
    // changes nothing. The anchor point, opacity, colour and flips are kept.
    virtual void asyncLoadCallback(ze::Texture2D* texture);
    // Shows the placeholder; the sprite is no longer loaded.
    virtual void loadLazySpriteTexture();
    bool initWithFile(const std::string& file, bool keepPremultiplied = true) override;
    bool initWithFile(const std::string& file, const ze::Rect& rect, bool keepPremultiplied = true) override;
    bool initWithSpriteFrameName(const std::string& name) override;
    // Loads the remembered file (or frame) unless loaded. A background load marks
    // the sprite loaded only when its texture arrives; a load that fails logs and
    // leaves it unloaded, so a later load tries again. Loads already under way
    // are not asked for twice.
    void loadSpriteTexture(bool async) override;
    // Remembers file and loads it; keepPremultiplied false loads at once with
    // straight alpha (a background load keeps premultiplied alpha).
    virtual void loadSpriteTexture(const std::string& file, bool async, bool keepPremultiplied);
    void loadSpriteTextureAddSuffix(const std::string& suffix, const std::string& extra, bool async) override;
    void loadSpriteTextureRemoveSuffix(const std::string& suffix, bool async) override;
    // Back to the placeholder (keeping the anchor point) when loaded.
    void unloadSpriteTexture() override;
    // Content size times the (uniform) scale.
    ze::Size getContentScaleSize() override;
    ze::Rect getContentRectInWorld() override;
    // (0, 0, content size).
    ze::Rect getContentRectInNode() override;
    // Also swaps to the disabled look, or back, when a disabled suffix is set.
    void setEnabled(bool enabled, bool recursive) override;
    QXBase* clone(bool copyTouch, bool clonePlainChildren) override;
    bool initWithSpriteFrame(ze::SpriteFrame* frame) override;

    const std::string& getSpriteFileName() const { return spriteFileName_; }
    void setSpriteFileName(const std::string& file) { spriteFileName_ = file; }
    bool isSpriteLoaded() const { return spriteLoaded_; }
    bool isFrameBased() const { return frameBased_; }
    // A background load has been asked for and has not completed.
    bool isSpriteLoading() const { return pendingLoad_.isPending(); }

    // Made on the first call: a plain node with colour and opacity cascading on;
    // not a child.
    ze::Node* getProtectedNode();
    bool hasProtectedNode() const { return ze::Node::getProtectedNode() != nullptr; }

    void onEnter() override;
    void onExit() override;

    QXSprite();
    ~QXSprite() override;

protected:
    int qxInstanceType() const override { return 1; }
    // Forgets a background load that has not completed; its callbacks never run.
    void cancelPendingLoad();

    std::string spriteFileName_;
    bool spriteLoaded_ = true;
    bool frameBased_ = false;
    // While false, loads made at once take straight alpha.
    bool premultiplyLoads_ = true;
    ze::AsyncLoadHandle pendingLoad_;
};

class QXSpriteImageView : public QXSprite {
public:
    static QXSpriteImageView* create();
    static QXSpriteImageView* create(const std::string& file, bool keepPremultiplied = true);

    // Shows what the inner sprite loaded: the view takes its size (or keeps its
    // kept size), the inner sprite white and opaque. Answers true.
    virtual bool loadTextureAfter(const std::string& file);
    // The inner sprite's grey state too.
    void setGrayEnabled(bool gray, bool recursive) override;

    void asyncLoadCallback(ze::Texture2D* texture) override;
    void loadLazySpriteTexture() override;
    bool initWithFile(const std::string& file, bool keepPremultiplied = true) override;
    bool initWithFile(const std::string& file, const ze::Rect& rect, bool keepPremultiplied = true) override;
    // Always at once: a new inner sprite with the remembered file. When the file
    // does not load, the view stays as it was (with a log line).
    void loadSpriteTexture(bool async) override;
    void loadSpriteTexture(const std::string& file, bool async, bool keepPremultiplied) override;
    QXBase* clone(bool copyTouch, bool clonePlainChildren) override;
    bool init() override;
    // With keepContentSize on, the first non-zero size is kept and later sizes
    // are ignored; the inner sprite follows.
    void setContentSize(const ze::Size& size) override;
    void setBlendFunc(const ze::BlendFunc& blend) override;

    // Replaces the inner sprite by a new empty one with the current nine-slice
    // settings.
    void initScale9Sprite();
    // Fits the inner sprite to the view: stretched nine-slice, else scaled.
    void refreshScale9Sprite();
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9Enabled_; }
    void setCapInsets(const ze::Rect& insets);
    const ze::Rect& getCapInsets() const { return capInsets_; }
    void keepContentSize(bool keep) { keepContentSize_ = keep; }
    bool isKeepContentSize() const { return keepContentSize_; }
    const ze::Size& getKeptContentSize() const { return keptContentSize_; }
    ze::Scale9Sprite* getScale9Sprite() const { return inner_; }

    QXSpriteImageView();
    ~QXSpriteImageView() override;

protected:
    // Loads file into a new inner sprite and puts it in place of the old one;
    // false (the old one kept) when the file does not load.
    bool loadInner(const std::string& file, const ze::Rect* rect, bool premultiply);

    ze::Scale9Sprite* inner_ = nullptr;  // held by the protected node
    bool scale9Enabled_ = false;
    ze::Rect capInsets_;
    bool keepContentSize_ = false;
    ze::Size keptContentSize_;

private:
    // init, with or without the empty inner sprite.
    bool initView(bool placeholder);
};
