#include "engine/ui/Dropdown.h"

#include "engine/scene/SceneObject.h"
#include "engine/serial/Json.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"

#include <algorithm>

namespace Engine::UI {

void Dropdown::SetValue(int index) { set(index, true); }
void Dropdown::SetValueWithoutNotify(int index) { set(index, false); }

void Dropdown::set(int index, bool notify) {
    if (options.empty()) return;
    index = std::clamp(index, 0, static_cast<int>(options.size()) - 1);
    const bool changed = index != value_;
    value_ = index;
    RefreshShownValue();
    if (changed && notify) onValueChanged.Invoke(index);
}

void Dropdown::RefreshShownValue() {
    if (captionText)
        captionText->SetText(
            value_ >= 0 && value_ < static_cast<int>(options.size()) ? options[static_cast<size_t>(value_)] : "");
}

void Dropdown::Show() {
    if (IsExpanded() || !IsInteractable() || options.empty()) return;
    Canvas* host = Owner()->GetComponentInParent<Canvas>();
    if (!host) return;
    Canvas* root = host->RootCanvas();
    SceneObject* rootObject = root->Owner();
    const float scale = root->ScaleFactor();
    Canvas::ForceUpdateCanvases();

    // A transparent layer under the list that takes any press outside it and closes the list.
    SceneObject* blocker = CreateUiObject("Blocker", rootObject);
    RectOf(blocker)->StretchToParent();
    auto* bc = blocker->AddComponent<Canvas>();
    bc->overrideSorting = true;
    bc->sortingOrder = sortingOrder - 1;
    blocker->AddComponent<Image>()->color = glm::vec4(0.0f);
    blocker->AddComponent<EventTrigger>()->onClick = [this](PointerEventData&) { Hide(); };
    blocker_ = Handle<SceneObject>(blocker);

    SceneObject* list = CreateUiObject("Dropdown List", rootObject);
    auto* lc = list->AddComponent<Canvas>();
    lc->overrideSorting = true;
    lc->sortingOrder = sortingOrder;
    list->AddComponent<Image>()->color = listColor;
    list->AddComponent<RectMask2D>();
    // The options stack in a content rect that scrolls when the list is taller than the room.
    SceneObject* content = CreateUiObject("Content", list);
    RectTransform* cr = RectOf(content);
    cr->SetAnchors({0, 1}, {1, 1});
    cr->SetPivot({0, 1});
    cr->SetSizeDelta({0, 0});
    auto* layout = content->AddComponent<VerticalLayoutGroup>();
    layout->childForceExpandHeight = false;
    layout->padding = {0, 0, 2, 2};
    content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    auto* scroll = list->AddComponent<ScrollRect>();
    scroll->content = cr;
    scroll->horizontal = false;

    const UiRect own = RectOf(Owner())->WorldRect();
    const float screenH = Canvas::ScreenSize().y / scale;
    const float roomBelow = own.y / scale, roomAbove = screenH - own.Max().y / scale;
    const float full = static_cast<float>(options.size()) * itemHeight + 4.0f;
    // Below the field when it fits there (or there is more room there), else above it.
    const bool below = roomBelow >= full || roomBelow >= roomAbove;
    const float height = std::max(itemHeight, std::min(full, below ? roomBelow : roomAbove));
    RectTransform* lr = RectOf(list);
    lr->SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f));
    lr->SetPivot(below ? glm::vec2(0.0f, 1.0f) : glm::vec2(0.0f, 0.0f));
    lr->SetAnchoredPosition(below ? own.Min() / scale : glm::vec2(own.x, own.Max().y) / scale);
    lr->SetSizeDelta({own.width / scale, height});
    for (size_t i = 0; i < options.size(); ++i) {
        SceneObject* item = CreateUiObject("Item " + std::to_string(i), content);
        auto* bg = item->AddComponent<Image>();
        bg->color = static_cast<int>(i) == value_ ? selectedItemColor : itemColor;
        auto* le = item->AddComponent<LayoutElement>();
        le->preferredHeight = itemHeight;
        const int index = static_cast<int>(i);
        item->AddComponent<Button>()->onClick.AddListener([this, index] {
            set(index, true);
            Hide();
        });
        SceneObject* text = CreateUiObject("Label", item);
        RectOf(text)->StretchToParent({10, 0}, {-10, 0});
        auto* label = text->AddComponent<Label>();
        label->SetText(options[i]);
        label->fontSize = fontSize;
        label->color = textColor;
        label->wrap = false;
    }
    list_ = Handle<SceneObject>(list);
    // The chosen option in view.
    LayoutRebuilder::ForceRebuildLayoutImmediate(cr);
    if (options.size() > 1)
        scroll->SetVerticalNormalizedPosition(1.0f -
                                              static_cast<float>(value_) / static_cast<float>(options.size() - 1));
}

void Dropdown::Hide() {
    if (SceneObject* l = list_.Get()) SceneObject::Destroy(l);
    if (SceneObject* b = blocker_.Get()) SceneObject::Destroy(b);
    list_ = nullptr;
    blocker_ = nullptr;
}

void Dropdown::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left || !IsInteractable()) return;
    if (IsExpanded()) Hide();
    else Show();
}

void Dropdown::OnKey(KeyEventData& e) {
    if (e.key == Key::Escape && IsExpanded()) {
        Hide();
        e.Use();
    } else if (e.key == Key::Up || e.key == Key::Down) {
        SetValue(value_ + (e.key == Key::Down ? 1 : -1));
        e.Use();
    } else if ((e.key == Key::Return || e.key == Key::Space) && !IsExpanded()) {
        Show();
        e.Use();
    }
}

void Dropdown::WriteDebugState(Serial::JsonWriter& out) const {
    Selectable::WriteDebugState(out);
    out.Key("value");
    out.Int(value_);
    out.Key("expanded");
    out.Bool(IsExpanded());
}

} // namespace Engine::UI
