#pragma once
// The vision features' panels and dialogs: the motion tracker's row panel and the model dialog.
namespace Quorvel::UI {

void InstallVisionUI();

} // namespace Quorvel::UI
