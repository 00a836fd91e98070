#pragma once
// The account screens' entries for the rest of the program: the share panel of a project, the
// reading of a share's QR picture into a new project, the tutorial catalogue and the account
// panel. One call each, so the home screen, the editor's menus and the command line reach the
// same code.
#include <functional>
#include <string>

namespace Quorvel::UI {

// Templates and the services' hooks (dialogs, toasts, the library refresh).
void InstallAccountScreens();

// Both first offer to copy media linked from outside into the project (GatherMedia).
void OpenProjectShare(const std::string& projectFolder, const std::string& projectName);
// The share panel of the project open in the editor (saved first, so the archive is current).
void ShareOpenProject();
// Reads the QR code in `picture` and imports its shared project; `done` gets the new folder
// ("" when nothing was imported). Progress shows on the loading overlay.
void LoadSharePicture(const std::string& picture, std::function<void(const std::string&)> done = nullptr);
// Lets the user pick the picture first; `done` as for LoadSharePicture.
void PickSharePicture(std::function<void(const std::string&)> done = nullptr);
void OpenTutorials();
void OpenAccount();
// The second layer's feedback view (the home screen's beta-feedback button).
void OpenFeedbackView();

} // namespace Quorvel::UI
