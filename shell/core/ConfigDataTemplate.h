#pragma once
// The shared lookups of the compiled-in configuration tables. Each table is a row
// type with one static fill function, InitData (CommonTemplate, MessageTemplate,
// UnlockTemplate, SoundTemplate); ConfigDataTemplate<Row> holds that table and
// answers lookups by key and by group. A table is built on its first lookup and
// again whenever the current language name (ConfigLanguageSetting) differs from
// the one it was built for; every lookup calls the row type's InitData first.
//
// Render thread only. No instances: everything is static.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shell/core/ConfigLanguageSetting.h"

template <class Row>
class ConfigDataTemplate {
public:
    ConfigDataTemplate() = delete;

    // The table, in plain byte-wise key order; the map owns its rows.
    static std::map<std::string, std::unique_ptr<Row>> mapdata;
    // The result buffer of Lis (not owning); emptied by every Lis and every rebuild.
    static std::vector<Row*> arr;
    static bool isInstance;
    static std::string lastLoadLanguage;

    // The row of the key, or null (the table is left as it is).
    static Row* Tem(const std::string& key) {
        Row::InitData();
        auto it = mapdata.find(key);
        return it == mapdata.end() ? nullptr : it->second.get();
    }

    // The rows of a group, in key order: a group without a final ":" gets one
    // ("Common" and "Common:" are one group), and a row belongs to the group when
    // the group is a prefix of the row's key followed by ":" (so the group
    // "Common:button" lists the row "Common:button"). The empty group lists
    // nothing. The answer is the shared buffer arr, valid until the next Lis or
    // rebuild.
    static const std::vector<Row*>& Lis(const std::string& group) {
        Row::InitData();
        arr.clear();
        if (group.empty()) return arr;
        const std::string prefix = group.back() == ':' ? group : group + ":";
        const size_t stem = prefix.size() - 1;  // the group without its ":"
        for (auto it = mapdata.lower_bound(prefix.substr(0, stem)); it != mapdata.end(); ++it) {
            const std::string& key = it->first;
            if (key.compare(0, stem, prefix, 0, stem) != 0) break;  // past the keys that start with the stem
            // prefix is a prefix of key + ":": key is the stem itself, or goes on with ":".
            if (key.size() == stem || key[stem] == ':') arr.push_back(it->second.get());
        }
        return arr;
    }

    // For InitData: false when the table is built for the current language name.
    // Otherwise deletes every row, empties arr, notes the name, marks the table
    // built and answers true: the caller then adds the rows in table order.
    static bool beginBuild() {
        const std::string& name = ConfigLanguageSetting::instance()->getCurLanguageName();
        if (name != lastLoadLanguage) isInstance = false;
        if (isInstance) return false;
        mapdata.clear();
        arr.clear();
        lastLoadLanguage = name;
        isInstance = true;
        return true;
    }

    // Inserts a row under its key; when the key is present the new row is dropped
    // (the first row of a key wins).
    static void add(std::unique_ptr<Row> row) {
        const std::string key = row->key;
        mapdata.emplace(key, std::move(row));
    }
};

template <class Row>
std::map<std::string, std::unique_ptr<Row>> ConfigDataTemplate<Row>::mapdata;
template <class Row>
std::vector<Row*> ConfigDataTemplate<Row>::arr;
template <class Row>
bool ConfigDataTemplate<Row>::isInstance = false;
template <class Row>
std::string ConfigDataTemplate<Row>::lastLoadLanguage;
