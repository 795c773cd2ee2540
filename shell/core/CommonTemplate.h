#pragma once
// The common settings table: store links, advertising unit identifiers and the
// e-mail texts, per distribution platform ("iOS", "Amazon", "Google") under keys
// "Platform:SETTING". This build reads only the "Google" rows; callers build the
// key from "Google:" and the setting name ("Google:THIS_APP_ID").

#include <string>

struct CommonTemplate {
    std::string key;
    std::string value;

    // Fills ConfigDataTemplate<CommonTemplate> (21 rows) unless it is built for
    // the current language.
    static void InitData();
};
