#pragma once
// The writers: each turns entries of the model into files under the output
// folder. They answer false and append messages on failure.

#include <string>
#include <vector>

#include "tools/resgen/Model.h"

namespace zoo::resgen {

struct WriteContext {
    const Model& model;
    std::string outDir;                    // no trailing slash
    std::vector<std::string> errors;
    std::vector<std::string> written;      // paths relative to outDir

    std::string full(const std::string& rel) const { return outDir + "/" + rel; }
    bool writeText(const std::string& rel, const std::string& bytes);
    void fail(const std::string& origin, const std::string& message) { errors.push_back(origin + ": " + message); }
};

// A number as written into documents: at most two decimals, and nudged by a
// thousandth where the readers' truncation in single precision would lose a
// hundredth (0.29 reads back as 0.29, not 0.28).
double documentNumber(double v);

bool writeDocument(WriteContext& ctx, const DocumentSpec& doc);
bool writeSkeleton(WriteContext& ctx, const SkeletonSpec& skel);
bool writeParticle(WriteContext& ctx, const ParticleSpec& p);
bool writeCurve(WriteContext& ctx, const CurveSpec& c);
bool writeShapes(WriteContext& ctx, const ShapeFileSpec& s);
bool writeSheet(WriteContext& ctx, const SheetSpec& s);
bool writeTileMap(WriteContext& ctx, const TileMapSpec& t);
bool writeTrueTypeFont(WriteContext& ctx, const TrueTypeSpec& f);
bool writeBitmapFont(WriteContext& ctx, const BitmapFontSpec& f);
bool writeImages(WriteContext& ctx);
// All sound files of the table, encoded on `threads` threads.
bool writeSounds(WriteContext& ctx, int threads);

// The frequency of the index-th of count sound files (distinct for every file).
double toneFrequency(size_t index, size_t count);

} // namespace zoo::resgen
