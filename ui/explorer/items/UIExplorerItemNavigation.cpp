#include "ui/explorer/items/UIExplorerItemNavigation.h"

#include "core/AppServices.h"
#include "core/Extension.h"
#include "core/URLManager.h"
#include "engine/gpu/RenderTexture.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "ui/kit/UIStyle.h"

namespace Quorvel::UI {

namespace {
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

void UIExplorerItemNavigation::Activate(UIExplorer* owner, std::shared_ptr<ExplorerData> exp,
                                        UIExplorer::Handler handler) {
    UIExplorerItem::Activate(owner, std::move(exp), std::move(handler));
    if (!exp_) return;
    UIStyle& style = UIStyle::Instance();
    std::string label = Extension::LocString(exp_->Name);
    // A note in words may be a text key of its own ("_classic"), so it reads in the interface language.
    if (auto info = exp_->GetExtraParam("Info"); info && !info->empty())
        label += "(" + Extension::LocString(*info) + ")";
    // In an option list the option now in force is marked.
    const ExplorerData* page = exp_->Parent;
    const int chosen = page ? page->SelectedSubIndex : -1;
    const bool current = chosen >= 0 && chosen < static_cast<int>(page->Subs.size()) &&
                         page->Subs[static_cast<size_t>(chosen)] == exp_;
    if (Text) {
        Text->SetText(label);
        Text->color = current ? style.HighlightColor2() : style.Front(exp_->GetExtraParam("Disable") ? 8 : 0);
    }
    if (Dot)
        Dot->Owner()->SetActive(Lower(exp_->Name) == "_assetstore" && Engine::Prefs::GetInt(AssetStoreTipKey, 0) == 0);
    for (Engine::UI::Graphic* g : Fronts)
        if (g) g->color = style.Front(0);
    if (Help) Help->Owner()->SetActive(exp_->GetExtraParam("Help").has_value());
    if (ExpandIcon) ExpandIcon->Owner()->SetActive(!exp_->IsLeaf() && exp_->PageType != ExplorerData::EPage::Help);

    // A render target in Extra wins over an icon; sizes follow the row as it is now.
    const float rowH = Rect()->Height();
    std::shared_ptr<Engine::RenderTexture> rt;
    if (auto* p = std::any_cast<std::shared_ptr<Engine::RenderTexture>>(&exp_->Extra)) rt = *p;
    // The option in force carries a check where it has no picture of its own: its text's colour
    // alone may be close to the others' in some themes.
    const bool check = current && !exp_->GetExtraParam("Icon");
    const auto icon = check ? std::optional<std::string>("SVG/check") : exp_->GetExtraParam("Icon");
    if (PreviewRT) {
        PreviewRT->Owner()->SetActive(rt != nullptr);
        if (rt) {
            PreviewRT->texture = rt;
            PreviewRT->color = glm::vec4(1.0f);
            Engine::UI::RectOf(PreviewRT->Owner())->SetSizeDelta(glm::vec2(rowH));
        }
    }
    if (Preview) {
        Preview->Owner()->SetActive(!rt && icon.has_value());
        if (!rt && icon) {
            Preview->SetIcon(icon->find('/') != std::string::npos ? *icon : "SVG/" + *icon);
            Preview->color = check ? style.HighlightColor2() : style.Front(0);
            Engine::UI::RectOf(Preview->Owner())->SetSizeDelta(glm::vec2(rowH * 0.8f));
        }
    }
}

void UIExplorerItemNavigation::OnClick() {
    if (!exp_ || exp_->GetExtraParam("Disable")) return;
    if (Lower(exp_->Path()).find("_assetstore") != std::string::npos) Engine::Prefs::SetInt(AssetStoreTipKey, 1);
    openOrReport();
}

void UIExplorerItemNavigation::OnClickHelp() {
    if (URLManager* url = AppServices::Get().URL()) url->Open("custom_model");
}

} // namespace Quorvel::UI
