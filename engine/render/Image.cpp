/*
 * Decodes PNG and JPEG data from memory into 8-bit RGBA pixels, top row first, and encodes such
 * pixels back. The raw functions drive libpng and libjpeg, whose errors leave by longjmp to a
 * setjmp in the same function; there the library objects and row buffers are freed and false is
 * returned. The Image methods log the error text and take over the pixels only on success. Loading
 * runs from the file to its bytes, to a format found in the first of them, to a decoder and to
 * optional premultiplying. The premultiplied_ flag records the outcome, so that alpha is applied
 * once.
 */
#include "engine/render/Image.h"

#include <png.h>
#include <jpeglib.h>

#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"

namespace ze {
namespace {

// round(c * a / 255) for every (c, a).
struct PremultiplyTable {
    // Alpha is the first index, so that a pixel needs one row for its three colours.
    uint8_t v[256][256];
    // Numerator and divisor are doubled so that the half added for rounding is a whole number: c =
    // 3 and a = 128 give (768 + 255) / 510 = 2, where 384 / 255 is about 1.506.
    PremultiplyTable() {
        for (int a = 0; a < 256; ++a)
            for (int c = 0; c < 256; ++c) v[a][c] = static_cast<uint8_t>((2 * c * a + 255) / 510);
    }
};

const PremultiplyTable& premultiplyTable() {
    // Built on the first call and shared from then on; it takes 256 * 256 = 65536 bytes.
    static const PremultiplyTable table;
    return table;
}

std::string lowerExtension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "dir.v2/file" has no extension, while
    // "a/B.PNG" gives ".png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    std::string ext = path.substr(dot);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 can be.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// --- PNG reading from memory ------------------------------------------------------

struct PngSource {
    // The bytes are borrowed and must outlive the decoding; offset counts those already handed to
    // libpng.
    const uint8_t* data;
    size_t length;
    size_t offset;
};

void pngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // png_error does not return, so the copy below runs only when enough bytes are left.
    if (src->offset + count > src->length) png_error(png, "truncated data");
    std::memcpy(out, src->data + src->offset, count);
    src->offset += count;
}

// libpng requires that an error handler never returns. The text is stored first, in the string
// given when the struct was created, and the jump then lands in the setjmp branch of the running
// function.
void pngError(png_structp png, png_const_charp message) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text) *text = message ? message : "unknown";
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Decodes without C++ objects between setjmp and the calls that may jump.
bool decodePngRaw(const uint8_t* data, size_t length, std::vector<uint8_t>& out, int& width, int& height,
                  std::string& error) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, pngError, pngWarning);
    if (!png) {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    PngSource src{data, length, 0};
    // Volatile because it changes after setjmp and is read after a longjmp; without it the value
    // seen there would be indeterminate.
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        delete[] rows;
        return false;
    }
    png_set_read_fn(png, &src, pngRead);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colorType, &interlace, nullptr, nullptr);
    // The limit keeps the pixel buffer at 16384 * 16384 * 4 bytes, 1 GiB, at most. A bad size
    // takes the same way out as an error found by libpng.
    if (w == 0 || h == 0 || w > 16384 || h > 16384) png_error(png, "bad image size");
    // These transforms turn palette, grey, low-depth and 16-bit images into 8-bit RGBA, so that
    // the rest handles a single layout. They must be set before png_read_update_info, which
    // applies them to the row size.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Opaque alpha is added only if the file has neither an alpha channel nor a tRNS chunk, as
    // both of those already yield a fourth byte.
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The rows below are spaced at exactly four bytes per pixel; a longer row would be written
    // beyond its place.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "unexpected row layout");
    out.resize(static_cast<size_t>(w) * h * 4);
    rows = new png_bytep[h];
    // Each row pointer leads into the output buffer, so libpng decodes straight into it.
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = out.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, rows);
    // Reads on to the end of the file, so data cut off after the last row still fails the
    // decoding.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] rows;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// --- JPEG ---------------------------------------------------------------------------

struct JpegError {
    // Must stay the first member: jpegErrorExit casts the library's pointer to mgr back to the
    // whole struct.
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces the handler of libjpeg that ends the process. The message is formatted before the jump,
// while the error details are still there.
void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

// The default handler prints to stderr; here warnings are dropped.
void jpegOutputMessage(j_common_ptr) {}

bool decodeJpegRaw(const uint8_t* data, size_t length, std::vector<uint8_t>& out, int& width, int& height,
                   std::string& error) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    err.message[0] = '\0';
    // jpeg_std_error fills in all the handlers, so the two replacements have to come after it, and
    // all of this before the decompressor is created, which may itself report an error.
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.output_message = jpegOutputMessage;
    uint8_t* volatile cmykRow = nullptr;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        delete[] cmykRow;
        error = err.message;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(length));
    jpeg_read_header(&cinfo, TRUE);
    // libjpeg turns YCCK into CMYK but not CMYK into RGB, so both kinds are read as CMYK and
    // converted by hand below. Other files come out as RGBA with an alpha of 255.
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    // The output size is known only once decompression has started.
    JDIMENSION w = cinfo.output_width, h = cinfo.output_height;
    if (w == 0 || h == 0 || w > 16384 || h > 16384) {
        std::strcpy(err.message, "bad image size");
        longjmp(err.jump, 1);
    }
    out.resize(static_cast<size_t>(w) * h * 4);
    if (cmyk) cmykRow = new uint8_t[static_cast<size_t>(w) * 4];
    // jpeg_read_scanlines moves output_scanline on, which ends the loop and selects the next
    // target row.
    while (cinfo.output_scanline < h) {
        uint8_t* dst = out.data() + static_cast<size_t>(cinfo.output_scanline) * w * 4;
        JSAMPROW row = cmyk ? cmykRow : dst;
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk) {
            // Adobe writes CMYK inverted: the stored values are 255 - ink.
            for (JDIMENSION x = 0; x < w; ++x) {
                // With inverted values the colour is channel * k / 255: a stored 200 with k = 128
                // gives 100, k = 255 (no black ink) leaves it at 200, and k = 0 gives black.
                unsigned k = cmykRow[x * 4 + 3];
                dst[x * 4 + 0] = static_cast<uint8_t>(cmykRow[x * 4 + 0] * k / 255);
                dst[x * 4 + 1] = static_cast<uint8_t>(cmykRow[x * 4 + 1] * k / 255);
                dst[x * 4 + 2] = static_cast<uint8_t>(cmykRow[x * 4 + 2] * k / 255);
                dst[x * 4 + 3] = 255;
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    delete[] cmykRow;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// --- Encoding -----------------------------------------------------------------------

void pngWrite(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

// Nothing to flush, as pngWrite appends straight to the vector.
void pngFlush(png_structp) {}

bool encodePngRaw(const uint8_t* rgba, int width, int height, bool toRGB, std::vector<uint8_t>& out,
                  std::string& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Volatile for the same reason as the rows in decodePngRaw: it is set after setjmp and freed
    // after a jump.
    uint8_t* volatile rgbRow = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        delete[] rgbRow;
        return false;
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 toRGB ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Used only to pack four bytes per pixel into three, leaving out alpha; RGBA rows go to libpng
    // directly from the source.
    if (toRGB) rgbRow = new uint8_t[static_cast<size_t>(width) * 3];
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = rgba + static_cast<size_t>(y) * width * 4;
        if (toRGB) {
            for (int x = 0; x < width; ++x) {
                rgbRow[x * 3 + 0] = src[x * 4 + 0];
                rgbRow[x * 3 + 1] = src[x * 4 + 1];
                rgbRow[x * 3 + 2] = src[x * 4 + 2];
            }
            png_write_row(png, rgbRow);
        } else {
            png_write_row(png, const_cast<png_bytep>(src));
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    delete[] rgbRow;
    return true;
}

bool encodeJpegRaw(const uint8_t* rgba, int width, int height, int quality, std::vector<uint8_t>& out,
                   std::string& error) {
    jpeg_compress_struct cinfo;
    JpegError err;
    err.message[0] = '\0';
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.output_message = jpegOutputMessage;
    // Written by the library through its address, so it survives a longjmp.
    struct {
        unsigned char* mem;
        unsigned long size;
    } dst = {nullptr, 0};
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        free(dst.mem);
        error = err.message;
        return false;
    }
    jpeg_create_compress(&cinfo);
    // Starting from a null buffer, the library allocates one and enlarges it as needed. It stays
    // with the caller, which is why both ways out call free() after destroying the compressor.
    jpeg_mem_dest(&cinfo, &dst.mem, &dst.size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_RGBX;  // the alpha byte is skipped
    // The defaults depend on the input colour space, so that has to be set before, and the quality
    // after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgba + static_cast<size_t>(cinfo.next_scanline) * width * 4);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Writes out the remaining data and sets the final address and size, so dst may be read only
    // after it.
    jpeg_finish_compress(&cinfo);
    out.assign(dst.mem, dst.mem + dst.size);
    jpeg_destroy_compress(&cinfo);
    free(dst.mem);
    return true;
}

} // namespace

// Works in place on count pixels of four bytes, colours first and alpha last. Alpha itself stays:
// (200, 100, 0, 128) becomes (100, 50, 0, 128).
void premultiplyPixels(uint8_t* p, size_t count) {
    const PremultiplyTable& t = premultiplyTable();
    for (size_t i = 0; i < count; ++i, p += 4) {
        uint8_t a = p[3];
        // Multiplying by 255 / 255 changes nothing, so opaque pixels are skipped.
        if (a == 255) continue;
        const uint8_t* row = t.v[a];
        p[0] = row[p[0]];
        p[1] = row[p[1]];
        p[2] = row[p[2]];
    }
}

Image* Image::create() {
    auto* image = new Image();
    image->autorelease();
    return image;
}

Image::Format Image::detectFormat(const uint8_t* data, size_t length) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    // The format comes from the content, not from the file name. Each length check precedes the
    // reads it covers, so short data ends as Unknown.
    if (length >= 8 && std::memcmp(data, kPng, 8) == 0) return Format::PNG;
    if (length >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) return Format::JPEG;
    return Format::Unknown;
}

bool Image::initWithImageFile(const std::string& path, bool premultiply) {
    FileUtils* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(path);
    std::string bytes;
    if (full.empty() || !files->readFile(full, bytes)) {
        ZE_ERROR("Image: cannot read \"%s\"", path.c_str());
        return false;
    }
    // Set before decoding, so the path names this file even if its data then fails to decode.
    path_ = full;
    if (!initWithImageData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), premultiply)) {
        ZE_ERROR("Image: \"%s\" does not decode", path.c_str());
        return false;
    }
    return true;
}

bool Image::initWithImageData(const uint8_t* data, size_t length, bool premultiply) {
    if (!data || length == 0) {
        ZE_ERROR("Image: no data to decode");
        return false;
    }
    bool ok = false;
    switch (detectFormat(data, length)) {
    case Format::PNG: ok = decodePNG(data, length); break;
    case Format::JPEG: ok = decodeJPEG(data, length); break;
    default: ZE_ERROR("Image: unknown image format (%zu bytes)", length); return false;
    }
    if (!ok) return false;
    // The decoders deliver straight alpha. Without this reset, a flag left by an earlier load
    // would make premultiplyAlpha return at once.
    premultiplied_ = false;
    if (premultiply) premultiplyAlpha();
    return true;
}

bool Image::decodePNG(const uint8_t* data, size_t length) {
    std::string error;
    // Decoding goes into a local buffer, so a failure leaves the pixels and size of the image as
    // they were.
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    if (!decodePngRaw(data, length, pixels, w, h, error)) {
        ZE_ERROR("Image: PNG decoding failed: %s", error.c_str());
        return false;
    }
    data_.swap(pixels);
    width_ = w;
    height_ = h;
    format_ = Format::PNG;
    return true;
}

bool Image::decodeJPEG(const uint8_t* data, size_t length) {
    std::string error;
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    if (!decodeJpegRaw(data, length, pixels, w, h, error)) {
        ZE_ERROR("Image: JPEG decoding failed: %s", error.c_str());
        return false;
    }
    data_.swap(pixels);
    width_ = w;
    height_ = h;
    format_ = Format::JPEG;
    // Alpha is 255 throughout a decoded JPEG, so premultiplying it later alters no pixel.
    return true;
}

bool Image::initWithRawData(const uint8_t* data, size_t length, int width, int height, bool premultiplied) {
    if (width <= 0 || height <= 0) {
        ZE_ERROR("Image: bad raw size %d x %d", width, height);
        return false;
    }
    // The product is formed in size_t, as the cast comes first: 2 x 2 pixels need 16 bytes. Longer
    // data is accepted and its rest ignored.
    size_t need = static_cast<size_t>(width) * height * 4;
    if (!data || length < need) {
        ZE_ERROR("Image: raw data too short (%zu of %zu bytes)", length, need);
        return false;
    }
    data_.assign(data, data + need);
    width_ = width;
    height_ = height;
    premultiplied_ = premultiplied;
    format_ = Format::Raw;
    return true;
}

bool Image::initWithSize(int width, int height, bool premultiplied) {
    if (width <= 0 || height <= 0) {
        ZE_ERROR("Image: bad size %d x %d", width, height);
        return false;
    }
    // All zero is transparent black, which is the same with and without premultiplied alpha.
    data_.assign(static_cast<size_t>(width) * height * 4, 0);
    width_ = width;
    height_ = height;
    premultiplied_ = premultiplied;
    format_ = Format::Raw;
    return true;
}

void Image::premultiplyAlpha() {
    // A second pass would darken the colours again: at alpha 128, 200 becomes 100 and would then
    // become 50.
    if (premultiplied_) return;
    premultiplyPixels(data_.data(), data_.size() / 4);
    premultiplied_ = true;
}

void Image::flipVertical() {
    size_t stride = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> tmp(stride);
    // Swaps rows from both ends towards the middle; with a height of 5, rows 0 and 4 and rows 1
    // and 3 change places and row 2 stays.
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* a = data_.data() + y * stride;
        uint8_t* b = data_.data() + (height_ - 1 - y) * stride;
        std::memcpy(tmp.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, tmp.data(), stride);
    }
}

std::vector<uint8_t> Image::encodePNG(bool toRGB) const {
    std::vector<uint8_t> out;
    if (data_.empty()) return out;
    std::string error;
    if (!encodePngRaw(data_.data(), width_, height_, toRGB, out, error)) {
        ZE_ERROR("Image: PNG encoding failed: %s", error.c_str());
        // Drops the bytes written before the error, so an empty result stands for failure, as it
        // does for an image without pixels.
        out.clear();
    }
    return out;
}

std::vector<uint8_t> Image::encodeJPEG(int quality) const {
    std::vector<uint8_t> out;
    if (data_.empty()) return out;
    std::string error;
    if (!encodeJpegRaw(data_.data(), width_, height_, quality, out, error)) {
        ZE_ERROR("Image: JPEG encoding failed: %s", error.c_str());
        out.clear();
    }
    return out;
}

bool Image::saveToFile(const std::string& path, bool toRGB) const {
    if (data_.empty()) {
        ZE_ERROR("Image: nothing to save to \"%s\"", path.c_str());
        return false;
    }
    // The extension, in either case, picks the encoder. toRGB matters for PNG alone, and JPEG is
    // written at quality 90.
    std::string ext = lowerExtension(path);
    std::vector<uint8_t> bytes;
    if (ext == ".png")
        bytes = encodePNG(toRGB);
    else if (ext == ".jpg" || ext == ".jpeg")
        bytes = encodeJPEG(90);
    else {
        ZE_ERROR("Image: cannot save \"%s\": unknown extension", path.c_str());
        return false;
    }
    // The encoder has already logged why it failed.
    if (bytes.empty()) return false;
    if (!FileUtils::getInstance()->writeFile(path, std::string(bytes.begin(), bytes.end()))) {
        ZE_ERROR("Image: cannot write \"%s\"", path.c_str());
        return false;
    }
    return true;
}

} // namespace ze
