/*
 * Shows one menu entry as a row and runs its action on a click. Activate copies the entry and the
 * two callbacks of the owning menu; OnClick then either closes the menu or passes the entry's
 * sub-menu to the reset callback. OnRelease clears all three, so a row waiting for reuse holds no
 * captured state.
 */
#include "ui/kit/UIPopMenuItem.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/UiFind.h"
#include "ui/kit/UIStyle.h"

#include <algorithm>

namespace Quorvel::UI {

void UIPopMenuItem::OnCreated() {
    GroupItem::OnCreated();
    Engine::SceneObject* root = Owner();
    Icon = Engine::UI::FindComponent<Engine::UI::Image>(root, "Icon");
    Line = Engine::UI::FindComponent<Engine::UI::Image>(root, "Line");
    Expand = Engine::UI::FindComponent<Engine::UI::Image>(root, "Expand");
    Text = Engine::UI::FindComponent<Engine::UI::Label>(root, "Text");
    Fronts = {Icon, Text, Expand};
    Engine::UI::BindButton(root, "", [this] { OnClick(); });
}

void UIPopMenuItem::Activate(const UIPopMenuItemData& data, bool showLine, CloseCB closeCB, ResetCB resetCB) {
    Owner()->SetActive(true);
    data_ = data;
    closeCB_ = std::move(closeCB);
    resetCB_ = std::move(resetCB);
    const glm::vec4 front = UIStyle::Instance().Front(0);
    if (Text) {
        Text->SetText(data.Text);
        Text->color = data.Disabled ? glm::vec4(0.5f, 0.5f, 0.5f, 1.0f) : glm::vec4(1.0f);
    }
    for (Engine::UI::Graphic* g : Fronts) {
        // Fronts keeps a null for each child that was not found.
        if (!g) continue;
        // The factor also scales alpha: a front of 0.92 with alpha 1 becomes 0.552 with alpha 0.6.
        g->color = (g == Text && data.Disabled) ? front * 0.6f : front;
    }
    if (Line) Line->Owner()->SetActive(showLine);
    if (Expand) Expand->Owner()->SetActive(data.SubMenu != nullptr);
    if (!Icon) return;
    if (data.IsOption) {
        Icon->SetIcon("SVG/check");
        // For an option the icon is the check mark, shown only while the getter returns true; a
        // missing getter counts as off.
        Icon->Owner()->SetActive(data.Getter && data.Getter());
    } else {
        Icon->Owner()->SetActive(!data.Icon.empty());
        if (!data.Icon.empty()) Icon->SetIcon("SVG/" + data.Icon);
        // Has to follow the tinting loop above, which would otherwise overwrite the white.
        if (data.Icon == "qr_code") Icon->color = glm::vec4(1.0f);
    }
}

// A dimmed entry still runs: actions check their own preconditions.
void UIPopMenuItem::OnClick() {
    // Empty before the first Activate and after OnRelease.
    if (!data_) return;
    const UIPopMenuItemData data = *data_; // the actions may refill or release this row
    CloseCB close = closeCB_;
    ResetCB reset = resetCB_;
    if (data.IsOption) {
        if (data.Setter) data.Setter();
        if (close) close();
        return;
    }
    if (data.CB) data.CB();
    // The local copy shares ownership of the list, so the list survives while reset refills the
    // rows. Without a reset callback the click falls through to close.
    if (data.SubMenu && reset) {
        reset(*data.SubMenu);
        return;
    }
    if (close) close();
}

void UIPopMenuItem::OnRelease() {
    GroupItem::OnRelease();
    data_.reset();
    closeCB_ = nullptr;
    resetCB_ = nullptr;
}

} // namespace Quorvel::UI
