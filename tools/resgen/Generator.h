#pragma once
// The placeholder resource generator: reads declarative description files and
// writes a complete resource tree (scene documents, images, skeletons,
// particles, fonts, curves, physics shapes, sprite sheets, tile maps and the
// sound files of the sound table), then checks the tree.
//
//   zoo::resgen::Generator gen;
//   if (!gen.loadSoundTable("shell/core/sound-table.txt") || !gen.load({"tools/resgen/descriptions"}) ||
//       !gen.write("build/resources"))
//       report(gen.errors());
//   for (const std::string& miss : gen.check("build/resources")) ...
//
// The output folder keeps a list of what was written (".resgen-files"); the
// next run removes listed files it no longer writes, and nothing else.

#include <string>
#include <vector>

#include "tools/resgen/Model.h"

namespace zoo::resgen {

struct WriteOptions {
    bool sounds = true;     // false: no sound files (the check then reports them)
    int threads = 0;        // sound encoders; 0: the number of cores
};

class Generator {
public:
    // Folders (every "*.json" inside, recursively, in path order) or single files.
    bool load(const std::vector<std::string>& inputs);
    // One description held in memory; `source` names it in messages.
    bool loadText(const std::string& text, const std::string& source);
    // The game's sound table file (SoundTableReader.h): its rows are the sound
    // files to write and the keys that document events may name.
    bool loadSoundTable(const std::string& path);
    bool loadSoundTableText(const std::string& text, const std::string& source);

    // Writes the tree (resolving the descriptions first). False with messages in
    // errors() when a description is inconsistent or a file cannot be written.
    bool write(const std::string& outDir, const WriteOptions& options = WriteOptions());

    // The self-check of the tree in outDir; one line per miss.
    std::vector<std::string> check(const std::string& outDir);

    const Model& model() const { return model_; }
    const std::vector<std::string>& errors() const { return errors_; }
    // Relative paths of the files the last write made.
    const std::vector<std::string>& written() const { return written_; }

private:
    bool resolve();

    Model model_;
    bool resolved_ = false;
    std::vector<std::string> errors_;
    std::vector<std::string> written_;
};

// The command line program: "zoo_resgen [--no-sounds] [--jobs N] [--check-only]
// [--sound-table FILE] --out DIR DESCRIPTIONS...". Answers the process exit code: 0 when the tree
// was written and is complete, 1 when the check found misses (one line each on
// `err`), 2 for a usage or description error.
int runCommandLine(int argc, char** argv);

} // namespace zoo::resgen
