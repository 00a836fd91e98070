#pragma once
// The screens the remote settings talk to. Each hook names its real call; until that subsystem
// installs it the stand-in is a pending call (logged once, nothing observable). The new-version
// badge is AppServices::RefreshNewVersionBadge.
#include "core/StringTable/StringTable.h"

#include <functional>
#include <string>

namespace Quorvel {

struct RemoteSettingsHooks {
    // The interface language (StringTable::Language).
    std::function<ELanguage()> Language;
    // UIDlg.Ask in its question form: the new-version question (title, text, ok, cancel, on ok).
    std::function<void(const std::string& title, const std::string& text, const std::string& ok,
                       const std::string& cancel, std::function<void()> onOk)>
        Ask;
    // NoticeView.Open(text): the remote notice dialog.
    std::function<void(const std::string& text)> OpenNotice;
    // UINotice.Activate(text): the overlay notice panel of the home screen.
    std::function<void(const std::string& text)> ActivateNotice;
    // The home screen's campaign banner, after "campaigns" changed.
    std::function<void()> RefreshCampaignBanner;
    // The home screen's mode buttons and new-tutorial badge (UICanvasHome.RefreshBtn).
    std::function<void()> RefreshHomeButtons;

    static RemoteSettingsHooks& Get();
    // Back to the stand-ins (tests).
    static void Reset();
};

} // namespace Quorvel
