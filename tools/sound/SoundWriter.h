#pragma once
// Writes placeholder sounds: sine tones (or any 16-bit PCM) as 16-bit PCM WAV
// files and as MP3 files encoded with LAME. Failures answer false with a log
// line; nothing throws.

#include <cstdint>
#include <string>
#include <vector>

namespace zoo::tools {

// Interleaved signed 16-bit samples.
struct Pcm16 {
    int sampleRate = 44100;
    int channels = 1;
    std::vector<int16_t> samples;

    int64_t frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

struct ToneSpec {
    double frequency = 440.0;  // Hz; 0 gives silence
    double seconds = 1.0;
    int sampleRate = 44100;
    int channels = 1;          // every channel carries the same tone
    double amplitude = 0.5;    // peak, 0..1 of full scale
};

// round(seconds * rate) frames of amplitude * sin(2 pi f t).
Pcm16 makeTone(const ToneSpec& spec);

// A complete RIFF/WAVE file (format 1, 16 bits) holding the samples.
std::string encodeWav(const Pcm16& pcm);
// An MP3 stream (constant bit rate, with an info frame carrying the encoder
// delay and padding so that decoders can restore the exact length).
// Rates LAME supports: 8000 to 48000 Hz; one or two channels.
bool encodeMp3(const Pcm16& pcm, std::string& out, int bitrateKbps = 64);

bool writeWav(const std::string& path, const Pcm16& pcm);
bool writeMp3(const std::string& path, const Pcm16& pcm, int bitrateKbps = 64);
bool writeToneWav(const std::string& path, const ToneSpec& spec);
bool writeToneMp3(const std::string& path, const ToneSpec& spec, int bitrateKbps = 64);

} // namespace zoo::tools
