#include "app/InstallProgram.h"

#include "app/Registration.h"
#include "app/ShellServices.h"
#include "model/nodes/media/MediaLayers.h"
#include "model/playback/PlaybackServices.h"
#include "ui/editor/canvas/EditorShell.h"
#include "ui/home/HomeServices.h"

namespace Quorvel {

void InstallProgram(const ProgramParts& parts) {
    Logic::MediaLayers::Install(); // the video, image and sound layers for the file reader
    InstallServices();
    // The editor's UI first: the preview host forwards the pictures it is given to its viewport,
    // and the screens' shared calls and the home screen open the editor.
    if (parts.editor) UI::EditorShell::Install();
    if (parts.preview) AppHost::PreviewHost::Install(*parts.preview);
    if (parts.shell) UI::ShellServices::Install();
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
