#pragma once
// What the host starts: the one place that names the application object (and
// any script verbs that come with it). The game starts as on the phone: the
// library's start entry makes the application object (GameApp), with the
// desktop platform side installed; the demo pages only when asked for.

#include <memory>
#include <string>

#include "engine/runtime/Application.h"

namespace zoo::host {

class ScriptVerbs;

// The application object the platform side's start creates: the game's, or
// the demo pages' with `demo`.
std::unique_ptr<ze::Application> createApplication(bool demo = false);

// "registered scenes: 1 2 ... 16", the numbers that have a record.
std::string registeredScenes();

// Adds the script verbs that go with that application to the standard ones.
void addApplicationVerbs(ScriptVerbs& verbs);

} // namespace zoo::host
