#pragma once
// The desktop's platform side: what the phone's Java class "qx/utils/QXUtils"
// does for the library's actions, played on this machine.
//
// Installed as the bridge's platform side, it records every call (kind, action,
// tag, argument) and reports it to the activity record under "platform"; answers
// string calls from a table that tests and the host may change; keeps a
// temporary folder and a photo album inside the data folder and really writes
// and copies the pictures; plays the voice clip's part ("started", then
// "stoped" after the recorded clip's length, cancelled by the stop action);
// answers message boxes from a script of answers; and injects answers and the
// platform's own actions through the library's native answer entry on the
// render thread.
//
// Render thread, except inject() and the injections built on it (any thread).

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/QXUtils.h"
#include "framework/QXUtilsJni.h"

namespace zoo::platform {

struct PlatformCall {
    enum class Kind { Void, Callback, String };
    Kind kind = Kind::Void;
    int action = 0;
    int tag = 0;           // callback calls only
    std::string argument;
    std::string answer;    // string calls only

    bool operator==(const PlatformCall& other) const {
        return kind == other.kind && action == other.action && tag == other.tag && argument == other.argument &&
               answer == other.answer;
    }
};

// "void", "callback" or "string".
const char* kindName(PlatformCall::Kind kind);
// One line for the activity record: `void 12 "5,-2,-2,0,0,id,0,0"`,
// `callback 3 tag 7 "Title|Text"`, `string 33 "" -> "Desktop"`.
std::string describeCall(const PlatformCall& call);

class DesktopPlatform : public QXUtils::PlatformSide {
public:
    // dataFolder: where the temporary folder ("tmp/") and the album ("album")
    // live; empty for the engine's writable folder at the time of use.
    explicit DesktopPlatform(std::string dataFolder = std::string());
    ~DesktopPlatform() override;
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    // Becomes the bridge's platform side; the destructor uninstalls it.
    void install();
    void uninstall();

    // --- String answers -------------------------------------------------------------------
    // By action: device type (33) "Desktop", version (18) "1.0", banner size
    // (102) "{320,50}", store name (78) "Desktop", more games (79) "1", network
    // (64) "Y", back key (32) "0". The banner visibility (36, 57) answers "Y"
    // while a banner is shown (12 since the last 13) unless set here. The folders
    // (5, 40) and the folder listing (28) come from the file system unless set
    // here. Any other action answers "".
    void setAnswer(int action, const std::string& answer);
    // Back to the built-in answer.
    void resetAnswer(int action);
    // The platform side answers null (the library reads "").
    void setNullAnswer(int action);

    std::string dataFolder() const;
    // Ends with "/".
    std::string temporaryFolder() const;
    // Without a trailing "/"; the library appends "/" and the file name.
    std::string albumFolder() const;
    // Pictures added to the album (action 17), as paths inside the album folder.
    const std::vector<std::string>& albumPictures() const { return album_; }
    // Mail attachments and shared pictures copied into dataFolder() + "outbox/".
    const std::vector<std::string>& outbox() const { return outbox_; }
    bool isBannerShown() const { return bannerShown_; }

    // --- Message boxes --------------------------------------------------------------------
    // The next message box that expects an answer (yes/no 3, three buttons 27,
    // camera and photo pickers 30) is answered with this, one scripted answer
    // per box in order. A box with no scripted answer stays unanswered.
    void scriptAnswer(int result, const std::string& data);
    size_t scriptedAnswersLeft() const { return script_.size(); }

    // --- Voice ----------------------------------------------------------------------------
    // A recording lasts from action 45 to action 46 on the engine clock; playback
    // (47) answers "started" at once and "stoped" after that length. Before any
    // recording the clip lasts this long (seconds).
    void setDefaultClipSeconds(double seconds) { defaultClipSeconds_ = seconds; }
    double clipSeconds() const;
    bool isPlaying() const;

    // --- Answers and the platform's own actions ---------------------------------------------
    // Any thread: calls the native answer entry with (result, data, action) on the
    // render thread at its next task run, and reports it as activity there.
    static void inject(int result, int action, const std::string& data);
    // Render thread: the same at once.
    static void injectNow(int result, int action, const std::string& data);
    // Result 15: the library purges unused textures.
    static void memoryWarning();
    // Action 56: the custom event `name` with `value`.
    static void dispatchEvent(const std::string& name, const std::string& value);
    // Action 76: the library restores the music volume and the effect factor.
    static void restoreVolume();
    // The environment handed to the native entries: its strings are the
    // platform side's (NewString, GetStringLength, GetStringRegion, NewStringUTF,
    // GetStringUTFChars, ReleaseStringUTFChars, DeleteLocalRef); nothing else
    // of it is used.
    static JNIEnv* jniEnvironment();

    // --- The record -----------------------------------------------------------------------
    const std::vector<PlatformCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

    // QXUtils::PlatformSide.
    void actionVoid(int action, const std::string& argument) override;
    void actionVoidCallback(int action, int tag, const std::string& argument) override;
    bool actionRetString(int action, const std::string& argument, std::string& answer) override;

private:
    void record(PlatformCall call);
    bool builtInAnswer(int action, const std::string& argument, std::string& answer);
    std::string listFolder(const std::string& argument) const;
    void addToAlbum(const std::string& path);
    void copyToOutbox(const std::string& path);
    void startPlayback();
    void stopPlayback();

    std::string dataFolder_;
    bool installed_ = false;
    std::vector<PlatformCall> calls_;
    std::map<int, std::string> answers_;
    std::set<int> nullAnswers_;
    std::vector<std::string> album_;
    std::vector<std::string> outbox_;
    bool bannerShown_ = false;

    struct Scripted {
        int result;
        std::string data;
    };
    std::deque<Scripted> script_;

    double defaultClipSeconds_ = 2.0;
    int64_t recordStartMicros_ = -1;
    double recordedSeconds_ = -1;
    bool playing_ = false;
};

} // namespace zoo::platform
