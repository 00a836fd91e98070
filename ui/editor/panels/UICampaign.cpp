#include "ui/editor/panels/UICampaign.h"

#include "core/Extension.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "ui/kit/ShellWidgets.h"
#include "ui/editor/panels/ShellPanels.h"

namespace Quorvel::UI {

namespace {
Engine::Handle<UICampaign> s_current;
}

UICampaign* UICampaign::Create(Engine::SceneObject* parent) {
    // The words are set by Refresh: home is built before the text tables are read.
    Engine::UI::Button* b = ShellWidgets::TextButton(parent, "Campaign", "", nullptr);
    b->Owner()->GetComponent<Engine::UI::Image>()->color = ShellColors::Accent();
    auto* c = b->Owner()->AddComponent<UICampaign>();
    b->onClick.AddListener([c] { c->OnClick(); });
    s_current = Engine::Handle<UICampaign>(c);
    c->Refresh();
    return c;
}

UICampaign* UICampaign::Current() { return s_current.Get(); }

bool UICampaign::Shows(int campaigns, ELanguage language) {
    // The other language's bit is ignored; what is left must be exactly the own bit.
    return language == ELanguage::Chinese ? (campaigns & ~2) == 1 : (campaigns & ~1) == 2;
}

void UICampaign::Refresh() {
    const bool shown = Shows(Engine::Prefs::GetInt(CampaignsKey, 0), StringTable::Language());
    if (shown && StringTable::Instance())
        if (auto* label = Owner()->GetComponentInChildren<Engine::UI::Label>())
            label->SetText(Extension::LocString("_campaign"));
    if (Owner()->ActiveSelf() != shown) Engine::UI::Canvas::MarkDirty();
    Owner()->SetActive(shown);
}

void UICampaign::OnClick() {
    if (Engine::Prefs::GetInt(CampaignsKey, 0) == 0) return;
    ShellPanels::OpenURL("campaign"); // the URL map follows the interface language
}

void UICampaign::OnDestroy() {
    if (s_current.Get() == this) s_current = nullptr;
}

} // namespace Quorvel::UI
