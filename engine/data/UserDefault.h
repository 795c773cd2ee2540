#pragma once
// The persistent key-value store: a few typed settings kept in an XML property
// list in the writable folder ("UserDefault.xml").
//
// A set is visible to gets at once; flush() writes the whole store atomically
// (FileUtils::replaceFile: a temporary of this writer beside it, synced and
// renamed over the store), so a crash leaves either the previous or the new
// store, never a torn one. Processes that share a store flush one at a time
// under an advisory lock on "UserDefault.xml.lock" beside it, so the store is
// always one whole flush (the last one). Keys are case-sensitive. A value
// written as one type and read as another converts as ze::Value does ("12"
// reads as 12, true as 1).
//
// The file is read on first use; temporaries left by killed flushes are removed
// then. A missing store file gives an empty store; a corrupt one is logged,
// renamed with the suffix ".corrupt" and replaced by an empty store. A store
// that is there but cannot be read (permissions, an I/O error) is logged and
// never replaced: the store starts empty, changes stay in memory and every
// flush fails until a reset finds the file readable.
//
// reset() forgets the loaded entries (unflushed changes included) so that the
// next use reads the file again; the engine calls it at start, tests call it to
// simulate a restart.

#include <mutex>
#include <string>

#include "engine/data/Value.h"

namespace ze {

class UserDefault {
public:
    static constexpr const char* kFileName = "UserDefault.xml";

    // The store in the writable folder (FileUtils::getWritablePath() at the time
    // of first use after a reset).
    static UserDefault* getInstance();

    // A store kept in the given file (a second instance over the same file, tools).
    explicit UserDefault(std::string filePath);
    virtual ~UserDefault();
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f) const;
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = std::string()) const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    // Writes the store when it changed since the last successful flush. False (with
    // a log line) when the file could not be written or was not read; the store
    // file then still holds the last good write and the changes stay pending.
    bool flush();

    // Forgets the loaded entries without writing them; the next use reads the file.
    void reset();

    // The store file (resolved on first use for the shared instance).
    std::string getFilePath() const;

    // Every entry, keys in order (settings dumps).
    ValueMap getAllEntries() const;

private:
    UserDefault() = default;
    void ensureLoaded() const;
    const Value* find(const std::string& key) const;
    void set(const std::string& key, Value value);

    mutable std::mutex mutex_;
    mutable bool loaded_ = false;
    mutable bool unread_ = false;   // the file is there but could not be read: never replaced
    mutable bool followsWritablePath_ = false;
    mutable std::string filePath_;
    mutable ValueMap entries_;
    bool dirty_ = false;
};

} // namespace ze
