#pragma once
// Decoded pictures in memory: RGBA, 8 bits a channel, rows packed top row first,
// pixel (x, y) at byte (x + y * width) * 4. Decoding, encoding and pixel work
// are safe on any thread (an image is not shared while it is being filled).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace ze {

class Image : public Ref {
public:
    enum class Format { Unknown, PNG, JPEG, Raw };

    // Any thread; the caller owns the first reference (release it, or adopt it
    // into a RefPtr). create() is the autoreleased form for the render thread.
    Image() = default;
    static Image* create();

    // Decodes a PNG (palette, grey, 8 or 16 bit, with or without alpha,
    // interlaced) or a JPEG. The file is found through the search paths. With
    // premultiply the colour channels are multiplied by alpha after decoding.
    // False with a log line when the file is missing or does not decode.
    bool initWithImageFile(const std::string& path, bool premultiply = false);
    bool initWithImageData(const uint8_t* data, size_t length, bool premultiply = false);
    // Raw RGBA rows, top row first; length must be at least width * height * 4.
    bool initWithRawData(const uint8_t* data, size_t length, int width, int height, bool premultiplied);
    // A transparent-black image of that size.
    bool initWithSize(int width, int height, bool premultiplied);

    // Writes the image in the format of the path's extension: ".png" RGBA (RGB
    // when toRGB), ".jpg" / ".jpeg" RGB at quality 90, alpha dropped. Answers success.
    bool saveToFile(const std::string& path, bool toRGB = false) const;
    // The same into bytes; empty on failure.
    std::vector<uint8_t> encodePNG(bool toRGB = false) const;
    std::vector<uint8_t> encodeJPEG(int quality = 90) const;

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    uint8_t* getData() { return data_.data(); }
    const uint8_t* getData() const { return data_.data(); }
    size_t getDataLen() const { return data_.size(); }
    std::vector<uint8_t>& pixels() { return data_; }
    bool hasPremultipliedAlpha() const { return premultiplied_; }
    void setPremultipliedAlpha(bool p) { premultiplied_ = p; }
    Format getFileFormat() const { return format_; }
    const std::string& getFilePath() const { return path_; }
    bool isEmpty() const { return data_.empty(); }

    // Multiplies the colour channels by alpha (rounded) and sets the flag; a
    // premultiplied image is left alone.
    void premultiplyAlpha();
    // Reverses the rows in place (top-first <-> bottom-first).
    void flipVertical();

    static Format detectFormat(const uint8_t* data, size_t length);

protected:
    ~Image() override = default;

private:
    bool decodePNG(const uint8_t* data, size_t length);
    bool decodeJPEG(const uint8_t* data, size_t length);

    std::vector<uint8_t> data_;
    int width_ = 0, height_ = 0;
    bool premultiplied_ = false;
    Format format_ = Format::Unknown;
    std::string path_;
};

// Multiplies RGBA pixels' colour channels by their alpha: c * a / 255 rounded.
void premultiplyPixels(uint8_t* rgba, size_t pixelCount);

} // namespace ze
