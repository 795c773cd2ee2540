// WAV layouts and broken bytes, straight through the decoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/audio/AudioDecoder.h"
#include "engine/base/Log.h"
#include "tools/sound/SoundWriter.h"

namespace {

// Appends the low byte first, whatever the byte order of the host. Negative samples come in cast
// to uint16_t, which keeps their bits: -1000 is 0xFC18 and goes out as 18 FC.
void le16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>(v >> 8);
}
void le32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}

// The size field holds the body's own length; the zero byte that pads an odd body is left out of
// it. "abc" gives size 3 but takes 12 bytes in all: 4 + 4 + 3 + 1. The id must have four
// characters, hence the trailing space in "fmt " and "id3 ".
std::string chunk(const char* id, const std::string& body) {
    std::string c(id, 4);
    le32(c, static_cast<uint32_t>(body.size()));
    c += body;
    if (body.size() & 1u) c += '\0';
    return c;
}

// Derives the byte rate and block size from the other fields, so a case states only what it
// varies: 44100 Hz, 2 channels and 16 bits give 176400 and 4. With extensible set, the real format
// moves from the first field into the sub-format id.
std::string fmtBody(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, bool extensible = false) {
    std::string f;
    le16(f, extensible ? 0xFFFE : format);
    le16(f, channels);
    le32(f, rate);
    le32(f, rate * channels * bits / 8);
    le16(f, static_cast<uint16_t>(channels * bits / 8));
    le16(f, bits);
    if (extensible) {
        // Length of the extension that follows: 2 + 4 + 2 + 14 bytes.
        le16(f, 22);
        le16(f, bits);
        le32(f, channels == 2 ? 3 : 4);
        le16(f, format);  // first two bytes of the sub-format id
        // The explicit length is needed because the literal starts with a zero byte and would
        // otherwise be taken as empty.
        f += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    return f;
}

std::string riff(const std::string& chunks) {
    std::string s = "RIFF";
    // The declared size covers "WAVE" and the chunks but not the 8 bytes of "RIFF" and the size
    // itself.
    le32(s, static_cast<uint32_t>(4 + chunks.size()));
    return s + "WAVE" + chunks;
}

struct WavCase {
    const char* name;
    std::string bytes;
    int rate, channels;
    int64_t frames;
    // Samples are interleaved, so in a stereo case these are the two channels of the first frame.
    int16_t first, second;  // first two samples
};

TEST(AudioDecoder, WavLayouts) {
    std::string pcm16;
    // Four samples in 8 bytes: 4 frames as mono, 2 as stereo.
    for (int16_t v : {1000, -1000, 2000, -2000}) le16(pcm16, static_cast<uint16_t>(v));
    // Unsigned 8-bit silence is 0x80, so the first sample decodes to 0 and 0xFF to 127 << 8. The
    // length is given because of the zero byte inside.
    const std::string pcm8("\x80\xFF\x00\x40\xC0", 5);  // odd size: padded chunk

    // The cut case keeps the 44 header bytes (12 + 24 + 8) and 5 of the 8 declared data bytes: two
    // whole samples count and the odd byte is dropped.
    const WavCase cases[] = {
        {"16-bit mono", riff(chunk("fmt ", fmtBody(1, 1, 22050, 16)) + chunk("data", pcm16)), 22050, 1, 4, 1000, -1000},
        {"16-bit stereo", riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) + chunk("data", pcm16)), 44100, 2, 2, 1000, -1000},
        {"8-bit mono, unsigned", riff(chunk("fmt ", fmtBody(1, 1, 8000, 8)) + chunk("data", pcm8)), 8000, 1, 5, 0, 127 << 8},
        {"extensible format", riff(chunk("fmt ", fmtBody(1, 2, 48000, 16, true)) + chunk("data", pcm16)), 48000, 2, 2,
         1000, -1000},
        {"other chunks before and after", riff(chunk("LIST", "abc") + chunk("fmt ", fmtBody(1, 1, 11025, 16)) +
                                               chunk("fact", "1234") + chunk("data", pcm16) + chunk("id3 ", "x")),
         11025, 1, 4, 1000, -1000},
        {"data shorter than declared", riff(chunk("fmt ", fmtBody(1, 1, 16000, 16)) + chunk("data", pcm16)).substr(0, 44 + 5),
         16000, 1, 2, 1000, -1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ze::PcmData d;
        ASSERT_TRUE(ze::decodeSound(c.bytes, c.name, d));
        EXPECT_EQ(d.sampleRate, c.rate);
        EXPECT_EQ(d.channels, c.channels);
        EXPECT_EQ(d.frames(), c.frames);
        // Stops here on too few samples, since the next two checks index them.
        ASSERT_GE(d.samples.size(), 2u);
        EXPECT_EQ(d.samples[0], c.first);
        EXPECT_EQ(d.samples[1], c.second);
        EXPECT_DOUBLE_EQ(d.duration(), static_cast<double>(c.frames) / c.rate);
    }
}

TEST(AudioDecoder, RefusesWhatItCannotPlay) {
    std::string pcm16(8, '\x01');
    std::string mp3;
    ASSERT_TRUE(zoo::tools::encodeMp3(zoo::tools::makeTone({441, 0.3, 44100, 1, 0.5}), mp3));
    std::string text;
    while (text.size() < 3000) text += "this is not a sound, only words in a file. ";

    // The two cut WAV files end at different depths: 10 bytes stop inside "WAVE", and 30 bytes
    // hold 12 + 8 of headers and only 10 of the 16 format bytes.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", text},
        {"cut RIFF header", riff(chunk("fmt ", fmtBody(1, 1, 22050, 16))).substr(0, 10)},
        {"cut format chunk", riff(chunk("fmt ", fmtBody(1, 1, 22050, 16)) + chunk("data", pcm16)).substr(0, 30)},
        {"no data chunk", riff(chunk("fmt ", fmtBody(1, 1, 22050, 16)))},
        {"no format chunk", riff(chunk("data", pcm16))},
        {"empty data", riff(chunk("fmt ", fmtBody(1, 1, 22050, 16)) + chunk("data", ""))},
        {"float samples", riff(chunk("fmt ", fmtBody(3, 1, 22050, 32)) + chunk("data", pcm16))},
        {"24-bit samples", riff(chunk("fmt ", fmtBody(1, 1, 22050, 24)) + chunk("data", pcm16 + "\x01"))},
        {"three channels", riff(chunk("fmt ", fmtBody(1, 3, 22050, 16)) + chunk("data", pcm16 + pcm16))},
        {"rate zero", riff(chunk("fmt ", fmtBody(1, 1, 0, 16)) + chunk("data", pcm16))},
        {"MP3 cut inside its first frames", mp3.substr(0, 300)},
        {"MP3 without its first bytes", mp3.substr(1, 150)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so a line logged for an earlier one cannot satisfy the
        // check below.
        ze::LogCapture log;
        ze::PcmData d;
        // A stale value put in on purpose: a refused file must reset the result, not just leave it
        // untouched.
        d.sampleRate = 7;
        EXPECT_FALSE(ze::decodeSound(c.bytes, "bad.snd", d));
        EXPECT_TRUE(d.samples.empty());
        EXPECT_EQ(d.sampleRate, 0);
        EXPECT_TRUE(log.contains("bad.snd")) << "one log line names the file";
    }
}

} // namespace
