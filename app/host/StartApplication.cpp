#include "app/host/StartApplication.h"

#include "app/demo/DemoApplication.h"
#include "app/host/Script.h"

namespace zoo::host {

std::unique_ptr<ze::Application> createApplication() { return std::make_unique<demo::DemoApplication>(); }

void addApplicationVerbs(ScriptVerbs&) {}

} // namespace zoo::host
