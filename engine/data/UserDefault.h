#pragma once
// The persistent key-value store: a few typed settings kept in an XML property
// list in the writable folder ("UserDefault.xml").
//
// A set is visible to gets at once; flush() writes the whole store atomically:
// the text goes to a temporary file in the same folder, is synced, renamed over
// the store and the folder is synced, so a crash leaves either the previous or
// the new store, never a torn one. Keys are case-sensitive. A value written as
// one type and read as another converts as ze::Value does ("12" reads as 12,
// true as 1). A missing store file gives an empty store; a corrupt one is logged,
// renamed with the suffix ".corrupt" and replaced by an empty store.
//
// The file is read on first use. reset() forgets the loaded entries (unflushed
// changes included) so that the next use reads the file again; the engine calls
// it at start, tests call it to simulate a restart.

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
    // a log line) when the file could not be written; the store file then still
    // holds the last good write and the changes stay pending.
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
    mutable bool followsWritablePath_ = false;
    mutable std::string filePath_;
    mutable ValueMap entries_;
    bool dirty_ = false;
};

} // namespace ze
