#pragma once
// QXUtils: the framework's static services (no instances). Each family of
// functions has its own section below and its own source file.
//
// Everything here runs on the render thread.

#include <cstdint>
#include <string>

#include "engine/base/Math.h"

namespace ze {
class Node;
}

class QXUtils {
public:
    QXUtils() = delete;

    // ===== Clock and random numbers (QXUtils.cpp) ===================================

    // The framework clock: milliseconds of the engine clock, rounded down.
    static int64_t millisecond();
    // Seeds the process's random generator with the current time in seconds.
    static void randomize();
    // A random integer in 0 .. n-1 (a 31-bit generator value modulo n); 0 when n is 0.
    static int randomInt(int n);

    // Per-key tap guard. The first tap under a key is accepted; a later one only
    // when more than intervalMs milliseconds have passed since the last accepted
    // one. A refused tap does not extend the wait. The table lives for the run.
    static bool canClick(const std::string& key, long intervalMs);

    // ===== Numbered names and file suffixes (QXUtilsFiles.cpp) =======================

    // prefix followed by n in decimal, zero-padded to at least `digits` digits
    // (longer numbers keep all their digits).
    static std::string stringAddInt(const std::string& prefix, int n, int digits);
    // Appends n in the same form to s.
    static void stringAddInt(std::string& s, int n, int digits);

    // When the suffix occurs after the last "/" and the path has a ".": its last
    // occurrence and everything after it up to the last "." is cut out (or up to
    // the end when that "." comes before the occurrence): "a/b_s.png" with "_s"
    // gives "a/b.png". Otherwise the path is returned unchanged.
    static std::string removeFileSuffix(const std::string& path, const std::string& suffix);
    // removeFileSuffix, then suffix + text inserted before the last "."; a path
    // without "." comes back with the suffix removed only.
    static std::string addFileSuffix(const std::string& path, const std::string& suffix, const std::string& text);
    static std::string addFileSuffix(const std::string& path, const std::string& suffix, int n);

    // ===== Geometry of nodes (QXUtilsGeometry.cpp) ===================================

    // Products of the x scales and of the y scales of the node and all its
    // ancestors, as (sx, sy). (1, 1) for null.
    static ze::Vec2 getNodeToWorldScale(const ze::Node* node);
    // Sum of the x rotations (degrees, clockwise) of the node and all its ancestors.
    static float getNodeToWorldRotation(const ze::Node* node);
};
