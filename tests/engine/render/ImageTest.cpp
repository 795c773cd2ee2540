// Decoding and encoding of images: PNG in its colour types, JPEG, round trips,
// premultiplication, and bad input.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/render/Image.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/TempDir.h"

using namespace ze;

namespace {

// Checks Image against pictures whose pixels are known in advance. For decoding, reference()
// defines the colour of each pixel, encodeReference() writes those colours with libpng directly,
// and the test compares the decoded result with reference() again, so Image's own encoder plays no
// part. The later tests go through that encoder: they save or encode an image, load it back and
// look at what survived, or damage the bytes and expect a failed load with a log line. A change to
// reference() therefore alters both the written file and the expected pixels.
struct PngSpec {
    const char* label;
    int colorType;
    int bitDepth;
    bool interlace;
    bool trns;
};

// libpng calls this repeatedly, each time with the next piece of the file, so the bytes are
// appended. The target vector is the pointer given to png_set_write_fn.
void pngWriteToVector(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// The reference picture, 5 x 3: channel values chosen to survive every colour type.
Color4B reference(int x, int y, bool grey, bool alpha) {
    // The largest value is 4 * 50 + 2 * 17 = 234, so nothing wraps in a byte, and the 15 pixels
    // get 15 different values.
    uint8_t v = static_cast<uint8_t>(x * 50 + y * 17);
    // Alpha falls from 255 at x 0 to 95 at x 4 and does not reach 0, so a fully transparent pixel
    // can come only from the colour key.
    uint8_t a = alpha ? static_cast<uint8_t>(255 - x * 40) : 255;
    if (grey) return Color4B(v, v, v, a);
    return Color4B(v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(y * 100), a);
}

// Writes the reference picture with libpng directly, in the given form.
std::vector<uint8_t> encodeReference(const PngSpec& s) {
    const int w = 5, h = 3;
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, pngWriteToVector, nullptr);
    // The small size also exercises an empty Adam7 pass: the third starts at row 4, and the
    // picture has three rows.
    png_set_IHDR(png, info, w, h, s.bitDepth, s.colorType, s.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    std::vector<png_byte> trnsAlpha;
    if (s.colorType == PNG_COLOR_TYPE_PALETTE) {
        // The palette gets one entry per pixel in row order, so pixel (x, y) has index y * w + x.
        // The rows written below rely on this order.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Color4B c = reference(x, y, false, s.trns);
                palette.push_back(png_color{c.r, c.g, c.b});
                trnsAlpha.push_back(c.a);
            }
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        if (s.trns) png_set_tRNS(png, info, trnsAlpha.data(), static_cast<int>(trnsAlpha.size()), nullptr);
    } else if (s.trns && s.colorType == PNG_COLOR_TYPE_RGB) {
        // Pixel (0, 0) is transparent by colour key.
        png_color_16 key{};
        // The key is (0, 255, 0). No other pixel has a red value of 0, so exactly one pixel
        // becomes transparent.
        Color4B c = reference(0, 0, false, false);
        key.red = c.r, key.green = c.g, key.blue = c.b;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    // This is 4 for RGBA, 3 for RGB, 2 for grey with alpha and 1 for grey or palette, so a 16-bit
    // RGBA row takes 5 * 4 * 2 = 40 bytes.
    int channels = png_get_channels(png, info);
    int bytesPer = s.bitDepth == 16 ? 2 : 1;
    std::vector<std::vector<png_byte>> rows(h, std::vector<png_byte>(static_cast<size_t>(w) * channels * bytesPer));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool grey = s.colorType == PNG_COLOR_TYPE_GRAY || s.colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
            // The palette type does not carry the alpha bit; its transparency travels in the tRNS
            // chunk, and its pixels stay a single index.
            bool alpha = (s.colorType & PNG_COLOR_MASK_ALPHA) != 0;
            Color4B c = reference(x, y, grey, alpha);
            std::vector<int> values;
            if (s.colorType == PNG_COLOR_TYPE_PALETTE) values = {y * w + x};
            else if (grey) values = {c.r};
            else values = {c.r, c.g, c.b};
            if (alpha) values.push_back(c.a);
            for (size_t k = 0; k < values.size(); ++k) {
                // In 16-bit RGBA, for example, channel 1 of pixel 2 starts at byte (2 * 4 + 1) * 2
                // = 18.
                size_t at = (static_cast<size_t>(x) * channels + k) * bytesPer;
                if (bytesPer == 2) {
                    // 16-bit: v * 257 scales back to v exactly.
                    int v16 = values[k] * 257;
                    // PNG stores 16-bit samples high byte first. For 234 the value is 60138, or
                    // 0xeaea, so both bytes equal the original.
                    rows[y][at] = static_cast<png_byte>(v16 >> 8);
                    rows[y][at + 1] = static_cast<png_byte>(v16 & 0xff);
                } else {
                    rows[y][at] = static_cast<png_byte>(values[k]);
                }
            }
        }
    // png_write_image takes the whole picture as row pointers and runs the interlace passes
    // itself, so the rows must stay in memory until it returns.
    std::vector<png_bytep> ptrs;
    for (auto& r : rows) ptrs.push_back(r.data());
    png_write_image(png, ptrs.data());
    // This writes the closing chunk; the vector holds a complete file only afterwards.
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

class ImageTest : public ::testing::Test {
protected:
    // A new fixture is built for each test, so each test has its own pool.
    AutoreleasePool pool_;
};

} // namespace

TEST_F(ImageTest, DecodesEveryPngColourTypeToRgba) {
    const PngSpec specs[] = {
        {"rgba8", PNG_COLOR_TYPE_RGBA, 8, false, false},
        {"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false},
        {"rgb8 colour key", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"grey8", PNG_COLOR_TYPE_GRAY, 8, false, false},
        {"grey+alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"palette", PNG_COLOR_TYPE_PALETTE, 8, false, false},
        {"palette with alpha", PNG_COLOR_TYPE_PALETTE, 8, false, true},
        {"rgba16", PNG_COLOR_TYPE_RGBA, 16, false, false},
        {"grey16", PNG_COLOR_TYPE_GRAY, 16, false, false},
        {"rgba8 interlaced", PNG_COLOR_TYPE_RGBA, 8, true, false},
        {"palette interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, true},
    };
    for (const PngSpec& s : specs) {
        SCOPED_TRACE(s.label);
        std::vector<uint8_t> bytes = encodeReference(s);
        RefPtr<Image> image = RefPtr<Image>::adopt(new Image());
        // A failed load stops the test here, before the loops below read pixels that may not
        // exist.
        ASSERT_TRUE(image->initWithImageData(bytes.data(), bytes.size()));
        ASSERT_EQ(image->getWidth(), 5);
        ASSERT_EQ(image->getHeight(), 3);
        EXPECT_FALSE(image->hasPremultipliedAlpha());
        bool grey = s.colorType == PNG_COLOR_TYPE_GRAY || s.colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
        // A palette image counts as having alpha only when its tRNS chunk was written.
        bool alpha = (s.colorType & PNG_COLOR_MASK_ALPHA) != 0 || (s.colorType == PNG_COLOR_TYPE_PALETTE && s.trns);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                Color4B want = reference(x, y, grey, alpha);
                // Only alpha changes for the keyed pixel: its colour must still come back as (0,
                // 255, 0), not cleared to black.
                if (s.colorType == PNG_COLOR_TYPE_RGB && s.trns && x == 0 && y == 0) want.a = 0;
                EXPECT_TRUE(zt::colorNear(zt::pixelAt(image.get(), x, y), want, 0)) << "at " << x << ", " << y;
            }
    }
}

TEST_F(ImageTest, PngRoundTripIsExactAndJpegDropsAlpha) {
    zt::TempDir dir;
    Image* src = zt::quadrantImage(16, 8);
    // Byte 3 is the alpha of pixel (0, 0). It lets the checks below tell a format that keeps alpha
    // from one that drops it.
    src->getData()[3] = 128;  // one half-transparent pixel
    ASSERT_TRUE(src->saveToFile(dir.file("a.png")));
    RefPtr<Image> png = RefPtr<Image>::adopt(new Image());
    ASSERT_TRUE(png->initWithImageFile(dir.file("a.png")));
    // The lengths must match before the memcmp, which would otherwise read past the shorter
    // buffer.
    ASSERT_EQ(png->getDataLen(), src->getDataLen());
    EXPECT_EQ(0, std::memcmp(png->getData(), src->getData(), src->getDataLen()));
    EXPECT_EQ(png->getFileFormat(), Image::Format::PNG);

    ASSERT_TRUE(src->saveToFile(dir.file("a.jpg")));
    RefPtr<Image> jpg = RefPtr<Image>::adopt(new Image());
    ASSERT_TRUE(jpg->initWithImageFile(dir.file("a.jpg")));
    EXPECT_EQ(jpg->getFileFormat(), Image::Format::JPEG);
    ASSERT_EQ(jpg->getWidth(), 16);
    // Opaque everywhere; colours survive quality 90 away from the block edges.
    EXPECT_EQ(zt::pixelAt(jpg.get(), 0, 0).a, 255);
    // Both probes stay clear of the borders between the quadrants, where JPEG would mix the
    // colours.
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(jpg.get(), 2, 2), Color4B(255, 0, 0, 255), 24));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(jpg.get(), 13, 6), Color4B(255, 255, 255, 255), 24));

    // RGB PNG drops alpha as well.
    ASSERT_TRUE(src->saveToFile(dir.file("rgb.png"), true));
    RefPtr<Image> rgb = RefPtr<Image>::adopt(new Image());
    ASSERT_TRUE(rgb->initWithImageFile(dir.file("rgb.png")));
    EXPECT_EQ(zt::pixelAt(rgb.get(), 0, 0).a, 255);
    // The extension selects the format, and one without an encoder makes the save fail.
    EXPECT_FALSE(src->saveToFile(dir.file("a.bmp")));
}

TEST_F(ImageTest, PremultipliedOptionAndRawData) {
    // Two RGBA pixels: one at half alpha, and a white one that is fully transparent.
    const uint8_t px[] = {200, 100, 50, 128, 255, 255, 255, 0};
    std::vector<uint8_t> bytes;
    {
        // The image is needed just to encode the pixels; the bytes outlive it and feed both
        // decodes below.
        RefPtr<Image> raw = RefPtr<Image>::adopt(new Image());
        ASSERT_TRUE(raw->initWithRawData(px, sizeof px, 2, 1, false));
        bytes = raw->encodePNG();
    }
    RefPtr<Image> straight = RefPtr<Image>::adopt(new Image());
    ASSERT_TRUE(straight->initWithImageData(bytes.data(), bytes.size(), false));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(straight.get(), 0, 0), Color4B(200, 100, 50, 128), 0));
    RefPtr<Image> pm = RefPtr<Image>::adopt(new Image());
    // With alpha 128, 200 becomes 100.4, 100 becomes 50.2 and 50 becomes 25.1 before rounding. The
    // transparent white pixel loses its colour entirely.
    ASSERT_TRUE(pm->initWithImageData(bytes.data(), bytes.size(), true));
    EXPECT_TRUE(pm->hasPremultipliedAlpha());
    // round(c * a / 255)
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(pm.get(), 0, 0), Color4B(100, 50, 25, 128), 0));
    EXPECT_TRUE(zt::colorNear(zt::pixelAt(pm.get(), 1, 0), Color4B(0, 0, 0, 0), 0));

    RefPtr<Image> shortRaw = RefPtr<Image>::adopt(new Image());
    // A 2 x 1 RGBA image needs 8 bytes, so a length of 4 is refused.
    EXPECT_FALSE(shortRaw->initWithRawData(px, 4, 2, 1, false));
}

TEST_F(ImageTest, BadInputLogsAndFails) {
    zt::TempDir dir;
    Image* good = zt::quadrantImage(8, 8);
    std::vector<uint8_t> png = good->encodePNG();
    std::vector<uint8_t> jpg = good->encodeJPEG(90);
    std::vector<uint8_t> corruptPng = png;
    // The signature takes 8 bytes and the IHDR chunk 25, so both stay intact. The data still looks
    // like a PNG with a valid size, and decoding fails only further in.
    for (size_t k = 40; k < corruptPng.size(); ++k) corruptPng[k] ^= 0x5a;
    std::vector<uint8_t> corruptJpg = jpg;
    // The start of the file stays, so it is still recognisable as JPEG, but no usable picture data
    // follows.
    for (size_t k = 30; k < corruptJpg.size(); ++k) corruptJpg[k] = 0xff;
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"truncated png", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)},
        {"png signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"corrupt png", corruptPng},
        {"truncated jpeg", std::vector<uint8_t>(jpg.begin(), jpg.begin() + 20)},
        {"corrupt jpeg", corruptJpg},
        {"not an image", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh capture for each case keeps a line logged by an earlier one from satisfying the
        // check.
        LogCapture log;
        // The .img extension names no format, so the contents alone have to identify it.
        std::string path = dir.write(std::string(c.label) + ".img", std::string(c.bytes.begin(), c.bytes.end()));
        RefPtr<Image> image = RefPtr<Image>::adopt(new Image());
        EXPECT_FALSE(image->initWithImageFile(path));
        EXPECT_TRUE(log.contains("does not decode")) << "no log line";
    }
    LogCapture log;
    RefPtr<Image> missing = RefPtr<Image>::adopt(new Image());
    EXPECT_FALSE(missing->initWithImageFile(dir.file("missing.png")));
    // A file that cannot be read logs a different message from one that is read but does not
    // decode.
    EXPECT_TRUE(log.contains("cannot read"));
}
