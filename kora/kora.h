#pragma once
// The whole kit in one include.

#include "kora/hArray.h"
#include "kora/hBlend.h"
#include "kora/hDataRef.h"
#include "kora/hNodeUtils.h"
#include "kora/hPalette.h"
#include "kora/hPermutation.h"
#include "kora/hQueue.h"
#include "kora/hRand.h"
#include "kora/hSNode.h"
#include "kora/hSaveRef.h"
#include "kora/hScale.h"
#include "kora/hTimer.h"
