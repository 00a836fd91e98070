#include "vision/infer/ModelDownload.h"

#include "engine/log/Log.h"

namespace Quorvel::Data {

namespace {
ModelDownloadServices MakeDefaults() {
    ModelDownloadServices s;
    s.Open = [](const std::string& name, std::function<void()>) {
        QV_PENDING("model download dialog (DownloadAppAssetsDialog \"" + name + "\")");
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
