#include "engine/render/Label.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Font.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace ze {
namespace {

Vec4 premultipliedVec(const Color4B& c) {
    float a = c.a / 255.0f;
    return Vec4(c.r / 255.0f * a, c.g / 255.0f * a, c.b / 255.0f * a, a);
}

// The font's pixel size for a label's size: whole and at least 1; sizes beyond
// any int become INT_MAX, which the font refuses.
int pixelSize(float size) {
    if (std::isnan(size) || size < 1.0f) return 1;
    if (size >= 2147483648.0f) return INT_MAX;
    return static_cast<int>(std::lround(size));
}

// Within the largest texture side, a label's texture also keeps to the pixels
// of a 4096 x 4096 square (64 MB, many screens of text): the driver keeps its
// own copies of every texture, and a side limit of 16384 alone lets one label
// take gigabytes.
constexpr double kMaxLabelPixels = 4096.0 * 4096.0;

float alignFactor(TextHAlignment h) {
    return h == TextHAlignment::CENTER ? 0.5f : h == TextHAlignment::RIGHT ? 1.0f : 0.0f;
}

} // namespace

Label::Label() = default;
Label::~Label() = default;

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    auto* l = new Label();
    if (l->initWithTTF(text, fontFile, fontSize, dimensions, h, v)) {
        l->autorelease();
        return l;
    }
    l->release();
    return nullptr;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    auto* l = new Label();
    if (l->initWithSystemFont(text, fontName, fontSize, dimensions, h, v)) {
        l->autorelease();
        return l;
    }
    l->release();
    return nullptr;
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment h,
                               float maxLineWidth) {
    auto* l = new Label();
    if (l->initWithBMFont(fntFile, text, h, maxLineWidth)) {
        l->autorelease();
        return l;
    }
    l->release();
    return nullptr;
}

bool Label::loadTTF(const std::string& fontFile, float size) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(fontFile);
    auto font = full.empty() ? nullptr : TrueTypeFont::get(full, pixelSize(size));
    if (!font) {
        ZE_ERROR("Label: font \"%s\" cannot be loaded", fontFile.c_str());
        return false;
    }
    ttf_ = font;
    fontFile_ = full;
    fontFileRequested_ = fontFile;
    return true;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                        const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    if (!Node::init()) return false;
    kind_ = Kind::TTF;
    fontSize_ = fontSize;
    if (!loadTTF(fontFile, fontSize)) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    text_ = text;
    dimensions_ = dimensions;
    hAlign_ = h;
    vAlign_ = v;
    textState_ = ProgramState::create(ProgramCache::getInstance()->getProgram(programs::kLabel));
    shadowState_ = ProgramState::create(ProgramCache::getInstance()->getProgram(programs::kLabel));
    relayout();
    updateColor();
    return textState_ && shadowState_;
}

bool Label::initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                               const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    std::string file;
    if (!fontName.empty() && FileUtils::getInstance()->isFileExist(fontName))
        file = fontName;
    else
        file = RenderSystem::getSystemFontFile();
    if (!initWithTTF(text, file, fontSize, dimensions, h, v)) return false;
    kind_ = Kind::SystemFont;
    systemFontName_ = fontName;
    return true;
}

bool Label::initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment h,
                           float maxLineWidth) {
    if (!Node::init()) return false;
    kind_ = Kind::BMFont;
    auto font = BitmapFont::get(fntFile);
    if (!font) {
        ZE_ERROR("Label: bitmap font \"%s\" cannot be loaded", fntFile.c_str());
        return false;
    }
    bm_ = font;
    bmFontFile_ = fntFile;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    text_ = text;
    hAlign_ = h;
    maxLineWidth_ = maxLineWidth;
    relayout();
    updateColor();
    return true;
}

float Label::getLineHeight() const {
    if (ttf_) return ttf_->getLineHeight();
    if (bm_) return bm_->getLineHeight();
    return 0;
}

bool Label::hasGlyph(char32_t cp) const {
    if (ttf_) return ttf_->hasGlyph(cp);
    if (bm_) return bm_->find(cp) != nullptr;
    return false;
}

float Label::advanceOf(char32_t cp) const {
    if (ttf_) return ttf_->advance(cp);
    if (bm_) {
        const BitmapFont::Char* c = bm_->find(cp);
        return c ? static_cast<float>(c->xadvance) : 0.0f;
    }
    return 0;
}

float Label::kerningOf(char32_t a, char32_t b) const {
    if (ttf_) return ttf_->kerning(a, b);
    if (bm_) return static_cast<float>(bm_->kerning(a, b));
    return 0;
}

void Label::relayout() {
    placed_.clear();
    lines_.clear();
    textureDirty_ = true;
    if (!ttf_ && !bm_) {
        setContentSize(Size());
        return;
    }
    std::u32string cps = utf8ToCodepoints(text_);
    bool missing = false;
    auto measure = [&](const std::u32string& s) {
        float w = 0;
        char32_t prev = 0;
        for (char32_t cp : s) {
            if (!hasGlyph(cp)) continue;
            if (prev) w += kerningOf(prev, cp);
            w += advanceOf(cp);
            prev = cp;
        }
        return w;
    };
    for (char32_t cp : cps)
        if (cp != '\n' && cp != '\r' && !hasGlyph(cp)) missing = true;
    if (missing && !loggedMissing_) {
        loggedMissing_ = true;
        ZE_LOG("Label: glyphs missing from \"%s\" are skipped (text \"%s\")",
               ttf_ ? fontFile_.c_str() : bmFontFile_.c_str(), text_.c_str());
    }

    const float wrap = dimensions_.width > 0 ? dimensions_.width : maxLineWidth_;
    std::vector<std::u32string> lines;
    size_t start = 0;
    while (start <= cps.size()) {
        size_t nl = cps.find(U'\n', start);
        std::u32string para = cps.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
        if (!para.empty() && para.back() == U'\r') para.pop_back();
        if (wrap <= 0) {
            lines.push_back(para);
        } else {
            std::u32string cur;
            bool started = false;
            size_t i = 0, n = para.size();
            while (i < n) {
                size_t s = i;
                while (i < n && para[i] == U' ') ++i;
                std::u32string spaces = para.substr(s, i - s);
                size_t w0 = i;
                while (i < n && para[i] != U' ') ++i;
                std::u32string word = para.substr(w0, i - w0);
                if (word.empty()) {
                    cur += spaces;
                    continue;
                }
                if (!started) {
                    cur = spaces + word;
                    started = true;
                    continue;
                }
                std::u32string candidate = cur + spaces + word;
                if (measure(candidate) > wrap + 1e-3f) {
                    // Breaks only at spaces; a word wider than the line stays whole.
                    lines.push_back(cur);
                    cur = word;
                } else {
                    cur = candidate;
                }
            }
            lines.push_back(cur);
        }
        if (nl == std::u32string::npos) break;
        start = nl + 1;
    }

    const float lineH = getLineHeight();
    float blockW = 0;
    std::vector<float> widths;
    for (const auto& l : lines) {
        widths.push_back(measure(l));
        blockW = std::max(blockW, widths.back());
    }
    const float blockH = lineH * static_cast<float>(lines.size());
    Size content(dimensions_.width > 0 ? dimensions_.width : blockW,
                 dimensions_.height > 0 ? dimensions_.height : blockH);
    float top = content.height;
    if (dimensions_.height > 0) {
        if (vAlign_ == TextVAlignment::CENTER) top = content.height - (content.height - blockH) / 2;
        else if (vAlign_ == TextVAlignment::BOTTOM) top = blockH;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        LineInfo info;
        info.width = widths[i];
        info.x = (content.width - widths[i]) * alignFactor(hAlign_);
        info.top = top - lineH * static_cast<float>(i);
        lines_.push_back(info);
        float pen = 0;
        char32_t prev = 0;
        for (char32_t cp : lines[i]) {
            if (!hasGlyph(cp)) continue;
            if (prev) pen += kerningOf(prev, cp);
            placed_.push_back(Placed{cp, info.x + pen, static_cast<int>(i)});
            pen += advanceOf(cp);
            prev = cp;
        }
    }
    setContentSize(content);
    if (bm_) buildBMQuads();
}

void Label::buildBMQuads() {
    bmQuads_.clear();
    for (const Placed& p : placed_) {
        const BitmapFont::Char* c = bm_->find(p.cp);
        if (!c || c->width <= 0 || c->height <= 0) continue;
        Texture2D* page = bm_->page(c->page);
        if (!page) continue;
        float pw = static_cast<float>(page->getPixelsWide()), ph = static_cast<float>(page->getPixelsHigh());
        float left = p.x + static_cast<float>(c->xoffset);
        float top = lines_[p.line].top - static_cast<float>(c->yoffset);
        float right = left + static_cast<float>(c->width), bottom = top - static_cast<float>(c->height);
        // In floats: a file's glyph rectangle may lie anywhere in the int range.
        const float x = static_cast<float>(c->x), y = static_cast<float>(c->y);
        float u0 = x / pw, u1 = (x + static_cast<float>(c->width)) / pw;
        float v0 = y / ph, v1 = (y + static_cast<float>(c->height)) / ph;
        V3F_C4B_T2F_Quad q;
        q.tl = {Vec3(left, top, 0), Color4B(), Tex2F(u0, v0)};
        q.bl = {Vec3(left, bottom, 0), Color4B(), Tex2F(u0, v1)};
        q.tr = {Vec3(right, top, 0), Color4B(), Tex2F(u1, v0)};
        q.br = {Vec3(right, bottom, 0), Color4B(), Tex2F(u1, v1)};
        auto it = std::find_if(bmQuads_.begin(), bmQuads_.end(), [&](const auto& e) { return e.first == c->page; });
        if (it == bmQuads_.end()) {
            bmQuads_.emplace_back(c->page, std::vector<V3F_C4B_T2F_Quad>());
            it = bmQuads_.end() - 1;
        }
        it->second.push_back(q);
    }
    updateColor();
}

void Label::rebuildTexture() {
    textureDirty_ = false;
    texture_ = nullptr;
    if (!ttf_) return;
    const Size& content = getContentSize();
    if (placed_.empty() || content.width <= 0 || content.height <= 0) return;
    // The box (or text block) with room for the outline on every side, within
    // the largest texture side: beyond it no pixels are made.
    const int limit = Texture2D::maxSize();
    if (limit <= 0) {
        ZE_ERROR("Label: no texture without a GL context on the render thread");
        return;
    }
    const double side = 2.0 * (static_cast<double>(outlineSize_) + 1.0);
    const double needW = std::ceil(static_cast<double>(content.width)) + side;
    const double needH = std::ceil(static_cast<double>(content.height)) + side;
    if (!(needW <= limit && needH <= limit)) {
        ZE_ERROR("Label: text \"%s\" needs a %.0f x %.0f texture, beyond the largest side %d", text_.c_str(), needW,
                 needH, limit);
        return;
    }
    if (needW * needH > kMaxLabelPixels) {
        ZE_ERROR("Label: text \"%s\" needs a %.0f x %.0f texture, beyond the %.0f pixels a label may have",
                 text_.c_str(), needW, needH, kMaxLabelPixels);
        return;
    }
    const int pad = outlineSize_ + 1;
    const int cw = static_cast<int>(std::ceil(content.width)), ch = static_cast<int>(std::ceil(content.height));
    const int W = cw + 2 * pad, H = ch + 2 * pad;
    std::vector<uint8_t> pixels(static_cast<size_t>(W) * H * 4, 0);
    const int originRow = ch + pad;  // image row of node y = 0 is originRow; rows grow downwards
    auto blit = [&](const TrueTypeFont::Glyph& g, int penX, int baseline, int channel) {
        int col0 = penX + g.left + pad;
        int row0 = originRow - (baseline + g.top);
        for (int y = 0; y < g.height; ++y) {
            int row = row0 + y;
            if (row < 0 || row >= H) continue;
            for (int x = 0; x < g.width; ++x) {
                int col = col0 + x;
                if (col < 0 || col >= W) continue;
                uint8_t v = g.coverage[static_cast<size_t>(y) * g.width + x];
                uint8_t& dst = pixels[(static_cast<size_t>(row) * W + col) * 4 + channel];
                if (v > dst) dst = v;
            }
        }
    };
    for (const Placed& p : placed_) {
        int penX = static_cast<int>(std::lround(p.x));
        int baseline = static_cast<int>(std::lround(lines_[p.line].top - ttf_->getAscender()));
        blit(ttf_->render(p.cp, 0), penX, baseline, 0);
        if (outlineSize_ > 0) blit(ttf_->render(p.cp, outlineSize_), penX, baseline, 1);
    }
    for (size_t k = 0; k < pixels.size(); k += 4) pixels[k + 3] = std::max(pixels[k], pixels[k + 1]);
    Texture2D* t = Texture2D::create();
    if (!t->initWithData(pixels.data(), W, H, true)) return;
    texture_ = t;
    float left = static_cast<float>(-pad), right = static_cast<float>(W - pad);
    float top = static_cast<float>(originRow), bottom = static_cast<float>(originRow - H);
    quad_.tl.vertices = Vec3(left, top, 0);
    quad_.tr.vertices = Vec3(right, top, 0);
    quad_.bl.vertices = Vec3(left, bottom, 0);
    quad_.br.vertices = Vec3(right, bottom, 0);
    quad_.tl.texCoords = Tex2F(0, 0);
    quad_.tr.texCoords = Tex2F(1, 0);
    quad_.bl.texCoords = Tex2F(0, 1);
    quad_.br.texCoords = Tex2F(1, 1);
    updateColor();
}

Texture2D* Label::getTexture() {
    if (textureDirty_) rebuildTexture();
    return texture_.get();
}

void Label::updateColor() {
    Color4B c = premultipliedColor(getDisplayedColor(), getDisplayedOpacity());
    quad_.tl.colors = quad_.tr.colors = quad_.bl.colors = quad_.br.colors = c;
    for (auto& page : bmQuads_)
        for (auto& q : page.second) q.tl.colors = q.tr.colors = q.bl.colors = q.br.colors = c;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setTextColor(const Color4B& color) {
    textColor_ = color;
}

void Label::enableOutline(const Color4B& color, int size) {
    outlineColor_ = color;
    if (size < 0) size = 0;
    if (size != outlineSize_) {
        outlineSize_ = size;
        textureDirty_ = true;
    }
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blur) {
    shadow_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
}

void Label::disableEffect() {
    shadow_ = false;
    if (outlineSize_ != 0) {
        outlineSize_ = 0;
        textureDirty_ = true;
    }
}

void Label::setFontSize(float size) {
    if (!ttf_ || size == fontSize_ || size <= 0) return;
    auto font = TrueTypeFont::get(fontFile_, pixelSize(size));
    if (!font) return;
    ttf_ = font;
    fontSize_ = size;
    relayout();
}

bool Label::setTTFFontFile(const std::string& fontFile) {
    if (kind_ == Kind::BMFont) return false;
    std::shared_ptr<TrueTypeFont> keep = ttf_;
    std::string keepFile = fontFile_, keepRequested = fontFileRequested_;
    if (!loadTTF(fontFile, fontSize_)) {
        ttf_ = keep;
        fontFile_ = keepFile;
        fontFileRequested_ = keepRequested;
        return false;
    }
    kind_ = Kind::TTF;
    relayout();
    return true;
}

void Label::setSystemFontName(const std::string& name) {
    if (kind_ == Kind::BMFont) return;
    systemFontName_ = name;
    std::string file = (!name.empty() && FileUtils::getInstance()->isFileExist(name)) ? name
                                                                                      : RenderSystem::getSystemFontFile();
    if (loadTTF(file, fontSize_)) relayout();
    kind_ = Kind::SystemFont;
}

bool Label::setBMFontFilePath(const std::string& fntFile) {
    auto font = BitmapFont::get(fntFile);
    if (!font) {
        ZE_ERROR("Label: bitmap font \"%s\" cannot be loaded", fntFile.c_str());
        return false;
    }
    bm_ = font;
    ttf_ = nullptr;
    kind_ = Kind::BMFont;
    bmFontFile_ = fntFile;
    texture_ = nullptr;
    relayout();
    return true;
}

void Label::setDimensions(float width, float height) {
    dimensions_ = Size(std::max(0.0f, width), std::max(0.0f, height));
    relayout();
}

void Label::setMaxLineWidth(float width) {
    maxLineWidth_ = std::max(0.0f, width);
    relayout();
}

void Label::setHorizontalAlignment(TextHAlignment h) {
    if (h == hAlign_) return;
    hAlign_ = h;
    relayout();
}

void Label::setVerticalAlignment(TextVAlignment v) {
    if (v == vAlign_) return;
    vAlign_ = v;
    relayout();
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    const float z = getGlobalZOrder();
    if (bm_) {
        GLProgram* program = ProgramCache::getInstance()->getProgram(programs::kSprite);
        for (const auto& page : bmQuads_)
            renderer->addQuads(z, bm_->page(page.first), program, nullptr, blend_, page.second.data(),
                               page.second.size(), &transform);
        return;
    }
    Texture2D* t = getTexture();
    if (!t) return;
    if (shadow_) {
        V3F_C4B_T2F_Quad q = quad_;
        for (V3F_C4B_T2F* v : {&q.tl, &q.tr, &q.bl, &q.br}) {
            v->vertices.x += shadowOffset_.width;
            v->vertices.y += shadowOffset_.height;
        }
        shadowState_->setUniformVec4("u_textColor", premultipliedVec(shadowColor_));
        renderer->addQuads(z, t, nullptr, shadowState_.get(), blend_, &q, 1, &transform);
    }
    GLProgram* program = ProgramCache::getInstance()->getProgram(outlineSize_ > 0 ? programs::kLabelOutline
                                                                                  : programs::kLabel);
    if (textState_->getProgram() != program) textState_ = ProgramState::create(program);
    textState_->setUniformVec4("u_textColor", premultipliedVec(textColor_));
    if (outlineSize_ > 0) textState_->setUniformVec4("u_outlineColor", premultipliedVec(outlineColor_));
    renderer->addQuads(z, t, nullptr, textState_.get(), blend_, &quad_, 1, &transform);
}

} // namespace ze
