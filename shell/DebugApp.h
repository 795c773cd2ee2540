#pragma once
// DEBUG_APP: whether this is a developer's build. In such a build the title's
// parents' button and the zoo map's more-games button open the debug game
// menu (TestGameMenu) instead of their normal action; the shipped build has
// it false and never shows the menu.
//
// The value is the CMake option ZOO_DEBUG_APP (off by default), compiled into
// DebugApp.cpp alone, so the scenes that read it are built once and a test
// program can link the other value beside them (the unit's object linked into
// the program ahead of the library's). Read on the render thread.

extern const bool DEBUG_APP;
