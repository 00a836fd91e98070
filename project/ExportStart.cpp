#include "project/ExportStart.h"

#include "core/AppServices.h"
#include "core/Context.h"
#include "media/audio/AudioSampler.h"
#include "media/export/Exporter.h"
#include "model/OpenProject.h"
#include "model/nodes/NodeGroup.h"
#include "model/params/NData.h"
#include "model/playback/Playback.h"
#include "model/playback/TexProxy.h"
#include "project/FileManager.h"

#include <exception>
#include <memory>
#include <vector>

namespace Quorvel::Project {

ExportStart::Result ExportStart::Start(const Logic::ExportRequest& request) {
    Result result;
    // The application makes the process's one exporter at start-up (the verbs theirs).
    const std::shared_ptr<Logic::Exporter>& exporter = AppServices::Get().Exporter();
    if (!exporter) {
        result.error = "can't init encoder, please check error log.";
        return result;
    }
    if (!exporter->Stopped()) {
        result.error = "an export is already running";
        return result;
    }
    Prepare();
    result.saveFailed = !SaveWhereSaved(request);
    // The preview's parked frames live in the file the reset starts afresh: they go with it, or
    // the preview would read slots the new file does not hold. A program without a preview (the
    // --export verb) has neither.
    if (OpenProject::Current().FetchMgr) {
        Logic::Playback::ClearFrameCache();
        try {
            Logic::TexProxy::ForceReset();
        } catch (const std::exception&) {} // a frame cache that cannot be reset is only slower
    }
    result.started = exporter->Export(request);
    if (!result.started) result.error = exporter->StartError();
    return result;
}

void ExportStart::Prepare() {
    if (const auto& root = OpenProject::Current().Root) {
        std::vector<std::shared_ptr<Data::NData>> props;
        root->GeAllProps(props);
        for (const auto& p : props)
            if (p) p->ResetForPlaying();
    }
    if (auto* audio = AppServices::Get().AudioSampler()) audio->ClearBuffer();
}

bool ExportStart::SaveWhereSaved(const Logic::ExportRequest& request) {
    // A tree read from its file is exported as saved there. A MINI project and a template in the
    // player are not the library's project in the editor: the file manager saves neither here.
    if (request.tree == Logic::ExportRequest::Tree::ReadFromFolder) return true;
    const auto& context = OpenProject::Current().Context;
    if (context && (context->IsMINI() || context->UIState() == EUIState::TP)) return true;
    return FileManager::Main().SaveProject(true, false);
}

} // namespace Quorvel::Project
