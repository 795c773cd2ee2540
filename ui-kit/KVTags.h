#pragma once
// The fixed tags of the buttons that recur across scenes and dialogs, and the
// action tag of the popup menu's fold and unfold moves. The toolbars, the modal
// dialogs and the snapshot layer look buttons up by these tags; the scenes that
// build menus and dialogs give their buttons the same numbers.

constexpr int TAG_MENU_MAIN = 3101;
constexpr int TAG_MUSIC = 3102;
constexpr int TAG_BACK = 3103;
constexpr int TAG_CLOSE = 3104;
constexpr int TAG_HOME = 3105;

// The moves of the popup menu's buttons.
constexpr int TAG_POPUP_MOVE = 9681;
