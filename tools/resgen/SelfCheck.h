#pragma once
// The check of a written tree against its descriptions. It reads the files
// back from disk through the engine's own readers (JSON, property lists), so
// a file removed or spoilt after writing is found as well.
//
// What it checks: every document parses and has its layout; the root is a
// layer of the document's size; every looked-up name is there with a fitting
// kind (once, unless the lookup accepts the first of several); every range
// exists inside a positive duration and holds its events; every sound-key
// event is a row of the sound table; every file a document, skeleton, atlas,
// plist, font or list names exists; nested documents form no cycle (unless
// declared); atlases start with an empty line; skeletons have "root" at the
// origin and every named bone, slot, skin, animation and event; bounding boxes
// and physics polygons have 3 to 8 vertices (polygons convex and
// counter-clockwise); curve indices are consecutive.

#include <string>
#include <vector>

#include "tools/resgen/Model.h"

namespace zoo::resgen {

// One line per miss, "<file>: <what>"; empty when the tree is complete.
std::vector<std::string> checkTree(const Model& model, const std::string& outDir);

} // namespace zoo::resgen
