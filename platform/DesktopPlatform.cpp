/*
 * Plays the platform's part for the library on a desktop: it records each action call, gives set
 * or built-in answers, and keeps pictures and outgoing files in folders under one data folder.
 * Once install has registered the object, calls arrive through actionVoid, actionVoidCallback and
 * actionRetString. Results travel the other way through inject, which moves to the render thread,
 * and injectNow, which calls the library's native entry with a small JNI environment built here.
 * Recording and playback share the recording times, and playback runs on scheduler timers bound to
 * the object, which the destructor cancels.
 */
#include "platform/DesktopPlatform.h"

#include <sys/stat.h>

#include <utility>

#include "engine/base/Activity.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Threads.h"
#include "engine/data/FileUtils.h"
#include "engine/scene/Scheduler.h"
#include "framework/QXJniStrings.h"

namespace zoo::platform {
namespace {

// Names the timer that ends a clip; the same key with ".started" names the one that announces it.
// startPlayback and stopPlayback must agree on both.
constexpr const char* kPlaybackKey = "DesktopPlatform.playback";

// The platform side's strings as the native entries see them: a local reference
// is a heap string of UTF-16 characters, deleted with DeleteLocalRef. The
// "UTF" functions take and give plain UTF-8 here (only "" ever crosses them).
struct PlatformString {
    // Lengths and offsets count these UTF-16 units, so a character outside the basic plane counts
    // as two.
    std::u16string chars;
    // Kept beside the UTF-16 text so that stringChars can hand out a pointer that stays valid as
    // long as the string does.
    std::string utf;
};

// The returned handle owns a heap object and must go to deleteLocalRef exactly once.
jstring makeString(std::u16string chars) {
    auto* text = new PlatformString{std::move(chars), std::string()};
    // Reads text->chars, since the parameter has already been moved from.
    text->utf = QXJniStrings::utf16ToUtf8(text->chars);
    return reinterpret_cast<jstring>(text);
}

// Valid only for handles that came from makeString.
const PlatformString* asString(jstring text) { return reinterpret_cast<const PlatformString*>(text); }

// A null buffer is accepted only together with length 0, which gives an empty string.
jstring newString(JNIEnv*, const jchar* chars, jsize length) {
    if (length < 0 || (!chars && length > 0)) return nullptr;
    return makeString(std::u16string(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(length)));
}

jsize stringLength(JNIEnv*, jstring text) {
    return text ? static_cast<jsize>(asString(text)->chars.size()) : 0;
}

void stringRegion(JNIEnv*, jstring text, jsize start, jsize length, jchar* into) {
    if (!text || start < 0 || length < 0) return;
    const std::u16string& chars = asString(text)->chars;
    // A region that does not fit copies nothing: 5 units with start 3 and length 3 would need 6.
    // The sum is made in size_t, so two large jsize values cannot overflow.
    if (static_cast<size_t>(start) + static_cast<size_t>(length) > chars.size()) return;
    chars.copy(reinterpret_cast<char16_t*>(into), static_cast<size_t>(length), static_cast<size_t>(start));
}

jstring newStringUtf(JNIEnv*, const char* utf) { return makeString(QXJniStrings::utf8ToUtf16(utf ? utf : "")); }

// Reports "not a copy" because the pointer leads into the string object itself. That is why
// releaseChars has nothing to free, and why the pointer must not be used after deleteLocalRef.
const char* stringChars(JNIEnv*, jstring text, jboolean* isCopy) {
    if (isCopy) *isCopy = 0;
    return text ? asString(text)->utf.c_str() : nullptr;
}

void releaseChars(JNIEnv*, jstring, const char*) {}

void deleteLocalRef(JNIEnv*, jobject object) { delete reinterpret_cast<PlatformString*>(object); }

// The table and the environment are built on first use and shared by later calls. The f{} leaves
// the entries not assigned here null, so native code reached through this environment may use only
// these seven functions; a further one has to be added here first.
JNIEnv* makeEnvironment() {
    static JNINativeInterface_ functions = [] {
        JNINativeInterface_ f{};
        f.NewString = &newString;
        f.GetStringLength = &stringLength;
        f.GetStringRegion = &stringRegion;
        f.NewStringUTF = &newStringUtf;
        f.GetStringUTFChars = &stringChars;
        f.ReleaseStringUTFChars = &releaseChars;
        f.DeleteLocalRef = &deleteLocalRef;
        return f;
    }();
    static JNIEnv env = [] {
        JNIEnv e;
        e.functions = &functions;
        return e;
    }();
    return &env;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// An empty folder stays empty; adding a slash would turn it into the file system's root.
std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// lstat does not follow links, so a link whose target is gone still counts as a taken name.
bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string fileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// folder + name, numbered before the extension while the name is taken.
std::string freePath(const std::string& folder, const std::string& name) {
    // The number goes before the last dot: if "photo.png" is taken, "photo_2.png" is tried, then
    // "photo_3.png". A name without a dot gets it at the end. The folder must already end with a
    // slash, as the two are simply joined.
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    std::string path = folder + name;
    for (int n = 2; exists(path); ++n) path = folder + stem + "_" + std::to_string(n) + extension;
    return path;
}

// The field of a "|"-separated text, or "".
std::string field(const std::string& text, size_t index) {
    // Steps over index bars, then cuts up to the next one. For "a|b|c" and index 1, start moves
    // from 0 to 2 and "b" is returned; index 3 runs out of bars and gives "".
    size_t start = 0;
    for (size_t i = 0; i < index; ++i) {
        const size_t bar = text.find('|', start);
        if (bar == std::string::npos) return std::string();
        start = bar + 1;
    }
    const size_t end = text.find('|', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

} // namespace

const char* kindName(PlatformCall::Kind kind) {
    switch (kind) {
    case PlatformCall::Kind::Void: return "void";
    case PlatformCall::Kind::Callback: return "callback";
    case PlatformCall::Kind::String: return "string";
    }
    return "?";
}

// Gives one line per call, such as: callback 12 tag 3 "x". Only callbacks show a tag, and only
// string calls show an answer after the arrow.
std::string describeCall(const PlatformCall& call) {
    std::string line = std::string(kindName(call.kind)) + " " + std::to_string(call.action);
    if (call.kind == PlatformCall::Kind::Callback) line += " tag " + std::to_string(call.tag);
    line += " " + quoted(call.argument);
    if (call.kind == PlatformCall::Kind::String) line += " -> " + quoted(call.answer);
    return line;
}

DesktopPlatform::DesktopPlatform(std::string dataFolder) : dataFolder_(std::move(dataFolder)) {}

DesktopPlatform::~DesktopPlatform() {
    // The playback timers hold this object's pointer, so they have to go before it does.
    ze::Scheduler::getInstance()->unscheduleAllForTarget(this);
    uninstall();
}

void DesktopPlatform::install() {
    QXUtils::setPlatformSide(this);
    installed_ = true;
}

void DesktopPlatform::uninstall() {
    // Another object may have been installed since; its registration must not be removed by this
    // one.
    if (installed_ && QXUtils::getPlatformSide() == this) QXUtils::setPlatformSide(nullptr);
    installed_ = false;
}

// --- Answers and folders ----------------------------------------------------------------------

void DesktopPlatform::setAnswer(int action, const std::string& answer) {
    // An action is kept in at most one of the two containers, so the latest of setAnswer and
    // setNullAnswer decides.
    nullAnswers_.erase(action);
    answers_[action] = answer;
}

void DesktopPlatform::resetAnswer(int action) {
    nullAnswers_.erase(action);
    answers_.erase(action);
}

// Makes actionRetString return false for this action, which differs from answering with an empty
// string.
void DesktopPlatform::setNullAnswer(int action) {
    answers_.erase(action);
    nullAnswers_.insert(action);
}

std::string DesktopPlatform::dataFolder() const {
    return withSlash(dataFolder_.empty() ? ze::FileUtils::getInstance()->getWritablePath() : dataFolder_);
}

std::string DesktopPlatform::temporaryFolder() const { return dataFolder() + "tmp/"; }

// Has no closing slash, unlike temporaryFolder; addToAlbum adds one before it builds paths.
std::string DesktopPlatform::albumFolder() const { return dataFolder() + "album"; }

// A set answer wins over a null answer, and both win over the built-in ones. False is returned
// only for a null answer; an unknown action counts as answered, with an empty text.
bool DesktopPlatform::builtInAnswer(int action, const std::string& argument, std::string& answer) {
    auto set = answers_.find(action);
    if (set != answers_.end()) {
        answer = set->second;
        return true;
    }
    if (nullAnswers_.count(action)) return false;
    ze::FileUtils* files = ze::FileUtils::getInstance();
    switch (action) {
    case QXUtils::ACTION_GET_DEVICE_TYPE: answer = "Desktop"; break;
    case QXUtils::ACTION_GET_APP_VERSION: answer = "1.0"; break;
    case QXUtils::ACTION_GET_ADS_SIZE: answer = "{320,50}"; break;
    case QXUtils::ACTION_GET_PLATFORM_STORE_NAME: answer = "Desktop"; break;
    case QXUtils::ACTION_IS_MORE_GAME_ENABLED: answer = "1"; break;
    case QXUtils::ACTION_IS_NETWORK_AVAILABLE: answer = "Y"; break;
    case QXUtils::ACTION_BACK_PRESSED: answer = "0"; break;
    // Follows the latest show or hide call seen by actionVoid.
    case QXUtils::ACTION_IS_ADS_VISIBLE:
    case QXUtils::ACTION_IS_ADS_REALLY_VISIBLE: answer = bannerShown_ ? "Y" : "N"; break;
    case QXUtils::ACTION_GET_TEMPORARY_FOLDER:
        answer = temporaryFolder();
        // Created before the path is handed out, so the caller can write there at once.
        files->createDirectory(answer);
        break;
    case QXUtils::ACTION_GET_PHOTO_ALBUM_FOLDER:
        answer = albumFolder();
        files->createDirectory(answer);
        break;
    case QXUtils::ACTION_GET_FOLDER_FILES: answer = listFolder(argument); break;
    default: answer.clear(); break;
    }
    return true;
}

// "folder|suffix": the names of the folder's files ending with the suffix, each
// followed by "|".
std::string DesktopPlatform::listFolder(const std::string& argument) const {
    // For "pics|.png" and the files a.png, b.txt and c.png the answer is "a.png|c.png|". Without a
    // bar the whole argument is the folder, and the empty suffix matches each file. A folder that
    // does not exist gives "".
    const size_t bar = argument.find('|');
    const std::string folder = argument.substr(0, bar);
    const std::string suffix = bar == std::string::npos ? std::string() : argument.substr(bar + 1);
    std::string answer;
    if (!ze::FileUtils::getInstance()->isDirectoryExist(folder)) return answer;
    // The size test comes first because a name shorter than the suffix would make the unsigned
    // subtraction wrap.
    for (const std::string& name : ze::FileUtils::getInstance()->listFiles(folder))
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            answer += name + "|";
    return answer;
}

void DesktopPlatform::addToAlbum(const std::string& path) {
    const std::string album = withSlash(albumFolder());
    // A file lying directly in the album folder is already in place and is only noted. One in a
    // subfolder has a further slash and is copied like any other.
    if (path.compare(0, album.size(), album) == 0 && path.find('/', album.size()) == std::string::npos) {
        album_.push_back(path);
        return;
    }
    // A picture from elsewhere is copied in.
    ze::FileUtils* files = ze::FileUtils::getInstance();
    files->createDirectory(album);
    const std::string target = freePath(album, fileName(path));
    if (files->copyFile(path, target))
        album_.push_back(target);
    else
        ze::logWrite(ze::LogLevel::Debug, "platform", "album: cannot copy %s", path.c_str());
}

void DesktopPlatform::copyToOutbox(const std::string& path) {
    // An empty path means the call named no file, as when field finds too few parts.
    if (path.empty()) return;
    ze::FileUtils* files = ze::FileUtils::getInstance();
    const std::string outbox = dataFolder() + "outbox/";
    files->createDirectory(outbox);
    const std::string target = freePath(outbox, fileName(path));
    if (files->copyFile(path, target))
        outbox_.push_back(target);
    else
        ze::logWrite(ze::LogLevel::Debug, "platform", "outbox: cannot copy %s", path.c_str());
}

// --- Message boxes and voice ---------------------------------------------------------------------

void DesktopPlatform::scriptAnswer(int result, const std::string& data) { script_.push_back({result, data}); }

// While a recording runs this is the time so far, otherwise the length of the last finished one,
// and the default if there is none. Negative values mark "not recording" and "nothing recorded".
// The clock counts microseconds, so 2500000 becomes 2.5.
double DesktopPlatform::clipSeconds() const {
    if (recordStartMicros_ >= 0) return static_cast<double>(ze::nowMicros() - recordStartMicros_) / 1e6;
    return recordedSeconds_ >= 0 ? recordedSeconds_ : defaultClipSeconds_;
}

bool DesktopPlatform::isPlaying() const { return playing_; }

void DesktopPlatform::startPlayback() {
    // Drops the timers of a clip still playing, so that its end cannot cut off or report the new
    // one.
    stopPlayback();
    playing_ = true;
    // The length is fixed here; a recording that ends later does not change this playback.
    const float seconds = static_cast<float>(clipSeconds());
    ze::Scheduler* scheduler = ze::Scheduler::getInstance();
    // "started" comes at the next scheduler tick, "stoped" once the clip has
    // played; stopping the playback cancels whichever has not come yet.
    scheduler->schedule([](float) { injectNow(0, QXUtils::ACTION_TALKING_START_PLAY_LAST, "started"); }, this, 0.0f, 0,
                        0.0f, false, std::string(kPlaybackKey) + ".started");
    scheduler->schedule(
        [this](float) {
            // Cleared before the message goes out, so code reacting to "stoped" finds isPlaying
            // false.
            playing_ = false;
            injectNow(0, QXUtils::ACTION_TALKING_START_PLAY_LAST, "stoped");
        },
        this, 0.0f, 0, seconds, false, kPlaybackKey);
}

void DesktopPlatform::stopPlayback() {
    ze::Scheduler* scheduler = ze::Scheduler::getInstance();
    scheduler->unschedule(std::string(kPlaybackKey) + ".started", this);
    scheduler->unschedule(kPlaybackKey, this);
    playing_ = false;
}

// --- Calls from the library --------------------------------------------------------------------------

void DesktopPlatform::record(PlatformCall call) {
    // Described before the move below empties the call.
    ze::reportActivity("platform", describeCall(call));
    calls_.push_back(std::move(call));
}

void DesktopPlatform::actionVoid(int action, const std::string& argument) {
    record({PlatformCall::Kind::Void, action, 0, argument, std::string()});
    switch (action) {
    case QXUtils::ACTION_SHOW_ADS: bannerShown_ = true; break;
    case QXUtils::ACTION_HIDE_ADS: bannerShown_ = false; break;
    case QXUtils::ACTION_ADD_TO_PHOTO_ALBUM: addToAlbum(argument); break;
    // Fields count from 0, so the file is the fourth part of the mail argument, and the second
    // part of the upload argument in the next case.
    case QXUtils::ACTION_SEND_EMAIL: copyToOutbox(field(argument, 3)); break;
    case QXUtils::ACTION_FACEBOOK_UPLOAD_PHOTO: copyToOutbox(field(argument, 1)); break;
    case QXUtils::ACTION_TALKING_STOP_RECORD:
        // A stop without a running recording changes nothing, so the last length survives a
        // repeated stop.
        if (recordStartMicros_ >= 0) {
            recordedSeconds_ = static_cast<double>(ze::nowMicros() - recordStartMicros_) / 1e6;
            recordStartMicros_ = -1;
        }
        break;
    case QXUtils::ACTION_TALKING_STOP_PLAYING: stopPlayback(); break;
    default: break;
    }
}

void DesktopPlatform::actionVoidCallback(int action, int tag, const std::string& argument) {
    record({PlatformCall::Kind::Callback, action, tag, argument, std::string()});
    switch (action) {
    case QXUtils::ACTION_TALKING_START_RECORD: recordStartMicros_ = ze::nowMicros(); break;
    case QXUtils::ACTION_TALKING_START_PLAY_LAST: startPlayback(); break;
    case QXUtils::ACTION_SHOW_MESSAGE_YES_NO:
    case QXUtils::ACTION_SHOW_MESSAGE_3_BUTTON:
    case QXUtils::ACTION_SHOW_AR_CAMERA:
        // Each such call uses up one scripted answer, in the order they were added. With the
        // script empty, no answer is sent.
        if (!script_.empty()) {
            // Copied because pop_front destroys the entry. It is removed before inject, so a
            // handler that asks again gets the next answer rather than the same one.
            const Scripted next = script_.front();
            script_.pop_front();
            inject(next.result, action, next.data);
        }
        break;
    default: break;
    }
}

// Recorded after the answer is worked out, since the record includes it. "(null)" in the record
// tells a refused answer from an empty one.
bool DesktopPlatform::actionRetString(int action, const std::string& argument, std::string& answer) {
    const bool given = builtInAnswer(action, argument, answer);
    if (!given) answer.clear();
    record({PlatformCall::Kind::String, action, 0, argument, given ? answer : std::string("(null)")});
    return given;
}

// --- Into the library ---------------------------------------------------------------------------------

void DesktopPlatform::inject(int result, int action, const std::string& data) {
    // Captures copies and not this object, so a queued answer stays valid after the caller's
    // string, or the object itself, is gone.
    ze::runOnRenderThread([result, action, data] { injectNow(result, action, data); });
}

// Has to run on the render thread: inject brings it there, and the playback timers call it from
// the scheduler. The text handle belongs to this function and is deleted once the native entry has
// returned.
void DesktopPlatform::injectNow(int result, int action, const std::string& data) {
    ze::reportActivity("platform", "answer " + std::to_string(result) + " " + std::to_string(action) + " " +
                                       quoted(data));
    JNIEnv* env = jniEnvironment();
    jstring text = QXJniStrings::toJava(env, data);
    Java_qx_utils_QXUtils_cppcallback(env, nullptr, result, text, action);
    env->DeleteLocalRef(text);
}

JNIEnv* DesktopPlatform::jniEnvironment() { return makeEnvironment(); }

// The warning is carried by the result code with action 0, whereas the two calls below use result
// 0 and tell the action.
void DesktopPlatform::memoryWarning() { inject(QXUtils::RESULT_MEMORY_WARNING, 0, std::string()); }

void DesktopPlatform::dispatchEvent(const std::string& name, const std::string& value) {
    // Name and value travel as one text: "coins" and "5" become "coins,5".
    inject(0, QXUtils::ACTION_DISPATCH_EVENT, name + "," + value);
}

void DesktopPlatform::restoreVolume() { inject(0, QXUtils::ACTION_RESTORE_VOLUME, std::string()); }

} // namespace zoo::platform
