#pragma once
// Shared pieces of the fuzz targets: a quiet log, a private scratch folder for
// readers that take file names, page images the inputs may name, and the
// engine started once per process for readers that make textures or nodes.
//
// Every target defines LLVMFuzzerTestOneInput; the same source links either
// with libFuzzer (ZOO_FUZZ builds) or with the corpus replay runner.

#include <cstddef>
#include <cstdint>
#include <string>

namespace zf {

// Drops log lines (the readers log every refused input) unless ZOO_FUZZ_LOG is
// set in the environment. Idempotent.
void quietLog();

// The process's scratch folder (on /dev/shm when it exists), ending with "/".
// Holds small PNG images named as the seed inputs name their pages and tile
// sets: "page.png", "digits.png", "tiny.png", "tiny_tiles.png", "gap.png",
// "gap2.png", "sk1.png" .. "sk4.png", "burst.png", "stream.png".
const std::string& scratch();

// Writes bytes to scratch() + name and answers the absolute path.
std::string writeScratch(const std::string& name, const uint8_t* data, size_t size);

// Starts the engine once (headless drawing, the scratch folder as the only
// search root and as the writable folder). Marks the calling thread as the
// render thread.
void startEngine();

// Clears the frame's autorelease pool and pending render-thread tasks.
void endFrame();

} // namespace zf

namespace ze {
class Node;
}

namespace zf {

// Adds the node to the running scene (startEngine() first), steps and draws
// that many frames, removes it again and ends the frame.
void showFrames(ze::Node* node, int frames);

} // namespace zf
