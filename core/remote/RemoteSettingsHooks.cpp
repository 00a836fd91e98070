#include "core/remote/RemoteSettingsHooks.h"

#include "engine/log/Log.h"

namespace Quorvel {
namespace {

RemoteSettingsHooks MakeDefaults() {
    RemoteSettingsHooks h;
    h.Language = [] { return StringTable::Language(); };
    // The shell, the home screen and the second UI layer install the dialogs and refreshes.
    h.Ask = [](const std::string&, const std::string&, const std::string&, const std::string&, std::function<void()>) {
    };
    h.OpenNotice = [](const std::string&) {};
    h.ActivateNotice = [](const std::string&) {};
    h.RefreshCampaignBanner = [] {};
    h.RefreshHomeButtons = [] {};
    return h;
}

} // namespace

RemoteSettingsHooks& RemoteSettingsHooks::Get() {
    static RemoteSettingsHooks hooks = MakeDefaults();
    return hooks;
}

void RemoteSettingsHooks::Reset() { Get() = MakeDefaults(); }

} // namespace Quorvel
