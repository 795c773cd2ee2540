// Platform services: one wrapper per action, building its argument string and
// reading its answer, with the first-run flags, the design-to-pixel conversion,
// the interstitial counter and the device caches.
#include "framework/QXUtils.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/data/UserDefault.h"
#include "engine/scene/Director.h"
#include "framework/QXLog.h"

namespace {

// An absent key reads as true, and start() writes false here once it finds the helper key below
// already false, so the flag stays true through the whole first launch.
constexpr const char* kFirstRunKey = "isFirstRunAfterInstall";
// Records that start() has run once. Without this second key, start() would have to clear the
// first-run flag at once, and code asking later in the same launch would already get false.
constexpr const char* kFirstRunKey2 = "isFirstRunAfterInstall2";
constexpr const char* kFirstPlayKey = "isFirstPlay";
constexpr const char* kDefaultPebbleTalesLink = "market://search?q=pub:Vantor";

// Lives as long as the process and is wiped by resetServiceState(). Flags that must outlast a
// launch, first run and first play, go to UserDefault instead.
struct ServiceState {
    bool started = false;
    bool adsDisabled = false;
    // In design units, as the caller passed it; -1 until showAds() gets past its start check.
    int lastBannerY = -1;
    // Shared by the startup, resume and play-button paths, so a call through one of them brings
    // the next interstitial closer for the others.
    int interstitialCounter = 0;
    // Turns false once a press of the play button has been passed to the counter in this run.
    bool playButtonOnce = true;
    // Empty means not known yet, so an empty answer from the platform is not kept and the question
    // is asked again.
    std::string deviceType;
    std::string storeName;
    int iPhone5 = -2;          // -2: not asked yet
    int lowPerformance = -2;   // -2: not asked yet
    int olderDevice = -1;      // -1: not asked yet
};

// The function-local static is built on first use, so it does not depend on the order in which
// globals of other source files are initialised. Callers get a reference and change the shared
// object directly.
ServiceState& services() {
    static ServiceState s;
    return s;
}

// printf into a string of any length.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Runs vsnprintf twice: once without a buffer to learn the length, then into a string of that
// size. A failed or empty result gives an empty string.
std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list again;
    // The measuring pass uses up args, so the second pass needs its own copy, taken before the
    // first one starts.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string out;
    if (length > 0) {
        // vsnprintf also writes a terminating zero. The string gets one extra character for it,
        // and the second resize cuts it off: for "1,2" length is 3, the buffer 4, the result 3.
        out.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(&out[0], out.size(), fmt, again);
        out.resize(static_cast<size_t>(length));
    }
    va_end(again);
    return out;
}

// Turns a null pointer into an empty string, since building std::string from null is undefined.
// Argument strings keep their number of fields this way.
std::string text(const char* s) { return s ? std::string(s) : std::string(); }

const char* flag(bool b) { return b ? "1" : "0"; }

// Only the exact answer "Y" counts as yes; an empty answer or "1" is a no.
bool answersYes(int action) { return QXUtils::callaction_retstr(action, "") == "Y"; }

// Programming error: a wrapper that needs start() ran before it.
bool refuseBeforeStart(const char* function) {
    // The result reads from the caller's side: true means refuse, and the wrapper must return
    // without calling the platform.
    if (services().started) return false;
    ze::logWrite(ze::LogLevel::Debug, "QXUtils", "%s: %s", function, "please call ::start");
    // Ends the director as well as refusing, so a forgotten start() shows up at once instead of as
    // a missing banner.
    ze::Director::getInstance()->end();
    return true;
}

// How many times the viewport origin is added to a scaled position. With an origin of 30 pixels,
// alignment 0 adds 30, alignment 2 adds 60 and other values add nothing.
float originFactor(QXUtils::QXAlignment alignment) {
    switch (alignment) {
    case 0: return 1.0f;
    case 2: return 2.0f;
    default: return 0.0f;
    }
}

// Compares whole names, so "iPhone" in the list does not match a device that reports "iPhone5".
// The type comes from the getDeviceType() cache, so repeated checks are cheap once it is filled.
bool deviceTypeIs(std::initializer_list<const char*> names) {
    const std::string type = QXUtils::getDeviceType();
    for (const char* name : names)
        if (type == name) return true;
    return false;
}

} // namespace

// --- Start and first run ---------------------------------------------------------------------

void QXUtils::start() {
    // Opens the gate that refuseBeforeStart() checks in showAds() and updateMoreGameData().
    services().started = true;
    ze::UserDefault* store = ze::UserDefault::getInstance();
    // Call this once per launch. Launch one finds the helper key true and clears it, leaving the
    // first-run flag alone; launch two finds it false and clears the flag. A second call in the
    // first launch would end the first run early.
    if (store->getBoolForKey(kFirstRunKey2, true))
        store->setBoolForKey(kFirstRunKey2, false);
    else
        store->setBoolForKey(kFirstRunKey, false);
    store->flush();
}

bool QXUtils::isFirstRunAfterInstall() { return ze::UserDefault::getInstance()->getBoolForKey(kFirstRunKey, true); }

void QXUtils::onAppResume(bool) {}

// --- Design units to platform pixels -----------------------------------------------------------

int QXUtils::design2RuntimeX(int x, QXAlignment alignment) {
    ze::Director* d = ze::Director::getInstance();
    return static_cast<int>(static_cast<float>(x) * d->getScaleX() +
                            d->getViewportRect().origin.x * originFactor(alignment));
}

int QXUtils::design2RuntimeY(int y, QXAlignment alignment) {
    ze::Director* d = ze::Director::getInstance();
    return static_cast<int>(static_cast<float>(y) * d->getScaleY() +
                            d->getViewportRect().origin.y * originFactor(alignment));
}

// A width is a distance, not a position, so the viewport origin plays no part. showAds() uses this
// for its offsets too.
int QXUtils::design2RuntimeW(int w) {
    return static_cast<int>(static_cast<float>(w) * ze::Director::getInstance()->getScaleX());
}

int QXUtils::design2RuntimeH(int h) {
    return static_cast<int>(static_cast<float>(h) * ze::Director::getInstance()->getScaleY());
}

// Goes back from pixels without rounding: 100 pixels at scale 1.5 are about 66.67 design units. A
// value truncated by design2RuntimeW() therefore need not come back exactly.
float QXUtils::runtime2DesignW(int pixels) {
    return static_cast<float>(pixels) / ze::Director::getInstance()->getScaleX();
}

float QXUtils::runtime2DesignH(int pixels) {
    return static_cast<float>(pixels) / ze::Director::getInstance()->getScaleY();
}

// --- Banner --------------------------------------------------------------------------------------

void QXUtils::showAds(const std::string& unitId, char type, int x, int y, int width, int height,
                      QXAlignment alignment, const ze::Vec2& offset) {
    if (refuseBeforeStart("showAds")) return;
    // Stored before the disabled check and before the conversion, so getAdsLastPosY() reports the
    // requested design position even when no banner is shown.
    services().lastBannerY = y;
    if (services().adsDisabled) return;
    // Negative positions go to the platform as they are; scaling would change their value, and the
    // origin could even make them positive.
    if (x >= 0) x = design2RuntimeX(x, alignment);
    if (y >= 0) y = design2RuntimeY(y, alignment);
    // Zero and negative sizes are passed on unscaled for the same reason.
    if (width > 0) width = design2RuntimeW(width);
    if (height > 0) height = design2RuntimeH(height);
    // The offset loses its fraction before scaling: 2.9 at scale 2 becomes 2 and then 4, not 5.
    const int offsetX = design2RuntimeW(static_cast<int>(offset.x));
    const int offsetY = design2RuntimeH(static_cast<int>(offset.y));
    // The platform receives eight comma-separated fields in this order, with the unit id sixth,
    // between the size and the offsets.
    callaction_void(ACTION_SHOW_ADS,
                    format("%c,%d,%d,%d,%d,%s,%d,%d", type, x, y, width, height, unitId.c_str(), offsetX, offsetY));
}

void QXUtils::hideAds() { callaction_void(ACTION_HIDE_ADS, ""); }

int QXUtils::getAdsLastPosY() { return services().lastBannerY; }

bool QXUtils::isAdsVisible() { return answersYes(ACTION_IS_ADS_VISIBLE); }

bool QXUtils::isAdsReallyVisible() { return answersYes(ACTION_IS_ADS_REALLY_VISIBLE); }

ze::Size QXUtils::getAdsSize(char type) {
    // The type goes out as a one-character string, and the answer holds width and height in
    // pixels.
    const std::string answer = callaction_retstr(ACTION_GET_ADS_SIZE, std::string(1, type));
    float w = 0, h = 0;
    parsePositionString(answer, w, h);
    // Numbers that do not truncate to an int are as unreadable as a missing comma.
    auto fitsInt = [](float v) { return v > -2147483649.0 && v < 2147483648.0; };
    // Must come before the casts below, because converting a float outside the int range is
    // undefined. NaN fails both comparisons and is caught here as well.
    if (!fitsInt(w) || !fitsInt(h)) {
        qxLog("getAdsSize", "unusable answer \"" + answer + "\"");
        return ze::Size(0, 0);
    }
    return ze::Size(runtime2DesignW(static_cast<int>(w)), runtime2DesignH(static_cast<int>(h)));
}

// Sets the flag for later show and prepare calls. A banner already on screen needs its own
// hideAds().
void QXUtils::setAdsDisabled(bool disabled) { services().adsDisabled = disabled; }

bool QXUtils::isAdsDisabled() { return services().adsDisabled; }

// --- Interstitials -------------------------------------------------------------------------------

void QXUtils::prepareAdsFullScreen(const std::string& unitId) {
    if (!services().adsDisabled) callaction_void(ACTION_PREPARE_ADS_FULL_SCREEN, unitId);
}

void QXUtils::showAdsFullScreen() {
    if (!services().adsDisabled) callaction_void(ACTION_SHOW_ADS_FULL_SCREEN, "");
}

void QXUtils::showChartboost(QXChartboostLocation location) {
    if (!services().adsDisabled) callaction_void(ACTION_SHOW_CHARTBOOST, format("%d", location));
}

// Counts the call and shows when the count reaches everyNth or either force flag is set. With
// everyNth 3, calls one and two only count, call three shows and the count starts over.
void QXUtils::showChartboost(int everyNth, bool force, bool forceAgain, QXChartboostLocation location) {
    ServiceState& s = services();
    ++s.interstitialCounter;
    if (s.interstitialCounter == everyNth || force || forceAgain) {
        showChartboost(location);
        // The count restarts after a forced show too, and also while ads are disabled, when the
        // call above sends nothing.
        s.interstitialCounter = 0;
    }
}

void QXUtils::showChartboostOnAppStartup(bool skip, bool force, bool forceAgain, int everyNth) {
    // Returns before counting, so neither the first launch nor a skipped one moves the shared
    // counter.
    if (isFirstRunAfterInstall() || skip) return;
    showChartboost(everyNth, force, forceAgain, 1);
}

void QXUtils::showChartboostOnAppResume(bool force, bool forceAgain, int everyNth) {
    showChartboost(everyNth, force, forceAgain, 2);
}

void QXUtils::showChartboostOnPlayButton(bool, bool force, bool forceAgain, int everyNth) {
    // A refused click leaves here before the first-play flag or the once-per-run flag is touched,
    // so it uses up neither.
    if (!canClick("playClick", 3000)) return;
    ze::UserDefault* store = ze::UserDefault::getInstance();
    // Read once into a local, because the flag is cleared further down and both conditions need
    // the value from before this press.
    const bool firstPlay = store->getBoolForKey(kFirstPlayKey, true);
    // The very first press after installation just clears the stored flag. The next accepted press
    // reaches the counter, and later ones in the same run do not, whether or not that press showed
    // something.
    if (!firstPlay && services().playButtonOnce) {
        services().playButtonOnce = false;
        showChartboost(everyNth, force, forceAgain, 1);
    }
    if (firstPlay) {
        store->setBoolForKey(kFirstPlayKey, false);
        // Written out at once, so the first press is not treated as first again if the process
        // ends soon after.
        store->flush();
    }
}

// --- More games, rating, links, dialogs, analytics ----------------------------------------------

void QXUtils::updateMoreGameData(const std::string& first, bool on, const std::string& second) {
    if (refuseBeforeStart("updateMoreGameData")) return;
    // Three comma-separated fields, for example "a,1,b" when on is true.
    callaction_void(ACTION_UPDATE_MORE_GAME_DATA, first + "," + flag(on) + "," + second);
}

void QXUtils::showMoreGameButton(int x, int y, int width, int height, const std::string& first,
                                 const std::string& second, QXAlignment alignment, char type) {
    if (x >= 0) x = design2RuntimeX(x, alignment);
    if (y >= 0) y = design2RuntimeY(y, alignment);
    // Unlike showAds(), size is scaled whatever its sign; just the position keeps negative values
    // unchanged.
    width = design2RuntimeW(width);
    height = design2RuntimeH(height);
    callaction_void(ACTION_SHOW_MORE_GAME_BUTTON,
                    format("%d,%d,%d,%d,%c", x, y, width, height, type) + "," + first + "," + second);
}

void QXUtils::hideMoreGameButton() { callaction_void(ACTION_HIDE_MORE_GAME_BUTTON, ""); }

void QXUtils::setMoreGameFolder(const std::string& folder) { callaction_void(ACTION_SET_MORE_GAME_FOLDER, folder); }

void QXUtils::showMoreGameDialog(const std::string& first, const std::string& second) {
    callaction_void(ACTION_SHOW_MORE_GAME_DIALOG, first + "," + second);
}

// Enabled unless the platform says exactly "0", so an empty answer means enabled. This is the
// reverse of answersYes(), where an empty answer means no.
bool QXUtils::isMoreGameEnabled() { return callaction_retstr(ACTION_IS_MORE_GAME_ENABLED, "") != "0"; }

void QXUtils::checkRatingOnStartup(const char* first, const std::string& prompt, const std::string& storeLink,
                                   bool on) {
    // A null first text still leaves its comma, so the platform finds the prompt second, the link
    // third and the flag fourth. promptForRating() builds the same layout.
    callaction_void(ACTION_CHECK_RATING_ON_STARTUP, text(first) + "," + prompt + "," + storeLink + "," + flag(on));
}

void QXUtils::promptForRating(const char* first, const std::string& prompt, const std::string& storeLink, bool on) {
    callaction_void(ACTION_PROMPT_FOR_RATING, text(first) + "," + prompt + "," + storeLink + "," + flag(on));
}

void QXUtils::openURL(const std::string& link) { callaction_void(ACTION_OPEN_URL, link); }

// Only a null link selects the default; an empty string is passed on as it is.
void QXUtils::openPebbleTales(const char* link) { openURL(link ? link : kDefaultPebbleTalesLink); }

void QXUtils::showForParentDialog(const std::string& first, const std::string& second) {
    callaction_void(ACTION_SHOW_FOR_PARENT_DIALOG, first + "|" + second);
}

void QXUtils::showAwardDialog(const std::string& first, const std::string& second) {
    callaction_void(ACTION_SHOW_AWARD_DIALOG, first + "|" + second);
}

// The list in more must itself be non-null and end with a null pointer, which stops the loop. Name
// "level" with "3" and "win" gives "level,3,win".
void QXUtils::umengEventOf(const char* name, const char* const* more) {
    std::string argument = text(name);
    for (; *more; ++more) argument += std::string(",") + *more;
    callaction_void(ACTION_UMENG_EVENT, argument);
}

void QXUtils::umengEvent0(const char* name) { umengEvent(name); }

void QXUtils::umengEvent1(const char* name, const char* more) { umengEvent(name, more); }

// --- Message boxes --------------------------------------------------------------------------------

void QXUtils::showMessage(const std::string& message) { showMessage(nullptr, message); }

void QXUtils::showMessage(const char* title, const std::string& message) {
    // Uses tag -1 and no callback, as nobody waits for an answer. A null title sends the message
    // alone without a bar, while an empty title sends "|" and the message.
    callaction_void_callback(ACTION_SHOW_MESSAGE, -1, title ? std::string(title) + "|" + message : message, nullptr);
}

void QXUtils::showMessageYesNo(const std::string& message, int tag, const ActionCallback& callback,
                               const void* owner) {
    showMessageYesNo(nullptr, message, tag, callback, owner);
}

void QXUtils::showMessageYesNo(const char* title, const std::string& message, int tag,
                               const ActionCallback& callback, const void* owner) {
    callaction_void_callback(ACTION_SHOW_MESSAGE_YES_NO, tag, title ? std::string(title) + "|" + message : message,
                             callback, owner);
}

void QXUtils::showMessage3Button(const std::string& message, int tag, const ActionCallback& callback,
                                 const void* owner) {
    callaction_void_callback(ACTION_SHOW_MESSAGE_3_BUTTON, tag, message, callback, owner);
}

void QXUtils::showMessage3Button(const char* title, const std::string& message, const std::string& firstButton,
                                 const char* secondButton, const char* thirdButton, int tag,
                                 const ActionCallback& callback, const void* owner) {
    // Null title and null buttons add neither text nor bar, so the number of fields varies. Title
    // T, message M and buttons A and B give "T|M|A|B"; without a title it is "M|A|B".
    std::string argument = title ? std::string(title) + "|" : std::string();
    argument += message + "|" + firstButton;
    if (secondButton) argument += std::string("|") + secondButton;
    if (thirdButton) argument += std::string("|") + thirdButton;
    callaction_void_callback(ACTION_SHOW_MESSAGE_3_BUTTON, tag, argument, callback, owner);
}

// --- Mail, sharing, camera -----------------------------------------------------------------------

void QXUtils::sendEMail(const char* to, const char* subject, const char* body, const char* attachmentPath) {
    // Null parts stay as empty fields, so three bars are sent whatever is left out: a subject "Hi"
    // alone gives "|Hi||".
    callaction_void(ACTION_SEND_EMAIL, text(to) + "|" + text(subject) + "|" + text(body) + "|" + text(attachmentPath));
}

void QXUtils::facebookUploadPhoto(const std::string& picturePath, const char* message, const char* identifier) {
    // The identifier is the last parameter but the first field, and a null one leaves that field
    // empty.
    callaction_void(ACTION_FACEBOOK_UPLOAD_PHOTO, text(identifier) + "|" + picturePath + "|" + text(message));
}

void QXUtils::sharePhoto(const std::string& picturePath, const char* message, const char* identifier) {
    facebookUploadPhoto(picturePath, message, identifier);
}

void QXUtils::showARCamera(int tag, const std::string& message, bool flag1, bool flag2, bool flag3, bool flag4,
                           const ActionCallback& callback, bool flag5, const char* data, const void* owner) {
    // Seven fields: message, five flags, data. flag5 stands after the callback in the parameter
    // list but directly follows flag4 here.
    const std::string argument = message + "|" + flag(flag1) + "|" + flag(flag2) + "|" + flag(flag3) + "|" +
                                 flag(flag4) + "|" + flag(flag5) + "|" + text(data);
    callaction_void_callback(ACTION_SHOW_AR_CAMERA, tag, argument, callback, owner);
}

void QXUtils::selectPhotoFromDeviceAlbum(int tag, const ActionCallback& callback, bool on, const void* owner) {
    const std::string data = std::string("OPEN_ALBUM,") + flag(on);
    // Reuses the camera action with an empty message and all flags off, so the data field alone
    // selects the album: "|0|0|0|0|0|OPEN_ALBUM,1" when on is true. The pointer into the local
    // string is good for the whole call, and showARCamera() copies the text into its argument.
    showARCamera(tag, "", false, false, false, false, callback, false, data.c_str(), owner);
}

void QXUtils::selectPhotoFromDeviceCamera(int tag, const ActionCallback& callback, bool on, const void* owner) {
    const std::string data = std::string("OPEN_CAMERA,") + flag(on);
    showARCamera(tag, "", false, false, false, false, callback, false, data.c_str(), owner);
}

// --- Device and platform queries ------------------------------------------------------------------

std::string QXUtils::getDeviceType() {
    ServiceState& s = services();
    // Asks the platform until it gives a non-empty answer, then serves the cached copy. The other
    // device checks build on this.
    if (s.deviceType.empty()) s.deviceType = callaction_retstr(ACTION_GET_DEVICE_TYPE, "");
    return s.deviceType;
}

bool QXUtils::isIPhone5() {
    ServiceState& s = services();
    // The verdict is cached separately from the device type, so a 0 worked out while the type was
    // still empty stays until resetServiceState().
    if (s.iPhone5 == -2) s.iPhone5 = getDeviceType() == "iPhone5" ? 1 : 0;
    return s.iPhone5 == 1;
}

bool QXUtils::isSmallScreen() { return startWith(getDeviceType(), "iPhone"); }

bool QXUtils::isLowPerformanceDevice() {
    ServiceState& s = services();
    if (s.lowPerformance == -2) {
        const std::string type = getDeviceType();
        // The plain "iPhone" is compared whole, so "iPhone5" is not counted as slow here.
        s.lowPerformance = (type == "iPhone" || startWith(type, "Android")) ? 1 : 0;
    }
    return s.lowPerformance == 1;
}

bool QXUtils::isIosLowPerformanceDevice() {
    ServiceState& s = services();
    // This field uses -1 for not asked, unlike the two above it in the struct, so the test must
    // match its own initial value.
    if (s.olderDevice == -1) s.olderDevice = deviceTypeIs({"iPad1", "iPhone"}) ? 1 : 0;
    return s.olderDevice == 1;
}

// Not cached itself; it compares names again on each call, using the cached device type.
bool QXUtils::isIosLowPerformanceDeviceIPad2() { return deviceTypeIs({"iPhone", "iPad1", "iPad2"}); }

bool QXUtils::isIosLowPerformanceDeviceIPad2Mini1() {
    return deviceTypeIs({"iPhone", "iPad1", "iPad2", "iPadMini1"});
}

int QXUtils::getDeviceOSVersion() { return 0; }

bool QXUtils::isIosRetina() { return true; }

bool QXUtils::isNetworkAvailable() { return answersYes(ACTION_IS_NETWORK_AVAILABLE); }

std::string QXUtils::getPlatformStoreName() {
    ServiceState& s = services();
    if (s.storeName.empty()) s.storeName = callaction_retstr(ACTION_GET_PLATFORM_STORE_NAME, "");
    return s.storeName;
}

bool QXUtils::backPressed() {
    const std::string answer = callaction_retstr(ACTION_BACK_PRESSED, "");
    // Looks at the first character only, so any text after the "1" is ignored. The empty check
    // must come first.
    return !answer.empty() && answer[0] == '1';
}

std::string QXUtils::getTemporaryFolderPath() { return callaction_retstr(ACTION_GET_TEMPORARY_FOLDER, ""); }

// Appends full paths to out without clearing it. Paths under /data/data/ are read directly; for
// other folders the platform lists the names and applies the suffix it is sent.
void QXUtils::getFolderFiles(const std::string& folder, std::vector<std::string>& out, const std::string& suffix,
                             int order) {
    if (!startWith(folder, "/data/data/")) {
        const std::string answer = callaction_retstr(ACTION_GET_FOLDER_FILES, folder + "|" + suffix);
        size_t start = 0;
        // Takes the text before each bar, so every name, the last included, must be closed by one:
        // "a.png|b.png|" yields two paths.
        for (size_t bar = answer.find('|'); bar != std::string::npos; bar = answer.find('|', start)) {
            out.push_back(folder + "/" + answer.substr(start, bar - start));
            start = bar + 1;
        }
    } else if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // Drops "." and ".." along with hidden files.
            if (name.empty() || name[0] == '.') continue;
            const std::string path = folder + "/" + name;
            struct stat info {};
            // Skips folders. An entry whose stat fails is not known to be a folder and goes on to
            // the suffix test.
            if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
            // The length test comes first because the unsigned subtraction would wrap for a name
            // shorter than the suffix. For "a.png" and ".png" the comparison starts at 5 - 4 = 1.
            // An empty suffix accepts every name.
            if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            out.push_back(path);
        }
        closedir(dir);
    }
    // Order 1 sorts by path and order 2 turns the listing order around without sorting; other
    // values leave it alone. Both act on all of out, including entries the caller already had
    // there.
    if (order == 1)
        std::sort(out.begin(), out.end());
    else if (order == 2)
        std::reverse(out.begin(), out.end());
}

// --- Voice recording and playback -----------------------------------------------------------------

void QXUtils::talkingStartRecord(float a, float b, float pitchFactor, bool on, float d, int tag,
                                 const ActionCallback& callback, const void* owner) {
    // Floats are sent with six decimals, so 0.5 arrives as "0.500000", and the flag as a single
    // character.
    callaction_void_callback(ACTION_TALKING_START_RECORD, tag,
                             format("%f,%f,%f,%c,%f", a, b, pitchFactor, on ? '1' : '0', d), callback, owner);
}

void QXUtils::talkingStopRecord() { callaction_void(ACTION_TALKING_STOP_RECORD, ""); }

void QXUtils::talkingStartPlayLast(float value, int tag, const ActionCallback& callback, const void* owner) {
    callaction_void_callback(ACTION_TALKING_START_PLAY_LAST, tag, format("%f", value), callback, owner);
}

void QXUtils::talkingStopPlaying(bool on) { callaction_void(ACTION_TALKING_STOP_PLAYING, flag(on)); }

// --- Local notifications --------------------------------------------------------------------------

void QXUtils::addLocalNotification(const std::string& message, float seconds, bool on, const char* extra) {
    // Four fields separated by bars, such as "Hello|60.000000|1|" when extra is null.
    callaction_void(ACTION_ADD_LOCAL_NOTIFICATION, message + "|" + format("%f", seconds) + "|" + flag(on) + "|" +
                                                       text(extra));
}

void QXUtils::clearAllLocalNotifications() { callaction_void(ACTION_CLEAR_ALL_LOCAL_NOTIFICATIONS, ""); }

// --- Restart ---------------------------------------------------------------------------------------

void QXUtils::resetServiceState() { services() = ServiceState(); }
