#pragma once
// Text labels: TrueType (FreeType glyphs on the pages that every label of the
// same font, size and outline width shares, one quad per glyph with the colour
// in its vertices, so such labels batch with each other; an optional outline
// under the fill and a shadow copy), the system font (a TrueType file of the
// start-up configuration), and bitmap fonts (".fnt", one quad per glyph from
// the page textures).
//
// An outlined label that is translucent as a whole (a displayed opacity below
// 255, or a translucent outline or shadow colour) draws as one picture of its
// own instead, made on demand: glyph by glyph, the outlines of neighbouring
// glyphs and the outline under the fill would show through each other.
//
// "\n" breaks lines; with a maximum line width or a box width, lines also
// break at spaces only, and a word wider than the line stays whole on a line of
// its own. The content size is the box, or the text block (longest line x
// lines * line height). Anchor (0.5, 0.5). TrueType and system-font labels have
// a text colour; the node's colour and opacity multiply on top. Bitmap labels
// use the node colour. A TrueType label draws its glyphs within its box (or
// text block) grown by the outline width and a pixel on every side; that area
// keeps within the driver's largest texture side and the pixels of a 4096 x
// 4096 square, and a label that would need more draws nothing (with a log
// line). A font size beyond that side is refused.

#include <memory>
#include <string>
#include <vector>

#include "engine/render/ProgramState.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"

namespace ze {

class BitmapFont;
class GlyphAtlas;
class Texture2D;
class TrueTypeFont;

enum class TextHAlignment { LEFT = 0, CENTER = 1, RIGHT = 2 };
enum class TextVAlignment { TOP = 0, CENTER = 1, BOTTOM = 2 };

class Label : public Node {
public:
    enum class Kind { TTF, SystemFont, BMFont };

    // Null with a log line when the font cannot be loaded.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size(), TextHAlignment h = TextHAlignment::LEFT,
                                TextVAlignment v = TextVAlignment::TOP);
    // A font name that names an existing file uses that file; any other name
    // the system font.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size(), TextHAlignment h = TextHAlignment::LEFT,
                                       TextVAlignment v = TextVAlignment::TOP);
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment h = TextHAlignment::LEFT, float maxLineWidth = 0);

    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                     TextHAlignment h, TextVAlignment v);
    bool initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions, TextHAlignment h, TextVAlignment v);
    bool initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment h, float maxLineWidth);

    Kind getKind() const { return kind_; }

    virtual void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    // TrueType and system font.
    virtual void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    virtual void enableOutline(const Color4B& color, int size);
    virtual void enableShadow(const Color4B& color, const Size& offset, int blur = 0);
    virtual void disableEffect();
    bool isOutlined() const { return outlineSize_ > 0; }
    bool isShadowed() const { return shadow_; }
    float getFontSize() const { return fontSize_; }
    virtual void setFontSize(float size);
    // The TrueType file in use (the resolved system font for system-font labels).
    const std::string& getTTFFontFile() const { return fontFile_; }
    // Changes the font file keeping the other settings; false (nothing changed)
    // when it cannot be loaded.
    virtual bool setTTFFontFile(const std::string& fontFile);
    const std::string& getSystemFontName() const { return systemFontName_; }
    virtual void setSystemFontName(const std::string& name);

    // Bitmap fonts.
    const std::string& getBMFontFilePath() const { return bmFontFile_; }
    virtual bool setBMFontFilePath(const std::string& fntFile);

    // Layout.
    virtual void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    virtual void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }
    virtual void setHorizontalAlignment(TextHAlignment h);
    virtual void setVerticalAlignment(TextVAlignment v);
    void setAlignment(TextHAlignment h, TextVAlignment v) {
        setHorizontalAlignment(h);
        setVerticalAlignment(v);
    }
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    float getLineHeight() const;
    int getStringNumLines() const;

    virtual void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    // The glyph page the label's first glyphs lie on (TrueType kinds), placed on
    // demand; null when it draws nothing (empty text, a box beyond the limits).
    Texture2D* getTexture();

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    Label();
    ~Label() override;

protected:
    void updateColor() override;
    // The text is laid out when its size, its lines or its drawing are next
    // asked for after a change, once for any number of changes.
    void updateContentSize() override;
    // The glyph pages it holds are shared with other labels on the render thread.
    bool deletesOnRenderThread() const override { return true; }

private:
    struct Placed {
        char32_t cp;
        float x;  // pen position in node space
        int line;
    };
    struct LineInfo {
        float width = 0;
        float x = 0;    // left edge in node space
        float top = 0;  // top edge in node space
    };

    bool loadTTF(const std::string& fontFile, float size);
    void invalidateLayout();
    void relayout();
    float advanceOf(char32_t cp) const;
    float kerningOf(char32_t a, char32_t b) const;
    bool hasGlyph(char32_t cp) const;
    bool drawsAsPicture() const;
    bool withinLimits();
    void buildPicture();
    void buildGlyphQuads();
    void releaseGlyphPages();
    void updateGlyphColors();
    void buildBMQuads();

    Kind kind_ = Kind::TTF;
    std::string text_;
    std::string fontFile_, fontFileRequested_, systemFontName_, bmFontFile_;
    float fontSize_ = 12;
    std::shared_ptr<TrueTypeFont> ttf_;
    std::shared_ptr<BitmapFont> bm_;
    Size dimensions_;
    float maxLineWidth_ = 0;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    Color4B textColor_{255, 255, 255, 255};
    Color4B outlineColor_{0, 0, 0, 255};
    int outlineSize_ = 0;
    bool shadow_ = false;
    Color4B shadowColor_{0, 0, 0, 255};
    Size shadowOffset_;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    bool loggedMissing_ = false;

    std::vector<Placed> placed_;
    std::vector<LineInfo> lines_;

    // TrueType glyph quads in node space: the shadow's, then the outline's,
    // then the fill's, drawn in runs of one page each.
    struct Run {
        int page;
        size_t first, count;
    };
    bool glyphsDirty_ = true;
    std::shared_ptr<GlyphAtlas> atlas_;
    unsigned atlasEpoch_ = 0;
    std::vector<int> heldPages_;  // of atlas_ under atlasEpoch_
    std::vector<V3F_C4B_T2F_Quad> glyphQuads_;
    size_t shadowEnd_ = 0, outlineEnd_ = 0;
    std::vector<Run> runs_;
    // The label as one picture: fill coverage in red, outline in green.
    bool pictureDirty_ = true;
    unsigned pictureGeneration_ = 0;  // the GL context it was made under
    RefPtr<Texture2D> picture_;
    V3F_C4B_T2F_Quad pictureQuad_;
    RefPtr<ProgramState> pictureState_;
    // Bitmap glyph quads by page.
    std::vector<std::pair<int, std::vector<V3F_C4B_T2F_Quad>>> bmQuads_;
};

} // namespace ze
