#include "vision/infer/ModelDownload.h"

#include "engine/log/Log.h"

namespace Quorvel::Data {

namespace {
ModelDownloadServices MakeDefaults() {
    ModelDownloadServices s;
    // The vision UI installs the download dialog; without it the missing models are only logged.
    s.Open = [](const std::string& name, std::function<void()>) {
        Engine::Log::Warning("the models of \"" + name + "\" are not installed");
    };
    return s;
}
} // namespace

ModelDownloadServices& ModelDownloadServices::Get() {
    static ModelDownloadServices s = MakeDefaults();
    return s;
}

void ModelDownloadServices::Reset() { Get() = MakeDefaults(); }

} // namespace Quorvel::Data
