/*
 * Looks a message key up in the message table and copies out its text.
 */
#include "shell/core/MessageHelper.h"

#include "shell/core/ConfigDataTemplate.h"
#include "shell/core/MessageTemplate.h"

std::string MessageHelper::getMessageText(const std::string& key) {
    const MessageTemplate* row = ConfigDataTemplate<MessageTemplate>::Tem(key);
    return row ? row->text : std::string();
}
