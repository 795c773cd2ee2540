// Writes the seed inputs that the resource tree has no file of:
//   zoo_fuzz_seed jpeg IN.png OUT.jpg QUALITY     a JPEG of a picture
//   zoo_fuzz_seed wav OUT.wav RATE CHANNELS BITS  a short tone (8 or 16 bits)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Image.h"
#include "tools/sound/SoundWriter.h"

namespace {

// Returns 1 so that main can report and set the exit status in one statement.
int fail(const std::string& what) {
    std::fprintf(stderr, "zoo_fuzz_seed: %s\n", what.c_str());
    return 1;
}

bool writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream state covers both a failed open and a failed write.
    return static_cast<bool>(out);
}

// 8-bit WAV: unsigned samples, the 16-bit tone's high bytes.
std::string eightBitWav(const zoo::tools::Pcm16& pcm) {
    // Appends the n lowest bytes of v, low byte first, as RIFF wants: 44 in four bytes is 2C 00 00
    // 00.
    auto le = [](std::string& s, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    std::string data;
    // Moves the signed high byte into the unsigned range: -32768 becomes 0, silence becomes 128
    // and 32767 becomes 255.
    for (int16_t s : pcm.samples) data += static_cast<char>(static_cast<uint8_t>((s >> 8) + 128));
    std::string out = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: of the 44 header bytes 36 count, plus the
    // samples.
    le(out, static_cast<uint32_t>(36 + data.size()), 4);
    out += "WAVEfmt ";
    // The format chunk is 16 bytes long, and the 1 after it marks plain PCM.
    le(out, 16, 4);
    le(out, 1, 2);
    le(out, static_cast<uint32_t>(pcm.channels), 2);
    le(out, static_cast<uint32_t>(pcm.sampleRate), 4);
    // Bytes per second, then bytes per frame. A sample is one byte here, so neither needs a
    // further factor.
    le(out, static_cast<uint32_t>(pcm.sampleRate * pcm.channels), 4);
    le(out, static_cast<uint32_t>(pcm.channels), 2);
    le(out, 8, 2);
    out += "data";
    le(out, static_cast<uint32_t>(data.size()), 4);
    return out + data;
}

} // namespace

// The mode word and the exact argument count must both fit, otherwise the usage text is printed
// and the exit status is 1.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "jpeg") {
        ze::RefPtr<ze::Image> image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
        if (!image->initWithImageFile(args[1])) return fail("cannot read " + args[1]);
        std::vector<uint8_t> jpeg = image->encodeJPEG(std::atoi(args[3].c_str()));
        // An empty result means that encoding failed. It is reported like a failed write, and no
        // output file is opened.
        if (jpeg.empty() || !writeBytes(args[2], std::string(jpeg.begin(), jpeg.end())))
            return fail("cannot write " + args[2]);
        return 0;
    }
    if (args.size() == 5 && args[0] == "wav") {
        zoo::tools::ToneSpec spec;
        spec.frequency = 660;
        spec.seconds = 0.01;
        spec.sampleRate = std::atoi(args[2].c_str());
        spec.channels = std::atoi(args[3].c_str());
        zoo::tools::Pcm16 pcm = zoo::tools::makeTone(spec);
        // Only the exact text "8" selects the 8-bit writer. Any other BITS value goes to
        // encodeWav().
        std::string bytes = args[4] == "8" ? eightBitWav(pcm) : zoo::tools::encodeWav(pcm);
        if (!writeBytes(args[1], bytes)) return fail("cannot write " + args[1]);
        return 0;
    }
    return fail("usage: jpeg IN.png OUT.jpg QUALITY | wav OUT.wav RATE CHANNELS BITS");
}
