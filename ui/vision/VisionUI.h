#pragma once
// The vision features' panels and dialogs: the motion and camera trackers' row panels and the model dialog.
namespace Quorvel::UI {

void InstallVisionUI();

} // namespace Quorvel::UI
