#pragma once
// The message table: the texts of the story and popup dialogs by key
// ("Admin:intro01" for the first game's story, "Admin:lose", "Admin:return",
// "Admin:more01" .. "Admin:more07"). An "@" in a text is the heart unit, which
// the popup labels' font draws as a heart. Read through MessageHelper.

#include <string>

struct MessageTemplate {
    std::string key;
    std::string text;

    // Fills ConfigDataTemplate<MessageTemplate> (21 rows) unless it is built for
    // the current language.
    static void InitData();
};
