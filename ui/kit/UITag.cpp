#include "ui/kit/UITag.h"

#include "core/Extension.h"
#include "engine/app/Routine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiFind.h"
#include "ui/kit/UIStyle.h"

#include <algorithm>

namespace Quorvel::UI {

void UITag::OnCreated() {
    GroupItem::OnCreated();
    Text = Engine::UI::FindComponent<Engine::UI::Label>(Owner(), "Text");
    Bkg = Engine::UI::FindComponent<Engine::UI::Image>(Owner(), "Bkg", false);
}

void UITag::Activate(const std::string& tag, SelectedCB onSelected) {
    tag_ = tag;
    onSelected_ = std::move(onSelected);
    if (!Text) return;
    Text->SetText(Extension::LocString(tag));
    const float width = std::max(Text->PreferredWidth(), 70.0f) + 20;
    Rect()->SetWidth(width);
    if (Bkg) Engine::UI::RectOf(Bkg->Owner())->SetWidth(width);
}

void UITag::Select(bool flag) {
    const UIStyle& style = UIStyle::Instance();
    if (flag) {
        if (onSelected_) onSelected_(tag_);
        if (Text) {
            Text->bold = true;
            Text->color = style.Bkg(0);
        }
        if (Bkg) Bkg->color = style.Front(1);
    } else {
        if (Text) {
            Text->bold = false;
            Text->color = style.Front(2);
        }
        if (Bkg) Bkg->color = glm::vec4(0.0f);
    }
}

void UITagContainer::OnCreated() {
    GroupContainer::OnCreated();
    if (!Group) Group = Engine::UI::FindComponent<Engine::UI::LayoutGroup>(Owner(), "Viewport/Content", false);
    if (!ScrollRect) ScrollRect = Owner()->GetComponent<Engine::UI::ScrollRect>();
    if (ItemPrefab.empty()) ItemPrefab = "Tag";
}

void UITagContainer::Activate(const std::vector<std::string>& tags, UITag::SelectedCB onSelected,
                              const std::string& lastTag, bool recenter) {
    tags_ = tags;
    lastTag_ = lastTag;
    Owner()->SetActive(true);
    // A single tag shows no bar, so what lies below it moves up into the bar's place.
    if (PreviewRect) {
        const float room = Engine::UI::RectOf(Owner())->Rect().height + 4.0f;
        PreviewRect->SetOffsetMax({PreviewRect->OffsetMax().x, tags.size() < 2 ? -2.0f : -room});
    }
    Reset(static_cast<int>(tags.size()), [&](int i, GroupItem* item) {
        auto* tag = dynamic_cast<UITag*>(item);
        if (!tag) return;
        tag->Activate(tags[static_cast<size_t>(i)], onSelected);
        if (tags.size() == 1) tag->Owner()->SetActive(false);
    });
    const auto items = OriItemList();
    if (!items.empty()) {
        const auto it = std::find(tags.begin(), tags.end(), lastTag);
        const size_t index = it != tags.end() ? static_cast<size_t>(it - tags.begin()) : 0;
        if (index < items.size()) {
            items[index]->Select(true);
            items[index]->Selected = true;
        }
    }
    if (!recenter || !ScrollRect) return;
    // One frame later, after that frame's layout, scroll the bar back to its start.
    Engine::Handle<UITagContainer> self(this);
    StartRoutine([](Engine::Handle<UITagContainer> self) -> Engine::Routine {
        co_await Engine::NextFrame();
        co_await Engine::NextFrame();
        UITagContainer* c = self.Get();
        if (c && c->Owner()->ActiveInHierarchy() && c->ScrollRect) c->ScrollRect->SetHorizontalNormalizedPosition(0);
    }(self));
}

} // namespace Quorvel::UI
