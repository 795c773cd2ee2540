/*
 * Merges description files and an optional sound table into one model, writes the resource tree
 * from it and checks that tree. Loading can be repeated in any mix: each load adds to the model
 * and clears the resolved flag, so the next write or check resolves the whole model again.
 * Messages from every stage collect in one error list that is not emptied here, and a write
 * refuses to start while it holds anything. After writing, the file list left by the previous run
 * decides which old files to delete. The command line function runs these stages in order and
 * turns the outcome into an exit code.
 */
#include "tools/resgen/Generator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "tools/resgen/Descriptions.h"
#include "tools/resgen/SelfCheck.h"
#include "tools/resgen/SoundTableReader.h"
#include "tools/resgen/Writers.h"

namespace zoo::resgen {

namespace fs = std::filesystem;

namespace {

const char* const kListFile = ".resgen-files";

// A list that does not exist gives an empty result, so a first run into a folder has nothing to
// remove.
std::vector<std::string> readList(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(line);
    return out;
}

} // namespace

bool Generator::load(const std::vector<std::string>& inputs) {
    DescriptionLoader loader(model_);
    bool ok = true;
    for (const std::string& in : inputs) {
        std::error_code ec;
        // The call stands before "&& ok" so that later inputs are still loaded after a failure and
        // one run reports the errors of all of them. With the error code, is_directory answers
        // false instead of throwing, so a path that does not exist goes to loadFile.
        ok = (fs::is_directory(in, ec) ? loader.loadFolder(in) : loader.loadFile(in)) && ok;
    }
    errors_.insert(errors_.end(), loader.errors().begin(), loader.errors().end());
    resolved_ = false;
    return ok;
}

bool Generator::loadText(const std::string& text, const std::string& source) {
    DescriptionLoader loader(model_);
    bool ok = loader.loadText(text, source);
    errors_.insert(errors_.end(), loader.errors().begin(), loader.errors().end());
    resolved_ = false;
    return ok;
}

bool Generator::loadSoundTable(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors_.push_back(path + ": cannot read the sound table");
        return false;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return loadSoundTableText(text, path);
}

bool Generator::loadSoundTableText(const std::string& text, const std::string& source) {
    resolved_ = false;
    return readSoundTable(text, source, model_.sounds, errors_);
}

// The flag is set even when resolving fails, so a repeated call answers true at once. Callers that
// need a sound model must therefore look at errors_ as well, as write does.
bool Generator::resolve() {
    if (resolved_) return true;
    DescriptionLoader loader(model_);
    bool ok = loader.resolve();
    errors_.insert(errors_.end(), loader.errors().begin(), loader.errors().end());
    resolved_ = true;
    // Two entries writing the same file would overwrite each other.
    std::map<std::string, int> owners;
    // A new map entry starts at 0, so the count is the number of claims on a path. A skeleton
    // claims two files: with "a.json" it owns "a.json" and "a.atlas", and a document also at
    // "a.json" brings that count to 2, which is reported.
    auto own = [&](const std::string& path) { ++owners[path]; };
    for (const auto& d : model_.documents) own(d.path);
    for (const auto& s : model_.skeletons) {
        own(s.path);
        own(s.atlasPath());
    }
    for (const auto& p : model_.particles) own(p.path);
    for (const auto& f : model_.trueTypeFonts) own(f.path);
    for (const auto& f : model_.bitmapFonts) own(f.path);
    for (const auto& c : model_.curves) own(c.path);
    for (const auto& s : model_.shapes) own(s.path);
    for (const auto& t : model_.tileMaps) own(t.path);
    for (const auto& s : model_.sheets) own(s.path);
    for (const auto& kv : owners) {
        if (kv.second > 1) {
            errors_.push_back(kv.first + ": described " + std::to_string(kv.second) + " times");
            ok = false;
        }
    }
    return ok;
}

bool Generator::write(const std::string& outDir, const WriteOptions& options) {
    if (!resolve()) return false;
    // Catches messages left by earlier loads, and those of a failed resolve that is not run a
    // second time.
    if (!errors_.empty()) return false;
    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (!fs::is_directory(outDir, ec)) {
        errors_.push_back(outDir + ": cannot make the output folder");
        return false;
    }
    WriteContext ctx{model_, fs::path(outDir).lexically_normal().string(), {}, {}};
    // Normalising keeps a trailing slash: "build/res/" stays as it is. It has to go, because the
    // clean-up below climbs parent folders until one equals this path, and "build/res/" and
    // "build/res" compare as different.
    if (!ctx.outDir.empty() && ctx.outDir.back() == '/') ctx.outDir.pop_back();
    bool ok = true;
    // As in load, each writer runs whatever the earlier ones answered, so all failures of a run
    // are collected in ctx.errors.
    for (const auto& d : model_.documents) ok = writeDocument(ctx, d) && ok;
    for (const auto& s : model_.skeletons) ok = writeSkeleton(ctx, s) && ok;
    for (const auto& p : model_.particles) ok = writeParticle(ctx, p) && ok;
    for (const auto& f : model_.trueTypeFonts) ok = writeTrueTypeFont(ctx, f) && ok;
    for (const auto& f : model_.bitmapFonts) ok = writeBitmapFont(ctx, f) && ok;
    for (const auto& c : model_.curves) ok = writeCurve(ctx, c) && ok;
    for (const auto& s : model_.shapes) ok = writeShapes(ctx, s) && ok;
    for (const auto& s : model_.sheets) ok = writeSheet(ctx, s) && ok;
    for (const auto& t : model_.tileMaps) ok = writeTileMap(ctx, t) && ok;
    ok = writeImages(ctx) && ok;
    if (options.sounds) {
        // hardware_concurrency may answer 0 when the number is unknown; the max below then still
        // gives one thread.
        int threads = options.threads > 0 ? options.threads : static_cast<int>(std::thread::hardware_concurrency());
        ok = writeSounds(ctx, std::max(1, threads)) && ok;
    }
    errors_.insert(errors_.end(), ctx.errors.begin(), ctx.errors.end());

    // Files of the previous run that this one did not write go; then the list
    // is replaced.
    std::sort(ctx.written.begin(), ctx.written.end());
    ctx.written.erase(std::unique(ctx.written.begin(), ctx.written.end()), ctx.written.end());
    const std::string listPath = ctx.outDir + "/" + kListFile;
    std::set<std::string> now(ctx.written.begin(), ctx.written.end());
    for (const std::string& old : readList(listPath)) {
        // Entries still written stay. Those with ".." or an absolute path are skipped, since
        // joining them to the output folder could lead outside it.
        if (now.count(old) || old.find("..") != std::string::npos || fs::path(old).is_absolute()) continue;
        fs::path p = fs::path(ctx.outDir) / old;
        fs::remove(p, ec);
        // Removes folders that the deletion left empty, from the inside out. After "ui/x/a.png"
        // goes, "ui/x" is removed if empty, then "ui", but not the output folder itself. An error
        // makes is_empty answer false, which ends the climb.
        for (p = p.parent_path(); p != fs::path(ctx.outDir) && fs::is_empty(p, ec); p = p.parent_path())
            fs::remove(p, ec);
    }
    std::ofstream list(listPath, std::ios::trunc);
    for (const std::string& w : ctx.written) list << w << "\n";
    // Set only when a write gets this far; one that returns early leaves the previous list in
    // place.
    written_ = ctx.written;
    return ok;
}

std::vector<std::string> Generator::check(const std::string& outDir) {
    // Needed when no write came before, as with --check-only; after a write it returns at once.
    resolve();
    return checkTree(model_, fs::path(outDir).lexically_normal().string());
}

int runCommandLine(int argc, char** argv) {
    std::string out;
    std::string soundTable;
    std::vector<std::string> inputs;
    WriteOptions options;
    bool checkOnly = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // A value option given as the last argument fails the "i + 1" test and falls through to
        // the unknown option branch, which exits with 2.
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--jobs" && i + 1 < argc) {
            // Text that is not a number gives 0, which means one thread per core.
            options.threads = std::atoi(argv[++i]);
        } else if (a == "--sound-table" && i + 1 < argc) {
            soundTable = argv[++i];
        } else if (a == "--no-sounds") {
            options.sounds = false;
        } else if (a == "--check-only") {
            checkOnly = true;
        } else if (a == "--help" || a == "-h") {
            std::printf("usage: zoo_resgen [--no-sounds] [--jobs N] [--check-only] [--sound-table FILE]\n"
                        "                  --out DIR DESCRIPTIONS...\n"
                        "Writes the placeholder resource tree described by the description files (folders\n"
                        "of *.json or single files) and the sound table file into DIR, then checks it:\n"
                        "one line per miss.\n");
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "zoo_resgen: unknown option %s\n", a.c_str());
            return 2;
        } else {
            inputs.push_back(a);
        }
    }
    if (out.empty() || inputs.empty()) {
        std::fprintf(stderr, "usage: zoo_resgen [--no-sounds] [--jobs N] [--check-only] [--sound-table FILE] "
                             "--out DIR DESCRIPTIONS...\n");
        return 2;
    }
    Generator gen;
    bool ok = soundTable.empty() || gen.loadSoundTable(soundTable);
    // Runs even if the sound table failed, so the messages of both are printed together.
    ok = gen.load(inputs) && ok;
    if (ok && !checkOnly) ok = gen.write(out, options);
    if (!ok || !gen.errors().empty()) {
        for (const std::string& e : gen.errors()) std::fprintf(stderr, "zoo_resgen: %s\n", e.c_str());
        return 2;
    }
    std::vector<std::string> misses = gen.check(out);
    for (const std::string& m : misses) std::fprintf(stderr, "zoo_resgen: missing: %s\n", m.c_str());
    if (!misses.empty()) return 1;
    if (!checkOnly)
        std::printf("zoo_resgen: %zu files in %s\n", gen.written().size(), out.c_str());
    return 0;
}

} // namespace zoo::resgen
