/*
 * Connects the vision panels and dialog to the program in one call, by registering the editors'
 * templates and installing the camera solve hooks and the download dialog.
 */
#include "ui/vision/VisionUI.h"

#include "ui/vision/CameraTrackerEditor.h"
#include "ui/vision/DownloadAppAssetsDialog.h"
#include "ui/vision/FaceDIYEditor.h"
#include "ui/vision/MaskTrackerEditor.h"
#include "ui/vision/MotionTrackerEditor.h"

namespace Quorvel::UI {

void InstallVisionUI() {
    MaskTrackerEditor::RegisterTemplate();
    MotionTrackerEditor::RegisterTemplate();
    CameraTrackerEditor::RegisterTemplate();
    CameraTrackerEditor::InstallSolveHooks();
    FaceDIYEditor::RegisterTemplate();
    DownloadAppAssetsDialog::Install();
}

} // namespace Quorvel::UI
