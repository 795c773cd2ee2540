// Images, fonts and sounds.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/render/Font.h"
#include "tools/resgen/Painter.h"
#include "tools/resgen/TrueTypeEdit.h"
#include "tools/resgen/Writers.h"
#include "tools/sound/SoundWriter.h"

namespace zoo::resgen {

namespace fs = std::filesystem;

// Writes bytes unchanged, so fonts and MP3 data pass through here as well as text. Errors from
// making the folders are not looked at here, because opening the file then fails and is reported.
// Only a successful write adds rel to the list of written files.
bool WriteContext::writeText(const std::string& rel, const std::string& bytes) {
    const std::string path = full(rel);
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        errors.push_back("cannot write " + path);
        return false;
    }
    written.push_back(rel);
    return true;
}

// A picture's place in the colour sequence comes from its path (FNV-1a), not
// from its place among the descriptions: pictures added anywhere leave the
// colours of all others, and the golden images drawn with them, as they were.
size_t colourIndexOf(const std::string& path) {
    uint64_t h = 14695981039346656037ull;
    // Goes over unsigned bytes, so that a path byte above 127 is not sign-extended and gives the
    // same hash whether or not plain char is signed.
    for (unsigned char c : path) h = (h ^ c) * 1099511628211ull;
    return static_cast<size_t>(h % 1000003u);
}

bool writeImages(WriteContext& ctx) {
    bool ok = true;
    for (const std::string& path : ctx.model.imageOrder) {
        // at() relies on addImage entering each new path in both images and imageOrder; a path in
        // the order alone would throw here.
        const ImageSpec& spec = ctx.model.images.at(path);
        // A fill from the descriptions wins; only a picture without one takes a colour from its
        // path.
        const Rgb fill = spec.fillSet ? spec.fill : sequenceColour(colourIndexOf(path));
        std::string err;
        if (!paintImage(spec, fill, ctx.full(path), err)) {
            ctx.fail(spec.origin, err);
            ok = false;
            // One picture that cannot be painted does not stop the rest, so a single run reports
            // all such pictures.
            continue;
        }
        ctx.written.push_back(path);
    }
    return ok;
}

bool writeTrueTypeFont(WriteContext& ctx, const TrueTypeSpec& f) {
    std::ifstream in(systemFontPath(f.from), std::ios::binary);
    if (!in) {
        ctx.fail(f.origin, "the font " + systemFontPath(f.from) + " cannot be read");
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The glyph is replaced in memory and the result swapped in before writing, so a failed edit
    // leaves no font file behind.
    if (f.heart) {
        std::string edited, err;
        if (!replaceGlyphWithHeart(bytes, U'@', edited, err)) {
            ctx.fail(f.origin, "cannot draw \"@\" as a heart: " + err);
            return false;
        }
        bytes.swap(edited);
    }
    return ctx.writeText(f.path, bytes);
}

// Lays the glyphs side by side in one row on a single page, then writes the picture and the text
// table that describes it. The .fnt comes last, so it is not written when its page could not be
// saved.
bool writeBitmapFont(WriteContext& ctx, const BitmapFontSpec& f) {
    auto font = ze::TrueTypeFont::get(systemFontPath(f.from), f.size);
    if (!font) {
        ctx.fail(f.origin, "the font " + systemFontPath(f.from) + " cannot be read");
        return false;
    }
    const std::u32string chars = ze::utf8ToCodepoints(f.chars);
    struct Placed {
        char32_t cp;
        ze::TrueTypeFont::Glyph g;
        int x = 0;
    };
    std::vector<Placed> glyphs;
    // One pixel is kept free at the left and top, and the height has two spare pixels for the top
    // and bottom border.
    int x = 1, height = static_cast<int>(std::ceil(font->getLineHeight())) + 2;
    for (char32_t cp : chars) {
        Placed p{cp, font->render(cp, 0), x};
        if (!font->hasGlyph(cp)) {
            ctx.fail(f.origin, "the font has no glyph for a character of chars=");
            return false;
        }
        // Two pixels separate neighbours, and a glyph without pixels still takes one. Widths of 10
        // and 12 put the glyphs at x 1 and 13 and make the page 27 wide.
        x += std::max(1, p.g.width) + 2;
        glyphs.push_back(std::move(p));
    }
    const int width = x;
    const int ascender = static_cast<int>(std::lround(font->getAscender()));
    Canvas page(width, height, Rgb{255, 255, 255});
    const std::string png = replaceFirst(f.path, ".fnt", ".png");
    char line[256];
    std::string text;
    std::snprintf(line, sizeof line,
                  "info face=\"%s\" size=%d bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
                  "padding=0,0,0,0 spacing=2,2\n",
                  baseNameOf(f.path).c_str(), f.size);
    text += line;
    std::snprintf(line, sizeof line, "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0\n",
                  static_cast<int>(std::lround(font->getLineHeight())), ascender, width, height);
    text += line;
    text += "page id=0 file=\"" + baseNameOf(png) + ".png\"\n";
    text += "chars count=" + std::to_string(glyphs.size()) + "\n";
    for (const Placed& p : glyphs) {
        // Glyphs stand on one baseline: the bitmap's top lies ascender - top below the line's top.
        const int y = 1 + ascender - p.g.top;
        if (p.g.width > 0) page.drawCoverage(p.g.coverage, p.g.width, p.g.height, p.x, y, Rgb{255, 255, 255});
        std::snprintf(line, sizeof line,
                      "char id=%u x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15\n",
                      static_cast<unsigned>(p.cp), p.x, p.g.width > 0 ? y : 0, p.g.width, p.g.height, p.g.left,
                      p.g.width > 0 ? ascender - p.g.top : 0, static_cast<int>(std::lround(p.g.advance)));
        text += line;
    }
    text += "kernings count=0\n";
    if (!page.savePng(ctx.full(png))) {
        ctx.fail(f.origin, "cannot write " + png);
        return false;
    }
    ctx.written.push_back(png);
    return ctx.writeText(f.path, text);
}

// With 100 files, index 0 gives 220 Hz, index 1 has k = 37 and gives about 475 Hz, index 2 has k =
// 74 and gives about 1025 Hz. As k stays below count, the pitch stays below 1760 Hz.
double toneFrequency(size_t index, size_t count) {
    // Spread over three octaves from 220 Hz; neighbours in name order land far apart.
    if (count == 0) return 440.0;
    const size_t k = (index * 37) % count;
    return 220.0 * std::pow(2.0, 3.0 * static_cast<double>(k) / static_cast<double>(count));
}

bool writeSounds(WriteContext& ctx, int threads) {
    const SoundTable& table = ctx.model.sounds;
    const std::vector<std::string> files = table.files();
    std::atomic<size_t> next{0};
    std::mutex lock;
    bool ok = true;
    auto work = [&]() {
        while (true) {
            // The atomic counter hands each index to one worker. A worker stops at the first index
            // past the end, so idle threads need no other signal.
            const size_t i = next++;
            if (i >= files.size()) return;
            const std::string rel = table.folder + files[i] + table.extension;
            const double seconds = table.secondsOf(files[i]);
            const double freq = toneFrequency(i, files.size());
            zoo::tools::Pcm16 pcm;
            pcm.sampleRate = 22050;
            pcm.channels = 1;
            const int frames = static_cast<int>(std::lround(seconds * pcm.sampleRate));
            // A hundredth of a second, 220 samples, to rise and to fall, which avoids clicks at
            // the ends. Sample 110 is at half strength; at full strength the peak is 0.35 * 32767,
            // about 11468.
            const int fade = pcm.sampleRate / 100;
            pcm.samples.resize(static_cast<size_t>(frames));
            for (int t = 0; t < frames; ++t) {
                double env = std::min(1.0, std::min(t, frames - 1 - t) / static_cast<double>(fade));
                double v = 0.35 * env * std::sin(2 * 3.14159265358979323846 * freq * t / pcm.sampleRate);
                pcm.samples[static_cast<size_t>(t)] = static_cast<int16_t>(std::lround(v * 32767));
            }
            std::string bytes;
            const bool encoded = zoo::tools::encodeMp3(pcm, bytes, 64);
            // Encoding runs in parallel, but writing is done under the lock, because writeText and
            // fail change the shared lists in ctx and ok is a plain bool. The order of ctx.written
            // therefore follows the threads, not the names.
            std::lock_guard<std::mutex> guard(lock);
            if (!encoded || !ctx.writeText(rel, bytes)) {
                ctx.fail("sounds", "cannot write " + rel);
                ok = false;
            }
        }
    };
    std::vector<std::thread> pool;
    const int n = std::max(1, std::min(threads, 16));
    for (int t = 0; t < n; ++t) pool.emplace_back(work);
    // The workers refer to locals of this function, so all must be joined before it returns; the
    // join also makes their last change to ok visible.
    for (auto& t : pool) t.join();
    return ok;
}

} // namespace zoo::resgen
