#include "engine/data/UserDefault.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/data/Plist.h"

namespace ze {
namespace {

// The whole file; false with the reason in `error` when it cannot be opened or read.
bool readWhole(const std::string& path, std::string& out, int& error) {
    out.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = errno;
        return false;
    }
    char buf[16384];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    bool ok = !std::ferror(f);
    error = ok ? 0 : (errno ? errno : EIO);
    std::fclose(f);
    return ok;
}

// An advisory lock on the lock file beside the store, held for the life of the
// object. Flushes hold it exclusively, so that the processes sharing a store
// write it one at a time; a first read holds it shared, so that no flush is
// under way while it removes what killed flushes left.
class StoreLock {
public:
    StoreLock(const std::string& storePath, bool exclusive) {
        const std::string path = storePath + ".lock";
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            errno_ = errno;
            error_ = "cannot open the lock file " + path + ": " + std::strerror(errno_);
            return;
        }
        int rc;
        while ((rc = ::flock(fd_, exclusive ? LOCK_EX : LOCK_SH)) != 0 && errno == EINTR) {}
        if (rc != 0) {
            errno_ = errno;
            error_ = "cannot lock " + path + ": " + std::strerror(errno_);
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~StoreLock() {
        if (fd_ >= 0) ::close(fd_);   // closing the only descriptor releases the lock
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Why it is not held: the errno value and a sentence.
    int errorNumber() const { return errno_; }
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    int errno_ = 0;
    std::string error_;
};

// Removes the temporaries that killed flushes left beside the store (the store
// still holds the last complete write). Only while the lock is held, so that no
// other process is writing one.
void removeUnfinishedWrites(const std::string& storePath) {
    const std::string folder = FileUtils::directoryOf(storePath);
    const std::string prefix = storePath.substr(folder.empty() ? 0 : folder.size() + 1) + ".tmp";
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) != 0) continue;
        const std::string temp = (folder.empty() ? std::string() : folder + "/") + e->d_name;
        ZE_LOG("UserDefault: discarding an unfinished write %s", temp.c_str());
        ::unlink(temp.c_str());
    }
    ::closedir(d);
}

} // namespace

UserDefault* UserDefault::getInstance() {
    static UserDefault* instance = [] {
        auto* store = new UserDefault;
        store->followsWritablePath_ = true;
        return store;
    }();
    return instance;
}

UserDefault::UserDefault(std::string filePath) : filePath_(std::move(filePath)) {}

UserDefault::~UserDefault() = default;

void UserDefault::ensureLoaded() const {
    if (loaded_) return;
    loaded_ = true;
    unread_ = false;
    entries_.clear();
    if (followsWritablePath_ && filePath_.empty())
        filePath_ = FileUtils::getInstance()->getWritablePath() + kFileName;

    // Leftovers of killed flushes go under the shared lock: readers may do the
    // same at once, but no flush is under way. Without the folder (ENOENT)
    // there is neither a store nor a leftover.
    StoreLock storeLock(filePath_, false);
    if (storeLock.held()) removeUnfinishedWrites(filePath_);
    else if (storeLock.errorNumber() != ENOENT) ZE_LOG("UserDefault: %s", storeLock.error().c_str());

    struct stat st{};
    if (::lstat(filePath_.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return;   // no store yet

    std::string bytes;
    int error = 0;
    if (!readWhole(filePath_, bytes, error)) {
        // There but unreadable (permissions, an I/O error): it may be readable
        // later, so nothing this run knows ever replaces it.
        unread_ = true;
        ZE_LOG("UserDefault: cannot read %s: %s; starting with an empty store whose changes stay in memory",
               filePath_.c_str(), std::strerror(error));
        return;
    }
    Value root = readPlistData(bytes, filePath_.c_str());
    if (root.getType() == Value::Type::Map) {
        entries_ = std::move(root).asValueMap();
        return;
    }
    const std::string aside = filePath_ + ".corrupt";
    if (::rename(filePath_.c_str(), aside.c_str()) == 0)
        ZE_LOG("UserDefault: corrupt store %s moved to %s; starting with an empty store", filePath_.c_str(),
               aside.c_str());
    else
        ZE_LOG("UserDefault: corrupt store %s (cannot move it aside: %s); starting with an empty store",
               filePath_.c_str(), std::strerror(errno));
}

const Value* UserDefault::find(const std::string& key) const {
    ensureLoaded();
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

void UserDefault::set(const std::string& key, Value value) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        if (it->second == value) return;
        it->second = std::move(value);
    } else {
        entries_.emplace(key, std::move(value));
    }
    dirty_ = true;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* v = find(key);
    return v ? v->asBool() : defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* v = find(key);
    return v ? v->asInt() : defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* v = find(key);
    return v ? v->asFloat() : defaultValue;
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* v = find(key);
    return v ? v->asDouble() : defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* v = find(key);
    return v ? v->asString() : defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) { set(key, Value(value)); }
void UserDefault::setIntegerForKey(const std::string& key, int value) { set(key, Value(value)); }
void UserDefault::setFloatForKey(const std::string& key, float value) { set(key, Value(value)); }
void UserDefault::setDoubleForKey(const std::string& key, double value) { set(key, Value(value)); }
void UserDefault::setStringForKey(const std::string& key, const std::string& value) { set(key, Value(value)); }

bool UserDefault::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!loaded_ || !dirty_) return true;
    if (unread_) {
        ZE_LOG("UserDefault::flush: %s could not be read; it is not replaced, the changes stay in memory",
               filePath_.c_str());
        return false;
    }
    StoreLock storeLock(filePath_, true);
    if (!storeLock.held()) {
        ZE_LOG("UserDefault::flush: %s", storeLock.error().c_str());
        return false;
    }
    std::string error;
    if (!FileUtils::replaceFile(filePath_, writePlistText(Value(entries_)), error)) {
        ZE_LOG("UserDefault::flush: %s", error.c_str());
        return false;
    }
    dirty_ = false;
    return true;
}

void UserDefault::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    loaded_ = false;
    unread_ = false;
    dirty_ = false;
    entries_.clear();
    if (followsWritablePath_) filePath_.clear();
}

std::string UserDefault::getFilePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    return filePath_;
}

ValueMap UserDefault::getAllEntries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    return entries_;
}

} // namespace ze
