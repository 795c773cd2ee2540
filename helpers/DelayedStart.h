#pragma once
// The delayed start shared by the preset animations and the hint arrow: a
// two-step action (wait, then start the held action on the node) whose
// call-function step holds the action by its own reference, so a wait that is
// stopped first lets the held action go with it instead of leaking it.

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/CompositeActions.h"
#include "engine/scene/actions/InstantActions.h"
#include "engine/scene/actions/PropertyActions.h"

namespace zh {

// Runs the wait on the node (with the tag unless it is the invalid tag) and
// answers it.
inline ze::Action* runAfterDelay(ze::Node* node, ze::Action* action, float delay, int tag) {
    ze::RefPtr<ze::Action> held(action);
    ze::Sequence* wait = ze::Sequence::create(ze::DelayTime::create(delay), ze::CallFunc::create([node, held]() {
                                                  node->runAction(held.get());
                                              }));
    if (tag != ze::Action::kInvalidTag) wait->setTag(tag);
    node->runAction(wait);
    return wait;
}

} // namespace zh
