/*
 * Synthesises sine tones and packs 16-bit samples as WAV or MP3. The bytes are built completely in
 * memory before a file is opened, so a refused layout or a failed encoding leaves an existing file
 * alone. The tone writers chain makeTone, an encoder and writeBytes. The sample layout is checked
 * in writeWav and in encodeMp3, whereas encodeWav itself relies on its caller for that.
 */
#include "tools/sound/SoundWriter.h"

#include <lame.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/base/Log.h"

namespace zoo::tools {
namespace {

constexpr const char* kTag = "tools";

// Shifts out the low byte first, so the result is little-endian on every host, as RIFF requires.
void putLe16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}

void putLe32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

bool writeBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        ze::logWrite(ze::LogLevel::Error, kTag, "sound: cannot write %s", path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered data may reach the disk only on closing, so a failure can first show here. The call
    // stands left of && so that the file is closed even after a short write.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) ze::logWrite(ze::LogLevel::Error, kTag, "sound: cannot write %s", path.c_str());
    return ok;
}

// The channel test runs before the remainder and keeps it from dividing by zero. Five samples in
// stereo are refused; no samples at all are accepted.
bool validLayout(const Pcm16& pcm) {
    return pcm.sampleRate > 0 && (pcm.channels == 1 || pcm.channels == 2) &&
           pcm.samples.size() % static_cast<size_t>(pcm.channels) == 0;
}

// Swallows LAME's own messages; failures are reported through the log from the return codes
// instead.
void quietLame(const char*, va_list) {}

struct LameCloser {
    void operator()(lame_global_flags* g) const { lame_close(g); }
};

} // namespace

Pcm16 makeTone(const ToneSpec& spec) {
    Pcm16 pcm;
    pcm.sampleRate = spec.sampleRate;
    pcm.channels = spec.channels;
    // The negated comparison also catches NaN. The result keeps the rate and channels but has no
    // samples, so zero seconds at a valid rate still makes a valid, empty sound.
    if (spec.sampleRate <= 0 || spec.channels <= 0 || !(spec.seconds > 0)) return pcm;
    const int64_t frames = std::llround(spec.seconds * spec.sampleRate);
    // Scaling by 32767 and not 32768 keeps the positive peak within int16_t.
    const double amp = std::fmin(1.0, std::fmax(0.0, spec.amplitude)) * 32767.0;
    const double step = 2.0 * M_PI * spec.frequency / spec.sampleRate;
    pcm.samples.reserve(static_cast<size_t>(frames * spec.channels));
    for (int64_t i = 0; i < frames; ++i) {
        // The phase is computed from the frame index and not accumulated, so rounding errors do
        // not build up over a long tone.
        const auto s = static_cast<int16_t>(std::lround(amp * std::sin(step * static_cast<double>(i))));
        for (int c = 0; c < spec.channels; ++c) pcm.samples.push_back(s);
    }
    return pcm;
}

std::string encodeWav(const Pcm16& pcm) {
    // One second of mono at 44100 Hz is 88200 bytes of data; the RIFF size becomes 88236 and the
    // whole string 88244 bytes.
    const uint32_t dataBytes = static_cast<uint32_t>(pcm.samples.size() * 2);
    const uint16_t channels = static_cast<uint16_t>(pcm.channels);
    const uint32_t rate = static_cast<uint32_t>(pcm.sampleRate);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // Counts everything after this field: the 44 header bytes less the first 8, plus the data.
    putLe32(out, 36 + dataBytes);
    out += "WAVE";
    out += "fmt ";
    putLe32(out, 16);
    putLe16(out, 1);  // integer PCM
    putLe16(out, channels);
    putLe32(out, rate);
    // Bytes per second, followed by bytes per frame; both follow from two bytes per sample.
    putLe32(out, rate * channels * 2);
    putLe16(out, static_cast<uint16_t>(channels * 2));
    putLe16(out, 16);
    out += "data";
    putLe32(out, dataBytes);
    for (int16_t s : pcm.samples) putLe16(out, static_cast<uint16_t>(s));
    return out;
}

bool encodeMp3(const Pcm16& pcm, std::string& out, int bitrateKbps) {
    out.clear();
    if (!validLayout(pcm)) {
        ze::logWrite(ze::LogLevel::Error, kTag, "sound: cannot encode MP3: %d channels at %d Hz", pcm.channels,
                     pcm.sampleRate);
        return false;
    }
    std::unique_ptr<lame_global_flags, LameCloser> lame(lame_init());
    if (!lame) {
        ze::logWrite(ze::LogLevel::Error, kTag, "sound: MP3 encoder unavailable");
        return false;
    }
    lame_global_flags* g = lame.get();
    lame_set_errorf(g, quietLame);
    lame_set_debugf(g, quietLame);
    lame_set_msgf(g, quietLame);
    lame_set_in_samplerate(g, pcm.sampleRate);
    // Fixed to the input rate, as LAME could otherwise choose a lower one for a small bit rate and
    // resample.
    lame_set_out_samplerate(g, pcm.sampleRate);
    lame_set_num_channels(g, pcm.channels);
    lame_set_mode(g, pcm.channels == 1 ? MONO : JOINT_STEREO);
    lame_set_VBR(g, vbr_off);
    lame_set_brate(g, bitrateKbps);
    lame_set_quality(g, 5);
    lame_set_bWriteVbrTag(g, 1);
    // The copy at the end overwrites the first bytes of the stream, so no ID3 tag may stand ahead
    // of the info frame.
    lame_set_write_id3tag_automatic(g, 0);
    // Takes over the settings above, so they all have to be made before it.
    if (lame_init_params(g) < 0) {
        ze::logWrite(ze::LogLevel::Error, kTag, "sound: MP3 encoder refuses %d channels at %d Hz, %d kbit/s",
                     pcm.channels, pcm.sampleRate, bitrateKbps);
        return false;
    }

    const int64_t frames = pcm.frames();
    constexpr int kChunk = 8192;
    // LAME's worst case for one call is 1.25 times the samples plus 7200 bytes: 10240 + 7200 =
    // 17440 here. A larger chunk needs a larger buffer.
    std::vector<unsigned char> buf(static_cast<size_t>(kChunk * 5 / 4 + 7200));
    std::vector<short> left;
    // Steps count frames, not samples: 20000 frames are fed as 8192, 8192 and 3616.
    for (int64_t done = 0; done < frames; done += kChunk) {
        const int n = static_cast<int>(std::min<int64_t>(kChunk, frames - done));
        int written;
        if (pcm.channels == 2) {
            // Two samples per frame, hence the doubled offset. The cast is there because LAME's
            // parameter is not const.
            written = lame_encode_buffer_interleaved(g, const_cast<short*>(pcm.samples.data() + done * 2), n,
                                                     buf.data(), static_cast<int>(buf.size()));
        } else {
            const short* mono = pcm.samples.data() + done;
            written = lame_encode_buffer(g, mono, mono, n, buf.data(), static_cast<int>(buf.size()));
        }
        if (written < 0) {
            ze::logWrite(ze::LogLevel::Error, kTag, "sound: MP3 encoding failed (%d)", written);
            // Drops what was already encoded, so a caller never sees half a stream.
            out.clear();
            return false;
        }
        out.append(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(written));
    }
    // LAME holds samples back between calls; without the flush the end of the sound would be
    // missing.
    const int tail = lame_encode_flush(g, buf.data(), static_cast<int>(buf.size()));
    if (tail < 0) {
        ze::logWrite(ze::LogLevel::Error, kTag, "sound: MP3 encoding failed (%d)", tail);
        out.clear();
        return false;
    }
    out.append(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(tail));

    // The encoder reserved the first frame for the info tag; fill it in now that
    // the totals are known.
    const size_t tagSize = lame_get_lametag_frame(g, buf.data(), buf.size());
    // LAME answers with the size it needs when the buffer is too small, so the size is checked
    // before copying. The copy replaces the reserved bytes and leaves the length unchanged.
    if (tagSize > 0 && tagSize <= buf.size() && tagSize <= out.size())
        std::memcpy(out.data(), buf.data(), tagSize);
    return true;
}

bool writeWav(const std::string& path, const Pcm16& pcm) {
    if (!validLayout(pcm)) {
        ze::logWrite(ze::LogLevel::Error, kTag, "sound: cannot write %s: %d channels at %d Hz", path.c_str(),
                     pcm.channels, pcm.sampleRate);
        return false;
    }
    return writeBytes(path, encodeWav(pcm));
}

bool writeMp3(const std::string& path, const Pcm16& pcm, int bitrateKbps) {
    std::string bytes;
    if (!encodeMp3(pcm, bytes, bitrateKbps)) return false;
    return writeBytes(path, bytes);
}

bool writeToneWav(const std::string& path, const ToneSpec& spec) { return writeWav(path, makeTone(spec)); }

bool writeToneMp3(const std::string& path, const ToneSpec& spec, int bitrateKbps) {
    return writeMp3(path, makeTone(spec), bitrateKbps);
}

} // namespace zoo::tools
