#pragma once
// The texts of the story and popup dialogs by message key, from the message
// table (MessageTemplate). Scenes and dialogs call it on the render thread.

#include <string>

class MessageHelper {
public:
    MessageHelper() = delete;

    // A copy of the key's text; "" for a key without a row (the table is left as it is).
    static std::string getMessageText(const std::string& key);
};
