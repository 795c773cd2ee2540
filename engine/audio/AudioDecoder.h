#pragma once
// Decoding sound files into PCM: MP3 (through libmpg123) and WAV (integer PCM,
// 8 or 16 bits, mono or stereo). Any thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ze {

// Decoded sound: interleaved signed 16-bit samples at the file's own rate.
struct PcmData {
    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples;

    int64_t frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
    // frames / rate, in seconds.
    double duration() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
};

using PcmDataPtr = std::shared_ptr<const PcmData>;

// Decodes the bytes of a file: a RIFF file as WAV, anything else as MP3.
// `name` only labels the log line written on failure. Answers false (with one
// log line) for bytes that hold no decodable sound or no samples at all.
bool decodeSound(const std::string& bytes, const std::string& name, PcmData& out);
bool decodeWav(const std::string& bytes, const std::string& name, PcmData& out);
bool decodeMp3(const std::string& bytes, const std::string& name, PcmData& out);

} // namespace ze
