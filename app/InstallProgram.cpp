#include "app/InstallProgram.h"

#include "app/Registration.h"
#include "app/ShellServices.h"
#include "model/nodes/media/MediaLayers.h"
#include "model/playback/PlaybackServices.h"
#include "ui/account/AccountScreens.h"
#include "ui/account/ui2/UIManager.h"
#include "ui/curves/RegisterCurveTemplates.h"
#include "ui/editor/canvas/EditorShell.h"
#include "ui/editor/newnode/DroppedFiles.h"
#include "ui/editor/newnode/NewNodeKinds.h"
#include "ui/editor/panels/ShellPanels.h"
#include "ui/export/ExportScreens.h"
#include "ui/kit/files/UIFileChooser.h"
#include "ui/mini/UIMINICanvas.h"
#include "ui/timeline/TimelinePanels.h"
#include "ui/tools/ViewTools.h"
#include "ui/home/HomeServices.h"

namespace Quorvel {

void InstallProgram(const ProgramParts& parts) {
    Logic::MediaLayers::Install(); // the video, image and sound layers for the file reader
    InstallServices();
    // The editor's UI first: the preview host forwards the pictures it is given to its viewport,
    // and the screens' shared calls and the home screen open the editor.
    if (parts.editor) {
        UI::EditorShell::Install();    // the editor canvas and the calls into its root
        UI::ViewTools::InstallHooks(); // what the layers ask of the shown canvas tools
        UI::UIFileChooser::InstallAsPicker();
        UI::NewNodeKinds::Register();
        UI::DroppedFiles::Install();
        UI::TimelinePanels::Install();
        UI::ExportScreens::Install();
    }
    if (parts.preview) AppHost::PreviewHost::Install(*parts.preview);
    if (parts.shell) {
        // The MINI screen answers the loader, the shared editor calls and the configuration.
        UI::UIMINICanvas::Install();
        UI::RegisterCurveTemplates();
        UI::InstallAccountScreens();  // share, sign-in and tutorial panels
        UI2::InstallSecondLayer();    // the second layer's dialogs and the remote notice
        UI::ShellServices::Install(); // dialogs, loading overlay, theme, the home screen's openers
        UI::ShellPanels::Install();
    }
    if (parts.home) UI::HomeServices::Install();
    // What the preview shows goes to the editor's viewport and to the window's picture, each
    // where it is part of this run.
    if (parts.editor || parts.preview) {
        Logic::PlaybackServices::Get().SetView =
            [editor = parts.editor, host = parts.preview.has_value()](std::shared_ptr<Engine::Texture> tex) {
                if (editor) UI::EditorShell::ShowInViewport(tex);
                if (host) AppHost::PreviewHost::Shown(std::move(tex));
            };
    }
}

} // namespace Quorvel
