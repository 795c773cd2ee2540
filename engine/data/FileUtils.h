#pragma once
// Files and search paths. Reads and path resolution are safe from any thread;
// resolutions are cached under a lock.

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

    bool writeFile(const std::string& path, const std::string& bytes) const;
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
};

} // namespace ze
