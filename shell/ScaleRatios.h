#pragma once
// TO_SCALE_WIDTH and TO_SCALE_HEIGHT: the visible size divided by the design
// size (1363 x 768), width and height apart; 1.0 until the application's
// launch sets them (GameApp). Scenes scale interface elements by them (the
// scene base its share buttons and the screenshot stamp by the height ratio).

extern float TO_SCALE_WIDTH;
extern float TO_SCALE_HEIGHT;
