#pragma once
// A record of what the program does that a person or a test replays against:
// platform actions sent, sounds played by key, scene changes. The desktop host
// writes it to its --log file with the virtual time; nothing is kept otherwise.

#include <functional>
#include <string>

namespace ze {

using ActivitySink = std::function<void(const std::string& kind, const std::string& text)>;

// Render thread. Does nothing while no sink is installed.
void reportActivity(const std::string& kind, const std::string& text);
void setActivitySink(ActivitySink sink);
bool hasActivitySink();

} // namespace ze
