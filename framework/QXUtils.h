#pragma once
// QXUtils: the framework's static services (no instances). Each family of
// functions has its own section below and its own source file.
//
// Everything here runs on the render thread. Apart from the tap-guard table and
// the sound layer's switches, music and effect registry, nothing keeps state.
// Diagnostics go to the log at debug level under the tag "QXUtils".

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/RefContainers.h"

namespace ze {
class FiniteTimeAction;
class Node;
class Scene;
class TransitionScene;
}

class QXUtils {
public:
    QXUtils() = delete;

    // ===== Clock, random numbers and scenes (QXUtils.cpp) ============================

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

    // Replaces the running scene; when seconds is not 0, through a fade of that
    // duration.
    static void showScene(ze::Scene* scene, float seconds);
    // Replaces the running scene by the given transition scene.
    static void showScene(ze::TransitionScene* transition);

    // ===== Files, folders and dates (QXUtilsFiles.cpp) ===============================

    // Whether the engine's file utilities find the file (search paths apply).
    static bool fileExists(const std::string& path);
    // The writable folder followed by every component of subPath that ends with
    // "/"; each folder on the way is created (0755) unless it exists. A last
    // component without a trailing "/" is not appended.
    static std::string getWritableFolderPath(const std::string& subPath = std::string());
    static std::string getCachesFolderPath(const std::string& subPath = std::string());
    // Removes the file; the system call's result (0 on success).
    static int deleteFile(const std::string& path);
    // Copies the bytes of source into a new or truncated target. False with a log
    // line when the source cannot be read (the target is then left alone) or the
    // target cannot be written.
    static bool copyFile(const std::string& source, const std::string& target);
    // Up to and including the last "/"; empty when there is none.
    static std::string getFilePath(const std::string& path);
    // After the last "/"; the whole path when there is none.
    static std::string getFileName(const std::string& path);
    // The number between the last "/" and the last "." read from its leading
    // digits ("a/12.png" gives 12); -1 when the path has no "/" or the file name
    // no ".".
    static int getFileNameNo(const std::string& path);
    // Local date and time of the engine clock: "%Y%m%d%H%M%S" and "%Y%m%d".
    static std::string getSystemYMDHMS();
    static std::string getSystemYMD();

    // ===== Numbered names and file suffixes (QXUtilsFiles.cpp) =======================
    // Numbers are zero-padded to at least `digits` digits; longer numbers keep all
    // their digits.

    // prefix followed by n in decimal, zero-padded.
    static std::string stringAddInt(const std::string& prefix, int n, int digits);
    // Appends n in the same form to s.
    static void stringAddInt(std::string& s, int n, int digits);
    // prefix + padded n + suffix (".png" when suffix is null).
    static std::string createFileName(const std::string& prefix, int n, int digits, const char* suffix = nullptr);
    // prefix + padded a + "-" + padded b + ".png".
    static std::string createFileNameSuffix(const std::string& prefix, int a, int b, int digits);
    // count names: entry i is prefix + padded (first + i) + ".png", each a
    // separately allocated text of any length. Release with deleteFileList.
    // Null when count <= 0.
    static char** createFileList(const std::string& prefix, int count, int first, int digits);
    static void deleteFileList(char** list, int count);

    // When the suffix occurs after the last "/" and the path has a ".": its last
    // occurrence and everything after it up to the last "." is cut out (or up to
    // the end when that "." comes before the occurrence): "a/b_s.png" with "_s"
    // gives "a/b.png". Otherwise the path is returned unchanged.
    static std::string removeFileSuffix(const std::string& path, const std::string& suffix);
    // removeFileSuffix, then suffix + text inserted before the last "."; a path
    // without "." comes back with the suffix removed only.
    static std::string addFileSuffix(const std::string& path, const std::string& suffix, const std::string& text);
    static std::string addFileSuffix(const std::string& path, const std::string& suffix, int n);

    // ===== Strings (QXUtilsStrings.cpp) ==============================================
    // Byte strings; comparisons are exact and case-sensitive.

    // Replaces the first occurrence of pattern in s; false when there is none.
    static bool replace(std::string& s, const std::string& pattern, const std::string& replacement);
    // A copy of text with the first occurrence replaced.
    static std::string replace(const char* text, const std::string& pattern, const std::string& replacement);
    // Replaces every occurrence, left to right; text inserted by a replacement is
    // not searched again. An empty pattern changes nothing.
    static void replaceAll(std::string& s, const std::string& pattern, const std::string& replacement);
    // The first occurrence of prefix is at position 0.
    static bool startWith(const std::string& s, const std::string& prefix);
    // The first occurrence of suffix ends exactly at the end of s (so a suffix
    // that also occurs earlier does not count).
    static bool endWith(const std::string& s, const std::string& suffix);
    static bool equals(const std::string& s, const std::string& other);
    // Appends the pieces between delimiters to out: every character of
    // delimiters separates, a run of them counts as one, a leading delimiter gives
    // an empty first piece, trailing ones give no empty last piece, and an empty
    // text gives one empty piece.
    static void split(const std::string& s, const std::string& delimiters, std::vector<std::string>& out);
    // Appends the comma-separated integers of text (pieces as split gives them,
    // each read from its leading digits). An empty text appends nothing.
    static void parseIntString(const std::string& text, std::vector<int>& out);
    // Reads "{x,y}": x is the text between the first character and the first
    // comma, y the text after it up to the last character (the braces are not
    // checked). Without a comma x and y are left unchanged.
    static void parsePositionString(const std::string& s, float& x, float& y);
    static void parsePositionCString(const char* text, float& x, float& y);
    // "r|g|b", each channel taken modulo 256; black with fewer than two bars.
    static ze::Color3B parseColorString(const std::string& s);

    // ===== Point-pointer arrays (QXUtilsGeometry.cpp) ================================
    // Whoever holds the vector owns the points.

    static std::vector<ze::Vec2*>* cloneCcpArray(const std::vector<ze::Vec2*>& points);
    static void clearCcpArray(std::vector<ze::Vec2*>& points);
    // Clears the vector, then deletes it; nothing for null.
    static void releaseCcpArray(std::vector<ze::Vec2*>* points);

    // ===== Geometry (QXUtilsGeometry.cpp) ============================================
    // Angles in degrees unless the name says radians; the y axis points up.

    static float radianToDegree(float radians);
    static float degreeToRadian(float degrees);
    // With dx = a.x - b.x, dy = a.y - b.y: atan(dy / dx) when both are non-zero,
    // pi/2 when only dy is, 0 when dy is 0.
    static float twoPointRadian(const ze::Vec2& a, const ze::Vec2& b);
    // Direction of the vector from b to a in [0, 2 pi), counter-clockwise from +x;
    // equal points give pi.
    static float twoPointRadianNormal(const ze::Vec2& a, const ze::Vec2& b);
    // The same in degrees (equal points give 180).
    static float twoPointDegreeNormal(const ze::Vec2& a, const ze::Vec2& b);
    // Angle between two directions given in 0 .. 360, as 0 .. 180.
    static float subDegree(float a, float b);
    // Scales the rectangle about its centre.
    static void zoomRect(ze::Rect& rect, float factor);

    // The node's bounding box mapped through its parent's node-to-world transform
    // (the box itself without a parent); the zero rectangle for null.
    static ze::Rect calculateAABBInWorld(const ze::Node* node);
    // The smallest rectangle holding rect and the node's world box (rect for null).
    static ze::Rect combineAABBInWorld(const ze::Rect& rect, const ze::Node* node);
    // The union of the world boxes of the given nodes up to the first null (the
    // list may end with nullptr); the zero rectangle when the first node is null.
    template <class... More>
    static ze::Rect combineAABBInWorld(const ze::Node* first, More... more) {
        const ze::Node* nodes[] = {first, static_cast<const ze::Node*>(more)...};
        return combineAABBInWorldOf(nodes, sizeof...(More) + 1);
    }

    // Products of the x scales and of the y scales of the node and all its
    // ancestors, as (sx, sy). (1, 1) for null.
    static ze::Vec2 getNodeToWorldScale(const ze::Node* node);
    // Sum of the x rotations (degrees, clockwise) of the node and all its ancestors.
    static float getNodeToWorldRotation(const ze::Node* node);
    // Sets the anchor and moves the node by (new - old anchor) x content size x its
    // own scale, so an unrotated node stays where it was on screen.
    static void setNodeAnchorPoint(ze::Node* node, const ze::Vec2& anchor);

    // ===== Node search and visibility (QXUtilsGeometry.cpp) ==========================

    // The node and every ancestor are visible; true for null.
    static bool isVisibleInParent(const ze::Node* node);
    // The direct child with the tag, else a depth-first search in child order.
    static ze::Node* findChildByTag(const ze::Node* node, int tag);
    // The first direct child whose name starts with prefix, else the same search
    // inside each child in child order.
    static ze::Node* findChildByNameStartWith(const ze::Node* node, const std::string& prefix);

    // ===== Bezier path plists (QXUtilsCurves.cpp) ====================================
    // A curve plist holds "points", strings of three position texts "{x,y}" joined
    // by "|" (anchor, in-handle, out-handle), and "curves", strings of indices into
    // "points" joined by ",". A file that cannot be read or is malformed gives no
    // paths and a log line; an index that names no entry skips its entry or
    // segment with a log line.

    struct BezierPoint {
        ze::Vec2 anchor;     // the point the path passes through
        ze::Vec2 inHandle;   // the control point before the anchor
        ze::Vec2 outHandle;  // the control point after the anchor
    };
    using BezierPath = std::vector<BezierPoint>;

    // For each curve, the point entries of its indices, in order.
    static std::vector<BezierPath> preReadBezierPlist(const std::string& plist);
    // For each curve, one list of actions: a placement at its first entry's anchor,
    // then for each later index i a Bezier move of `seconds` to entry i's anchor
    // with the controls entry (i - 1)'s out-handle and entry i's in-handle (the
    // entries before it in "points", not in the curve). When closed, the curve's
    // last index is replaced by the segment from the last entry of "points" back
    // to entry 0. Play a list as a sequence.
    static std::vector<ze::RefVector<ze::FiniteTimeAction>> readBezierActionPlist(const std::string& plist,
                                                                                 float seconds, bool closed);
    // For each curve, points along it about `spacing` apart (see getPointVector),
    // ending with its last anchor; empty for a curve of one entry.
    static std::vector<std::vector<ze::Vec2>> readBezierPonitsFromPlist(const std::string& plist, int spacing,
                                                                        int samples);
    // Appends points along one cubic segment: its length is estimated over
    // `samples` steps (the last step to P3 not counted), count = length / spacing
    // truncated, and B(i / count) is appended for i = 0 .. count-1. spacing below 1
    // counts as 1, samples below 2 as 2.
    static void getPointVector(std::vector<ze::Vec2>& out, const ze::Vec2& p0, const ze::Vec2& p1,
                               const ze::Vec2& p2, const ze::Vec2& p3, int spacing, int samples);

    // ===== Sound effects and music (QXUtilsSound.cpp) ===============================
    // A thin layer over the audio engine. Two persisted mute switches,
    // "isBGMusicMute" and "isEffectMute" (integers, 1 = muted), read on first use.
    // The music plays exempt from the global volume factor, so muting it sets its
    // own volume to 0; muting effects sets the factor to 0 for every sound but the
    // music. Sound ids are the audio engine's; -1 means none.

    static bool getIsBGMusicMute();
    // Nothing when unchanged; else stores and flushes the switch and, while music
    // is playing, sets its volume to 0 or back to the music volume.
    static void setIsBGMusicMute(bool mute);
    static bool getIsEffectMute();
    // Nothing when unchanged; else stores and flushes the switch and sets the
    // factor to 0 or 1 for every sound but the music (which the audio engine
    // ignores until it is initialised).
    static void setIsEffectMute(bool mute);

    // Starts the file looping (the same file still playing or paused is left as it
    // is and its id returned); at volume 0 while the music is muted.
    static int playBackgroundMusic(const std::string& path, float volume = 1.0f);
    static void stopBackgroundMusic();
    static void pauseBackgroundMusic();
    static void resumeBackgroundMusic();
    // Remembered while muted; applied unless the music is muted.
    static void setBackgroundMusicVolume(float volume);
    static float getBackgroundMusicVolume();
    static int getBackgroundMusicId();

    // The effect registry: keys and files in order of registration; a key may occur
    // more than once and lookups take the first. Registers and preloads the file
    // when the file utilities find it; else logs and registers nothing.
    static void addEffect(const std::string& key, const std::string& path);
    // Registers under the base name: "sound/Common_get.mp3" as "Common_get".
    static void addEffect(const std::string& path);
    // The same, unless the base name is registered already.
    static void addEffectOnce(const std::string& path);
    static int getEffectIndexByKey(const std::string& key);
    // Empty for a key that is not registered.
    static std::string getEffectFileNameByKey(const std::string& key);
    // Drop files from the audio engine's cache; the registry keeps its entries.
    static void releaseEffect(const std::string& path);
    static void releaseEffectByKey(const std::string& key);
    // Uncaches every registered file and empties the registry.
    static void clearEffect();

    // Plays a registered effect (subject to the global factor); -1 for a key or
    // index that is not registered. While effects are muted the non-force variants
    // first store the factor 0, so their start is silent even when the audio
    // engine came up after the switch was set.
    static int playEffect(const std::string& key, bool loop = false, float volume = 1.0f);
    static int playEffectForce(const std::string& key, bool loop = false, float volume = 1.0f);
    static int playEffectByIndex(int index, bool loop = false, float volume = 1.0f);
    static int playEffectForceByIndex(int index, bool loop = false, float volume = 1.0f);
    static void stopEffect(int id);
    static void pauseEffect(int id);
    static void resumeEffect(int id);
    // Every sound but the music.
    static void stopAllEffect();
    static void pauseAllEffect();
    static void resumeAllEffect();
    // Every sound, the music included (the application leaves and comes back).
    static void pauseSound3x();
    static void resumeSound();
    // Initialising or playing.
    static bool isEffectPlaying(int id);
    static bool isEffectPaused(int id);
    static bool isEffectPlayingOrPaused(int id);

    // Back to the start state: switches unread, no music, empty registry. The
    // audio engine is left alone (engine restart; tests).
    static void resetSoundState();

    // ===== Screen capture flags (QXUtilsCaptureFlags.cpp) ============================
    // Process-wide: s_isCaptureScreen is true only while a screen capture renders;
    // s_isCaptureScreenFrameSize holds whether the last capture rendered at
    // frame-buffer size (else at the design size). Clipped layers read them.

    static bool s_isCaptureScreen;
    static bool s_isCaptureScreenFrameSize;

private:
    static ze::Rect combineAABBInWorldOf(const ze::Node* const* nodes, size_t count);
};
