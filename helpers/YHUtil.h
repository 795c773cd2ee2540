#pragma once
// YHUtil: the mini-games' second set of static helpers. Random integers from
// the platform's 48-bit generator (lrand48), distances and angles between
// points, moving a framework node to another parent without losing its touch
// listeners, the test whether enough of a painted render texture was erased,
// the colour of a sprite at a point, short particle bursts, decimal text, small
// text formats, and move sequences from curve files. No state; render thread.

#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/RefContainers.h"

namespace ze {
class FiniteTimeAction;
class Node;
class RenderTexture;
class Sprite;
}

class YHUtil {
public:
    YHUtil() = default;
    ~YHUtil() = default;

    // ===== Random numbers (lrand48) ===============================================
    // Seeds the generator with the engine clock's time in seconds.
    static void randomSeed();
    // 0 .. n - 1; 0 when n is 0.
    static int getRandomInt(int n);
    // a .. b, both included; a when b < a.
    static int getRandomIntBetween(int a, int b);
    // The element at getRandomInt(size); null for an empty list.
    template <class T>
    static T* getRandomChildOfVector(const std::vector<T*>& list) {
        if (list.empty()) return nullptr;
        return list[static_cast<size_t>(getRandomInt(static_cast<int>(list.size())))];
    }
    // Removes the first occurrence, keeping the order of the rest.
    template <class T>
    static void removeChiledOfVector(std::vector<T*>& list, T* element) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (*it == element) {
                list.erase(it);
                return;
            }
        }
    }

    // ===== Geometry and text ========================================================
    static float getDistanceOfTwoPoint(const ze::Vec2& p, const ze::Vec2& q);
    // The node rotation (clockwise, degrees) that turns +x towards p as seen from
    // q: -atan2 of p - q; 0 for equal points.
    static float getDegreesOfTwoPoint(const ze::Vec2& p, const ze::Vec2& q);
    static std::string convertNumberToString(int n);
    // "{x,y}": x between the first character and the first comma, y between it
    // and the last character; no comma leaves x and y as they are.
    static void parsePositionCString(const char* text, float& x, float& y);
    static void parsePositionString(const std::string& text, float& x, float& y);
    // Appends the comma-separated integers of the text: the first comma is looked
    // for from the second character, each later one from two characters after
    // the previous comma; each piece is read from its leading digits (0 without).
    static void parseIntString(const std::string& text, std::vector<int>& out);

    // ===== Nodes and drawing =========================================================
    // Moves a framework node (or any node) under the new parent with its actions
    // and touch listeners kept: automatic listener registration is off during the move.
    static void addQXChildToAnotherParent(ze::Node* node, ze::Node* parent);
    // Whether the share of pixels whose red, green and blue are all 0 reaches the
    // threshold (alpha plays no part). False for a null or empty texture.
    static bool judgeImageClear(ze::RenderTexture* texture, float threshold);
    // The colour of the sprite, drawn with its rotation and scale centred into a
    // transparent texture of its content size, at the point (content coordinates,
    // y from the bottom). Points off the picture read its nearest edge pixel;
    // black when nothing can be drawn. One value shared by all calls.
    static const ze::Color3B& getColor3BOfSpriteAtPoint(ze::Sprite* sprite, const ze::Vec2& point);
    // A render texture child (z 1) showing the node's picture over its content,
    // the node itself made transparent. Null for an empty content size.
    static ze::RenderTexture* addRenderToNode(ze::Node* node);
    // A particle burst at z 1000, restarted and removed 1 s later.
    static void playTinyFinishParticle(ze::Node* parent, const std::string& file, const ze::Vec2& position);
    // A particle system at (half the window width, 0), z 1000, removed when finished.
    static void playGameFinishParticle(ze::Node* parent, const std::string& file);

    // One action list per curve of the curve plist: a placement at the first
    // index's anchor, then a Bezier move of `seconds` to each later index i with
    // the controls point (i - 1)'s out-handle and point i's in-handle. With
    // moveToStart every point is shifted so the first one lies on start. Indices
    // naming no usable point are skipped with a log line; the flag is not used.
    static std::vector<ze::RefVector<ze::FiniteTimeAction>> readBezierActionPlist(const std::string& file,
                                                                                 float seconds,
                                                                                 const ze::Vec2& start, bool flag,
                                                                                 bool moveToStart);
};
