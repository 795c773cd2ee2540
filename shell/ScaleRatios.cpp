/*
 * Holds the single definition of two writable global scale factors.
 */
#include "shell/ScaleRatios.h"

float TO_SCALE_WIDTH = 1.0f;
float TO_SCALE_HEIGHT = 1.0f;
