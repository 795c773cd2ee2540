// Files and folders, date strings, numbered names and file suffixes.
#include "framework/QXUtils.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "framework/QXLog.h"

namespace {

// n in decimal, zero-padded to at least `digits` digits (a minus sign counts as
// one of them, as printf's "%0*d" does).
std::string paddedNumber(int n, int digits) {
    // printf reads a negative "*" width as a request for left alignment with the positive width,
    // which would pad with blanks on the right.
    if (digits < 0) digits = 0;
    // The first call only measures and the second writes, so there is no fixed buffer to outgrow.
    // 7 with three digits gives "007", -7 gives "-07" and 1234 stays "1234".
    const int length = std::snprintf(nullptr, 0, "%0*d", digits, n);
    if (length <= 0) return std::string();
    // One extra character holds the terminating zero that snprintf writes; the resize below takes
    // it off again.
    std::string out(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(&out[0], out.size(), "%0*d", digits, n);
    out.resize(static_cast<size_t>(length));
    return out;
}

// The engine clock's current second as local time, formatted.
std::string localTimeText(const char* format) {
    const int64_t micros = ze::nowMicros();
    int64_t seconds = micros / 1000000;
    // Integer division rounds towards zero, so a time before the epoch needs one second less: -1
    // microsecond belongs to second -1, not to second 0.
    if (micros < 0 && micros % 1000000 != 0) --seconds;
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return std::string();
    // The longest format used here gives 14 characters for a four-digit year. strftime returns 0
    // when a text does not fit, and the result is then empty.
    char text[64];
    const size_t n = std::strftime(text, sizeof text, format, &local);
    return std::string(text, n);
}

} // namespace

bool QXUtils::fileExists(const std::string& path) { return ze::FileUtils::getInstance()->isFileExist(path); }

// Creates the folders named in subPath below the writable path and returns the deepest one, ending
// in "/". Only parts followed by a "/" count: "a/b/c.png" creates "a/" and "a/b/" and drops
// "c.png", so callers append the file name themselves.
std::string QXUtils::getWritableFolderPath(const std::string& subPath) {
    std::string folder = ze::FileUtils::getInstance()->getWritablePath();
    size_t start = 0;
    for (size_t slash = subPath.find('/'); slash != std::string::npos; slash = subPath.find('/', start)) {
        const size_t length = slash - start;
        // Moved on before the length test because "continue" still runs the loop's next find from
        // start; otherwise an empty part would be found again without end.
        start = slash + 1;
        if (length == 0) continue;  // "//" or a leading "/" adds no folder
        // slash - length is the old start, and the extra character takes the "/" along. Parents
        // are added before their children, as mkdir creates one level at a time.
        folder += subPath.substr(slash - length, length + 1);
        // EEXIST is accepted because the folder may appear between stat and mkdir. Other failures
        // are logged and the path is still returned, so the caller learns of them when it uses the
        // folder.
        struct stat info;
        if (::stat(folder.c_str(), &info) != 0 && ::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            qxLog("getWritableFolderPath", "cannot create folder " + folder + ": " + std::strerror(errno));
    }
    return folder;
}

// Caches share the writable folder, so equal sub-paths from both methods name the same place.
std::string QXUtils::getCachesFolderPath(const std::string& subPath) { return getWritableFolderPath(subPath); }

// Returns the result of std::remove: 0 for success, the opposite sense of the bool that copyFile
// returns.
int QXUtils::deleteFile(const std::string& path) { return std::remove(path.c_str()); }

bool QXUtils::copyFile(const std::string& source, const std::string& target) {
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        qxLog("copyFile", "cannot open " + source);
        return false;
    }
    // The whole file is held in memory, so the size of the source matters. The parentheses around
    // the first argument keep the line from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        qxLog("copyFile", "cannot read " + source);
        return false;
    }
    // Through a temporary and a rename: a crash leaves the old target or the whole copy.
    std::string error;
    if (!ze::FileUtils::replaceFile(target, bytes, error)) {
        qxLog("copyFile", "cannot write " + target + ": " + error);
        return false;
    }
    return true;
}

std::string QXUtils::getFilePath(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string QXUtils::getFileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads the number at the start of the name between the last "/" and the last ".": "img/012.png"
// gives 12. A name that does not begin with a number gives 0, as atoi does, while -1 means that
// the slash or a dot after it is missing.
int QXUtils::getFileNameNo(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (slash == std::string::npos || dot == std::string::npos || dot < slash) return -1;
    return std::atoi(path.substr(slash + 1, dot - slash - 1).c_str());
}

std::string QXUtils::getSystemYMDHMS() { return localTimeText("%Y%m%d%H%M%S"); }

std::string QXUtils::getSystemYMD() { return localTimeText("%Y%m%d"); }

std::string QXUtils::stringAddInt(const std::string& prefix, int n, int digits) {
    return prefix + paddedNumber(n, digits);
}

void QXUtils::stringAddInt(std::string& s, int n, int digits) { s += paddedNumber(n, digits); }

// Cuts from the last occurrence of suffix up to the last dot, so text behind the suffix goes too:
// "pic_sel3.png" without "_sel" is "pic.png". If the last dot does not come after the suffix,
// everything from the suffix on is cut. A path without a dot comes back unchanged.
std::string QXUtils::removeFileSuffix(const std::string& path, const std::string& suffix) {
    const size_t at = path.rfind(suffix);
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // rfind finds an empty suffix at the end of the path, so that case needs its own test.
    if (suffix.empty() || at == std::string::npos || dot == std::string::npos) return path;
    // The suffix was found in a folder name or across the last "/", not in the file name, so
    // nothing is cut.
    if (slash != std::string::npos && slash >= at) return path;
    std::string out = path;
    if (dot > at)
        out.erase(at, dot - at);
    else
        out.erase(at);
    return out;
}

// Removes an earlier suffix first, so repeated calls replace the text instead of piling it up:
// "btn_1.png" with "_" and "2" becomes "btn_2.png". Without a dot nothing is inserted.
std::string QXUtils::addFileSuffix(const std::string& path, const std::string& suffix, const std::string& text) {
    std::string out = removeFileSuffix(path, suffix);
    const size_t dot = out.rfind('.');
    if (dot == std::string::npos) return out;
    out.insert(dot, suffix + text);
    return out;
}

std::string QXUtils::addFileSuffix(const std::string& path, const std::string& suffix, int n) {
    return addFileSuffix(path, suffix, std::to_string(n));
}

std::string QXUtils::createFileName(const std::string& prefix, int n, int digits, const char* suffix) {
    return prefix + paddedNumber(n, digits) + (suffix ? suffix : ".png");
}

std::string QXUtils::createFileNameSuffix(const std::string& prefix, int a, int b, int digits) {
    return prefix + paddedNumber(a, digits) + "-" + paddedNumber(b, digits) + ".png";
}

// The caller owns the array and its strings and gives them back through deleteFileList with the
// same count, since the array has no end mark. A count of zero or less gives null, which
// deleteFileList accepts.
char** QXUtils::createFileList(const std::string& prefix, int count, int first, int digits) {
    if (count <= 0) return nullptr;
    char** list = new char*[static_cast<size_t>(count)];
    for (int i = 0; i < count; ++i) {
        const std::string name = createFileName(prefix, first + i, digits);
        list[i] = new char[name.size() + 1];
        std::memcpy(list[i], name.c_str(), name.size() + 1);
    }
    return list;
}

void QXUtils::deleteFileList(char** list, int count) {
    if (!list) return;
    for (int i = 0; i < count; ++i) delete[] list[i];
    delete[] list;
}
