#pragma once
// QXUtils: the framework's static services (no instances). Each family of
// functions has its own section below and its own source file.
//
// Everything here runs on the render thread. Apart from the tap-guard table, the
// sound layer's switches, music and effect registry, the platform bridge and
// services' state and the last screenshot, nothing keeps state.
// Diagnostics go to the log at debug level under the tag "QXUtils".

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/base/RefContainers.h"

namespace ze {
class FiniteTimeAction;
class Image;
class Node;
class ParticleSystem;
class RenderTexture;
class Scene;
class Texture2D;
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
    // Angles in degrees unless the name says radians; the y axis points up. A
    // node's parent and ancestors here include the owner of a protected node
    // (ze::Node::getParentOrOwner), so a protected node's subtree is placed, scaled
    // and hidden with its owner.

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

    // The node and every ancestor, owners of protected nodes included, are
    // visible; true for null.
    static bool isVisibleInParent(const ze::Node* node);
    // The direct child with the tag, else a depth-first search in child order.
    static ze::Node* findChildByTag(const ze::Node* node, int tag);
    // The first direct child whose name starts with prefix, else the same search
    // inside each child in child order.
    static ze::Node* findChildByNameStartWith(const ze::Node* node, const std::string& prefix);

    // ===== Particles (QXUtilsGeometry.cpp) ===========================================

    // A particle system from the plist, removing itself when finished if
    // autoRemove is set, at the centre of the parent's content rectangle when
    // centred (a framework node's content rectangle in node space, else half the
    // content size), else at position; with the scale and rotation, added to the
    // parent at z under the plist path as its name. Null with a log line when the
    // parent is null or the plist gives no particle system.
    static ze::ParticleSystem* playParticle(const std::string& plist, ze::Node* parent, int z, bool autoRemove,
                                            bool centred, const ze::Vec2& position, float scale, float rotation);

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

    // Every write of a switch goes to the activity record as "store KEY=VALUE".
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
    // is and its id returned); at volume 0 while the music is muted. A start goes to
    // the activity record as "music" with recordAs, or the path when it is empty.
    static int playBackgroundMusic(const std::string& path, float volume = 1.0f,
                                   const std::string& recordAs = std::string());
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
    // That key: the text after the last "/" up to the last "." after it.
    static std::string getEffectKeyOfFile(const std::string& path);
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
    // engine came up after the switch was set. A sound that starts goes to the
    // activity record as "sound" with the registry key, or with recordAs when it is
    // given (a caller that plays by keys of its own, such as a sound table's).
    static int playEffect(const std::string& key, bool loop = false, float volume = 1.0f,
                          const std::string& recordAs = std::string());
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

    // ===== Platform bridge (QXUtilsBridge.cpp) =======================================
    // Services the engine does not offer (adverts, rating prompts, message boxes,
    // mail and sharing, the photo album, voice recording, device queries) are
    // integer actions sent to the platform side with one argument string. On the
    // phone the platform side is the Java class "qx/utils/QXUtils"; elsewhere it is
    // whatever PlatformSide object was installed. The platform side answers either
    // at once, as a string, or later through the native answer entry
    // (framework/QXUtilsJni.h), which hands the answer to the single pending
    // answer callback one scheduler tick later.
    //
    // Bridge state is touched on the render thread only, without locks.

    enum PlatformAction {
        ACTION_OPEN_URL = 1,
        ACTION_SEND_EMAIL = 2,
        ACTION_SHOW_MESSAGE_YES_NO = 3,
        ACTION_GET_PHOTO_ALBUM_FOLDER = 5,
        ACTION_SHOW_MESSAGE = 7,
        ACTION_FACEBOOK_UPLOAD_PHOTO = 8,
        ACTION_SHOW_ADS = 12,
        ACTION_HIDE_ADS = 13,
        ACTION_SPLASH_DONE = 14,
        ACTION_SYSTEM_KEY = 16,
        ACTION_ADD_TO_PHOTO_ALBUM = 17,
        ACTION_GET_APP_VERSION = 18,
        ACTION_SHOW_MORE_GAME_BUTTON = 19,
        ACTION_HIDE_MORE_GAME_BUTTON = 20,
        ACTION_UPDATE_MORE_GAME_DATA = 21,
        ACTION_CHECK_RATING_ON_STARTUP = 22,
        ACTION_PROMPT_FOR_RATING = 23,
        ACTION_SET_MORE_GAME_FOLDER = 24,
        ACTION_SHOW_MORE_GAME_DIALOG = 25,
        ACTION_SHOW_MESSAGE_3_BUTTON = 27,
        ACTION_GET_FOLDER_FILES = 28,
        ACTION_SHOW_AWARD_DIALOG = 29,
        ACTION_SHOW_AR_CAMERA = 30,
        ACTION_SHOW_CHARTBOOST = 31,
        ACTION_BACK_PRESSED = 32,
        ACTION_GET_DEVICE_TYPE = 33,
        ACTION_IS_ADS_VISIBLE = 36,
        ACTION_GET_TEMPORARY_FOLDER = 40,
        ACTION_PREPARE_ADS_FULL_SCREEN = 41,
        ACTION_SHOW_ADS_FULL_SCREEN = 42,
        ACTION_UMENG_EVENT = 43,
        ACTION_TALKING_START_RECORD = 45,
        ACTION_TALKING_STOP_RECORD = 46,
        ACTION_TALKING_START_PLAY_LAST = 47,
        ACTION_TALKING_STOP_PLAYING = 48,
        ACTION_CLEAR_ALL_LOCAL_NOTIFICATIONS = 49,
        ACTION_ADD_LOCAL_NOTIFICATION = 50,
        ACTION_DISPATCH_EVENT = 56,
        ACTION_IS_ADS_REALLY_VISIBLE = 57,
        ACTION_SHOW_FOR_PARENT_DIALOG = 63,
        ACTION_IS_NETWORK_AVAILABLE = 64,
        ACTION_RESTORE_VOLUME = 76,
        ACTION_GET_PLATFORM_STORE_NAME = 78,
        ACTION_IS_MORE_GAME_ENABLED = 79,
        ACTION_GET_ADS_SIZE = 102,
    };
    // The one result code with a meaning of its own: purge unused textures.
    enum PlatformResult { RESULT_MEMORY_WARNING = 15 };

    // Receives an answer: (result code, data text).
    using ActionCallback = std::function<void(int result, const std::string& data)>;

    // The platform side's three static methods of "qx/utils/QXUtils". The object
    // is installed at start and not owned; calls come on the render thread.
    class PlatformSide {
    public:
        virtual ~PlatformSide() = default;
        // cpp_actionvoid "(ILjava/lang/String;)V".
        virtual void actionVoid(int action, const std::string& argument) = 0;
        // cpp_actionvoid_callback "(IILjava/lang/String;)V"; an answer may follow
        // through the native answer entry.
        virtual void actionVoidCallback(int action, int tag, const std::string& argument) = 0;
        // cpp_action_retstring "(ILjava/lang/String;)Ljava/lang/String;". False
        // stands for a null answer.
        virtual bool actionRetString(int action, const std::string& argument, std::string& answer) = 0;
    };
    // Null uninstalls: calls are then logged as not found and send nothing.
    static void setPlatformSide(PlatformSide* side);
    static PlatformSide* getPlatformSide();

    // Sends an action that expects no answer.
    static void callaction_void(int action, const std::string& argument);
    // Makes a copy of callback the pending answer callback (an empty one leaves
    // none), then sends the action with the tag. The callback stays pending after
    // it has been called, until the next request replaces it or it is cleared.
    // owner, when given, marks whose callback it is (see clearActionCallback).
    static void callaction_void_callback(int action, int tag, const std::string& argument,
                                         const ActionCallback& callback, const void* owner = nullptr);
    // Sends the action and answers the platform side's string; a null argument is
    // sent as "", and a null answer or a missing platform side gives "".
    static std::string callaction_retstr(int action, const char* argument);
    static std::string callaction_retstr(int action, const std::string& argument);

    // Drops the pending answer callback.
    static void clearActionCallback();
    // Drops it only while it is still the one requested with this owner; answers
    // whether it did. A scene calls it with itself when it leaves.
    static bool clearActionCallback(const void* owner);
    static bool hasActionCallback();

    // Pre-handles the stored answer: the volume restore (action 76) is consumed
    // here, so true; any other answer is left for the callback, so false.
    static bool handleActionCallback();

    // Runs fn once after delay seconds (the bridge's timer is the target).
    static void delayExecute(float delay, const std::function<void(float)>& fn);

    // ===== Platform services (QXUtilsServices.cpp) ===================================
    // One wrapper per action: each builds its argument string ("|" or "," between
    // fields, flags "1" / "0", "%d" and "%f" numbers; a null text is sent empty)
    // and reads the answer. Design units become platform pixels through the view's
    // scale and viewport.

    // 0 adds the viewport origin once, 1 not at all, 2 twice.
    using QXAlignment = int;
    // Where an interstitial is offered: 0 the screenshot preview closed, 1 start-up
    // and the play button, 2 back from the background, 3 entering the zoo map.
    using QXChartboostLocation = int;

    // Once per launch: marks the bridge started and moves the first-run flags on
    // ("isFirstRunAfterInstall2" goes false at the first start,
    // "isFirstRunAfterInstall" at the second).
    static void start();
    // True through the whole first run after installation.
    static bool isFirstRunAfterInstall();
    // Every return from the background; nothing to do here.
    static void onAppResume(bool awayLongEnough);

    // x * scale x + viewport origin x times 0, 1 or 2 (by alignment), truncated.
    static int design2RuntimeX(int x, QXAlignment alignment);
    static int design2RuntimeY(int y, QXAlignment alignment);
    static int design2RuntimeW(int w);
    static int design2RuntimeH(int h);
    static float runtime2DesignW(int pixels);
    static float runtime2DesignH(int pixels);

    // The banner: negative x / y and zero sizes pass unconverted (they carry the
    // platform side's meanings). Ends the program when called before start().
    static void showAds(const std::string& unitId, char type, int x, int y, int width, int height,
                        QXAlignment alignment, const ze::Vec2& offset);
    static void hideAds();
    // The design y of the last showAds (-1 before any).
    static int getAdsLastPosY();
    static bool isAdsVisible();
    static bool isAdsReallyVisible();
    // The banner size in design units; 0 x 0 for an answer without a comma or
    // with a number that is not finite or does not fit an int.
    static ze::Size getAdsSize(char type);
    // While set, no banner, no full-screen advert and no interstitial is asked for.
    static void setAdsDisabled(bool disabled);
    static bool isAdsDisabled();

    // Interstitials.
    static void prepareAdsFullScreen(const std::string& unitId);
    static void showAdsFullScreen();
    static void showChartboost(QXChartboostLocation location);
    // Counts calls; asks for one on every n-th, or at once when a force flag is
    // set, and then starts counting again.
    static void showChartboost(int everyNth, bool force, bool forceAgain, QXChartboostLocation location);
    static void showChartboostOnAppStartup(bool skip, bool force, bool forceAgain, int everyNth);
    static void showChartboostOnAppResume(bool force, bool forceAgain, int everyNth);
    // Never on the very first use after installation; afterwards at most once a
    // run, and not within 3 s of the previous accepted tap.
    static void showChartboostOnPlayButton(bool ignored, bool force, bool forceAgain, int everyNth);

    // More games, rating, links, dialogs, analytics.
    static void updateMoreGameData(const std::string& first, bool flag, const std::string& second);
    static void showMoreGameButton(int x, int y, int width, int height, const std::string& first,
                                   const std::string& second, QXAlignment alignment, char type);
    static void hideMoreGameButton();
    static void setMoreGameFolder(const std::string& folder);
    static void showMoreGameDialog(const std::string& first, const std::string& second);
    static bool isMoreGameEnabled();
    static void checkRatingOnStartup(const char* first, const std::string& prompt, const std::string& storeLink,
                                     bool flag);
    static void promptForRating(const char* first, const std::string& prompt, const std::string& storeLink,
                                bool flag);
    static void openURL(const std::string& link);
    // The link, or the maker's page when null.
    static void openPebbleTales(const char* link = nullptr);
    static void showForParentDialog(const std::string& first, const std::string& second);
    static void showAwardDialog(const std::string& first, const std::string& second);
    // The event name, then "," and each further text up to the first null.
    template <class... Texts>
    static void umengEvent(const char* name, Texts... texts) {
        const char* more[] = {static_cast<const char*>(texts)..., nullptr};
        umengEventOf(name, more);
    }
    static void umengEvent0(const char* name);
    static void umengEvent1(const char* name, const char* text);

    // Message boxes; answers, where any, go to the callback.
    // Clears the pending answer callback.
    static void showMessage(const std::string& text);
    static void showMessage(const char* title, const std::string& text);
    static void showMessageYesNo(const std::string& text, int tag, const ActionCallback& callback,
                                 const void* owner = nullptr);
    static void showMessageYesNo(const char* title, const std::string& text, int tag, const ActionCallback& callback,
                                 const void* owner = nullptr);
    static void showMessage3Button(const std::string& text, int tag, const ActionCallback& callback,
                                   const void* owner = nullptr);
    static void showMessage3Button(const char* title, const std::string& text, const std::string& firstButton,
                                   const char* secondButton, const char* thirdButton, int tag,
                                   const ActionCallback& callback, const void* owner = nullptr);

    // Mail, sharing, camera.
    static void sendEMail(const char* to, const char* subject, const char* body, const char* attachmentPath);
    static void facebookUploadPhoto(const std::string& picturePath, const char* text = nullptr,
                                    const char* identifier = nullptr);
    static void sharePhoto(const std::string& picturePath, const char* text = nullptr,
                           const char* identifier = nullptr);
    static void showARCamera(int tag, const std::string& text, bool flag1, bool flag2, bool flag3, bool flag4,
                             const ActionCallback& callback, bool flag5, const char* data,
                             const void* owner = nullptr);
    static void selectPhotoFromDeviceAlbum(int tag, const ActionCallback& callback, bool flag,
                                           const void* owner = nullptr);
    static void selectPhotoFromDeviceCamera(int tag, const ActionCallback& callback, bool flag,
                                            const void* owner = nullptr);

    // Device and platform queries. The device type and the store name are kept
    // once the platform side gave a non-empty answer.
    static std::string getDeviceType();
    static bool isIPhone5();
    static bool isSmallScreen();
    static bool isLowPerformanceDevice();
    static bool isIosLowPerformanceDevice();
    static bool isIosLowPerformanceDeviceIPad2();
    static bool isIosLowPerformanceDeviceIPad2Mini1();
    static int getDeviceOSVersion();
    static bool isIosRetina();
    static bool isNetworkAvailable();
    static std::string getPlatformStoreName();
    // True when the platform side handled the back key.
    static bool backPressed();
    // File names are appended to it directly.
    static std::string getTemporaryFolderPath();

    // Appends folder + "/" + name for the folder's files whose names end with the
    // suffix: folders inside "/data/data/" are read here, others listed by the
    // platform side. Order 1 sorts the whole list, 2 reverses it.
    static void getFolderFiles(const std::string& folder, std::vector<std::string>& out, const std::string& suffix,
                               int order);

    // Voice recording and playback; the playback callback receives "started" and
    // "stoped".
    static void talkingStartRecord(float a, float b, float pitchFactor, bool flag, float d, int tag,
                                   const ActionCallback& callback, const void* owner = nullptr);
    static void talkingStopRecord();
    static void talkingStartPlayLast(float value, int tag, const ActionCallback& callback,
                                     const void* owner = nullptr);
    static void talkingStopPlaying(bool flag);

    // Local notifications.
    static void addLocalNotification(const std::string& text, float seconds, bool flag, const char* extra);
    static void clearAllLocalNotifications();

    // Back to the start state: bridge and services, caches and counters, and
    // the tap guards (a new launch in the same process, whose clock may start
    // before the last accepted taps; engine restart; tests). The installed
    // platform side stays.
    static void resetPlatformState();

    // ===== Screenshots and the photo album (QXUtilsScreens.cpp) ======================
    // One last screenshot: an image (kept with a texture cached under "_K_QX_SC")
    // or an image file. Each capture or load replaces it.

    // Draws the node once into a new render texture over the rectangle of design
    // space (the visible area when its width is 0), at frame-buffer size when
    // frameSize is set; the node's scale, position and anchor are restored after.
    static ze::Texture2D* captureScreen(ze::Node* node, const ze::Rect& rect, bool frameSize);
    static ze::Texture2D* captureScreen(ze::Node* node, bool frameSize);
    static ze::Texture2D* captureScreenFromRender(ze::RenderTexture* renderTexture);
    static ze::Texture2D* captureScreenFromFile(const std::string& path);
    static ze::Image* getLastScreenShotImage();
    static ze::Texture2D* getLastScreenShotTexture();
    static void releaseLastScreenShot();
    // Writes the last screenshot (jpg: without alpha; unblend: straight alpha,
    // the stored image itself is left as it is). False when there is none or the
    // file could not be written.
    static bool saveLastScreenShot(const std::string& path, bool jpg, bool unblendAlpha);
    // Into the temporary folder as "screenshot.jpg" / ".png"; the path, or empty
    // when nothing was written.
    static std::string saveLastScreenShot(bool jpg, bool unblendAlpha);
    // Into the album folder the platform side names, as prefix + local time
    // ("%Y%m%d%H%M%S") + extension, "_2", "_3", ... added before the extension
    // when the name is taken; the prefix cannot lead out of the folder. Only when
    // the picture was written is the platform side told to add it to the album
    // and the success message shown. Answers whether it was written.
    static bool saveLastScreenShotToSystemAlbum(const char* prefix, bool jpg, bool unblendAlpha);

private:
    static void umengEventOf(const char* name, const char* const* more);
    // The services' caches, counters and flags (resetPlatformState).
    static void resetServiceState();
    // Forgets every key of the tap guard (resetPlatformState).
    static void resetClickGuards();
    static ze::Rect combineAABBInWorldOf(const ze::Node* const* nodes, size_t count);
};

// ===== The bridge's timer (QXUtilsBridge.cpp) ===========================================
// A scheduler target with no state of its own: it delivers platform answers one
// scheduler tick after they arrive and runs the bridge's delayed functions. One
// instance, made on first need and kept for the whole run.
class QXUtilsTimer : public ze::Ref {
public:
    static QXUtilsTimer* getInstance();
    // Delivery on the next scheduler tick: one pending delivery at a time.
    void start();
    // Hands the stored answer to the pending callback, which stays set.
    void onTimer(float elapsed);
    // Runs fn once after delay seconds under the key "_utilsTimer" + a counter.
    void execute(float delay, const std::function<void(float)>& fn);
    static void delayExecute(float delay, const std::function<void(float)>& fn);

private:
    QXUtilsTimer() = default;
};

// ===== Pixel tools (QXUtilsPixels.cpp) ==================================================
// Work on an image's RGBA pixels in memory, pixel (x, y) at byte (x + y * width)
// * 4. Positions are not checked against the image unless stated. Colour
// distance is the sum of the four channels' absolute differences; a pixel
// matches a list of border colours with tolerance t when its distance to one of
// them is at most t.
class QXGraphics {
public:
    QXGraphics() = delete;

    static void getPointColor(const ze::Image* image, int x, int y, ze::Color4B& out);
    static void getImagePointColor(const ze::Image* image, int x, int y, ze::Color4B& out);
    static ze::Color4B getImagePointColor(const ze::Image* image, int x, int y);
    static void setPointColor(ze::Image* image, int x, int y, const ze::Color4B& colour);
    static void setImagePointColor(ze::Image* image, int x, int y, const ze::Color4B& colour);

    // An empty list never matches.
    static bool ccc4BEqual(const ze::Color4B& colour, const std::vector<ze::Color4B>& borders, int tolerance);

    // Premultiplies in place: each colour channel becomes channel * (alpha / 255),
    // truncated; alpha stays.
    static void blendAlpha(ze::Image* image);
    // Back to straight alpha in place: channel / (alpha / 255), truncated and
    // kept at most 255; fully transparent pixels stay as they are.
    static void unblendAlpha(ze::Image* image);

    // Paints one row's run from the seed (truncated to whole pixels) up to the
    // first border pixel, leftwards from the pixel left of the seed or rightwards
    // from the seed itself; the first and last columns are never painted. A seed
    // outside the image paints nothing. Answers the number of pixels painted.
    static int fillLine(ze::Image* image, const ze::Vec2& seed, const ze::Color4B& fill,
                        const std::vector<ze::Color4B>& borders, bool leftwards, int tolerance);
    // For a row strictly inside the image: pushes one seed per run of pixels
    // between leftX and rightX that are neither the fill colour nor a border.
    static void searchNewSeed(ze::Image* image, std::vector<ze::Vec2>& seeds, int leftX, int rightX, int y,
                              const ze::Color4B& fill, const std::vector<ze::Color4B>& borders, int tolerance);
    // Scan-line flood fill from the seed (clamped into the image), bounded by the
    // border colours.
    static void fillColor(ze::Image* image, const ze::Vec2& seed, const ze::Color4B& fill,
                          const std::vector<ze::Color4B>& borders, int tolerance);
    static void fillColor(ze::Image* image, const ze::Vec2& seed, const ze::Color4B& fill,
                          const ze::Color4B& border, int tolerance);
};
