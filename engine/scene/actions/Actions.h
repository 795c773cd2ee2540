#pragma once
// Every action kind and ease of the engine.

#include "engine/scene/Action.h"
#include "engine/scene/actions/ActionTargets.h"
#include "engine/scene/actions/Animation.h"
#include "engine/scene/actions/CompositeActions.h"
#include "engine/scene/actions/Ease.h"
#include "engine/scene/actions/EaseActions.h"
#include "engine/scene/actions/InstantActions.h"
#include "engine/scene/actions/MoveActions.h"
#include "engine/scene/actions/PropertyActions.h"
