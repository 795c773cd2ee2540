/*
 * Resolves file names against ordered search roots, reads files whole and replaces them
 * atomically. Reads go through fullPathForFilename, which remembers where a name was found. Both
 * ways of writing start in openTemporary and end in renameIntoPlace, with the data synced in
 * between. One mutex guards the roots, the writable folder and the two caches; it is not recursive
 * and is released before any disk access or any call to another method that locks it. Changing the
 * roots or purging also raises an epoch, which tells callers that names may resolve differently.
 */
#include "engine/data/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

#include "engine/base/Log.h"

namespace ze {
namespace {

// Follows links, so a link to a regular file counts as one.
bool statRegular(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A real folder, not a link to one (recursive removal must not leave the tree).
bool isRealDirectory(const std::string& path) {
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An empty path stays empty: as a search root it then means the current folder, not "/".
std::string withSlash(std::string p) {
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

std::string errorText(const std::string& what, const std::string& path, int error) {
    return "cannot " + what + " " + path + ": " + std::strerror(error);
}

// Creates a temporary beside `path` that no other writer has: the process id
// tells processes apart, the counter threads and calls; an existing name (a
// leftover of a killed process that had the same id) is skipped.
int openTemporary(const std::string& path, std::string& tempPath, std::string& error) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) return fd;
        // Only a taken name is worth another try; an error such as a missing folder would come
        // back with the next name too.
        if (errno != EEXIST) break;
    }
    error = errorText("create", tempPath, errno);
    tempPath.clear();
    return -1;
}

// write may accept fewer bytes than asked, so the loop moves on by what was taken until nothing is
// left. A call interrupted by a signal before it wrote anything is repeated.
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

// An empty folder, which directoryOf gives for a bare file name, stands for the current one.
bool syncFolder(const std::string& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Renames the synced temporary over the target and syncs the folder, so that
// the rename itself survives a power loss.
bool renameIntoPlace(const std::string& tempPath, const std::string& path, std::string& error) {
    if (::rename(tempPath.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + tempPath + " to " + path + ": " + std::strerror(errno);
        ::unlink(tempPath.c_str());
        return false;
    }
    // A failed folder sync is only logged: the new file is already in place under its name, so the
    // answer stays true.
    if (!syncFolder(FileUtils::directoryOf(path)))
        ZE_LOG("writeFile: cannot sync the folder of %s: %s", path.c_str(), std::strerror(errno));
    return true;
}

} // namespace

// Created on the first call and never deleted, so it stays usable while static objects are
// destroyed at exit.
FileUtils* FileUtils::getInstance() {
    static FileUtils* instance = new FileUtils;
    return instance;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.clear();
    for (const auto& p : paths) searchPaths_.push_back(withSlash(p));
    // A cached path may come from a root that is gone or now ranks lower. Clearing the missing
    // names as well lets each be logged once more under the new roots.
    resolved_.clear();
    reportedMissing_.clear();
    // Raised while the lock is still held: a caller that sees the new number and then resolves a
    // name waits for the lock and so meets the new roots.
    resolutionEpoch_.fetch_add(1, std::memory_order_release);
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string p = withSlash(path);
    // A root already listed keeps its position, even when front is asked for; the caches and the
    // epoch then stay as they are.
    if (std::find(searchPaths_.begin(), searchPaths_.end(), p) != searchPaths_.end()) return;
    if (front) searchPaths_.insert(searchPaths_.begin(), p);
    else searchPaths_.push_back(p);
    resolved_.clear();
    reportedMissing_.clear();
    resolutionEpoch_.fetch_add(1, std::memory_order_release);
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return {};
    if (isAbsolutePath(filename)) return filename;
    std::vector<std::string> roots;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = resolved_.find(filename);
        // A hit is not checked against the disk again, so a file that has since vanished still
        // resolves here until the cache is purged.
        if (it != resolved_.end()) return it->second;
        // The roots are copied so that the stat calls below run without the lock and do not hold
        // up other threads.
        roots = searchPaths_;
    }
    for (const auto& root : roots) {
        std::string candidate = root + filename;
        if (statRegular(candidate)) {
            std::lock_guard<std::mutex> lock(mutex_);
            resolved_[filename] = candidate;
            return candidate;
        }
    }
    // Misses are not cached as results, only as already reported: a file that appears later is
    // found without a purge.
    reportMissing(filename);
    return {};
}

void FileUtils::reportMissing(const std::string& filename) const {
    bool first;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // emplace tells whether the name was new, so of several threads missing the same name just
        // one logs it.
        first = reportedMissing_.emplace(filename, true).second;
    }
    if (first) ZE_LOG("fullPathForFilename: file not found: %s", filename.c_str());
}

// Bypasses the cache and logs nothing, so it shows the disk as it is now and suits probing for
// optional files.
bool FileUtils::isFileExist(const std::string& filename) const {
    if (filename.empty()) return false;
    if (isAbsolutePath(filename)) return statRegular(filename);
    std::vector<std::string> roots = getSearchPaths();
    for (const auto& root : roots)
        if (statRegular(root + filename)) return true;
    return false;
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

long FileUtils::getFileSize(const std::string& filename) const {
    // A relative name that is not found comes back empty, and is logged as missing, before the
    // answer becomes -1.
    std::string path = isAbsolutePath(filename) ? filename : fullPathForFilename(filename);
    struct stat st{};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long>(st.st_size);
}

bool FileUtils::readFile(const std::string& filename, std::string& out) const {
    out.clear();
    if (filename.empty()) {
        ZE_LOG("readFile: empty file name");
        return false;
    }
    std::string path = fullPathForFilename(filename);
    if (path.empty()) return false;   // logged once per name
    struct stat st{};
    // Absolute paths and cached hits arrive here unchecked, so this is where a vanished file is
    // noticed.
    if (::stat(path.c_str(), &st) != 0) {
        reportMissing(filename);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        ZE_LOG("readFile: not a file: %s", path.c_str());
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        ZE_LOG("readFile: cannot open %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // The size is only a hint for the allocation. Reading goes on to the end of the file, so one
    // that grew or reports size 0 is still read whole.
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) {
        ZE_LOG("readFile: cannot read %s", path.c_str());
        // Drops the part read before the error, so that a failed read leaves out empty.
        out.clear();
    }
    return ok;
}

std::string FileUtils::getDataFromFile(const std::string& filename) const {
    std::string out;
    readFile(filename, out);   // failures are logged there
    return out;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    writablePath_ = withSlash(path);
}

std::string FileUtils::getWritablePath() const {
    std::string p;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        p = writablePath_;
    }
    if (p.empty()) {
        const char* home = std::getenv("HOME");
        // The default is not stored, so HOME is read on each call until a path is set. With HOME
        // "/home/a" the result is "/home/a/.local/share/zoo/"; an unset or empty HOME gives
        // "/tmp/.local/share/zoo/".
        p = withSlash(std::string(home && *home ? home : "/tmp") + "/.local/share/zoo");
    }
    // The path is returned even when creation fails; createDirectory logs the reason.
    if (!isDirectoryExist(p)) createDirectory(p);
    return p;
}

bool FileUtils::writeFile(const std::string& path, const std::string& bytes) const {
    std::string error;
    if (replaceFile(path, bytes, error)) return true;
    ZE_LOG("writeFile: %s", error.c_str());
    return false;
}

bool FileUtils::replaceFile(const std::string& path, const std::string& bytes, std::string& error) {
    if (path.empty()) {
        error = "no file name";
        return false;
    }
    std::string temp;
    int fd = openTemporary(path, temp, error);
    if (fd < 0) return false;
    // The data must reach the disk before the rename does; otherwise a power loss could leave the
    // new name on an incomplete file.
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // Kept because close and unlink below may overwrite errno.
    int savedErrno = errno;
    // close can report a delayed write error, which counts as a failed write; an earlier error
    // keeps precedence in the message.
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        error = errorText("write", temp, savedErrno);
        ::unlink(temp.c_str());
        return false;
    }
    return renameIntoPlace(temp, path, error);
}

// The caller owns the stream and must fclose it before commitTemporaryFile, since buffered bytes
// reach the file only then. A caller that gives up has to remove tempPath itself.
std::FILE* FileUtils::createTemporaryFile(const std::string& path, std::string& tempPath, std::string& error) {
    if (path.empty()) {
        error = "no file name";
        return nullptr;
    }
    int fd = openTemporary(path, tempPath, error);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "w");
    // Without a stream the descriptor still belongs to this function, so it is closed here and the
    // unused file removed.
    if (!f) {
        error = errorText("open", tempPath, errno);
        ::close(fd);
        ::unlink(tempPath.c_str());
        tempPath.clear();
    }
    return f;
}

bool FileUtils::commitTemporaryFile(const std::string& tempPath, const std::string& path, std::string& error) {
    // The writer has closed the file; syncing any descriptor of it writes its data out.
    int fd = ::open(tempPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        // The message is built first, while errno still belongs to the failed open or fsync.
        error = errorText("sync", tempPath, errno);
        if (fd >= 0) ::close(fd);
        ::unlink(tempPath.c_str());
        return false;
    }
    ::close(fd);
    return renameIntoPlace(tempPath, path, error);
}

// Walks the path from one slash to the next and creates each missing prefix: "a/b/c" tries "a",
// "a/b" and "a/b/c". The leading slash of an absolute path gives an empty prefix, which is
// skipped.
bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    std::string partial;
    size_t i = 0;
    while (i <= path.size()) {
        size_t slash = path.find('/', i);
        if (slash == std::string::npos) slash = path.size();
        partial = path.substr(0, slash);
        if (!partial.empty() && !isDirectoryExist(partial)) {
            // EEXIST is accepted because another thread or process may have created the folder
            // since the check. If something other than a folder has the name, the check after the
            // loop reports it.
            if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
                ZE_LOG("createDirectory: cannot create %s: %s", partial.c_str(), std::strerror(errno));
                return false;
            }
        }
        i = slash + 1;
    }
    if (!isDirectoryExist(path)) {
        ZE_LOG("createDirectory: %s is not a folder", path.c_str());
        return false;
    }
    return true;
}

bool FileUtils::removeFile(const std::string& path) const {
    if (::unlink(path.c_str()) == 0) return true;
    ZE_LOG("removeFile: cannot remove %s: %s", path.c_str(), std::strerror(errno));
    return false;
}

// Works depth first, because rmdir takes only an empty folder.
bool FileUtils::removeDirectory(const std::string& path) const {
    DIR* d = ::opendir(path.c_str());
    if (!d) {
        ZE_LOG("removeDirectory: cannot open %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string child = withSlash(path) + name;
        // Links are removed, never followed.
        if (isRealDirectory(child)) removeDirectory(child);
        else ::unlink(child.c_str());
    }
    ::closedir(d);
    // Failures on children are not collected above: whatever remains makes this rmdir fail, and
    // that decides the answer.
    if (::rmdir(path.c_str()) == 0) return true;
    ZE_LOG("removeDirectory: cannot remove %s: %s", path.c_str(), std::strerror(errno));
    return false;
}

// Holds the whole file in memory. The source name is resolved through the search roots, while the
// target is used as given and replaced atomically.
bool FileUtils::copyFile(const std::string& from, const std::string& to) const {
    std::string bytes;
    if (!readFile(from, bytes)) return false;
    return writeFile(to, bytes);
}

// Replaces an existing target file, and fails when the two paths lie on different file systems.
bool FileUtils::renameFile(const std::string& from, const std::string& to) const {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    ZE_LOG("renameFile: cannot rename %s to %s: %s", from.c_str(), to.c_str(), std::strerror(errno));
    return false;
}

std::vector<std::string> FileUtils::listFiles(const std::string& folder) const {
    std::vector<std::string> names;
    DIR* d = ::opendir(folder.c_str());
    if (!d) {
        ZE_LOG("listFiles: cannot open %s: %s", folder.c_str(), std::strerror(errno));
        return names;
    }
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        // The entry name needs its folder in front, or it would be looked up in the current one.
        // This check follows links, so links to folders are skipped too.
        if (isDirectoryExist(withSlash(folder) + name)) continue;
        names.push_back(name);
    }
    ::closedir(d);
    // readdir gives no particular order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the search roots and the writable folder; only what was learned from the disk is
// forgotten.
void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(mutex_);
    resolved_.clear();
    reportedMissing_.clear();
    resolutionEpoch_.fetch_add(1, std::memory_order_release);
}

void FileUtils::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.clear();
    writablePath_.clear();
    resolved_.clear();
    reportedMissing_.clear();
    // The epoch goes on rising instead of returning to its first value, so callers holding an
    // older number still notice the reset.
    resolutionEpoch_.fetch_add(1, std::memory_order_release);
}

// "a/b.png" gives "a", and "b.png" gives an empty string.
std::string FileUtils::directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace ze
