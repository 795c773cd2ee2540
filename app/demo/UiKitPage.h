#pragma once
// The demo page of the shell's UI kit, on the generated resources:
//   - the popup menu in the top-left corner, as the scene base builds it: home
//     and back unfold along the row; music, camera, rate and more games down
//     the column. Back and home open the leave popup, camera opens the
//     snapshot preview of the running page after the flash, rate the info
//     dialog;
//   - a toolbar along the bottom: buttons "1" to "9" show a dialog of each
//     animation type (1 and 2 the story document in KVModalDialog, 3 to 9 the
//     leave popup in KVModalDialogEx with its buttons popping in) and a music
//     button with the toolbar's default pictures; both music buttons switch
//     music and effects together;
//   - the back key: the front-most visible dialog or preview takes it, else
//     the folded menu presses its hidden back button.
// The label at the bottom names the last thing that happened.

namespace ze {
class Scene;
}

namespace zoo::demo {

// The toolbar's buttons that show dialog type n carry tag kDialogTypeTag + n.
constexpr int kDialogTypeTag = 200;
constexpr const char* kUiKitStatusName = "uiKitStatus";

// Autoreleased, or null when the page cannot be made.
ze::Scene* createUiKitPage();

} // namespace zoo::demo
