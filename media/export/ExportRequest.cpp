#include "media/export/ExportRequest.h"

#include "core/Env.h"
#include "core/PlayerConfig.h"
#include "engine/base/Numbers.h"
#include "engine/gpu/GfxContext.h"
#include "engine/log/Log.h"
#include "media/export/RootFrameSource.h"
#include "model/OpenProject.h"
#include "model/ProjectConfig.h"
#include "model/nodes/DataProjectSetting.h"
#include "model/nodes/NodeGroup.h"
#include "project/ProjectFiles.h"

namespace Quorvel::Logic {

std::optional<Exporter::Job> ExportRequest::MakeJob(std::string& error) const {
    error.clear();
    auto root = OpenProject::Current().Root;
    if (!root) {
        error = "can't init encoder, please check error log.";
        Engine::Log::Error(error);
        return std::nullopt;
    }
    auto& config = ProjectConfig::Instance();
    Exporter::Job job;
    job.encoder = EncoderSettings::FromConfig(config);
    auto settings = root->GetProp<Data::DataProjectSetting>();
    const std::string name = settings ? settings->ProjectName : "";
    const std::string folder = settings ? settings->ProjectPath() : Env::ProjectBaseDir();
    job.projectGuid = settings ? settings->ProjectGUID : "";
    job.outputPath = !outputPath.empty()
                         ? outputPath
                         : Exporter::OutputPathFor(name, folder, PlayerConfig::ExportLocation(), Env::IsMobile());
    job.appendTemplate = config.AppednTemplate();
    if (job.appendTemplate)
        job.templateFile = tree == Tree::ReadFromFolder ? projectFile
                           : settings                   ? Project::ProjectFiles::FindProjectFile(folder, name).string()
                                                        : "";
    auto* gfx = Engine::GfxContext::Current();
    job.openFolderWhenDone = Env::IsPC() && gfx && !gfx->IsHeadless();
    double start = 0.0;
    std::int64_t frames = Engine::RoundToInt<std::int64_t>(root->GetTimeLineDuration() *
                                                           static_cast<float>(job.encoder.fps));
    if (span) {
        job.mini = true;
        job.miniSpan = span->GetTimeLineEnd() - span->GetTimeLineStart();
        start = static_cast<double>(span->GetTimeLinePos()) + span->GetTimeLineStart();
        frames = Exporter::MiniFrameCount(span->GetTimeLineStart(), span->GetTimeLineEnd(),
                                          static_cast<float>(job.encoder.fps));
    }
    auto source = std::make_shared<RootFrameSource>(root, job.encoder.width, job.encoder.height, job.encoder.fps,
                                                    frames, start);
    if (!source->Valid()) {
        error = "can't make the export's picture targets of " + std::to_string(job.encoder.width) + " x " +
                std::to_string(job.encoder.height) + " pixels";
        Engine::Log::Error(error);
        return std::nullopt;
    }
    job.source = std::move(source);
    return job;
}

} // namespace Quorvel::Logic
