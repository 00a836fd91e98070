#include "core/AppServices.h"

namespace Quorvel {
namespace {

AppServices MakeDefaults() {
    AppServices s;
    s.Running = [] { return false; };
    s.URL = []() -> URLManager* { return nullptr; };
    s.Assets = []() -> AssetManager* { return nullptr; };
    s.AudioSampler = []() -> Logic::AudioSampler* { return nullptr; };
    s.Exporter = []() -> std::shared_ptr<Logic::Exporter>& {
        static std::shared_ptr<Logic::Exporter> slot;
        return slot;
    };
    s.LiveContext = []() -> Context* { return nullptr; };
    s.OutputGone = [] { return true; };
    s.NewProject = [] {};
    s.CloseProject = [] {};
    s.SoloNode = [](const std::shared_ptr<Logic::Node>&) {};
    s.ClearSolo = [] {};
    s.LockDeviceRotation = [](bool) {};
    s.RefreshNewVersionBadge = [] {};
    s.RunInBackgroundHint = [] {};
    s.ErrorDialog = [](const std::string&, const std::string&) {};
    return s;
}

} // namespace

AppServices& AppServices::Get() {
    static AppServices services = MakeDefaults();
    return services;
}

void AppServices::Reset() { Get() = MakeDefaults(); }

} // namespace Quorvel
