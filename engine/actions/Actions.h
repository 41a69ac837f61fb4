#pragma once
// Every action of the engine, for callers that use many of them.

#include "engine/actions/Action.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionTween.h"
#include "engine/actions/Follow.h"
