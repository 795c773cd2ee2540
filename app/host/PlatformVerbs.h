#pragma once
// The desktop platform side under the host: the stand-in that answers the
// library's platform actions (its calls go to the activity record, so --log
// writes one line a call) and the script verbs that act as the platform side:
//   T answer CODE ACTION DATA   the platform side answers: the native answer
//                               entry gets (CODE, DATA, ACTION) on the render
//                               thread; DATA is the rest of the line
//   T album [PREFIX]            captures the running scene and saves it into the
//                               stand-in's photo album inside the data folder

namespace zoo::host {

class ScriptVerbs;

// A fresh stand-in for the next run, installed as the bridge's platform side.
void installDesktopPlatform();
void addPlatformVerbs(ScriptVerbs& verbs);

} // namespace zoo::host
