// The value of DEBUG_APP in this build (ZOO_DEBUG_APP_VALUE, 0 or 1).
#include "shell/DebugApp.h"

#ifndef ZOO_DEBUG_APP_VALUE
#error "ZOO_DEBUG_APP_VALUE must be defined (0 or 1)"
#endif

extern const bool DEBUG_APP = ZOO_DEBUG_APP_VALUE != 0;
