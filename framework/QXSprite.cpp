// QXSprite and QXSpriteImageView: lazy and background texture loads, suffix
// swaps, the disabled look, the protected node and cloning.
#include "framework/QXSprite.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "framework/QXLog.h"
#include "framework/QXUtils.h"

namespace {

// What a new set-up of a sprite must not change.
struct KeptLook {
    explicit KeptLook(const ze::Sprite* s)
        : anchor(s->getAnchorPoint()),
          opacity(s->getOpacity()),
          color(s->getColor()),
          flippedX(s->isFlippedX()),
          flippedY(s->isFlippedY()) {}
    void restore(ze::Sprite* s) const {
        s->setAnchorPoint(anchor);
        s->setOpacity(opacity);
        s->setColor(color);
        s->setFlippedX(flippedX);
        s->setFlippedY(flippedY);
    }
    ze::Vec2 anchor;
    uint8_t opacity;
    ze::Color3B color;
    bool flippedX, flippedY;
};

// Builds T, runs setup on it and autoreleases it; null when setup answers false.
template <class T, class Setup>
T* makeNode(const Setup& setup) {
    T* node = new (std::nothrow) T();
    if (!node) return nullptr;
    if (!setup(node)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool beginsWithBar(const std::string& suffix) { return !suffix.empty() && suffix[0] == '|'; }

} // namespace

// ===== QXSprite =============================================================================

QXSprite::QXSprite() {
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

QXSprite::~QXSprite() { pendingLoad_.cancel(); }

QXSprite* QXSprite::create() { return ze::createObject<QXSprite>(); }

QXSprite* QXSprite::create(const std::string& file, bool keepPremultiplied) {
    return makeNode<QXSprite>([&](QXSprite* s) { return s->initWithFile(file, keepPremultiplied); });
}

QXSprite* QXSprite::createWithSpriteFrame(ze::SpriteFrame* frame) {
    if (!frame) return nullptr;
    return makeNode<QXSprite>([&](QXSprite* s) { return s->initWithSpriteFrame(frame); });
}

QXSprite* QXSprite::createWithSpriteFrameName(const std::string& name) {
    ze::SpriteFrame* frame = ze::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        qxLog("createWithSpriteFrameName", "no sprite frame " + name);
        return nullptr;
    }
    QXSprite* s = createWithSpriteFrame(frame);
    if (s) s->spriteFileName_ = name;
    return s;
}

QXSprite* QXSprite::createWithSpriteFrame() {
    QXSprite* s = create();
    if (s) s->frameBased_ = true;
    return s;
}

QXSprite* QXSprite::createWithTexture(ze::Texture2D* texture, const char* name) {
    QXSprite* s = makeNode<QXSprite>([&](QXSprite* sprite) { return sprite->initWithTexture(texture); });
    if (s && name) s->spriteFileName_ = name;
    return s;
}

QXSprite* QXSprite::spriteWithoutLoad(const char* file) {
    QXSprite* s = create();
    if (!s) return nullptr;
    s->loadLazySpriteTexture();
    if (file) s->spriteFileName_ = file;
    return s;
}

bool QXSprite::initWithFile(const std::string& file, bool keepPremultiplied) {
    spriteLoaded_ = true;
    spriteFileName_ = file;
    return ze::Sprite::initWithFile(file, keepPremultiplied);
}

bool QXSprite::initWithFile(const std::string& file, const ze::Rect& rect, bool keepPremultiplied) {
    spriteLoaded_ = true;
    spriteFileName_ = file;
    return ze::Sprite::initWithFile(file, rect, keepPremultiplied);
}

bool QXSprite::initWithSpriteFrameName(const std::string& name) {
    spriteFileName_ = name;
    ze::SpriteFrame* frame = ze::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        qxLog("initWithSpriteFrameName", "no sprite frame " + name);
        return false;
    }
    return initWithSpriteFrame(frame);
}

bool QXSprite::initWithSpriteFrame(ze::SpriteFrame* frame) {
    if (!ze::Sprite::initWithSpriteFrame(frame)) return false;
    spriteLoaded_ = true;
    frameBased_ = true;
    return true;
}

void QXSprite::onEnter() {
    doOnEnter();
    ze::Sprite::onEnter();
}

void QXSprite::onExit() {
    doOnExit();
    ze::Sprite::onExit();
}

ze::Node* QXSprite::getProtectedNode() {
    if (!ze::Node::getProtectedNode()) {
        ze::Node* node = ze::Node::create();
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
        setProtectedNode(node);
    }
    return ze::Node::getProtectedNode();
}

// --- Textures ---------------------------------------------------------------------------

void QXSprite::cancelPendingLoad() {
    pendingLoad_.cancel();
    pendingLoad_ = ze::AsyncLoadHandle();
}

void QXSprite::asyncLoadCallback(ze::Texture2D* texture) {
    if (!texture) return;
    const KeptLook look(this);
    initWithTexture(texture);
    look.restore(this);
    spriteLoaded_ = true;
}

void QXSprite::loadLazySpriteTexture() {
    ze::Sprite::initWithFile(kPlaceholderFile, true);
    spriteLoaded_ = false;
}

void QXSprite::loadSpriteTexture(bool async) {
    if (spriteLoaded_) return;
    if (frameBased_) {
        ze::SpriteFrame* frame = ze::SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFileName_);
        if (!frame) {
            qxLog("loadSpriteTexture", "no sprite frame " + spriteFileName_);
            return;
        }
        const KeptLook look(this);
        ze::Sprite::initWithSpriteFrame(frame);
        look.restore(this);
        spriteLoaded_ = true;
        return;
    }
    if (spriteFileName_.empty()) {
        qxLog("loadSpriteTexture", "no file to load");
        return;
    }
    auto* cache = ze::TextureCache::getInstance();
    if (async) {
        if (pendingLoad_.isPending()) return;  // asked for already
        const std::string file = spriteFileName_;
        // The destructor cancels the request, so the callbacks never see a freed sprite.
        pendingLoad_ = cache->addImageAsync(
            file,
            [this](ze::Texture2D* texture) {
                pendingLoad_ = ze::AsyncLoadHandle();
                asyncLoadCallback(texture);
            },
            [this](const std::string& path) {
                pendingLoad_ = ze::AsyncLoadHandle();
                qxLog("loadSpriteTexture", "cannot load " + path);
            },
            true);
        return;
    }
    ze::Texture2D* texture = cache->addImage(spriteFileName_, premultiplyLoads_);
    if (!texture) {
        qxLog("loadSpriteTexture", "cannot load " + spriteFileName_);
        return;
    }
    asyncLoadCallback(texture);
}

void QXSprite::loadSpriteTexture(const std::string& file, bool async, bool keepPremultiplied) {
    cancelPendingLoad();
    spriteFileName_ = file;
    spriteLoaded_ = false;
    if (!async && !keepPremultiplied) {
        premultiplyLoads_ = false;
        loadSpriteTexture(async);
        premultiplyLoads_ = true;
    } else {
        loadSpriteTexture(async);
    }
}

void QXSprite::unloadSpriteTexture() {
    cancelPendingLoad();
    if (!spriteLoaded_) return;
    const ze::Vec2 anchor = getAnchorPoint();
    loadLazySpriteTexture();
    setAnchorPoint(anchor);
}

void QXSprite::loadSpriteTextureAddSuffix(const std::string& suffix, const std::string& extra, bool async) {
    if (beginsWithBar(suffix)) {
        // Without a normal file the swap back would have nothing to show: the
        // file shown now is the one to return to.
        if (getNormalFileName().empty() && !spriteFileName_.empty()) setNormalFileName(spriteFileName_);
        loadSpriteTexture(extra, async, true);
        return;
    }
    if (spriteFileName_.empty()) return;
    const std::string name = QXUtils::addFileSuffix(spriteFileName_, suffix, extra);
    if (name != spriteFileName_) loadSpriteTexture(name, async, true);
}

void QXSprite::loadSpriteTextureRemoveSuffix(const std::string& suffix, bool async) {
    if (beginsWithBar(suffix)) {
        if (!getNormalFileName().empty()) loadSpriteTexture(getNormalFileName(), async, true);
        return;
    }
    if (spriteFileName_.empty()) return;
    const std::string name = QXUtils::removeFileSuffix(spriteFileName_, suffix);
    if (name != spriteFileName_) loadSpriteTexture(name, async, true);
}

void QXSprite::setEnabled(bool enabled, bool recursive) {
    QXBase::setEnabled(enabled, recursive);
    if (!hasDisabledSuffix()) return;
    if (enabled)
        loadSpriteTextureRemoveSuffix(getDisabledSuffix(), false);
    else
        loadSpriteTextureAddSuffix(getDisabledSuffix(), getDisabledFileName(), false);
}

// --- Geometry ---------------------------------------------------------------------------

ze::Rect QXSprite::getContentRectInNode() {
    return ze::Rect(0, 0, getContentSize().width, getContentSize().height);
}

ze::Rect QXSprite::getContentRectInWorld() {
    return ze::rectApplyTransform(getContentRectInNode(), getNodeToWorldTransform());
}

ze::Size QXSprite::getContentScaleSize() { return getContentSize() * getScale(); }

// --- Cloning ----------------------------------------------------------------------------

QXBase* QXSprite::clone(bool copyTouch, bool clonePlainChildren) {
    QXSprite* copy = QXSprite::create();
    if (!copy) return nullptr;
    if (getTexture()) copy->ze::Sprite::initWithSpriteFrame(getSpriteFrame());
    copy->spriteFileName_ = spriteFileName_;
    copy->frameBased_ = frameBased_;
    copy->spriteLoaded_ = spriteLoaded_;
    QXBase::copyProperties(this, copy, copyTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    copy->setBlendFunc(getBlendFunc());
    if (hasProtectedNode())
        QXBase::cloneSubNodes(ze::Node::getProtectedNode(), copy->getProtectedNode(), copyTouch, clonePlainChildren);
    QXBase::cloneSubNodes(this, copy, copyTouch, clonePlainChildren);
    return copy;
}

// ===== QXSpriteImageView ====================================================================

QXSpriteImageView::QXSpriteImageView() = default;
QXSpriteImageView::~QXSpriteImageView() = default;

QXSpriteImageView* QXSpriteImageView::create() { return ze::createObject<QXSpriteImageView>(); }

QXSpriteImageView* QXSpriteImageView::create(const std::string& file, bool keepPremultiplied) {
    return makeNode<QXSpriteImageView>(
        [&](QXSpriteImageView* v) { return v->initWithFile(file, keepPremultiplied); });
}

bool QXSpriteImageView::init() { return initView(true); }

bool QXSpriteImageView::initView(bool placeholder) {
    if (!QXSprite::init()) return false;
    if (placeholder) initScale9Sprite();
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

namespace {

void prepareInner(ze::Scale9Sprite* inner, bool scale9, bool gray) {
    inner->setAnchorPoint(ze::Vec2(0, 0));
    inner->setScale9Enabled(scale9);
    inner->setCascadeColorEnabled(true);
    inner->setCascadeOpacityEnabled(true);
    if (gray) inner->setState(ze::Scale9Sprite::State::GRAY);
}

} // namespace

void QXSpriteImageView::initScale9Sprite() {
    ze::Node* holder = getProtectedNode();
    if (inner_) {
        holder->removeChild(inner_, true);
        inner_ = nullptr;
    }
    ze::Scale9Sprite* inner = ze::Scale9Sprite::create();
    if (!inner) return;
    prepareInner(inner, scale9Enabled_, false);
    inner->setCapInsets(capInsets_);
    holder->addChild(inner);
    inner_ = inner;
}

bool QXSpriteImageView::loadInner(const std::string& file, const ze::Rect* rect, bool premultiply) {
    auto inner = ze::RefPtr<ze::Scale9Sprite>::adopt(new (std::nothrow) ze::Scale9Sprite());
    if (!inner || !inner->initWithFile(file, rect ? *rect : ze::Rect(), capInsets_, premultiply)) {
        qxLog("loadSpriteTexture", "cannot load " + file);
        return false;
    }
    // A reloaded picture keeps the grey look of the view.
    prepareInner(inner.get(), scale9Enabled_, isGrayEnabled());
    ze::Node* holder = getProtectedNode();
    if (inner_) holder->removeChild(inner_, true);
    holder->addChild(inner.get());
    inner_ = inner.get();
    return true;
}

// The picture takes the inner sprite's place at once; only a picture that
// does not load leaves the empty inner sprite that init makes.
bool QXSpriteImageView::initWithFile(const std::string& file, bool keepPremultiplied) {
    if (!initView(false)) return false;
    if (!loadInner(file, nullptr, keepPremultiplied)) {
        initScale9Sprite();
        return false;
    }
    return loadTextureAfter(file);
}

bool QXSpriteImageView::initWithFile(const std::string& file, const ze::Rect& rect, bool keepPremultiplied) {
    if (!initView(false)) return false;
    if (!loadInner(file, &rect, keepPremultiplied)) {
        initScale9Sprite();
        return false;
    }
    return loadTextureAfter(file);
}

bool QXSpriteImageView::loadTextureAfter(const std::string& file) {
    spriteLoaded_ = true;
    spriteFileName_ = file;
    if (!inner_) return true;
    if (keepContentSize_ && keptContentSize_ != ze::Size())
        setContentSize(keptContentSize_);
    else
        setContentSize(inner_->getContentSize());
    inner_->setColor(ze::Color3B::WHITE);
    inner_->setOpacity(255);
    return true;
}

void QXSpriteImageView::asyncLoadCallback(ze::Texture2D*) {}

void QXSpriteImageView::loadLazySpriteTexture() {
    loadInner(kPlaceholderFile, nullptr, true);
    if (inner_) setContentSize(inner_->getContentSize());
    spriteLoaded_ = false;
}

void QXSpriteImageView::loadSpriteTexture(bool) {
    if (spriteLoaded_) return;
    if (spriteFileName_.empty()) {
        qxLog("loadSpriteTexture", "no file to load");
        return;
    }
    if (!loadInner(spriteFileName_, nullptr, premultiplyLoads_)) return;
    loadTextureAfter(spriteFileName_);
}

void QXSpriteImageView::loadSpriteTexture(const std::string& file, bool async, bool keepPremultiplied) {
    QXSprite::loadSpriteTexture(file, async, keepPremultiplied);
}

void QXSpriteImageView::setContentSize(const ze::Size& size) {
    if (!keepContentSize_ || keptContentSize_ == ze::Size()) {
        keptContentSize_ = size;
        QXSprite::setContentSize(size);
    }
    refreshScale9Sprite();
}

void QXSpriteImageView::refreshScale9Sprite() {
    if (!inner_) return;
    const ze::Size& view = getContentSize();
    if (inner_->isScale9Enabled()) {
        inner_->setScale(1.0f, 1.0f);
        inner_->setContentSize(view);
        return;
    }
    const ze::Size natural = inner_->getOriginalSize();
    inner_->setContentSize(natural);
    if (natural.width != 0 && natural.height != 0)
        inner_->setScale(view.width / natural.width, view.height / natural.height);
}

void QXSpriteImageView::setScale9Enabled(bool enabled) {
    scale9Enabled_ = enabled;
    if (inner_) inner_->setScale9Enabled(enabled);
    refreshScale9Sprite();
}

void QXSpriteImageView::setCapInsets(const ze::Rect& insets) {
    capInsets_ = insets;
    if (inner_) inner_->setCapInsets(insets);
}

void QXSpriteImageView::setGrayEnabled(bool gray, bool recursive) {
    if (inner_) inner_->setState(gray ? ze::Scale9Sprite::State::GRAY : ze::Scale9Sprite::State::NORMAL);
    QXBase::setGrayEnabled(gray, recursive);
}

void QXSpriteImageView::setBlendFunc(const ze::BlendFunc& blend) {
    QXSprite::setBlendFunc(blend);
    if (inner_) inner_->setBlendFunc(blend);
}

QXBase* QXSpriteImageView::clone(bool copyTouch, bool clonePlainChildren) {
    QXSpriteImageView* copy = nullptr;
    if (!spriteFileName_.empty() && spriteLoaded_) {
        copy = QXSpriteImageView::create(spriteFileName_, true);
        if (copy) copy->setContentSize(keptContentSize_);
    }
    if (!copy) {
        copy = QXSpriteImageView::create();
        if (!copy) return nullptr;
        copy->spriteFileName_ = spriteFileName_;
        copy->keptContentSize_ = keptContentSize_;
        // A clone that remembers a file it does not show yet loads it later.
        if (!spriteFileName_.empty()) copy->spriteLoaded_ = false;
    }
    QXBase::copyProperties(this, copy, copyTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    if (inner_ && copy->inner_) copy->inner_->setBlendFunc(inner_->getBlendFunc());
    copy->keepContentSize_ = keepContentSize_;
    copy->setCapInsets(capInsets_);
    copy->setScale9Enabled(scale9Enabled_);
    QXBase::cloneSubNodes(this, copy, copyTouch, clonePlainChildren);
    return copy;
}
