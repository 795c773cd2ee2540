#pragma once
// Files and search paths. Reads and path resolution are safe from any thread;
// resolutions are cached under a lock.
//
// Every file the program writes goes through writeFile (or, for a writer that
// streams its lines, createTemporaryFile and commitTemporaryFile): the bytes go
// to a temporary file beside the target whose name no other writer uses
// (`path` + ".tmp-" + process id + "-" + a counter), are synced, and the
// temporary is renamed over the target, so a crash at any moment leaves either
// the previous file or the new one, whole, never a short or empty file. A crash
// can leave a temporary behind; nothing reads it under the target's name.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace ze {

class FileUtils {
public:
    static FileUtils* getInstance();

    // Ordered search roots (the resource root first). Each ends with "/".
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    std::vector<std::string> getSearchPaths() const;

    // An absolute path as it is; else the first search root under which the file
    // exists; else empty (logged once per name). Exact case. Any thread.
    std::string fullPathForFilename(const std::string& filename) const;

    bool isFileExist(const std::string& filename) const;  // name or path
    bool isDirectoryExist(const std::string& path) const;
    long getFileSize(const std::string& filename) const;   // -1 when missing

    // Whole file as bytes; empty when missing or unreadable. Any thread.
    std::string getDataFromFile(const std::string& filename) const;
    // Like getDataFromFile, but answers false for a missing or unreadable file.
    // A missing name is logged the first time only, other failures every time.
    bool readFile(const std::string& filename, std::string& out) const;
    std::string getStringFromFile(const std::string& filename) const { return getDataFromFile(filename); }

    // The writable folder, ending with "/"; created on first use.
    void setWritablePath(const std::string& path);
    std::string getWritablePath() const;

    // Replaces the file at `path` by `bytes` through a temporary and a rename (see
    // above). False, with a log line, when anything failed; the target is then as
    // it was and the temporary is gone.
    bool writeFile(const std::string& path, const std::string& bytes) const;
    // writeFile without the log line: the reason goes to `error`.
    static bool replaceFile(const std::string& path, const std::string& bytes, std::string& error);
    // A new temporary file beside `path`, created for this writer alone and open
    // for writing; its name goes to `tempPath`. Null with the reason in `error`.
    static std::FILE* createTemporaryFile(const std::string& path, std::string& tempPath, std::string& error);
    // Syncs a finished (closed) temporary and renames it over `path`, then syncs
    // the folder. On failure the temporary is removed and `error` tells why.
    static bool commitTemporaryFile(const std::string& tempPath, const std::string& path, std::string& error);
    // Creates the folder and its parents (0755).
    bool createDirectory(const std::string& path) const;
    bool removeFile(const std::string& path) const;
    bool removeDirectory(const std::string& path) const;
    bool copyFile(const std::string& from, const std::string& to) const;
    bool renameFile(const std::string& from, const std::string& to) const;
    // File names in a folder; ".", ".." and sub-folders skipped; sorted.
    std::vector<std::string> listFiles(const std::string& folder) const;

    // Forgets cached resolutions (after files appear or vanish under a root).
    void purgeCachedEntries();
    // Back to no search roots, no writable folder, empty caches (engine start).
    void reset();
    // Changes whenever a name may resolve differently than before: search
    // roots set or added, cached resolutions purged, reset. Callers that keep
    // what they built from a resolved name compare it (any thread).
    uint64_t resolutionEpoch() const { return resolutionEpoch_.load(std::memory_order_acquire); }

    static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }
    // The folder part of a path up to (not including) its last "/"; empty when none.
    static std::string directoryOf(const std::string& path);

private:
    FileUtils() = default;
    // Logs "file not found" the first time a name is missed.
    void reportMissing(const std::string& filename) const;
    mutable std::mutex mutex_;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    mutable std::unordered_map<std::string, std::string> resolved_;
    mutable std::unordered_map<std::string, bool> reportedMissing_;
    std::atomic<uint64_t> resolutionEpoch_{1};
};

} // namespace ze
