#include "engine/data/UserDefault.h"

#include <fcntl.h>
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

bool pathExists(const std::string& path) {
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

// The whole file; false when it cannot be opened or read.
bool readWhole(const std::string& path, std::string& out) {
    out.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[16384];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool writeAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool syncFolder(const std::string& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Replaces `path` by `bytes` so that a crash at any moment leaves either the old
// or the new content: temporary file in the same folder, sync, rename, sync the
// folder.
bool replaceFileAtomically(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        ZE_LOG("UserDefault::flush: cannot create %s: %s", temp.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    int savedErrno = errno;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ZE_LOG("UserDefault::flush: cannot write %s: %s", temp.c_str(), std::strerror(savedErrno));
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ZE_LOG("UserDefault::flush: cannot rename %s to %s: %s", temp.c_str(), path.c_str(),
               std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    if (!syncFolder(FileUtils::directoryOf(path)))
        ZE_LOG("UserDefault::flush: cannot sync the folder of %s: %s", path.c_str(), std::strerror(errno));
    return true;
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
    entries_.clear();
    if (followsWritablePath_ && filePath_.empty())
        filePath_ = FileUtils::getInstance()->getWritablePath() + kFileName;

    // A temporary file is what an interrupted flush leaves behind; the store file
    // still holds the last complete write.
    const std::string temp = filePath_ + ".tmp";
    if (pathExists(temp)) {
        ZE_LOG("UserDefault: discarding an unfinished write %s", temp.c_str());
        ::unlink(temp.c_str());
    }

    if (!pathExists(filePath_)) return;   // no store yet

    std::string bytes;
    if (!readWhole(filePath_, bytes)) {
        // Unreadable but present: leave it in place, it may be readable later.
        ZE_LOG("UserDefault: cannot read %s; starting with an empty store", filePath_.c_str());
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
    if (!replaceFileAtomically(filePath_, writePlistText(Value(entries_)))) return false;
    dirty_ = false;
    return true;
}

void UserDefault::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    loaded_ = false;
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
