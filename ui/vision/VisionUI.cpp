#include "ui/vision/VisionUI.h"

#include "ui/vision/DownloadAppAssetsDialog.h"
#include "ui/vision/MotionTrackerEditor.h"

namespace Quorvel::UI {

void InstallVisionUI() {
    MotionTrackerEditor::RegisterTemplate();
    DownloadAppAssetsDialog::Install();
}

} // namespace Quorvel::UI
