#include "core/remote/RemoteSettingsHooks.h"

#include "engine/log/Log.h"

namespace Quorvel {
namespace {

RemoteSettingsHooks MakeDefaults() {
    RemoteSettingsHooks h;
    h.Language = [] { return StringTable::Language(); };
    h.Ask = [](const std::string& title, const std::string&, const std::string&, const std::string&,
               std::function<void()>) { QV_PENDING("UIDlg.Ask (" + title + ")"); };
    h.OpenNotice = [](const std::string&) { QV_PENDING("NoticeView.Open"); };
    h.ActivateNotice = [](const std::string&) { QV_PENDING("UINotice.Activate"); };
    h.RefreshCampaignBanner = [] { QV_PENDING("UICanvasHome campaign banner refresh"); };
    h.RefreshHomeButtons = [] { QV_PENDING("UICanvasHome.RefreshBtn"); };
    return h;
}

} // namespace

RemoteSettingsHooks& RemoteSettingsHooks::Get() {
    static RemoteSettingsHooks hooks = MakeDefaults();
    return hooks;
}

void RemoteSettingsHooks::Reset() { Get() = MakeDefaults(); }

} // namespace Quorvel
