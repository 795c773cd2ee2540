#pragma once
// The script verbs that address the running scene's nodes by name and check the
// activity record, so that a script does not depend on where placeholder
// pictures happen to stand. The host session adds them to its verbs:
//   T tapnode NAME               a tap at the world centre of the first visible
//                                node named NAME (pre-order, the scene first)
//   T dragnode NAME X Y SECONDS  a drag from that centre to the design point
//   T expect KIND TEXT           an activity line of KIND whose text contains
//                                TEXT was written before this event is applied
// A tapnode or dragnode that finds no visible node of that name, or one whose
// centre lies outside the visible area, and an expect that finds no line fail
// the run (ScriptContext::failCheck: exit status 3 with the line number). A
// tapnode or dragnode is recorded as the touches it became.

#include <string>

#include "engine/base/Math.h"

namespace ze {
class Node;
}

namespace zoo::host {

class ScriptVerbs;

void addNodeVerbs(ScriptVerbs& verbs);

// The first node named `name` in a pre-order walk from `root` (the node, its
// protected node's subtree, then its children in order) that is visible with
// all its ancestors and the owners of protected nodes; null when none is.
// `hidden`, when given, gets the number of matches passed over as not visible.
ze::Node* findVisibleNode(ze::Node* root, const std::string& name, int* hidden = nullptr);

// The world centre of the node's content rectangle: the framework's rectangle
// (the one its touches are tested against) for framework nodes, else
// (0, 0, content size) through the node's transform.
ze::Vec2 worldCentre(ze::Node* node);

// The world centre of the node a tapnode or dragnode of `name` addresses in the
// running scene; false with the reason when there is none or it is outside the
// visible area.
bool locateNode(const std::string& name, ze::Vec2& centre, std::string& why);

} // namespace zoo::host
