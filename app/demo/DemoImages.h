#pragma once
// Pictures for the demo pages. The demo ships no image files: each picture is
// written as a PNG into the writable folder (under "demo/") the first time a
// run asks for it, and found there afterwards.

#include <string>

#include "engine/base/Math.h"

namespace zoo::demo {

// One colour all over. Each answers the file's full path, or empty (with a log
// line) when the picture cannot be written.
std::string solidImage(int width, int height, const ze::Color4B& color);
// A checkerboard of 16-point squares inside a bright 6-point frame, so that
// rotation and scale show.
std::string checkerImage(int size);

} // namespace zoo::demo
