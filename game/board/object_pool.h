// The pools moved to game/core (the sound players use them too); this name
// stays so existing includes keep working.
#pragma once

#include "game/core/object_pool.h"
