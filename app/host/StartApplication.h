#pragma once
// What the host starts: the one place that names the application object (and
// any script verbs that come with it).

#include <memory>

#include "engine/runtime/Application.h"

namespace zoo::host {

class ScriptVerbs;

// The application object the platform side's start creates.
std::unique_ptr<ze::Application> createApplication();

// Adds the script verbs that go with that application to the standard ones.
void addApplicationVerbs(ScriptVerbs& verbs);

} // namespace zoo::host
