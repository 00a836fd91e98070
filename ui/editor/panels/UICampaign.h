#pragma once
// The banner that advertises the maker's current campaign and opens its page when tapped.
// The persisted "campaigns" (copied from the remote setting) says for whom it shows: bit 1 a
// Chinese interface, bit 2 every other one; any higher bit turns it off.
#include "core/StringTable/StringTable.h"
#include "engine/scene/Component.h"

#include <string>

namespace Quorvel::UI {

class UICampaign : public Engine::Behaviour {
public:
    static constexpr const char* CampaignsKey = "campaigns";

    // A banner under `parent` (a button with the campaign's label), refreshed at once.
    static UICampaign* Create(Engine::SceneObject* parent);
    // The newest banner (the one the remote settings refresh), or null.
    static UICampaign* Current();

    // Whether the banner shows for `campaigns` in `language`.
    static bool Shows(int campaigns, ELanguage language);
    // Shows or hides the banner for the persisted value and the interface language.
    void Refresh();
    // Opens the campaign page in the system browser while "campaigns" is not 0.
    void OnClick();

    void OnDestroy() override;
};

} // namespace Quorvel::UI
