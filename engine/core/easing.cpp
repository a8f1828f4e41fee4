// Easing curves (filled in with the tween library).
#include "engine/core/tween.h"
