/*
 * Turns the complete bytes of a sound file, already in memory, into interleaved 16-bit samples.
 * The first four bytes choose the path: WAV is parsed here chunk by chunk, while everything else
 * is fed to libmpg123 and read back in blocks. On success both paths deliver whole frames only,
 * with at least one frame. Apart from the library's one-time initialisation, the calls share no
 * state.
 */
#include "engine/audio/AudioDecoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/base/Log.h"

namespace ze {
namespace {

// Applied to WAV headers only; MP3 rates come from the library's own list.
constexpr int kMaxRate = 384000;

// Reads byte by byte, so neither alignment nor the host's byte order matters. The bytes 44 AC give
// 0xAC44, or 44100.
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const unsigned char* p) {
    // Each byte is widened before the shift, because a top byte of 128 or more would not fit a
    // signed int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The length test comes first to keep both comparisons in bounds. The size field in bytes 4 to 7
// is ignored.
bool isRiffWave(const std::string& bytes) {
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

bool fail(const std::string& name, const char* what) {
    ZE_WARN("audio: cannot decode %s: %s", name.c_str(), what);
    return false;
}

// Frees the decoder on every return path of decodeMp3. It must not be copied, or the handle would
// be deleted twice.
struct Mpg123Handle {
    mpg123_handle* h = nullptr;
    ~Mpg123Handle() {
        if (h) {
            mpg123_close(h);
            mpg123_delete(h);
        }
    }
};

} // namespace

// Input shorter than four bytes compares unequal and goes to the MP3 path. A RIFF file of another
// kind still goes to decodeWav, which rejects it.
bool decodeSound(const std::string& bytes, const std::string& name, PcmData& out) {
    if (bytes.compare(0, 4, "RIFF") == 0) return decodeWav(bytes, name, out);
    return decodeMp3(bytes, name, out);
}

// Collects the format and data chunks in whichever order they come, and checks their values only
// after the walk. out gets its contents only once every check has passed.
bool decodeWav(const std::string& bytes, const std::string& name, PcmData& out) {
    out = PcmData();
    if (!isRiffWave(bytes)) return fail(name, "not a RIFF/WAVE file");
    const auto* base = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();

    bool haveFormat = false;
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const unsigned char* data = nullptr;
    size_t dataBytes = 0;
    bool truncated = false;

    size_t pos = 12;
    while (pos + 8 <= size) {
        const unsigned char* chunk = base + pos;
        const uint32_t chunkSize = le32(chunk + 4);
        const size_t bodyAt = pos + 8;
        // The loop condition rules out underflow here. Later tests compare chunkSize with this
        // remainder instead of adding it to a position.
        const size_t available = size - bodyAt;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16 || available < 16) return fail(name, "short format chunk");
            const unsigned char* f = base + bodyAt;
            format = le16(f);
            channels = le16(f + 2);
            rate = le32(f + 4);
            bits = le16(f + 14);
            // The extensible form names the real format in its sub-format id.
            if (format == 0xFFFE && chunkSize >= 40 && available >= 40) format = le16(f + 24);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = base + bodyAt;
            dataBytes = chunkSize;
            // The warning waits until the format is known, since it counts in frames.
            if (dataBytes > available) {
                dataBytes = available;
                truncated = true;
            }
            // If the data came first, the walk goes on to look for the format behind it.
            if (haveFormat) break;
        }
        if (chunkSize > available) break;
        // Chunks are padded to even length: one of 5 bytes with its body at 20 puts the next
        // header at 26.
        pos = bodyAt + chunkSize + (chunkSize & 1u);
    }

    if (!haveFormat) return fail(name, "no format chunk");
    if (!data) return fail(name, "no data chunk");
    // An extensible header has been replaced by its sub-format by now, so this one test covers
    // both forms.
    if (format != 1) return fail(name, "not integer PCM");
    if (channels < 1 || channels > 2) return fail(name, "only mono and stereo are supported");
    if (bits != 8 && bits != 16) return fail(name, "only 8 and 16 bits per sample are supported");
    if (rate == 0 || rate > static_cast<uint32_t>(kMaxRate)) return fail(name, "bad sample rate");

    const size_t bytesPerSample = bits / 8u;
    const size_t frameBytes = bytesPerSample * channels;
    // The division drops an incomplete last frame: 1002 bytes of 16-bit stereo give 250 frames and
    // leave 2 bytes unused.
    const size_t frames = dataBytes / frameBytes;
    if (frames == 0) return fail(name, "no samples");
    if (truncated) ZE_WARN("audio: %s is truncated; playing the %zu frames present", name.c_str(), frames);

    out.sampleRate = static_cast<int>(rate);
    out.channels = channels;
    out.samples.resize(frames * channels);
    const size_t count = frames * channels;
    if (bits == 16) {
        for (size_t i = 0; i < count; ++i) out.samples[i] = static_cast<int16_t>(le16(data + 2 * i));
    } else {
        // 8-bit WAV samples are unsigned around 128.
        for (size_t i = 0; i < count; ++i) out.samples[i] = static_cast<int16_t>((static_cast<int>(data[i]) - 128) * 256);
    }
    return true;
}

// Feeds all the bytes at once, then reads until the decoder asks for more, which here means the
// end of the input. Rate and channel count become known through the new-format answer.
bool decodeMp3(const std::string& bytes, const std::string& name, PcmData& out) {
    out = PcmData();
    static std::once_flag initOnce;
    // Decoding may run on several threads, so call_once makes the others wait for the first
    // initialisation.
    std::call_once(initOnce, [] { mpg123_init(); });
    if (bytes.empty()) return fail(name, "empty file");

    int err = MPG123_OK;
    Mpg123Handle mh;
    mh.h = mpg123_new(nullptr, &err);
    if (!mh.h) return fail(name, "MP3 decoder unavailable");
    // The gapless flag trims the encoder's padding when the file describes it; the quiet flag
    // keeps the library from printing.
    mpg123_param(mh.h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    // Native rate and channel count, always 16-bit samples.
    mpg123_format_none(mh.h);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(mh.h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(mh.h) != MPG123_OK) return fail(name, "MP3 decoder unavailable");
    if (mpg123_feed(mh.h, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != MPG123_OK)
        return fail(name, "MP3 decoder refused the data");

    long rate = 0;
    int channels = 0, encoding = 0;
    std::vector<unsigned char> buf(1 << 16);
    for (;;) {
        // A read can deliver bytes together with an end code, so the samples are stored before rc
        // is judged.
        size_t got = 0;
        const int rc = mpg123_read(mh.h, buf.data(), buf.size(), &got);
        if (rc == MPG123_NEW_FORMAT) {
            long r = 0;
            int c = 0, e = 0;
            mpg123_getformat(mh.h, &r, &c, &e);
            // PcmData holds one rate and one channel count, so a change cannot be represented. A
            // repeated announcement of the same format passes.
            if (channels != 0 && (r != rate || c != channels)) return fail(name, "format changes inside the stream");
            rate = r;
            channels = c;
            encoding = e;
        }
        if (got > 0) {
            if (channels == 0 || encoding != MPG123_ENC_SIGNED_16) return fail(name, "unexpected sample format");
            const size_t n = got / 2;
            const size_t at = out.samples.size();
            out.samples.resize(at + n);
            std::memcpy(out.samples.data() + at, buf.data(), n * 2);
        }
        if (rc == MPG123_OK || rc == MPG123_NEW_FORMAT) continue;
        if (rc == MPG123_NEED_MORE || rc == MPG123_DONE) break;
        // A broken stream: keep nothing rather than a partial, unlabelled sound.
        ZE_WARN("audio: cannot decode %s: %s", name.c_str(), mpg123_strerror(mh.h));
        out = PcmData();
        return false;
    }

    // channels is still 0 when no format was ever announced, as with bytes that are not MP3.
    if (channels < 1 || channels > 2 || rate <= 0) {
        out = PcmData();
        return fail(name, "no MP3 frames");
    }
    out.sampleRate = static_cast<int>(rate);
    out.channels = channels;
    // Cuts a dangling half frame: 1001 stereo samples become 1000.
    out.samples.resize(out.samples.size() - out.samples.size() % static_cast<size_t>(channels));
    if (out.samples.empty()) {
        out = PcmData();
        return fail(name, "no samples");
    }
    return true;
}

} // namespace ze
