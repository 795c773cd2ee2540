// The screen capture flags read by clipped layers.
#include "framework/QXUtils.h"

bool QXUtils::s_isCaptureScreen = false;
bool QXUtils::s_isCaptureScreenFrameSize = false;
