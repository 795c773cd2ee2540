#pragma once
// Reading description files into the model, and the resolve step that turns
// what documents name (images, skeletons, particles, tile maps) into entries of
// their own and lays out the generated timelines.
//
// A description file is JSON (comments and trailing commas allowed) whose
// top-level members are all optional:
//   "documents", "images", "skeletons", "particles", "fonts", "bitmapFonts",
//   "curves", "shapes", "tileMaps", "sheets", "sounds", "files", "about".
// tools/resgen/README.md describes each of them.

#include <string>
#include <vector>

#include "tools/resgen/Model.h"

namespace zoo::resgen {

class DescriptionLoader {
public:
    explicit DescriptionLoader(Model& model) : model_(model) {}

    // Every "*.json" of the folder and its sub-folders, in path order.
    bool loadFolder(const std::string& folder);
    bool loadFile(const std::string& path);
    // `source` names the text in messages.
    bool loadText(const std::string& text, const std::string& source);

    // Run once after loading: default image and skeleton paths of document
    // nodes, automatic skeletons, particles and tile maps, the images every
    // entry names, action tags and generated ranges.
    bool resolve();

    const std::vector<std::string>& errors() const { return errors_; }

private:
    void error(const std::string& where, const std::string& message);

    // An object that names its file in "path" and, when list is given, holds
    // that member too; the described item takes the path, and where it was described.
    template <class Spec>
    bool readPathObject(const rapidjson::Value& v, const std::string& where, const char* list,
                        const std::string& message, Spec& spec);
    bool readDocument(const rapidjson::Value& v, const std::string& where);
    bool readSkeleton(const rapidjson::Value& v, const std::string& where);
    bool readSkeletonLine(const std::string& line, const std::string& where, SkeletonSpec& out);
    bool readParticle(const rapidjson::Value& v, const std::string& where);
    bool readCurve(const rapidjson::Value& v, const std::string& where);
    bool readShapes(const rapidjson::Value& v, const std::string& where);
    bool readSheet(const rapidjson::Value& v, const std::string& where);
    bool readSounds(const rapidjson::Value& v, const std::string& where);
    bool readLines(const rapidjson::Value& v, const std::string& where, std::vector<std::string>& lines);

    bool resolveDocument(DocumentSpec& doc);
    bool resolveNode(DocumentSpec& doc, NodeSpec& node, bool sheetMode);

public:
    // Adds or merges an image entry; false (with a message) on a conflict.
    bool addImage(const std::string& path, const Options& opts, bool sized, double w, double h,
                  const std::string& origin);

private:
    Model& model_;
    std::vector<std::string> errors_;
};

// The layout-2 type name of a notation kind; empty for an unknown kind.
std::string ctypeOfKind(const std::string& kind);
// Whether a node of that type satisfies a lookup of that notation kind.
bool lookupAccepts(const std::string& lookupKind, const std::string& ctype);

} // namespace zoo::resgen
